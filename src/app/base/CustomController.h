#pragma once
// The base of every screen controller: the store controller, the non-debug
// chain rows (loaded when the controller inits), links opened in the system
// browser, and the three dialogs that several modules share.
#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

#include "app/routing/Controller.h"
#include "store/DBController.h"
#include "store/rows/Chain.h"

class QWidget;
namespace ui {
class OverlayEntry;
}

struct TrxCompleteOptions
{
    std::optional<QString> blockExplorerUrl = std::nullopt;
    bool canPop = true; // the back key closes the dialog
    std::optional<QString> content = std::nullopt;
    std::function<void()> onBack = {}; // the close icon; closes the dialog when absent
};

class CustomController : public Controller
{
    Q_OBJECT
public:
    // Empty until the init step's query completes.
    const QList<Chain> &chains() const { return m_chains; }
    // The one store controller of the run (null only where none is registered).
    DBController *dbController() const { return m_dbController; }

    // Opens an http(s) address with the system's handler; any other text is
    // logged and ignored.
    static void openLinks(const QString &url);

    // The send confirmation. `amount` and `fee` are decimal texts; a text that
    // is not a number shows an error toast instead (and answers null). The
    // dialog does not close itself: `onConfirm` closes it when it goes on.
    // `sameCoin` false: the amount is a token's, not added to the fee.
    ui::OverlayEntry *sendConfirmationBS(QWidget *context, QString amount, QString fee, QString fromAddress,
                                         std::function<void()> onConfirm, QString feeTicker, QString toAddress,
                                         QString ticker, bool sameCoin = true);
    // The transaction-complete dialog; its button opens the explorer page of
    // `hash` (offered only for a transaction hash).
    void onTrxCompleteDialog(QString title, QString hash, TrxCompleteOptions options = {});
    // The receive dialog with the address's QR code.
    void receiveDetail(QWidget *context, QString address);

    // Where the explorer pages are: the argument, else the first chain row's
    // explorer, else the own network's explorer (an installation setting).
    QString explorerBase(const std::optional<QString> &blockExplorerUrl) const;

protected:
    CustomController();
    void onInit() override;

private:
    QCoro::Task<void> loadChains();

    QList<Chain> m_chains;
    QPointer<DBController> m_dbController;
};
