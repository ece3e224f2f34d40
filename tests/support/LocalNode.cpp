/*
 * Answers a small node service API from scripted state in memory, backed by a contract and
 * accounts on a test chain. The constructor deploys the contract, fills in wallets, node data and
 * prices, then registers routes whose handlers read that state when a request comes in. A sign-in
 * runs captcha, sendOtp, a second captcha and verifyOtp, which issues the token that unauthorized
 * looks for on signed routes. One counter feeds captcha answers, one-time codes and token names,
 * so the same sequence of calls gives the same values. completeProfile has to run before
 * quoteInCoin, because it stores the router and token addresses.
 */
#include "support/LocalNode.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QHash>
#include <QImage>
#include <QJsonDocument>
#include <QPainter>
#include <QPainterPath>
#include <QUrlQuery>

#include "core/abi/ContractAbi.h"
#include "core/contracts/Erc20.h"
#include "core/contracts/Swap.h"
#include "core/eth/Address.h"
#include "core/eth/Hex.h"
#include "core/eth/JsonRpcClient.h"
#include "core/eth/Units.h"
#include "core/wallet/WalletKeys.h"
#include "support/Deploy.h"
#include "support/LocalNodeRewards.h"

namespace testing_support {

namespace {

using Reply = HttpFake::Reply;
// signedRoute and requests put this prefix before the path they are given, so their callers pass
// just the rest, such as "wallet/getWallets".
const QString kBase = QStringLiteral("/api/v1/");

QJsonObject bodyOf(const HttpFake::Request &request)
{
    // A body that does not parse as a JSON object becomes an empty object, so missing fields read
    // as empty or undefined instead of throwing.
    return QJsonDocument::fromJson(request.body).object();
}

// Each character as polylines on a grid 4 wide and 6 high: pairs of digits
// "xy", polylines apart by "|".
const QHash<QChar, QString> &captchaStrokes()
{
    // Built on the first call and shared afterwards. A character added to kCaptchaAlphabet needs
    // an entry here too, or the picture shows a gap where the answer has a character.
    static const QHash<QChar, QString> glyphs{
        {u'A', QStringLiteral("0602204246|0343")},
        {u'B', QStringLiteral("00063645443303|0030414233")},
        {u'C', QStringLiteral("4130100105163645")},
        {u'D', QStringLiteral("00062644422000")},
        {u'E', QStringLiteral("40000646|0333")},
        {u'F', QStringLiteral("400006|0333")},
        {u'G', QStringLiteral("41301001051636454323")},
        {u'H', QStringLiteral("0006|4046|0343")},
        {u'J', QStringLiteral("1040|3035261605")},
        {u'K', QStringLiteral("0006|4004|1346")},
        {u'L', QStringLiteral("000646")},
        {u'M', QStringLiteral("0600234046")},
        {u'N', QStringLiteral("06004640")},
        {u'P', QStringLiteral("06003041423303")},
        {u'Q', QStringLiteral("103041453616050110|2446")},
        {u'R', QStringLiteral("06003041423303|2346")},
        {u'S', QStringLiteral("413010010213334445361605")},
        {u'T', QStringLiteral("0040|2026")},
        {u'U', QStringLiteral("000516364540")},
        {u'V', QStringLiteral("002640")},
        {u'W', QStringLiteral("0016233640")},
        {u'X', QStringLiteral("0046|4006")},
        {u'Y', QStringLiteral("002340|2326")},
        {u'Z', QStringLiteral("00400646")},
        {u'2', QStringLiteral("01103041420646")},
        {u'3', QStringLiteral("0110304142334445361605|1333")},
        {u'4', QStringLiteral("36300444")},
        {u'5', QStringLiteral("4000033344453606")},
        {u'6', QStringLiteral("4130100105163645443303")},
        {u'7', QStringLiteral("004016")},
        {u'8', QStringLiteral("10304142331304051636454433|13020110")},
        {u'9', QStringLiteral("4313020110304145361605")},
    };
    return glyphs;
}

// Scales the grid strokes of one character to pixels and moves them to `origin`, the top left
// corner. With unit 5 and origin (16, 7), 'L' ("000646") runs from (16, 7) down to (16, 37) and
// then right to (36, 37).
QPainterPath captchaGlyph(QChar c, QPointF origin, double unit)
{
    QPainterPath path;
    // A character without strokes looks up an empty text, which splits into no parts, so the path
    // stays empty.
    for (const QString &line : captchaStrokes().value(c).split(u'|', Qt::SkipEmptyParts)) {
        // Takes two digits at a time, x then y; the bound keeps a lone last digit from being read
        // as half a point.
        for (int i = 0; i + 1 < line.size(); i += 2) {
            const QPointF at = origin + QPointF(line.at(i).digitValue() * unit, line.at(i + 1).digitValue() * unit);
            // Lifts the pen at the start of a polyline. Without it the two uprights and the bar of
            // 'H' would be joined by extra lines.
            if (i == 0)
                path.moveTo(at);
            else
                path.lineTo(at);
        }
    }
    return path;
}

} // namespace

// The order matters: the contract address must be known before serve() builds m_keys with it, and
// m_keys must exist before setKeyType is called. A failed setKeyType throws out of the
// constructor.
LocalNode::LocalNode(const Ganache &chain, HttpFake &server, int deployerIndex)
    : m_server(server), m_chain(chain), m_deployerIndex(deployerIndex)
{
    m_contract = deployTestContract(chain, QStringLiteral("NodeKeys"), {BigInt(kLiteSlots), BigInt(kTrialSlots)},
                                    deployerIndex);
    // One node that runs until 2100, one whose Trial key ran out in 2024 and
    // stopped (to be renewed), and one node wallet without a key that is not
    // activated yet (activation, then a purchase).
    m_wallets = QJsonArray{QJsonObject{{QStringLiteral("walletID"), 1},
                                       {QStringLiteral("walletAddress"), walletAddress(1)},
                                       {QStringLiteral("walletBuyKey"), true},
                                       {QStringLiteral("walletNodeRunning"), true},
                                       {QStringLiteral("walletNodeKey"), QStringLiteral("LOCAL-NODE-KEY-0001")},
                                       {QStringLiteral("walletNodeName"), QStringLiteral("Local node 1")},
                                       {QStringLiteral("walletNodeIP"), QStringLiteral("127.0.0.1")},
                                       {QStringLiteral("walletNodeExpire"), 4102444800LL}},
                           QJsonObject{{QStringLiteral("walletID"), 2},
                                       {QStringLiteral("walletAddress"), walletAddress(2)},
                                       {QStringLiteral("walletBuyKey"), true},
                                       {QStringLiteral("walletNodeRunning"), false},
                                       {QStringLiteral("walletNodeKey"), QStringLiteral("LOCAL-NODE-KEY-0002")},
                                       {QStringLiteral("walletNodeName"), QStringLiteral("Local node 2")},
                                       {QStringLiteral("walletNodeIP"), QStringLiteral("127.0.0.2")},
                                       {QStringLiteral("walletNodeExpire"), 1704067200LL}},
                           QJsonObject{{QStringLiteral("walletID"), kUnactivatedWallet},
                                       {QStringLiteral("walletAddress"), walletAddress(kUnactivatedWallet)},
                                       {QStringLiteral("walletBuyKey"), false},
                                       {QStringLiteral("walletNodeRunning"), false}}};
    // Just the first wallet's key has node data at the start. LOCAL-NODE-KEY-0002 is answered
    // "Node not found" until setNodeData adds it.
    m_nodeData.insert(QStringLiteral("LOCAL-NODE-KEY-0001"),
                      QJsonObject{{QStringLiteral("nodeType"), QStringLiteral("Lite Node")},
                                  {QStringLiteral("nodePort"), 30303},
                                  {QStringLiteral("nodeNetworkID"), 9898},
                                  {QStringLiteral("nodeLastBlockNumber"), 123456},
                                  {QStringLiteral("nodeExpiryData"), 4102444800LL},
                                  {QStringLiteral("nodeRunningStatus"), 1}});
    // Gives a plan the same price for buying and for renewing. The amounts are decimal texts,
    // which LocalNodeKeys reads by plan name and hands to quoteInCoin.
    const auto plan = [](const char *brvn, const char *usd) {
        return QJsonObject{{QStringLiteral("brvn"), brvn},
                           {QStringLiteral("usd"), usd},
                           {QStringLiteral("brvnRenew"), brvn},
                           {QStringLiteral("usdRenew"), usd}};
    };
    m_prices = QJsonObject{{QStringLiteral("lite"), plan("200", "10")}, {QStringLiteral("trial"), plan("20", "1")}};
    serve();
    // Plan 2 is Trial. A renewal reads the plan from the contract, not from the wallet list, so
    // the expired wallet needs it there to have a price.
    m_keys->setKeyType(walletAddress(kExpiredWallet), 2);
}

QString LocalNode::captchaPicture(const QString &answer)
{
    constexpr int kWidth = 180;
    constexpr int kHeight = 48;
    constexpr double kUnit = 5; // a glyph is 20 x 30 pixels
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(QColor(0xE8, 0xE4, 0xD8));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x70, 0x70, 0x90), 2));
    // Slanted background lines, 23 pixels apart and leaning 30 to the right, drawn first so that
    // the characters lie on top of them.
    for (int x = 0; x < kWidth; x += 23)
        p.drawLine(x, 0, x + 30, kHeight);
    p.setPen(QPen(QColor(0x20, 0x20, 0x40), 3.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    const double step = 32;
    // Centres the row: the last glyph needs no gap after it, so step - 4 * kUnit = 12 is given
    // back. Five characters start at (180 - 160 + 12) / 2 = 16 and end at 164; six start at 0, and
    // more than that no longer fit the width.
    double x = (kWidth - step * answer.size() + (step - 4 * kUnit)) / 2;
    for (int i = 0; i < answer.size(); ++i, x += step) {
        // The middle position is (48 - 30) / 2 = 9, so glyphs start in turn at 7 and 11 and end at
        // 37 and 41, inside the 48 pixels.
        const double y = (kHeight - 6 * kUnit) / 2 + (i % 2 == 0 ? -2 : 2); // a little up and down
        p.drawPath(captchaGlyph(answer.at(i), QPointF(x, y), kUnit));
    }
    p.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // Encodes into memory through the buffer, which writes into `png`; no file is involved.
    image.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

namespace {

// Built outside the coroutine: GCC 12 cannot take a braced list of temporaries in one.
QJsonObject serviceTransaction(const QString &from, const QString &to, const QByteArray &data)
{
    // Carries neither nonce nor signature: eth_sendTransaction leaves both to the chain's node,
    // which must hold the `from` account. The gas limit is fixed, so a write that needs more than
    // 300000 fails.
    return QJsonObject{{QStringLiteral("from"), from},
                       {QStringLiteral("to"), to},
                       {QStringLiteral("data"), eth::toHex(data)},
                       {QStringLiteral("gas"), eth::toQuantity(BigInt(300000))}};
}

QJsonArray callParams(const QJsonObject &tx)
{
    // eth_call takes a block beside the transaction; "latest" tries it on the newest state.
    return QJsonArray{tx, QStringLiteral("latest")};
}

std::vector<eth::Address> marketPath(const QString &wrappedCoin, const QString &nodeToken)
{
    // The order is the direction of the trade: the wrapped coin goes in and the node token comes
    // out. Swapped, the quote would price the opposite trade.
    return {eth::Address::parse(wrappedCoin), eth::Address::parse(nodeToken)};
}

QJsonArray sendParams(const QJsonObject &tx)
{
    return QJsonArray{tx};
}

QByteArray nodeWalletSecret(int n)
{
    // The 32 byte hash of a fixed text is the private key, so wallet n has the same address and
    // key in each run, and walletAddress and walletKey agree without storing anything.
    return QCryptographicHash::hash(QStringLiteral("local node wallet %1").arg(n).toUtf8(), QCryptographicHash::Keccak_256);
}

} // namespace

QString LocalNode::walletAddress(int n)
{
    return WalletKeys::addressOf(nodeWalletSecret(n));
}

QString LocalNode::walletKey(int n)
{
    return QStringLiteral("0x") + QString::fromLatin1(nodeWalletSecret(n).toHex());
}

// Works the price out backwards: the wanted amount of node tokens is given and the router answers
// the amounts along the path that lead to it. `brvn` is taken by value because the coroutine may
// still need it after its caller's text is gone.
QCoro::Task<BigInt> LocalNode::quoteInCoin(QString brvn) const
{
    const eth::JsonRpcClient client{QUrl(m_chain.rpcUrl())};
    const Swap router(eth::Address::parse(m_router), client, BigInt(m_chain.chainId()));
    const std::vector<BigInt> amounts = co_await router.getAmountsIn(eth::parseEther(brvn),
                                                                     marketPath(m_wrappedCoin, m_nodeToken));
    // The first amount belongs to the first token of the path, the wrapped coin, so it is what has
    // to be paid in.
    co_return amounts.at(0);
}

// Both parameters are copies, as they have to live until the coroutine resumes.
QCoro::Task<QString> LocalNode::serviceWrite(QString to, QByteArray data) const
{
    const eth::JsonRpcClient client{QUrl(m_chain.rpcUrl())};
    // The same object is used for the trial and for the real write, so what was tried is exactly
    // what is sent.
    const QJsonObject tx = serviceTransaction(m_chain.address(m_deployerIndex), to, data);
    (void)co_await client.call(QStringLiteral("eth_call"), callParams(tx)); // throws its revert
    const QJsonValue hash = co_await client.call(QStringLiteral("eth_sendTransaction"), sendParams(tx));
    co_return hash.toString();
}

// The addresses are stored before the transfers that follow, and each transfer is confirmed by its
// receipt before the next one starts. The deployer must hold enough coins and node tokens for all
// of them; the first failure throws and leaves the later transfers undone.
void LocalNode::completeProfile(const QString &nodeToken, const QString &router, const QString &wrappedCoin)
{
    m_router = router;
    m_wrappedCoin = wrappedCoin;
    // Units in one whole coin or token, 10^18. The first wallet thus gets 3 * 10^18 coin units and
    // 25 * 10^18 token units.
    const BigInt whole("1000000000000000000");
    const auto send = [this](const QString &to, const BigInt &value, const QByteArray &data, quint64 gas) {
        const QString hash = m_chain.sendTransaction(m_deployerIndex, to, value, data, gas);
        // A mined transaction can still have reverted; status 0x1 in the receipt is what tells
        // success.
        if (m_chain.receipt(hash).value(QLatin1String("status")).toString() != QLatin1String("0x1"))
            throw std::runtime_error("funding a local node wallet failed");
    };
    m_nodeToken = nodeToken;
    // 21000 gas is the fixed cost of a plain transfer without data; the token transfer below runs
    // contract code and gets more.
    send(walletAddress(1), whole * kWalletBrv, {}, 21000);
    const ethabi::Value::List args{walletAddress(1), BigInt(whole * kWalletBrvn)};
    send(nodeToken, 0, Erc20::abi()->function(QStringLiteral("transfer")).encodeCall(args), 200000);
    send(walletAddress(2), whole, {}, 21000);
}

QJsonObject LocalNode::settings() const
{
    return QJsonObject{{QStringLiteral("nodeContractAddress"), m_contract}};
}

QList<HttpFake::Request> LocalNode::requests(const QString &path) const
{
    return m_server.requests(kBase + path);
}

std::optional<Reply> LocalNode::unauthorized(const HttpFake::Request &request) const
{
    // The test for an empty token matters: before a sign-in, or after forgetSignIns, a bare
    // "Bearer " header would otherwise match. There is one current token, so a new sign-in makes
    // the former one answer 401.
    if (!m_token.isEmpty() && request.header("Authorization") == ("Bearer " + m_token).toUtf8())
        return std::nullopt;
    return Reply::envelope(false, QStringLiteral("Unauthorized"), QJsonValue::Null, 401);
}

void LocalNode::signedRoute(const QString &path, std::function<Reply(const HttpFake::Request &)> handler)
{
    // The handler is copied into the route, since the parameter ends with this call. The route
    // also keeps `this`, so the node must be alive while the server answers.
    m_server.route(kBase + path, [this, handler](const HttpFake::Request &request) {
        if (std::optional<Reply> refused = unauthorized(request))
            return *refused;
        return handler(request);
    });
}

void LocalNode::serve()
{
    m_server.route(kBase + QStringLiteral("verify/getCaptcha"), [this](const HttpFake::Request &r) { return captcha(r); });
    m_server.route(kBase + QStringLiteral("user/sendOTP"), [this](const HttpFake::Request &r) { return sendOtp(r); });
    m_server.route(kBase + QStringLiteral("user/verifyOTP"), [this](const HttpFake::Request &r) { return verifyOtp(r); });
    // The prices are read per request, so setKeyPrices takes effect without registering the route
    // again.
    m_server.route(kBase + QStringLiteral("price/getKeyBuyPrice"), [this](const HttpFake::Request &) {
        return Reply::envelope(true, QStringLiteral("Key prices"), m_prices);
    });

    signedRoute(QStringLiteral("wallet/getWallets"),
                [this](const HttpFake::Request &) { return Reply::envelope(true, QStringLiteral("Wallets"), m_wallets); });
    signedRoute(QStringLiteral("key/keyUnclaimedEarning"), [this](const HttpFake::Request &r) {
        const QJsonValue walletId = bodyOf(r).value(QStringLiteral("walletID"));
        // Clients may send the id as text or as a number: "2" and 2 both look up "2". A wallet
        // without an entry has 0.0 unclaimed.
        const QString id = walletId.isString() ? walletId.toString() : QString::number(walletId.toInteger());
        return Reply::envelope(true, QStringLiteral("Unclaimed"), m_unclaimed.value(id, 0.0));
    });
    signedRoute(QStringLiteral("wallet/createWallet"), [this](const HttpFake::Request &) {
        // The next id follows from the count, three wallets giving id 4, so the list should be
        // numbered from 1 without gaps. The id also fixes the address, which is how a later
        // purchase finds the right private key.
        const int id = int(m_wallets.size()) + 1;
        m_wallets.append(QJsonObject{{QStringLiteral("walletID"), id},
                                     {QStringLiteral("walletAddress"), walletAddress(id)},
                                     {QStringLiteral("walletBuyKey"), false},
                                     {QStringLiteral("walletNodeRunning"), false}});
        // The one password the stand-in checks for this wallet from now on.
        m_lastPassword = LocalNodeRewards::passwordOf(QString::number(id));
        return Reply::envelope(true, QStringLiteral("Wallet created"), m_lastPassword);
    });
    // Needs no token: the licence key in the body picks the answer.
    m_server.route(kBase + QStringLiteral("geth/getNodeData"), [this](const HttpFake::Request &r) {
        const QString key = bodyOf(r).value(QStringLiteral("licenceKey")).toString();
        if (!m_nodeData.contains(key))
            return Reply::envelope(false, QStringLiteral("Node not found"));
        return Reply::envelope(true, QStringLiteral("Node data"), m_nodeData.value(key));
    });
    m_rewards = std::make_unique<LocalNodeRewards>(*this, m_server);
    // Registers the key routes on the same server as it is built. It gets a copy of the contract
    // address, so m_contract must be set by now.
    m_keys = std::make_unique<LocalNodeKeys>(*this, m_server, m_chain, m_deployerIndex, m_contract);
}

Reply LocalNode::captcha(const HttpFake::Request &request)
{
    // The key is chosen by the client and comes in the query, not in the body; sendOtp and
    // verifyOtp must then name the same key.
    const QString key = QUrlQuery(request.query).queryItemValue(QStringLiteral("key"));
    if (key.isEmpty())
        return Reply::envelope(false, QStringLiteral("Key is required"));
    // A new picture, and answer, for every request, the same key included.
    QString answer;
    // Picks five characters from the counter, dividing n by 7 at each step. With the counter at 1,
    // n runs 7919, 1131, 161, 23, 3; adding i * 13 and taking the rest by 32 gives 15, 24, 27, 30,
    // 23, which reads "R258Z".
    for (int i = 0, n = ++m_counter * 7919; i < 5; ++i, n /= 7)
        answer.append(kCaptchaAlphabet.at((n + i * 13) % kCaptchaAlphabet.size()));
    // Replaces the answer of an earlier picture under the same key, so the older picture no longer
    // counts.
    m_captchas.insert(key, answer);
    m_lastCaptchaKey = key;
    return Reply::envelope(true, QStringLiteral("Captcha"), captchaPicture(answer));
}

Reply LocalNode::sendOtp(const HttpFake::Request &request)
{
    const QJsonObject body = bodyOf(request);
    const QString email = body.value(QStringLiteral("email")).toString();
    const QString key = body.value(QStringLiteral("key")).toString();
    if (!email.contains(QLatin1Char('@')))
        return Reply::envelope(false, QStringLiteral("Invalid email"));
    // The empty test comes first because an unknown key and a missing captchaValue are both empty
    // and would otherwise be equal. A wrong answer leaves the captcha stored for another try.
    if (m_captchas.value(key).isEmpty() || body.value(QStringLiteral("captchaValue")).toString() != m_captchas.value(key))
        return Reply::envelope(false, QStringLiteral("Invalid captcha"));
    m_captchas.remove(key); // an answer counts once
    // The rest by 900000 plus 100000 gives six digits: with the counter at 2 the code is 100000 +
    // 209458 = 309458. A new code replaces the former one for that address.
    m_otps.insert(email, QString::number(100000 + (++m_counter * 104729) % 900000));
    // The mailbox is optional, and calling an empty std::function would throw.
    if (m_mailbox)
        m_mailbox(email, m_otps.value(email));
    return Reply::envelope(true, QStringLiteral("OTP sent"));
}

void LocalNode::signIn()
{
    // Counting up first gives new names, so tokens from an earlier sign-in stop matching.
    ++m_counter;
    m_token = QStringLiteral("local-node-token-%1").arg(m_counter);
    m_refresh = QStringLiteral("local-node-refresh-%1").arg(m_counter);
}

void LocalNode::forgetSignIns()
{
    // With an empty token, unauthorized refuses signed requests until the next signIn.
    m_token.clear();
    m_refresh.clear();
}

Reply LocalNode::verifyOtp(const HttpFake::Request &request)
{
    const QJsonObject body = bodyOf(request);
    const QString email = body.value(QStringLiteral("email")).toString();
    const QString key = body.value(QStringLiteral("key")).toString();
    // sendOtp has used up its captcha, so this step needs a fresh one, under the same key or
    // another.
    if (m_captchas.value(key).isEmpty() || body.value(QStringLiteral("captchaValue")).toString() != m_captchas.value(key))
        return Reply::envelope(false, QStringLiteral("Invalid captcha"));
    // Used up before the code is looked at: after a wrong code the client needs a new captcha,
    // while the code itself stays valid.
    m_captchas.remove(key);
    if (m_otps.value(email).isEmpty() || body.value(QStringLiteral("otp")).toString() != m_otps.value(email))
        return Reply::envelope(false, QStringLiteral("Invalid OTP"));
    // A code signs in once; using it again is answered "Invalid OTP".
    m_otps.remove(email);
    signIn();
    return Reply::envelope(true, QStringLiteral("Signed in"),
                           QJsonObject{{QStringLiteral("token"), m_token}, {QStringLiteral("refreshToken"), m_refresh}});
}

} // namespace testing_support
