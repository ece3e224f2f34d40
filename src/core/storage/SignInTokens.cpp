#include "core/storage/SignInTokens.h"

#include <QStringList>

#include <algorithm>
#include <exception>
#include <optional>
#include <stdexcept>

#include "core/common/Async.h"
#include "core/common/Completion.h"
#include "core/common/ErrorText.h"
#include "core/common/Log.h"
#include "core/crypto/Aes256Gcm.h"
#include "core/settings/InstallSettings.h"
#include "core/storage/Storage.h"

namespace sign_in_tokens {

namespace {

QString installationKey()
{
    const QString key = InstallSettings::instance().installationSecretKey();
    if (key.isEmpty())
        throw std::runtime_error("The installation has no secret key to protect the sign-in token with");
    return key;
}

// A token an earlier version stored as it is.
bool isPlain(const QJsonValue &stored)
{
    return stored.isString() && !stored.toString().isEmpty() && !stored.toString().startsWith(kProtectedMarker);
}

bool isProtected(const QJsonValue &stored)
{
    return stored.isString() && stored.toString().startsWith(kProtectedMarker);
}

// The two keys, the bearer token's first (built outside the coroutines).
QStringList tokenKeys()
{
    return {kUserToken, kRefreshToken};
}

// The bearer token kept for the run: the stored text it was revealed from,
// and the token, which every request asking while the key is still being
// derived awaits.
struct Kept
{
    QString stored;
    async::Completion<QString> token;
};

std::optional<Kept> &kept()
{
    static std::optional<Kept> token;
    return token;
}

void keep(const QString &stored, const QString &token)
{
    kept() = Kept{stored, {}};
    kept()->token.resolve(token);
}

QCoro::Task<void> revealInto(QString stored, async::Completion<QString> token)
{
    const QString revealed = co_await reveal(stored);
    token.resolve(revealed);
}

} // namespace

QCoro::Task<QString> protect(QString token)
{
    const QString key = installationKey();
    const QString sealed = co_await Aes256Gcm::encrypt(token, key);
    co_return kProtectedMarker + sealed;
}

QCoro::Task<QString> reveal(QJsonValue stored)
{
    if (!stored.isString())
        co_return QString();
    const QString text = stored.toString();
    if (!text.startsWith(kProtectedMarker))
        co_return text; // stored plain by an earlier version
    try {
        const QString sealed = text.mid(kProtectedMarker.size());
        const QString key = installationKey();
        const QString token = co_await Aes256Gcm::decrypt(sealed, key);
        co_return token;
    } catch (const std::exception &error) {
        Log::write(QStringLiteral("NODE :: the stored sign-in token does not open: ") + errorText(error));
    }
    co_return QString();
}

QCoro::Task<QString> userToken()
{
    if (!storageIsOpen()) {
        forget();
        co_return QString();
    }
    const QJsonValue stored = storage().read(kUserToken);
    if (!isProtected(stored)) {
        // Signed out, or a plain token of an earlier version: no key to derive.
        forget();
        const QString token = co_await reveal(stored);
        co_return token;
    }
    const QString text = stored.toString();
    if (!kept() || kept()->stored != text) {
        kept() = Kept{text, {}};
        async::startDetached(revealInto(text, kept()->token), QStringLiteral("NODE :: sign-in token"));
    }
    auto token = kept()->token.wait(); // named before awaiting: the kept one may be replaced meanwhile
    co_return co_await token;
}

void forget()
{
    kept().reset();
}

QCoro::Task<QString> store(QString token, QString refreshToken)
{
    try {
        const QString storedToken = co_await protect(token);
        const QString storedRefresh = co_await protect(refreshToken);
        // The refresh token first: the user token is what signs the screen
        // in, and a screen signed in has both stored.
        const QString error = co_await storage().writeAndFlush(kRefreshToken, storedRefresh);
        if (!error.isEmpty())
            co_return error;
        keep(storedToken, token);
        co_return co_await storage().writeAndFlush(kUserToken, storedToken);
    } catch (const std::exception &error) {
        co_return errorText(error);
    }
}

QCoro::Task<QString> sealPlain()
{
    if (!storageIsOpen())
        co_return QString();
    const QStringList keys = tokenKeys();
    if (std::none_of(keys.cbegin(), keys.cend(), [](const QString &key) { return isPlain(storage().read(key)); }))
        co_return QString();
    try {
        for (const QString &key : keys) {
            const QJsonValue stored = storage().read(key);
            if (!isPlain(stored))
                continue; // absent, or protected already
            const QString sealed = co_await protect(stored.toString());
            // Written meanwhile (a sign-in or a sign-out): that value stands.
            if (storage().read(key) != stored)
                continue;
            if (key == kUserToken)
                keep(sealed, stored.toString());
            const QString error = co_await storage().writeAndFlush(key, sealed);
            if (!error.isEmpty())
                co_return error;
        }
    } catch (const std::exception &error) {
        co_return errorText(error);
    }
    co_return QString();
}

} // namespace sign_in_tokens
