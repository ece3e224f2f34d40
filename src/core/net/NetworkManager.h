#pragma once
// The wallet's network manager: Qt's, ending with the run (run_end). When the
// run ends, what it has in flight is aborted (every waiting request resumes
// with a failure) and a new request fails at once without reaching out;
// then the thread Qt runs its HTTP on is stopped and joined, before the
// objects that thread used and the application object go.
//
// One per thread (forThisThread), shared by every HTTP client of the thread,
// so the connections to a host are kept alive between requests and clients:
// a manager per client (or per piece of work) opened a connection, and a TLS
// handshake, for each.
//
// GET, POST and HEAD over http and https are the wallet's own exchange
// (net::HttpReply, on net::HttpConnections of the thread), which reads no
// more of a body than its reader has room for; anything else is Qt's.
#include <QNetworkAccessManager>

namespace net {

class HttpConnections;

class NetworkManager : public QNetworkAccessManager
{
public:
    explicit NetworkManager(QObject *parent = nullptr);
    ~NetworkManager() override;

    // The calling thread's manager, made on its first use. The UI thread's
    // goes with the application object (after the run's end has joined its
    // HTTP thread); another thread's when that thread finishes.
    static NetworkManager *forThisThread();
    // How many managers are alive in the process.
    static int alive();

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request, QIODevice *outgoingData) override;

private:
    void abortAll();

    HttpConnections *m_connections;
};

// Gives `object` to the calling thread: it is deleted with the application
// object when that is the thread's, else when the thread finishes. For what
// a thread keeps for all its clients.
void keepForThisThread(QObject *object);

} // namespace net
