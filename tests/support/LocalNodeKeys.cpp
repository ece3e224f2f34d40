/*
 * Sells and renews node keys over HTTP and keeps the chain and the node's wallet list in step.
 * Both routes lead to the purchase coroutine: check turns the request into an Order or a refusal,
 * the plan's price is quoted in coin, the node wallet pays it, a new key is sold on the contract,
 * and complete updates the wallet list and records the purchase. LocalNode supplies tokens,
 * captcha answers, wallets, prices and the service's writes. Its completeProfile must have run
 * before a purchase, since the quote needs the router.
 */
#include "support/LocalNodeKeys.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>

#include <stdexcept>

#include "core/abi/ContractAbi.h"
#include "core/eth/Contract.h"
#include "core/eth/JsonRpcClient.h"
#include "core/eth/Units.h"
#include "core/utils/Web3Utils.h"
#include "core/wallet/WalletUtil.h"
#include "support/Contracts.h"
#include "support/Ganache.h"
#include "support/LocalNode.h"
#include "support/LocalNodeRewards.h"

namespace testing_support {

namespace {

using Reply = HttpFake::Reply;
const QString kKeysBase = QStringLiteral("/api/v1/");
// In seconds, 63072000, to match the epoch seconds of walletNodeExpire; leap days are not counted.
constexpr qint64 kTwoYears = 2 * 365 * 86400LL;

// Brings ids to one form for comparing: 3 and "3" both give "3". A missing id gives "0".
QString walletIdText(const QJsonValue &value)
{
    return value.isString() ? value.toString() : QString::number(value.toInteger());
}

} // namespace

// The routes are registered at once and keep `this`, so the object must stay alive and in place
// while the server answers them.
LocalNodeKeys::LocalNodeKeys(LocalNode &node, HttpFake &server, const Ganache &chain, int deployerIndex, QString contract)
    : m_node(node), m_server(server), m_chain(chain), m_deployerIndex(deployerIndex), m_contract(std::move(contract))
{
    serve();
}

// Forgets recorded purchases, the applied referral code and scripted failures. The wallet list and
// the contract keep their state; setStock and setKeyType change the latter.
void LocalNodeKeys::reset()
{
    m_purchases.clear();
    m_appliedCode.reset();
    m_failNext.clear();
}

// The token is checked first, so a request without a sign-in does not use up a scripted failure.
std::optional<Reply> LocalNodeKeys::refusal(const QString &path, const HttpFake::Request &request)
{
    if (std::optional<Reply> refused = m_node.unauthorized(request))
        return refused;
    // take() removes the message as it is read, so a scripted failure hits one request on that
    // path and the next goes through.
    if (m_failNext.contains(path))
        return Reply::envelope(false, m_failNext.take(path));
    return std::nullopt;
}

void LocalNodeKeys::serve()
{
    const QString checkRefer = QStringLiteral("refer/checkRefer");
    m_server.route(kKeysBase + checkRefer, [this, checkRefer](const HttpFake::Request &request) {
        if (const std::optional<Reply> refused = refusal(checkRefer, request))
            return *refused;
        // Without an applied code the answer falls back to the node's own referral code, read at
        // the time of the request.
        return Reply::envelope(true, QStringLiteral("Refer"), m_appliedCode.value_or(m_node.rewards().referralCode()));
    });
    // The path is captured by copy and the request is moved on: purchase is a coroutine that still
    // needs both after this handler has returned.
    for (const QString path : {QStringLiteral("key/buyNewKey"), QStringLiteral("key/reNewKey")})
        m_server.routeAsync(kKeysBase + path,
                            [this, path](HttpFake::Request request) { return purchase(path, std::move(request)); });
}

// Validates without changing anything, so a refused request leaves no trace in the wallets or on
// the chain. The checks run from the request itself to the wallet it names, and the first that
// fails decides the message.
LocalNodeKeys::Order LocalNodeKeys::check(const QString &path, const HttpFake::Request &request)
{
    Order order;
    // Sets the refusal and answers the order as filled so far. Refusals of the service come with
    // status 200 and a failed envelope unless another status is given.
    const auto refuse = [&order](const QString &message, int status = 200) {
        order.refused = Reply::envelope(false, message, QJsonValue::Null, status);
        return order;
    };
    if (std::optional<Reply> refused = refusal(path, request)) {
        order.refused = std::move(refused);
        return order;
    }
    // The service reads JSON only, as it is declared.
    if (request.header("Content-Type") != "application/json")
        return refuse(QStringLiteral("Unsupported content type"), 415);
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    order.renew = path == QLatin1String("key/reNewKey");
    const QString key = body.value(QStringLiteral("key")).toString();
    const QString answer = m_node.captchaAnswer(key);
    // An unknown key has an empty answer; without the first test a request lacking captchaValue
    // would match it.
    if (answer.isEmpty() || body.value(QStringLiteral("captchaValue")).toString() != answer)
        return refuse(QStringLiteral("Invalid captcha"));
    order.walletId = walletIdText(body.value(QStringLiteral("walletID")));
    if (body.value(QStringLiteral("walletPass")).toString() != LocalNodeRewards::passwordOf(order.walletId))
        return refuse(QStringLiteral("Invalid wallet password"));
    order.keyType = body.value(QStringLiteral("keyType")).toString();
    // A renewal must not name a plan at all, since it keeps the one the key has; a purchase must
    // name "lite" or "trial". sellKeyArgs relies on this.
    if (order.renew ? body.contains(QStringLiteral("keyType"))
                    : order.keyType != QLatin1String("lite") && order.keyType != QLatin1String("trial"))
        return refuse(QStringLiteral("Invalid key type"));
    for (const QJsonValue &value : m_node.wallets()) {
        const QJsonObject wallet = value.toObject();
        if (walletIdText(wallet.value(QStringLiteral("walletID"))) != order.walletId)
            continue;
        // Buying needs a wallet without a key and renewing one with a key. At the start wallet 3
        // can buy, while wallets 1 and 2 are told "Key already bought".
        if (wallet.value(QStringLiteral("walletBuyKey")).toBool() != order.renew)
            return refuse(order.renew ? QStringLiteral("No key to renew") : QStringLiteral("Key already bought"));
        order.walletAddress = wallet.value(QStringLiteral("walletAddress")).toString();
        return order;
    }
    return refuse(QStringLiteral("Unknown wallet"));
}

// The steps go from free to binding: reads and refusals first, then the payment, then the sale,
// and the wallet list last. Path and request are taken by value because they must outlive the
// suspensions.
QCoro::Task<Reply> LocalNodeKeys::purchase(QString path, HttpFake::Request request)
{
    const Order order = check(path, request);
    if (order.refused)
        co_return *order.refused;
    QString hash = LocalNodeRewards::hash(5000 + int(m_purchases.size()) + 1);
    try {
        const eth::Contract keys = nodeKeys();
        const eth::Address service = eth::Address::parse(m_chain.address(m_deployerIndex));
        // The plan's price: the one bought, or the one the key has.
        QString plan = order.keyType;
        if (order.renew) {
            // The contract, not the client, says which plan is renewed: 1 is lite, 2 is trial, and
            // another value leaves the plan empty and is refused.
            const ethabi::Value held = co_await keys.readOne(QStringLiteral("getKeyType"), addressArgs(order.walletAddress));
            plan = held.toInteger() == BigInt(1)   ? QStringLiteral("lite")
                   : held.toInteger() == BigInt(2) ? QStringLiteral("trial")
                                                   : QString();
            if (plan.isEmpty())
                co_return Reply::envelope(false, QStringLiteral("The key has no plan to renew"));
        }
        const QString brvn = m_node.keyPrices()
                                 .value(plan)
                                 .toObject()
                                 .value(order.renew ? QStringLiteral("brvnRenew") : QStringLiteral("brvn"))
                                 .toString();
        // The price list is in node tokens, but the wallet pays in coin, so the router's current
        // rate sets the amount.
        const BigInt price = co_await m_node.quoteInCoin(brvn);
        // A new key must be in stock before anything is paid for it.
        if (!order.renew)
            (void)co_await keys.read(QStringLiteral("sellKey"), sellKeyArgs(order.walletAddress, plan), service);
        // The node wallet pays the price: the service keeps its key and signs.
        const int id = order.walletId.toInt();
        // The signing key is derived from the id, so the listed address must be the one that
        // belongs to it. An id that is not a number becomes 0 here. Case is ignored because the
        // same address can be written with checksum capitals or in lower case.
        if (LocalNode::walletAddress(id).compare(order.walletAddress, Qt::CaseInsensitive) != 0)
            co_return Reply::envelope(false, QStringLiteral("The service does not hold this node wallet"));
        // transferCoin takes the amount as decimal text in whole coins: 1500000000000000000 units
        // are passed as 1.5.
        const QString paid = co_await WalletUtil::transferCoin(order.walletAddress, service.toHex(),
                                                               LocalNode::walletKey(id), eth::formatUnits(price, 18),
                                                               m_chain.rpcUrl(), BigInt(m_chain.chainId()));
        // A result that is not a transaction hash is taken as the reason for the failure and
        // passed on in the message.
        if (!isTransactionHash(paid))
            co_return Reply::envelope(false, QStringLiteral("The key is not paid: ") + paid);
        // A renewal answers this payment hash; for a new key the hash of the sale replaces it.
        hash = paid;
        // A new key is sold on the node contract: its plan's stock goes down
        // by one and the node wallet holds that plan.
        if (!order.renew)
            hash = co_await m_node.serviceWrite(m_contract, sellKeyCall(order.walletAddress, plan));
    } catch (const std::exception &error) {
        // A failed read, quote or write ends here as an ordinary refusal, so the client gets its
        // reason and complete is not reached.
        co_return Reply::envelope(false, QStringLiteral("Key not sold: ") + QString::fromUtf8(error.what()));
    }
    co_return complete(path, order, hash);
}

eth::Contract LocalNodeKeys::nodeKeys() const
{
    return eth::Contract(ethabi::ContractAbi::fromJson(contractArtifact(QStringLiteral("NodeKeys")).abi),
                         eth::Address::parse(m_contract), eth::JsonRpcClient(QUrl(m_chain.rpcUrl())));
}

ethabi::Value::List LocalNodeKeys::addressArgs(const QString &address)
{
    // Kept apart from purchase because GCC 12 has trouble with such braced lists inside a
    // coroutine.
    return ethabi::Value::List{address};
}

ethabi::Value::List LocalNodeKeys::sellKeyArgs(const QString &walletAddress, const QString &keyType)
{
    // Everything but "lite" becomes 2, so callers must have checked the plan name. The numbers
    // match those purchase reads back from getKeyType.
    return ethabi::Value::List{walletAddress, BigInt(keyType == QLatin1String("lite") ? 1 : 2)};
}

// Works on a copy of the wallet list, fetched after the chain calls, and takes effect with
// setWallets.
Reply LocalNodeKeys::complete(const QString &path, const Order &order, const QString &hash)
{
    QJsonArray wallets = m_node.wallets();
    for (int i = 0; i < wallets.size(); ++i) {
        QJsonObject wallet = wallets.at(i).toObject();
        if (walletIdText(wallet.value(QStringLiteral("walletID"))) != order.walletId)
            continue;
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        wallet.insert(QStringLiteral("walletBuyKey"), true);
        wallet.insert(QStringLiteral("walletNodeRunning"), true);
        // A new key also gets its licence key, name and address from the id: wallet 3 becomes
        // LOCAL-NODE-KEY-0003 at 127.0.0.3. A renewal keeps those it has.
        if (!order.renew) {
            wallet.insert(QStringLiteral("walletNodeKey"),
                          QStringLiteral("LOCAL-NODE-KEY-%1").arg(order.walletId.toInt(), 4, 10, QLatin1Char('0')));
            wallet.insert(QStringLiteral("walletNodeName"), QStringLiteral("Local node %1").arg(order.walletId));
            wallet.insert(QStringLiteral("walletNodeIP"), QStringLiteral("127.0.0.%1").arg(order.walletId));
        }
        // Runs from now for purchases and renewals alike; time left on the old key is not added.
        wallet.insert(QStringLiteral("walletNodeExpire"), now + kTwoYears);
        wallets.replace(i, wallet);
        break;
    }
    m_node.setWallets(wallets);
    // For a renewal the recorded key type is empty, as the request may not carry one.
    m_purchases.append(Purchase{path, order.walletId, order.keyType, hash});
    return Reply::envelope(true, order.renew ? QStringLiteral("Key renewed") : QStringLiteral("Key bought"), hash);
}

QByteArray LocalNodeKeys::sellKeyCall(const QString &walletAddress, const QString &keyType)
{
    const auto abi = ethabi::ContractAbi::fromJson(contractArtifact(QStringLiteral("NodeKeys")).abi);
    // Uses the same arguments as the trial call in purchase, so the stock check and the sale
    // concern the same wallet and plan.
    return abi.function(QStringLiteral("sellKey")).encodeCall(sellKeyArgs(walletAddress, keyType));
}

// Overwrites both counts on the contract, whatever was sold before, and waits for the receipt, so
// a following purchase sees the new stock. Throws if the transaction reverted.
void LocalNodeKeys::setStock(int lite, int trial) const
{
    const auto abi = ethabi::ContractAbi::fromJson(contractArtifact(QStringLiteral("NodeKeys")).abi);
    const QByteArray data = abi.function(QStringLiteral("setSlots")).encodeCall({BigInt(lite), BigInt(trial)});
    const QString hash = m_chain.sendTransaction(m_deployerIndex, m_contract, 0, data, 200000);
    if (m_chain.receipt(hash).value(QLatin1String("status")).toString() != QLatin1String("0x1"))
        throw std::runtime_error("setting the node keys' stock failed");
}

// Sets a wallet's plan on the contract without payment or a change of stock request: 1 for lite, 2
// for trial. LocalNode's constructor uses it for the expired wallet, so its renewal finds a plan.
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
