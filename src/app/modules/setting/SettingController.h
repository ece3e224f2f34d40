#pragma once
// The settings screen's state and flows: the wallet list, which panes the two
// slots show, revealing a recovery phrase after the PIN, removing one wallet
// or all of them, and changing the PIN.
//
// A revealed phrase lives here only while its pane is open: every way the
// pane closes (another pane, a removal, the route closing) clears it, and it
// is never written to the log.
#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "app/base/CustomController.h"
#include "store/rows/Wallet.h"

class SettingController : public CustomController
{
    Q_OBJECT
public:
    enum class LeftPane { none = 0, srp = 1, about = 2 };
    enum class RightPane { none, phrase, privacy, terms };

    // The settings view, over which the PIN sheets open; set by the view.
    void setContext(QWidget *view) { m_context = view; }
    QWidget *context() const { return m_context; }

    const QList<Wallet> &wallets() const { return m_wallets; }
    LeftPane leftPane() const { return m_leftPane; }
    bool showPhrase() const { return m_showPhrase; }
    bool showPrivacy() const { return m_showPrivacy; }
    bool showTerms() const { return m_showTerms; }
    // What the right slot shows: the phrase first, then the privacy policy,
    // then the terms.
    RightPane rightPane() const;
    const QString &phrase() const { return m_phrase; }
    QStringList phraseWords() const;
    qreal wordCellWidth() const { return m_wordCellWidth; }

    // Menu: switch the left slot and empty the right one.
    void openLeftPane(LeftPane pane);
    // About pane: switch the right slot between the two legal texts.
    void openPrivacy();
    void openTerms();

    QCoro::Task<void> getWalletList();
    // Asks for the PIN, then a new PIN twice; stores it when both agree.
    QCoro::Task<void> onChangePassword();
    // Asks for the PIN, then decrypts the phrase (the lower-cased address is
    // its password) and opens the phrase pane.
    QCoro::Task<void> showMnemonic(QString encryptedPhrase, QString walletAddress);
    // Puts the shown phrase on the clipboard and says so in a toast.
    void copyPhrase();

    // Confirmation, then the PIN, then the removal. Removing the last wallet
    // (or all of them) also erases the key-value store and starts over at
    // "/home"; that happens only once the rows are gone. A store that cannot
    // be erased on disk then is said so, and the start over happens anyway:
    // the wallets are gone, and so is the PIN in force.
    void onWalletDelete(qint64 id);
    void removeAllWallet();
    // Deletes one wallet under the loading dialog and reloads the list.
    // False (with an error shown) when the store refused.
    [[nodiscard]] QCoro::Task<bool> removeWallet(qint64 id);

    // "V: " and the application's version; "V: 0.0.0" while it has none.
    static QString versionText();

protected:
    void onInit() override;
    void onClose() override;

private:
    void closePanes();
    void closePhrase();
    void growWordCells();
    QCoro::Task<void> removeOneConfirmed(qint64 id);
    QCoro::Task<void> removeAllConfirmed();
    QCoro::Task<void> eraseStoreAndGoHome();
    void startOverAtHome(const QString &storeError);
    // Logs the store's own error and shows `message` (on `context`, or on
    // the settings screen).
    void reportRemovalError(const QString &message, const QString &error, QWidget *context = nullptr);

    QPointer<QWidget> m_context;
    QList<Wallet> m_wallets;
    LeftPane m_leftPane = LeftPane::none;
    bool m_showPhrase = false;
    bool m_showPrivacy = false;
    bool m_showTerms = false;
    QString m_phrase;
    qreal m_wordCellWidth = 0;
    // Bumped whenever the phrase pane closes, so a reveal still waiting for
    // its PIN or decryption does not open a pane the user has left.
    quint64 m_phraseGeneration = 0;
};
