#pragma once
// A loopback HTTP server on a thread of its own that answers every request
// with one JSON body, so a benchmark on the UI thread measures only the
// client's work, never the server's writing.
#include <QByteArray>
#include <QString>
#include <QThread>

#include <future>

namespace bench {

class LoopbackServer : private QThread
{
public:
    explicit LoopbackServer(QByteArray jsonBody);
    // Answers the requests for `path` (any query) instead.
    LoopbackServer(QByteArray jsonBody, QString path);
    ~LoopbackServer() override;

    // Where it answers.
    QString url() const;
    // "http://127.0.0.1:<port>", to which the path is added.
    QString origin() const;

private:
    void run() override;

    QByteArray m_body;
    QString m_path = QStringLiteral("/answer");
    std::promise<quint16> m_listening;
    quint16 m_port = 0;
};

} // namespace bench
