/*
 * Answers the wallet's reward, payment, activation and referral requests from state held in
 * memory, and sends transactions on the local chain for withdrawals and claims. The constructor
 * fills that state and then registers the routes; after that a request passes refusal() before its
 * handler sees the JSON body. Handlers that wait for the chain are coroutines, the others answer
 * at once. Unclaimed amounts, wallets and captchas live in the shared LocalNode, while payment
 * rows, inactive wallets and referral data are kept here. The routes capture this object's
 * pointer, so it must live as long as the server can call them.
 */
#include "support/LocalNodeRewards.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QLocale>
#include <QUrlQuery>

#include <exception>

#include "core/abi/ContractAbi.h"
#include "core/contracts/Erc20.h"
#include "core/eth/Units.h"
#include "core/utils/Web3Utils.h"
#include "core/wallet/Token.h"
#include "core/wallet/WalletUtil.h"
#include "support/LocalNode.h"

namespace testing_support {

namespace {

using Reply = HttpFake::Reply;
const QString kApiBase = QStringLiteral("/api/v1/");
// The one page size payments() accepts; another items_per_page is refused as an invalid page.
constexpr int kPaymentsPage = 10;

// Ids arrive as JSON text or as JSON numbers, so both "2" and 2 become "2" and can be compared
// with the text keys used here. A missing value is no text and converts to "0".
QString idText(const QJsonValue &value)
{
    return value.isString() ? value.toString() : QString::number(value.toInteger());
}

// Shared by the rows made up in reset() and the row a claim adds, so both have the same shape: a
// UTC time with milliseconds, and the reward as decimal text.
QJsonObject paymentRow(qint64 secs, const QString &hash, const QString &reward)
{
    return QJsonObject{
        {QStringLiteral("createdAt"), QDateTime::fromSecsSinceEpoch(secs, Qt::UTC).toString(Qt::ISODateWithMs)},
        {QStringLiteral("trxHash"), hash},
        {QStringLiteral("claimReward"), reward}};
}

// Built outside the coroutine: GCC 12 cannot take a braced list of temporaries in one.
QByteArray rewardPayment(const QString &to, const QString &reward)
{
    // parseEther scales the decimal text by 18 places: "12.5" becomes 125 followed by 17 zeros,
    // the whole number the token contract counts in.
    const ethabi::Value::List args{to, eth::parseEther(reward)};
    return Erc20::abi()->function(QStringLiteral("transfer")).encodeCall(args);
}

} // namespace

// The state is filled before the routes exist, so no request can meet an empty profile. LocalNode
// must be ready by now, since reset() writes the unclaimed rewards into it.
LocalNodeRewards::LocalNodeRewards(LocalNode &node, HttpFake &server) : m_node(node), m_server(server)
{
    reset();
    serve();
}

// Touches data only and leaves the routes registered, so it can run between tests. It also drops
// scripted failures that no request has used up, which would otherwise hit a later test.
void LocalNodeRewards::reset()
{
    m_hashes = 0;
    // The profile's node wallet that waits for its activation.
    m_inactive = {QString::number(LocalNode::kUnactivatedWallet)};
    m_payments.clear();
    m_referralCode.clear();
    m_activatedCode.clear();
    m_failNext.clear();
    m_notActivatedAsText = false;
    // The rewards the profile's two running nodes have earned so far.
    m_node.setUnclaimed(QStringLiteral("1"), 12.5);
    m_node.setUnclaimed(QStringLiteral("2"), 3.25);
    // Wallet 1 has three pages of earlier payments: 10, 10 and 3 rows.
    QJsonArray rows;
    const qint64 start = 1767225600; // 2026-01-01
    // Counts down so that the newest row comes first, the order claim() keeps when it prepends.
    // Row 23 is dated 23 days after the start with a reward of 21.5, and row 1 one day after it
    // with 10.5.
    for (int i = 23; i >= 1; --i)
        rows.append(paymentRow(start + i * 86400LL, hash(1000 + i), QString::number(10 + i * 0.5)));
    m_payments.insert(QStringLiteral("1"), rows);

    // The purchase times below count back from the current time, so the nodes stay 2, 20 and 40
    // days old whenever the tests run.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    m_refer = QJsonObject{{QStringLiteral("referKey"), QStringLiteral("LOCAL1-0001")},
                          {QStringLiteral("dynamicLink"), QStringLiteral("http://127.0.0.1/invite/LOCAL1-0001")}};
    // The rows mix JSON types on purpose of coverage: price and purchase time appear as number and
    // as text, the claimed flag as a bool and as the text "true". Code that reads them, here and
    // in the wallet, has to take both forms.
    m_referNodes = QJsonArray{
        QJsonObject{{QStringLiteral("nodeID"), 31},
                    {QStringLiteral("nodeName"), QStringLiteral("Referred node recent")},
                    {QStringLiteral("nodePrice"), 10},
                    {QStringLiteral("nodeBuyTime"), now - 2 * 86400},
                    {QStringLiteral("nodeClaim"), false}},
        QJsonObject{{QStringLiteral("nodeID"), 32},
                    {QStringLiteral("nodeName"), QStringLiteral("Referred node old")},
                    {QStringLiteral("nodePrice"), QStringLiteral("10")},
                    {QStringLiteral("nodeBuyTime"), QString::number(now - 20 * 86400)},
                    {QStringLiteral("nodeClaim"), false}},
        QJsonObject{{QStringLiteral("nodeID"), 33},
                    {QStringLiteral("nodeName"), QStringLiteral("Referred node claimed")},
                    {QStringLiteral("nodePrice"), 1},
                    {QStringLiteral("nodeBuyTime"), now - 40 * 86400},
                    {QStringLiteral("nodeClaim"), QStringLiteral("true")}},
    };
}

