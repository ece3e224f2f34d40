#pragma once
// The wallet core's keys in the global store: the encrypted PIN.
#include <QCoroTask>
#include <QString>

class LocalStorageService
{
public:
    static inline const QString kPasswordKey = QStringLiteral("password");

    // The stored encrypted PIN, "" when none is set. Fails (std::runtime_error)
    // when the stored value is not a text.
    [[nodiscard]] static QCoro::Task<QString> getPassword();
    // Stores the encrypted PIN. Completes with "" once it is on disk, or with
    // the error text when the file could not be written (the value stays in
    // memory either way).
    [[nodiscard]] static QCoro::Task<QString> updatePassword(QString encryptedPin);
    // Removes every key of the store (other modules' too). Completes with ""
    // once the file holds the empty object, or with the error text.
    [[nodiscard]] static QCoro::Task<QString> clearAllData();
};
