#include "support/LocalNodeKeys.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>

#include <stdexcept>

#include "core/abi/ContractAbi.h"
#include "support/Contracts.h"
#include "support/Ganache.h"
#include "support/LocalNode.h"
#include "support/LocalNodeRewards.h"

namespace testing_support {

namespace {

using Reply = HttpFake::Reply;
const QString kKeysBase = QStringLiteral("/api/v1/");
constexpr qint64 kTwoYears = 2 * 365 * 86400LL;

QString walletIdText(const QJsonValue &value)
{
    return value.isString() ? value.toString() : QString::number(value.toInteger());
}

} // namespace

LocalNodeKeys::LocalNodeKeys(LocalNode &node, HttpFake &server, const Ganache &chain, int deployerIndex, QString contract)
    : m_node(node), m_server(server), m_chain(chain), m_deployerIndex(deployerIndex), m_contract(std::move(contract))
{
    serve();
}

void LocalNodeKeys::reset()
{
    m_purchases.clear();
    m_appliedCode.reset();
    m_failNext.clear();
}

void LocalNodeKeys::serve()
{
    const auto signedRoute = [this](const QString &path, std::function<Reply(const HttpFake::Request &)> handler) {
        m_server.route(kKeysBase + path, [this, path, handler](const HttpFake::Request &request) {
            if (m_node.token().isEmpty() || request.header("Authorization") != ("Bearer " + m_node.token()).toUtf8())
                return Reply::envelope(false, QStringLiteral("Unauthorized"), QJsonValue::Null, 401);
            if (m_failNext.contains(path))
                return Reply::envelope(false, m_failNext.take(path));
            return handler(request);
        });
    };
    signedRoute(QStringLiteral("refer/checkRefer"), [this](const HttpFake::Request &) {
        return Reply::envelope(true, QStringLiteral("Refer"), m_appliedCode.value_or(m_node.rewards().referralCode()));
    });
    for (const QString path : {QStringLiteral("key/buyNewKey"), QStringLiteral("key/reNewKey")})
        signedRoute(path, [this, path](const HttpFake::Request &request) {
            // The service reads JSON only, as it is declared.
            if (request.header("Content-Type") != "application/json")
                return Reply::envelope(false, QStringLiteral("Unsupported content type"), QJsonValue::Null, 415);
            return purchase(path, QJsonDocument::fromJson(request.body).object());
        });
}

Reply LocalNodeKeys::purchase(const QString &path, const QJsonObject &body)
{
    const bool renew = path == QLatin1String("key/reNewKey");
    const QString key = body.value(QStringLiteral("key")).toString();
    const QString answer = m_node.captchaAnswer(key);
    if (answer.isEmpty() || body.value(QStringLiteral("captchaValue")).toString() != answer)
        return Reply::envelope(false, QStringLiteral("Invalid captcha"));
    const QString id = walletIdText(body.value(QStringLiteral("walletID")));
    if (body.value(QStringLiteral("walletPass")).toString() != LocalNodeRewards::passwordOf(id))
        return Reply::envelope(false, QStringLiteral("Invalid wallet password"));
    const QString keyType = body.value(QStringLiteral("keyType")).toString();
    if (renew ? body.contains(QStringLiteral("keyType"))
              : keyType != QLatin1String("lite") && keyType != QLatin1String("trial"))
        return Reply::envelope(false, QStringLiteral("Invalid key type"));
    QJsonArray wallets = m_node.wallets();
    for (int i = 0; i < wallets.size(); ++i) {
        QJsonObject wallet = wallets.at(i).toObject();
        if (walletIdText(wallet.value(QStringLiteral("walletID"))) != id)
            continue;
        const bool bought = wallet.value(QStringLiteral("walletBuyKey")).toBool();
        if (bought != renew)
            return Reply::envelope(false, renew ? QStringLiteral("No key to renew") : QStringLiteral("Key already bought"));
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        wallet.insert(QStringLiteral("walletBuyKey"), true);
        wallet.insert(QStringLiteral("walletNodeRunning"), true);
        if (!renew) {
            wallet.insert(QStringLiteral("walletNodeKey"),
                          QStringLiteral("LOCAL-NODE-KEY-%1").arg(id.toInt(), 4, 10, QLatin1Char('0')));
            wallet.insert(QStringLiteral("walletNodeName"), QStringLiteral("Local node %1").arg(id));
            wallet.insert(QStringLiteral("walletNodeIP"), QStringLiteral("127.0.0.%1").arg(id));
        }
        wallet.insert(QStringLiteral("walletNodeExpire"), now + kTwoYears);
        wallets.replace(i, wallet);
        m_node.setWallets(wallets);
        const QString hash = LocalNodeRewards::hash(5000 + int(m_purchases.size()) + 1);
        m_purchases.append(Purchase{path, id, keyType, hash});
        return Reply::envelope(true, renew ? QStringLiteral("Key renewed") : QStringLiteral("Key bought"), hash);
    }
    return Reply::envelope(false, QStringLiteral("Unknown wallet"));
}

void LocalNodeKeys::setStock(int lite, int trial) const
{
    const auto abi = ethabi::ContractAbi::fromJson(contractArtifact(QStringLiteral("NodeKeys")).abi);
    const QByteArray data = abi.function(QStringLiteral("setSlots")).encodeCall({BigInt(lite), BigInt(trial)});
    const QString hash = m_chain.sendTransaction(m_deployerIndex, m_contract, 0, data, 200000);
    if (m_chain.receipt(hash).value(QLatin1String("status")).toString() != QLatin1String("0x1"))
        throw std::runtime_error("setting the node keys' stock failed");
}

void LocalNodeKeys::setKeyType(const QString &walletAddress, int plan) const
{
    const auto abi = ethabi::ContractAbi::fromJson(contractArtifact(QStringLiteral("NodeKeys")).abi);
    const ethabi::Value::List args{walletAddress, BigInt(plan)};
    const QByteArray data = abi.function(QStringLiteral("setKeyType")).encodeCall(args);
    const QString hash = m_chain.sendTransaction(m_deployerIndex, m_contract, 0, data, 200000);
    if (m_chain.receipt(hash).value(QLatin1String("status")).toString() != QLatin1String("0x1"))
        throw std::runtime_error("setting a node wallet's key type failed");
}

} // namespace testing_support