void LocalNodeRewards::serve()
{
    signedRouteAsync(QStringLiteral("wallet/withdrawBalance"), [this](QJsonObject body) { return withdraw(body); });
    signedRouteAsync(QStringLiteral("key/claimNodeRewards"), [this](QJsonObject body) { return claim(body); });
    signedRoute(QStringLiteral("reports/payments"), [this](const QJsonObject &, const auto &r) { return payments(r); });
    signedRoute(QStringLiteral("wallet/checkActivation"), [this](const QJsonObject &b, const auto &) {
        // A wallet counts as activated unless it is in m_inactive, so an id the profile doesn't
        // know is answered as active too. The positive answer is the text "true"; only the
        // negative one can switch between bool and text.
        const bool active = !m_inactive.contains(idText(b.value(QStringLiteral("walletID"))));
        const QJsonValue no = m_notActivatedAsText ? QJsonValue(QStringLiteral("false")) : QJsonValue(false);
        return Reply::envelope(true, QStringLiteral("Activation"), active ? QJsonValue(QStringLiteral("true")) : no);
    });
    signedRoute(QStringLiteral("wallet/applyActivation"), [this](const QJsonObject &b, const auto &) {
        const QString id = idText(b.value(QStringLiteral("walletID")));
        if (b.value(QStringLiteral("password")).toString() != passwordOf(id))
            return Reply::envelope(false, QStringLiteral("Invalid wallet password"));
        // Removing an id that is not in the set does nothing, so activating a wallet twice
        // succeeds both times.
        m_inactive.remove(id);
        return Reply::envelope(true, QStringLiteral("Wallet activated"));
    });
    signedRoute(QStringLiteral("refer/getRefer"), [this](const QJsonObject &, const auto &) {
        return Reply::envelope(true, QStringLiteral("Refer"), m_refer);
    });
    signedRoute(QStringLiteral("refer/setRefer"), [this](const QJsonObject &b, const auto &) {
        const QString code = b.value(QStringLiteral("referCode")).toString();
        // Spaces around the code are ignored for this comparison only; the code is stored as it
        // was sent, and referralCode() shows tests exactly that text.
        if (code.trimmed() == m_refer.value(QStringLiteral("referKey")).toString())
            return Reply::envelope(false, QStringLiteral("You cannot use your own refer code"));
        m_referralCode = code;
        return Reply::envelope(true, QStringLiteral("Refer code saved"));
    });
    signedRoute(QStringLiteral("refer/activateReferCode"), [this](const QJsonObject &b, const auto &) {
        // The password checked is the one of the first wallet LocalNode lists, so that list must
        // not be empty when this request comes.
        const QString id = idText(m_node.wallets().first().toObject().value(QStringLiteral("walletID")));
        if (b.value(QStringLiteral("password")).toString() != passwordOf(id))
            return Reply::envelope(false, QStringLiteral("Invalid wallet password"));
        m_activatedCode = b.value(QStringLiteral("refCode")).toString();
        return Reply::envelope(true, QStringLiteral("Refer code activated"));
    });
    signedRoute(QStringLiteral("refer/referNodes"), [this](const QJsonObject &, const auto &) {
        return Reply::envelope(true, QStringLiteral("Refer nodes"), m_referNodes);
    });
    signedRoute(QStringLiteral("refer/claimReferEarn"), [this](const QJsonObject &b, const auto &) {
        // The node id must come as text here: a JSON number reads as an empty string and ends in
        // "Unknown node". The ids in the rows may be numbers, hence idText() on their side.
        const QString id = b.value(QStringLiteral("nodeID")).toString();
        for (int i = 0; i < m_referNodes.size(); ++i) {
            QJsonObject node = m_referNodes.at(i).toObject();
            if (idText(node.value(QStringLiteral("nodeID"))) != id)
                continue;
            // Going through QVariant turns both the bool true and the text "true" into "true", so
            // either form counts as claimed.
            if (node.value(QStringLiteral("nodeClaim")).toVariant().toString() == QStringLiteral("true"))
                return Reply::envelope(false, QStringLiteral("Already claimed"));
            node.insert(QStringLiteral("nodeClaim"), true);
            // The node above is a copy of the array's element, so the claimed flag lasts only
            // because the changed copy is put back.
            m_referNodes.replace(i, node);
            return Reply::envelope(true, QStringLiteral("Refer earning claimed"));
        }
        return Reply::envelope(false, QStringLiteral("Unknown node"));
    });
}

