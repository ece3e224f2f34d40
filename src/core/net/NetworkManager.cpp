#include "core/net/NetworkManager.h"

#include <QCoreApplication>
#include <QList>
#include <QMetaObject>
#include <QNetworkReply>
#include <QPointer>
#include <QThread>

#include <atomic>

#include "core/common/RunEnd.h"
#include "core/net/HttpConnections.h"
#include "core/net/HttpReply.h"
#include "core/net/ReplyEnd.h"

namespace net {

namespace {

std::atomic<int> g_alive{0};

// The answer to a request made once the run has begun to end: finished at
// once with OperationCanceledError, nothing sent, no thread started.
class RefusedReply : public QNetworkReply
{
public:
    RefusedReply(QNetworkAccessManager::Operation op, const QNetworkRequest &request, QObject *parent)
        : QNetworkReply(parent)
    {
        setRequest(request);
        setUrl(request.url());
        setOperation(op);
        open(QIODevice::ReadOnly);
        setError(OperationCanceledError, QStringLiteral("The run is ending: nothing is sent"));
        setFinished(true);
        // Its signals come on the next turn, as a real reply's would.
        QMetaObject::invokeMethod(
            this,
            [this] {
                emit errorOccurred(OperationCanceledError);
                emit finished();
            },
            Qt::QueuedConnection);
    }
    void abort() override {}

protected:
    qint64 readData(char *, qint64) override { return -1; }
};

} // namespace

NetworkManager::NetworkManager(QObject *parent) : QNetworkAccessManager(parent), m_connections(new HttpConnections(this))
{
    ++g_alive;
    run_end::at(run_end::Stage::Ending, this, [this] {
        abortAll();
        m_connections->closeIdle();
    });
    // Stops and joins the manager's HTTP thread (Qt starts one with the first request).
    run_end::at(run_end::Stage::Threads, this, [this] { clearConnectionCache(); });
}

NetworkManager::~NetworkManager()
{
    --g_alive;
}

NetworkManager *NetworkManager::forThisThread()
{
    thread_local QPointer<NetworkManager> manager;
    if (!manager) {
        manager = new NetworkManager;
        keepForThisThread(manager);
    }
    return manager;
}

int NetworkManager::alive()
{
    return g_alive;
}

QNetworkReply *NetworkManager::createRequest(Operation op, const QNetworkRequest &request, QIODevice *outgoingData)
{
    if (run_end::isEnding())
        return new RefusedReply(op, request, this);
    const QString scheme = request.url().scheme().toLower();
    const bool web = scheme == QLatin1String("http") || scheme == QLatin1String("https");
    if (web && (op == GetOperation || op == PostOperation || op == HeadOperation))
        return new HttpReply(op, request, outgoingData ? outgoingData->readAll() : QByteArray(), m_connections, this);
    return QNetworkAccessManager::createRequest(op, request, outgoingData);
}

void NetworkManager::abortAll()
{
    // An abort resumes its waiter at once, which may end (and delete) other replies.
    QList<QPointer<QNetworkReply>> replies;
    for (QNetworkReply *reply : findChildren<QNetworkReply *>(Qt::FindDirectChildrenOnly))
        replies.append(reply);
    for (const QPointer<QNetworkReply> &reply : replies)
        net::abort(reply);
}

void keepForThisThread(QObject *object)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (app && app->thread() == QThread::currentThread()) {
        object->setParent(app);
        return;
    }
    // Emitted on the thread itself, before it ends: the object goes there.
    QObject::connect(
        QThread::currentThread(), &QThread::finished, object, [object] { delete object; }, Qt::DirectConnection);
}

} // namespace net
