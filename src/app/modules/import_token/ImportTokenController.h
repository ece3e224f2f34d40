#pragma once
// The import-token screen: the user gives an ERC-20 contract address, the
// token's name, symbol and decimals are read from the route's chain, and
// "Add Token" stores it for the home screen's asset list.
//
// The address is always taken without surrounding blanks. Only the lookup
// for the address shown may fill the details: a lookup that finishes after
// the field changed is dropped, and a change to another address clears the
// details of the previous one, so what "Add Token" stores always belongs to
// the address in the field.
#include <QCoroTask>
#include <QString>

#include "app/base/CustomController.h"
#include "store/rows/Chain.h"

class ImportTokenController : public CustomController
{
    Q_OBJECT
public:
    static inline const QString kLookupRunning = QStringLiteral("%");
    static inline const QString kAddressNotValid = QStringLiteral("Address not valid.");
    static inline const QString kNotAContract = QStringLiteral("The address you have given is not a contract address.");

    ImportTokenController() = default;

    // The route's chain: its node is asked and its name is shown.
    const Chain &chain() const { return m_chain; }
    // The field's text as typed.
    const QString &addressText() const { return m_addressText; }
    const QString &tokenName() const { return m_tokenName; }
    const QString &tokenSymbol() const { return m_tokenSymbol; }
    int tokenDecimal() const { return m_tokenDecimal; }
    bool isValidToken() const { return m_isValidToken; }
    // "" nothing, "%" a lookup is running, else the error under the field.
    const QString &statusText() const { return m_statusText; }

    // Every edit of the field.
    void onChangeAddress(QString text);
    // Puts the clipboard's text into the field and checks it; nothing while
    // a token is shown.
    QCoro::Task<void> onPaste();
    // Reads the token of the address shown from the route's chain.
    QCoro::Task<void> getTokenDetail();
    // Stores the token shown and closes the screen; answers whether it was
    // stored. Nothing happens without a token or while a store is running.
    [[nodiscard]] QCoro::Task<bool> addToken();

protected:
    void onInit() override;

private:
    QString trimmedAddress() const { return m_addressText.trimmed(); }
    void checkAddress();
    void clearToken();

    Chain m_chain;
    QString m_addressText;
    QString m_tokenName;
    QString m_tokenSymbol;
    int m_tokenDecimal = 0;
    bool m_isValidToken = false;
    QString m_statusText;

    // The address the shown details were read for.
    QString m_tokenAddress;
    // Bumped by every change of the field; a lookup applies its answer only
    // while the generation it started in is still current.
    quint64 m_generation = 0;
    bool m_storing = false;
};