// Derived from the id alone, so tests and handlers agree without storing passwords. The id is
// padded to two digits and the whole cut to 20 characters: id 7 gives the 11-character prefix,
// "07" and seven letters. Text that is not a number counts as 0.
QString LocalNodeRewards::passwordOf(const QString &walletId)
{
    return QStringLiteral("Local!Pass#%1abcdefghij").arg(walletId.toInt(), 2, 10, QLatin1Char('0')).left(20);
}

// Writes n as 64 hexadecimal digits padded with zeros, the length of a transaction hash. For
// example 1023 ends in "3ff" after 61 zeros.
QString LocalNodeRewards::hash(int n)
{
    return QStringLiteral("0x") + QStringLiteral("%1").arg(n, 64, 16, QLatin1Char('0'));
}

void LocalNodeRewards::setActivated(const QString &walletId, bool activated)
{
    if (activated)
        m_inactive.remove(walletId);
    else
        m_inactive.insert(walletId);
}

// Replaces both values whole. The referKey given here is also the own code that refer/setRefer
// refuses.
void LocalNodeRewards::setReferral(const QJsonObject &refer, const QJsonArray &referNodes)
{
    m_refer = refer;
    m_referNodes = referNodes;
}

void LocalNodeRewards::signedRoute(const QString &path, Handler handler)
{
    // The handler runs only when refusal() returns nothing. A body that is not a JSON object
    // reaches it as an empty object, so its fields read as missing.
    m_server.route(kApiBase + path, [this, path, handler](const HttpFake::Request &request) {
        if (std::optional<Reply> refused = refusal(path, request))
            return *refused;
        return handler(QJsonDocument::fromJson(request.body).object(), request);
    });
}

std::optional<Reply> LocalNodeRewards::refusal(const QString &path, const HttpFake::Request &request)
{
    // The token is checked first, so an unauthorized request does not use up a scripted failure.
    if (std::optional<Reply> refused = m_node.unauthorized(request))
        return refused;
    // take() removes the message as it is read, so the failure hits one request and the next one
    // is handled normally.
    if (m_failNext.contains(path))
        return Reply::envelope(false, m_failNext.take(path));
    return std::nullopt;
}

void LocalNodeRewards::signedRouteAsync(const QString &path, AsyncHandler handler)
{
    m_server.routeAsync(kApiBase + path, [this, path, handler](HttpFake::Request request) {
        // This lambda is no coroutine itself, so a refusal that is already known has to be wrapped
        // in a task by answerNow().
        if (std::optional<Reply> refused = refusal(path, request))
            return answerNow(std::move(*refused));
        return handler(QJsonDocument::fromJson(request.body).object());
    });
}

QCoro::Task<Reply> LocalNodeRewards::answerNow(Reply reply)
{
    co_return reply;
}

