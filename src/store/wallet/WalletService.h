#pragma once
// Creating a wallet from a recovery phrase: derive its account, encrypt the
// phrase and the private-key text with the lower-cased address as password,
// refuse an address already stored, and store the row through the registered
// DBController. Lives in the store layer because it writes through it.
#include <QCoroTask>
#include <QString>

#include "store/rows/Wallet.h"

class WalletService
{
public:
    static inline const QString kDefaultName = QStringLiteral("BREVANE Wallet");
    static inline const QString kAlreadyExists = QStringLiteral("Wallet already exist.");

    // Completes with the new wallet's address once its row has committed,
    // with kAlreadyExists (nothing written), or with the text of the error
    // that stopped it (logged as "Create Wallet Error == " + text; nothing
    // written). Never throws. Callers tell success by addressIsValid.
    // The phrase is used exactly as given; an empty name becomes kDefaultName.
    // Derivation and encryption run off the UI thread; no result or log text
    // carries the phrase or the key.
    [[nodiscard]] static QCoro::Task<QString> createWallet(QString phrase, QString name);

    // The wallet row's private-key text, decrypted (off the UI thread) under
    // the password its creation used. Fails as Encryption::decrypt does.
    [[nodiscard]] static QCoro::Task<QString> decryptPrivateKey(Wallet wallet);

    WalletService() = delete;
};
