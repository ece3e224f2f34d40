#pragma once
// The 6-digit PIN as kept under "password": the encrypted-secret text of the
// digits, made with the installation's PIN pass phrase.
#include <QCoroTask>
#include <QString>

#include <optional>

class PinStore
{
public:
    // The stored PIN, decrypted; nothing when none is stored, the stored
    // value is not a text, or it does not decrypt. Never throws.
    [[nodiscard]] static QCoro::Task<std::optional<QString>> readPin();

    // Encrypts `pin` (six digits) and stores it. Completes with "" once it
    // is on disk, or with an error text; after a failure the previous value
    // is put back, so the old PIN stays in force. Never throws.
    [[nodiscard]] static QCoro::Task<QString> storePin(QString pin);

    static bool isValidPin(const QString &pin);
};