// The coins leave the node wallet, sent and signed by the service, which
// keeps the node wallet's key; the chain's refusal is the answer's.
QCoro::Task<Reply> LocalNodeRewards::withdraw(QJsonObject body)
{
    const QString key = body.value(QStringLiteral("key")).toString();
    const QString answer = m_node.captchaAnswer(key);
    // An empty expected answer is refused on its own; without that test a body lacking
    // captchaValue would match it.
    if (answer.isEmpty() || body.value(QStringLiteral("captchaValue")).toString() != answer)
        co_return Reply::envelope(false, QStringLiteral("Invalid captcha"));
    const QString id = body.value(QStringLiteral("walletID")).toString();
    if (body.value(QStringLiteral("password")).toString() != passwordOf(id))
        co_return Reply::envelope(false, QStringLiteral("Invalid wallet password"));
    const QString to = body.value(QStringLiteral("address")).toString().trimmed();
    const QString amount = body.value(QStringLiteral("amount")).toString();
    const QString walletKey = LocalNode::walletKey(id.toInt());
    QString sent;
    try {
        // "BRVN" moves node tokens, and any other coinType moves the chain's coin. Both are signed
        // with the key of the wallet named by the id.
        if (body.value(QStringLiteral("coinType")).toString() == QLatin1String("BRVN"))
            sent = co_await web3_wallet_backend::Token::transferToken(m_node.nodeToken(), to, amount, walletKey,
                                                                      m_node.rpcUrl(), BigInt(m_node.chainId()));
        else
            sent = co_await WalletUtil::transferCoin(LocalNode::walletAddress(id.toInt()), to, walletKey, amount,
                                                     m_node.rpcUrl(), BigInt(m_node.chainId()));
    } catch (const std::exception &error) {
        // The error text takes the place of the hash, so thrown errors and returned texts that are
        // no hash share the refusal below.
        sent = QString::fromUtf8(error.what());
    }
    if (!isTransactionHash(sent))
        co_return Reply::envelope(false, sent);
    co_return Reply::envelope(true, QStringLiteral("Withdraw requested"), sent);
}

// The unclaimed rewards are paid to the node wallet in node tokens; none is
// left to claim, and the payment is listed with its hash.
QCoro::Task<Reply> LocalNodeRewards::claim(QJsonObject body)
{
    const QString id = body.value(QStringLiteral("walletID")).toString();
    if (body.value(QStringLiteral("walletPass")).toString() != passwordOf(id))
        co_return Reply::envelope(false, QStringLiteral("Invalid wallet password"));
    const double amount = m_node.unclaimed(id);
    if (amount <= 0)
        co_return Reply::envelope(false, QStringLiteral("No rewards to claim"));
    const QString reward = QString::number(amount, 'f', QLocale::FloatingPointShortest);
    // Must come before the co_await, because other requests can run while the payment is pending.
    // The catch block puts the amount back when the payment fails.
    m_node.setUnclaimed(id, 0); // a second claim meanwhile finds nothing
    QString claimed;
    try {
        claimed = co_await m_node.serviceWrite(m_node.nodeToken(),
                                               rewardPayment(LocalNode::walletAddress(id.toInt()), reward));
    } catch (const std::exception &error) {
        m_node.setUnclaimed(id, amount);
        co_return Reply::envelope(false, QStringLiteral("Rewards not paid: ") + QString::fromUtf8(error.what()));
    }
    // Read after the wait, so rows added for this wallet in the meantime are kept.
    QJsonArray rows = m_payments.value(id);
    rows.prepend(paymentRow(QDateTime::currentSecsSinceEpoch(), claimed, reward));
    m_payments.insert(id, rows);
    co_return Reply::envelope(true, QStringLiteral("Rewards claimed"), claimed);
}

// The "search" parameter holds the wallet id. With 23 rows, page 3 covers indexes 20 to 22 and
// gives three rows, while page 4 starts past the end and gives an empty list with status true. A
// missing page reads as 0 and is refused.
Reply LocalNodeRewards::payments(const HttpFake::Request &request)
{
    const QUrlQuery query(request.query);
    const int page = query.queryItemValue(QStringLiteral("page")).toInt();
    const int size = query.queryItemValue(QStringLiteral("items_per_page")).toInt();
    if (page < 1 || size != kPaymentsPage)
        return Reply::envelope(false, QStringLiteral("Invalid page"));
    const QJsonArray rows = m_payments.value(query.queryItemValue(QStringLiteral("search")));
    QJsonArray slice;
    for (int i = (page - 1) * size; i < rows.size() && i < page * size; ++i)
        slice.append(rows.at(i));
    return Reply::envelope(true, QStringLiteral("Payments"), slice);
}

} // namespace testing_support
