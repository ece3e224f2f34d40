/*
 * Turns a PIN into encrypted text for the store and back, with the secret key and pass phrase from
 * the install settings. Reading logs a failure and then gives the same empty result as having no
 * PIN. Storing validates, encrypts and only then touches the store, so a failure before that point
 * leaves the old value alone.
 */
#include "core/storage/PinStore.h"

#include <QJsonValue>

#include <exception>

#include "core/common/ErrorText.h"
#include "core/common/Log.h"
#include "core/crypto/Encryption.h"
#include "core/settings/InstallSettings.h"
#include "core/storage/LocalStorageService.h"
#include "core/storage/Storage.h"

namespace {
QString reason(const std::exception_ptr &error)
{
    // Rethrowing is the way to get at the type and text of a stored exception_ptr.
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return errorText(e);
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}
} // namespace

bool PinStore::isValidPin(const QString &pin)
{
    // The range check accepts ASCII digits only, where QChar::isDigit would also take those of
    // other scripts. "12345" fails on its length, "12a456" at its third character.
    if (pin.size() != 6)
        return false;
    for (QChar c : pin)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

QCoro::Task<std::optional<QString>> PinStore::readPin()
{
    // Error texts of the store and of decryption never hold the secret, so
    // they may be logged.
    std::exception_ptr failure;
    try {
        const QString stored = co_await LocalStorageService::getPassword();
        // Having no PIN is a normal state, so it returns before any decryption and logs nothing.
        if (stored.isEmpty())
            co_return std::nullopt;
        const InstallSettings &settings = InstallSettings::instance();
        const Encryption encryption(settings.installationSecretKey());
        QString pin = co_await encryption.decrypt(stored, settings.pinPassPhrase());
        co_return std::optional<QString>(std::move(pin));
    } catch (...) {
        failure = std::current_exception();
    }
    Log::write(QStringLiteral("PIN :: Reading the stored PIN Error == ") + reason(failure));
    co_return std::nullopt;
}

QCoro::Task<QString> PinStore::storePin(QString pin)
{
    if (!isValidPin(pin))
        co_return QStringLiteral("The PIN must be six digits");

    QString encrypted;
    std::exception_ptr failure;
    try {
        const InstallSettings &settings = InstallSettings::instance();
        const Encryption encryption(settings.installationSecretKey());
        encrypted = co_await encryption.encrypt(pin, settings.pinPassPhrase());
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        const QString error = QStringLiteral("Storing the PIN failed: ") + reason(failure);
        Log::write(QStringLiteral("PIN :: ") + error);
        co_return error;
    }

    // Checked after the encryption was awaited, as the store may have closed meanwhile.
    if (!storageIsOpen())
        co_return QStringLiteral("Storing the PIN failed: the key-value store is not open");
    // Must be read before updatePassword, which replaces the value in memory at once, even if the
    // file write then fails.
    const QJsonValue previous = storage().read(LocalStorageService::kPasswordKey);
    const QString writeError = co_await LocalStorageService::updatePassword(encrypted);
    if (writeError.isEmpty())
        co_return QString();

    // Not on disk: keep the PIN that was in force (the store retries the file
    // on its next write).
    if (storageIsOpen()) {
        // Undefined means the key was absent, so it is removed again. Either branch counts as a
        // new change and starts another write, whose result is not awaited here.
        if (previous.isUndefined())
            storage().remove(LocalStorageService::kPasswordKey);
        else
            storage().write(LocalStorageService::kPasswordKey, previous);
    }
    const QString error = QStringLiteral("Storing the PIN failed: ") + writeError;
    Log::write(QStringLiteral("PIN :: ") + error);
    co_return error;
}
