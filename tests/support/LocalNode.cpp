#include "support/LocalNode.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>
#include <QJsonDocument>
#include <QPainter>
#include <QUrlQuery>

#include "core/abi/ContractAbi.h"
#include "core/contracts/Erc20.h"
#include "core/wallet/WalletKeys.h"
#include "support/Deploy.h"

namespace testing_support {

namespace {

using Reply = HttpFake::Reply;
const QString kBase = QStringLiteral("/api/v1/");

QJsonObject bodyOf(const HttpFake::Request &request)
{
    return QJsonDocument::fromJson(request.body).object();
}

// A picture of the answer, as the service draws it: a PNG in a data URL.
QString captchaPicture(const QString &answer)
{
    QImage image(180, 48, QImage::Format_RGB32);
    image.fill(QColor(0xE8, 0xE4, 0xD8));
    QPainter p(&image);
    p.setPen(QPen(QColor(0x70, 0x70, 0x90), 2));
    for (int x = 0; x < 180; x += 23)
        p.drawLine(x, 0, x + 30, 48);
    QFont font = p.font();
    font.setPixelSize(30);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(0x20, 0x20, 0x40));
    p.drawText(image.rect(), Qt::AlignCenter, answer);
    p.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

} // namespace

LocalNode::LocalNode(const Ganache &chain, HttpFake &server, int deployerIndex)
    : m_server(server), m_chain(chain), m_deployerIndex(deployerIndex)
{
    m_contract = deployTestContract(chain, QStringLiteral("NodeKeys"), {BigInt(kLiteSlots), BigInt(kTrialSlots)},
                                    deployerIndex);
    // One node that runs until 2100 and one whose key ran out in 2024 and stopped.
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
                                       {QStringLiteral("walletNodeExpire"), 1704067200LL}}};
    m_unclaimed.insert(QStringLiteral("1"), 12.5);
    m_unclaimed.insert(QStringLiteral("2"), 3.25);
    m_nodeData.insert(QStringLiteral("LOCAL-NODE-KEY-0001"),
                      QJsonObject{{QStringLiteral("nodeType"), QStringLiteral("Lite Node")},
                                  {QStringLiteral("nodePort"), 30303},
                                  {QStringLiteral("nodeNetworkID"), 9898},
                                  {QStringLiteral("nodeLastBlockNumber"), 123456},
                                  {QStringLiteral("nodeExpiryData"), 4102444800LL},
                                  {QStringLiteral("nodeRunningStatus"), 1}});
    const auto plan = [](const char *brvn, const char *usd) {
        return QJsonObject{{QStringLiteral("brvn"), brvn},
                           {QStringLiteral("usd"), usd},
                           {QStringLiteral("brvnRenew"), brvn},
                           {QStringLiteral("usdRenew"), usd}};
    };
    m_prices = QJsonObject{{QStringLiteral("lite"), plan("200", "10")}, {QStringLiteral("trial"), plan("20", "1")}};
    serve();
}

QString LocalNode::walletAddress(int n)
{
    const QByteArray key = QCryptographicHash::hash(QStringLiteral("local node wallet %1").arg(n).toUtf8(),
                                                    QCryptographicHash::Keccak_256);
    return WalletKeys::addressOf(key);
}

