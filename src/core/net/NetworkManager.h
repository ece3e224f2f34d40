#pragma once
// The wallet's network manager: Qt's, ending with the run (run_end). When the
// run ends, what it has in flight is aborted (every waiting request resumes
// with a failure) and a new request fails at once without reaching out;
// then the thread Qt runs its HTTP on is stopped and joined, before the
// objects that thread used and the application object go. Every HTTP client
// of the wallet makes its manager here.
#include <QNetworkAccessManager>

namespace net {

class NetworkManager : public QNetworkAccessManager
{
public:
    explicit NetworkManager(QObject *parent = nullptr);

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request, QIODevice *outgoingData) override;

private:
    void abortAll();
};

} // namespace net
