/*
 * Passes the encrypted PIN text to and from the global store unchanged, and empties that store on
 * request.
 */
#include "core/storage/LocalStorageService.h"

#include <stdexcept>

#include "core/storage/Storage.h"

QCoro::Task<QString> LocalStorageService::getPassword()
{
    const QJsonValue value = storage().read(kPasswordKey);
    if (value.isUndefined())
        co_return QString();
    // Throws instead of returning "", which callers would take for no PIN set; a JSON null ends
    // here too.
    if (!value.isString())
        throw std::runtime_error("The stored PIN is not a text");
    co_return value.toString();
}

QCoro::Task<QString> LocalStorageService::updatePassword(QString encryptedPin)
{
    co_return co_await storage().writeAndFlush(kPasswordKey, QJsonValue(encryptedPin));
}

QCoro::Task<QString> LocalStorageService::clearAllData()
{
    co_return co_await storage().eraseAndFlush();
}