void LocalNode::fundWallets(const QString &nodeToken)
{
    const BigInt whole("1000000000000000000");
    const auto send = [this](const QString &to, const BigInt &value, const QByteArray &data, quint64 gas) {
        const QString hash = m_chain.sendTransaction(m_deployerIndex, to, value, data, gas);
        if (m_chain.receipt(hash).value(QLatin1String("status")).toString() != QLatin1String("0x1"))
            throw std::runtime_error("funding a local node wallet failed");
    };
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

bool LocalNode::signedIn(const HttpFake::Request &request) const
{
    return !m_token.isEmpty() && request.header("Authorization") == ("Bearer " + m_token).toUtf8();
}

void LocalNode::signedRoute(const QString &path, std::function<Reply(const HttpFake::Request &)> handler)
{
    m_server.route(kBase + path, [this, handler](const HttpFake::Request &request) {
        if (!signedIn(request))
            return Reply::envelope(false, QStringLiteral("Unauthorized"), QJsonValue::Null, 401);
        return handler(request);
    });
}

void LocalNode::serve()
{
    m_server.route(kBase + QStringLiteral("verify/getCaptcha"), [this](const HttpFake::Request &r) { return captcha(r); });
    m_server.route(kBase + QStringLiteral("user/sendOTP"), [this](const HttpFake::Request &r) { return sendOtp(r); });
    m_server.route(kBase + QStringLiteral("user/verifyOTP"), [this](const HttpFake::Request &r) { return verifyOtp(r); });
    m_server.route(kBase + QStringLiteral("price/getKeyBuyPrice"), [this](const HttpFake::Request &) {
        return Reply::envelope(true, QStringLiteral("Key prices"), m_prices);
    });

    signedRoute(QStringLiteral("wallet/getWallets"),
                [this](const HttpFake::Request &) { return Reply::envelope(true, QStringLiteral("Wallets"), m_wallets); });
    signedRoute(QStringLiteral("key/keyUnclaimedEarning"), [this](const HttpFake::Request &r) {
        const QJsonValue walletId = bodyOf(r).value(QStringLiteral("walletID"));
        const QString id = walletId.isString() ? walletId.toString() : QString::number(walletId.toInteger());
        return Reply::envelope(true, QStringLiteral("Unclaimed"), m_unclaimed.value(id, 0.0));
    });
    signedRoute(QStringLiteral("wallet/createWallet"), [this](const HttpFake::Request &) {
        const int id = int(m_wallets.size()) + 1;
        m_wallets.append(QJsonObject{{QStringLiteral("walletID"), id},
                                     {QStringLiteral("walletAddress"), walletAddress(id)},
                                     {QStringLiteral("walletBuyKey"), false},
                                     {QStringLiteral("walletNodeRunning"), false}});
        // 20 characters of the node-wallet password form, new for every wallet.
        m_lastPassword =
            QStringLiteral("Lp#%1").arg(id, 3, 10, QLatin1Char('0'))
            + QString::fromLatin1(
                QCryptographicHash::hash(QByteArray::number(++m_counter), QCryptographicHash::Sha256).toHex().left(14));
        return Reply::envelope(true, QStringLiteral("Wallet created"), m_lastPassword);
    });
    m_server.route(kBase + QStringLiteral("geth/getNodeData"), [this](const HttpFake::Request &r) {
        const QString key = bodyOf(r).value(QStringLiteral("licenceKey")).toString();
        if (!m_nodeData.contains(key))
            return Reply::envelope(false, QStringLiteral("Node not found"));
        return Reply::envelope(true, QStringLiteral("Node data"), m_nodeData.value(key));
    });
    m_rewards = std::make_unique<LocalNodeRewards>(*this, m_server);
    m_keys = std::make_unique<LocalNodeKeys>(*this, m_server, m_chain, m_deployerIndex, m_contract);
}

Reply LocalNode::captcha(const HttpFake::Request &request)
{
    const QString key = QUrlQuery(request.query).queryItemValue(QStringLiteral("key"));
    if (key.isEmpty())
        return Reply::envelope(false, QStringLiteral("Key is required"));
    // A new picture, and answer, for every request, the same key included.
    static const QString letters = QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZ23456789");
    QString answer;
    for (int i = 0, n = ++m_counter * 7919; i < 5; ++i, n /= 7)
        answer.append(letters.at((n + i * 13) % letters.size()));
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
    if (m_captchas.value(key).isEmpty() || body.value(QStringLiteral("captchaValue")).toString() != m_captchas.value(key))
        return Reply::envelope(false, QStringLiteral("Invalid captcha"));
    m_captchas.remove(key); // an answer counts once
    m_otps.insert(email, QString::number(100000 + (++m_counter * 104729) % 900000));
    return Reply::envelope(true, QStringLiteral("OTP sent"));
}

void LocalNode::signIn()
{
    ++m_counter;
    m_token = QStringLiteral("local-node-token-%1").arg(m_counter);
    m_refresh = QStringLiteral("local-node-refresh-%1").arg(m_counter);
}

Reply LocalNode::verifyOtp(const HttpFake::Request &request)
{
    const QJsonObject body = bodyOf(request);
    const QString email = body.value(QStringLiteral("email")).toString();
    const QString key = body.value(QStringLiteral("key")).toString();
    if (m_captchas.value(key).isEmpty() || body.value(QStringLiteral("captchaValue")).toString() != m_captchas.value(key))
        return Reply::envelope(false, QStringLiteral("Invalid captcha"));
    m_captchas.remove(key);
    if (m_otps.value(email).isEmpty() || body.value(QStringLiteral("otp")).toString() != m_otps.value(email))
        return Reply::envelope(false, QStringLiteral("Invalid OTP"));
    m_otps.remove(email);
    signIn();
    return Reply::envelope(true, QStringLiteral("Signed in"),
                           QJsonObject{{QStringLiteral("token"), m_token}, {QStringLiteral("refreshToken"), m_refresh}});
}

} // namespace testing_support
