#include "support/LocalNode.h"

#include <QBuffer>
#include <QImage>
#include <QJsonDocument>
#include <QPainter>
#include <QUrlQuery>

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

LocalNode::LocalNode(const Ganache &chain, HttpFake &server, int deployerIndex) : m_server(server)
{
    m_contract = deployTestContract(chain, QStringLiteral("NodeKeys"), {BigInt(kLiteSlots), BigInt(kTrialSlots)},
                                    deployerIndex);
    m_wallets = QJsonArray{QJsonObject{{QStringLiteral("walletID"), 1},
                                       {QStringLiteral("walletAddress"), QStringLiteral("0x00000000000000000000000000000000000a0001")},
                                       {QStringLiteral("walletBuyKey"), true},
                                       {QStringLiteral("walletNodeRunning"), true},
                                       {QStringLiteral("walletNodeKey"), QStringLiteral("LOCAL-NODE-KEY-0001")},
                                       {QStringLiteral("walletNodeName"), QStringLiteral("Local node 1")},
                                       {QStringLiteral("walletNodeIP"), QStringLiteral("127.0.0.1")},
                                       {QStringLiteral("walletNodeExpire"), 4102444800LL}}};
    m_unclaimed.insert(QStringLiteral("1"), 12.5);
    const auto plan = [](const char *brvn, const char *usd) {
        return QJsonObject{{QStringLiteral("brvn"), brvn}, {QStringLiteral("usd"), usd},
                           {QStringLiteral("brvnRenew"), brvn}, {QStringLiteral("usdRenew"), usd}};
    };
    m_prices = QJsonObject{{QStringLiteral("lite"), plan("200", "10")}, {QStringLiteral("trial"), plan("20", "1")}};
    serve();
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
    m_server.route(kBase + QStringLiteral("price/getKeyBuyPrice"),
                   [this](const HttpFake::Request &) { return Reply::envelope(true, QStringLiteral("Key prices"), m_prices); });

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
                                     {QStringLiteral("walletAddress"), QStringLiteral("0x00000000000000000000000000000000000a%1").arg(id, 4, 10, QLatin1Char('0'))},
                                     {QStringLiteral("walletBuyKey"), false},
                                     {QStringLiteral("walletNodeRunning"), false}});
        return Reply::envelope(true, QStringLiteral("Wallet created"), QStringLiteral("Local!Pass#%1abcdefghij").arg(id, 2, 10, QLatin1Char('0')).left(20));
    });
    m_rewards = std::make_unique<LocalNodeRewards>(*this, m_server);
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
    ++m_counter;
    m_token = QStringLiteral("local-node-token-%1").arg(m_counter);
    m_refresh = QStringLiteral("local-node-refresh-%1").arg(m_counter);
    return Reply::envelope(true, QStringLiteral("Signed in"),
                    QJsonObject{{QStringLiteral("token"), m_token}, {QStringLiteral("refreshToken"), m_refresh}});
}

} // namespace testing_support
