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
    ~LoopbackServer() override;

    // Where it answers.
    QString url() const;

private:
    void run() override;

    QByteArray m_body;
    std::promise<quint16> m_listening;
    quint16 m_port = 0;
};

} // namespace bench
