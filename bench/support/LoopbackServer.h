#pragma once
// A loopback HTTP server on a thread of its own that answers every request
// with one JSON body, so a benchmark on the UI thread measures only the
// client's work, never the server's writing.
#include <QByteArray>
#include <QString>

#include "support/ServerThread.h"

namespace bench {

class LoopbackServer : public ServerThread
{
public:
    explicit LoopbackServer(QByteArray jsonBody);
    // Answers the requests for `path` (any query) instead.
    LoopbackServer(QByteArray jsonBody, QString path);

    // Where it answers: origin() and the path.
    QString url() const;

private:
    QString m_path;
};

} // namespace bench
