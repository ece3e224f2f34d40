#pragma once
// The confirmation dialog of buying, cancelling a sale, selling and sending:
// the NFT summary or the price headline, the wallet's balance (which follows
// the controller), the sender and receiver, the amounts box, the warning
// when the wallet cannot pay and the action button, enabled only then.
#include <QList>
#include <QString>

#include <optional>

#include "app/modules/nft/trade/NftDialogFrame.h"
#include "app/modules/nft/trade/NftTxPipeline.h"

class NftController;
class QLabel;
class QPushButton;

namespace nft_trade {

struct AmountRow
{
    QString label;
    QString amount;     // a decimal text, shown by the amount rule and " BRV"
    QString plain = {}; // shown as it is instead (the "5%" of the community fee)
};

struct ConfirmContent
{
    QString title;
    bool summary = false;               // picture, "Id #<id>" and "Name"
    std::optional<QString> headline;    // the buy price line
    QString headlineCaption;            // under it ("Buy Price")
    std::optional<QString> fromAddress; // with toAddress: the send's two addresses
    std::optional<QString> toAddress;
    QList<AmountRow> rows;         // before the "Fee" row, which the dialog adds
    QList<AmountRow> rowsAfterFee; // after it ("Total Amount", "Community Fee")
    QString warning;
    QString action;
};

class NftConfirmDialog : public NftDialogCard
{
    Q_OBJECT
public:
    NftConfirmDialog(NftController *controller, const ConfirmContent &content, const ConfirmInput &input,
                     QWidget *parent = nullptr);

private:
    void showBalance();

    NftController *m_controller;
    QWidget *m_balance = nullptr;
};

// Opens the dialog over the NFT screen.
ui::OverlayEntry *openConfirmDialog(NftController *controller, const ConfirmContent &content, const ConfirmInput &input);

// A fee, or a total with its fee, as the dialog shows it: what is paid,
// rounded up where the amount display cuts it (paid_amount::shownAtLeast).
QString feeText(const Big &fee);
// A balance or price as the dialog shows it: 18 places, read back as a
// double and written in its shortest form.
QString shortText(const Big &value);

} // namespace nft_trade
