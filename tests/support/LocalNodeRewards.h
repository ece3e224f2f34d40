#pragma once
// The node service's rewards and referral answers in the local network
// profile: withdrawals (captcha and node-wallet password checked; sent from
// the node wallet on the chain), reward claims (the unclaimed rewards paid to
// the node wallet in node tokens) with the paged payment reports they add to, node wallet activation,
// and the referral programme (own code, referral code, activation of the own
// code, refer report and its claims). Joined to LocalNode by one call; signed
// requests need LocalNode's issued token.
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QString>

#include <QCoroTask>

#include <optional>

#include "support/HttpFake.h"

namespace testing_support {

class LocalNode;

class LocalNodeRewards
{
public:
    LocalNodeRewards(LocalNode &node, HttpFake &server);

    // Back to the profile's first state (for tests that changed it).
    void reset();

    // The password the service made for a node wallet (created ones included).
    static QString passwordOf(const QString &walletId);

    // ---- scripted state ----
    void setActivated(const QString &walletId, bool activated);
    void setPayments(const QString &walletId, const QJsonArray &rows) { m_payments.insert(walletId, rows); }
    QJsonArray payments(const QString &walletId) const { return m_payments.value(walletId); }
    void setReferral(const QJsonObject &refer, const QJsonArray &referNodes);
    QJsonObject refer() const { return m_refer; }
    QJsonArray referNodes() const { return m_referNodes; }
    QString referralCode() const { return m_referralCode; } // set through refer/setRefer
    QString activatedReferCode() const { return m_activatedCode; }
    // Answer status false with this message to the next request of `path` (below /api/v1/).
    void failNext(const QString &path, const QString &message) { m_failNext.insert(path, message); }
    // The answer's data for "wallet/checkActivation" when not activated: false or "false".
    void setNotActivatedAsText(bool asText) { m_notActivatedAsText = asText; }

    // A transaction hash of the service's making (the n-th).
    static QString hash(int n);

private:
    using Handler = std::function<HttpFake::Reply(const QJsonObject &body, const HttpFake::Request &request)>;
    using AsyncHandler = std::function<QCoro::Task<HttpFake::Reply>(QJsonObject body)>;
    std::optional<HttpFake::Reply> refusal(const QString &path, const HttpFake::Request &request);
    void signedRoute(const QString &path, Handler handler);
    void signedRouteAsync(const QString &path, AsyncHandler handler);
    static QCoro::Task<HttpFake::Reply> answerNow(HttpFake::Reply reply);
    QCoro::Task<HttpFake::Reply> withdraw(QJsonObject body);
    QCoro::Task<HttpFake::Reply> claim(QJsonObject body);
    HttpFake::Reply payments(const HttpFake::Request &request);
    void serve();

    LocalNode &m_node;
    HttpFake &m_server;
    int m_hashes = 0;
    QSet<QString> m_inactive;
    QHash<QString, QJsonArray> m_payments; // newest first
    QJsonObject m_refer;
    QJsonArray m_referNodes;
    QString m_referralCode;
    QString m_activatedCode;
    QHash<QString, QString> m_failNext;
    bool m_notActivatedAsText = false;
};

} // namespace testing_support
