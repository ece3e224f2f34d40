/*
 * Builds the confirmation dialog out of two inputs: ConfirmContent, which says what differs
 * between the trades, and ConfirmInput, which brings the fee, the affordability and the callback
 * for the action button. The constructor fills the frame's body from top to bottom and reads both
 * inputs only then. Afterwards only the balance changes, rebuilt by showBalance at each update of
 * the controller; fee, warning and button state stay as they were when the dialog was made.
 * openConfirmDialog hands the finished card to the frame's openDialog, which may refuse it.
 */
#include "app/modules/nft/trade/NftConfirmDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/modules/nft/NftController.h"
#include "app/modules/nft/NftSizes.h"
#include "core/decimal/NumberText.h"
#include "core/utils/PaidAmount.h"
#include "ui/assets/AssetsImagesGen.h"
#include "ui/assets/SvgIcon.h"
#include "ui/theme/ThemeData.h"
#include "ui/utils/CUtilWidgets.h"
#include "ui/widgets/AddressView.h"
#include "ui/widgets/CachedImage.h"
#include "ui/widgets/FilledBox.h"
#include "ui/widgets/FilledButton.h"
#include "ui/widgets/LabelledRow.h"
#include "ui/widgets/MainCard.h"
#include "ui/widgets/TextLabel.h"

using brevane_theme::TextRole;
using nft_sizes::ofHeight;
using nft_sizes::ofWidth;

namespace nft_trade {

namespace {

// A non-empty `plain` wins over `amount` and gets no unit. {"Community Fee", {}, "5%"} shows just
// 5%, while {"Fee", "0.002"} goes through the amount display and is followed by " BRV". The object
// name is built from the label, as in nftRow_Fee, so changing a label also changes the name by
// which the row can be found.
QWidget *amountRow(const AmountRow &row, QWidget *parent)
{
    const auto &t = brevane_theme::theme();
    const auto style = t.text(TextRole::bodySmall);
    const QList<QWidget *> values = row.plain.isEmpty() ? QList<QWidget *>{ui::CUtil::amountValueText(nullptr, row.amount),
                                                                           ui::textLabel(QStringLiteral(" BRV"), style)}
                                                        : QList<QWidget *>{ui::textLabel(row.plain, style)};
    QWidget *line = ui::labelledRow(row.label, style, values, parent);
    line->setObjectName(QStringLiteral("nftRow_") + row.label);
    return line;
}

// Gives "-" when there is no metadata, when it has no name and when the name is empty. The checks
// run in this order so that no empty optional is dereferenced.
QString nftName(const NftController *controller)
{
    const std::optional<nft_detail::Metadata> &metadata = controller->nftMetadata();
    return metadata && metadata->name && !metadata->name->isEmpty() ? *metadata->name : QStringLiteral("-");
}

// Reads the controller once: metadata or a picture that arrives while the dialog is open does not
// change the summary.
QWidget *summary(const NftController *controller, QWidget *parent)
{
    const auto &t = brevane_theme::theme();
    auto *box = new QWidget(parent);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(ofWidth(2));
    // Both sides are taken from the window's height, which keeps the picture square whatever the
    // window's proportions.
    row->addWidget(new ui::NftImage(controller->nftImage(), ofHeight(10), ofHeight(10), box));
    auto *column = new QVBoxLayout();
    // This stretch and the one after the name share the spare height, which centres the three
    // labels beside the picture.
    column->addStretch(1);
    column->addWidget(ui::textLabel(QStringLiteral("Id #") + controller->nftId(), t.text(TextRole::labelLarge), box));
    column->addWidget(ui::textLabel(QStringLiteral("Name"), t.text(TextRole::labelSmall), box));
    QLabel *name = ui::textLabel(nftName(controller), t.text(TextRole::labelMedium), box);
    name->setObjectName(QStringLiteral("nftSummaryName"));
    column->addWidget(name);
    column->addStretch(1);
    row->addLayout(column, 1);
    return box;
}

} // namespace

QString feeText(const Big &fee)
{
    return paid_amount::shownAtLeast(fee.toStringAsFixed(18));
}

QString shortText(const Big &value)
{
    // The detour through a double drops trailing zeros, so 1.500000000000000000 reads 1.5. It also
    // loses digits beyond roughly the seventeenth significant one, so the result is for display
    // and not for further calculation.
    return doubleText(Big(value.toStringAsFixed(18)).toNumber());
}

NftConfirmDialog::NftConfirmDialog(NftController *controller, const ConfirmContent &content, const ConfirmInput &input,
                                   QWidget *parent)
    : NftDialogCard(content.title, parent), m_controller(controller)
{
    setObjectName(QStringLiteral("nftConfirmDialog"));
    const auto &t = brevane_theme::theme();
    QVBoxLayout *column = body();
    if (content.summary)
        column->addWidget(summary(controller, this));
    // The caption belongs to the headline: without a headline, headlineCaption is ignored.
    if (content.headline) {
        QLabel *headline = ui::textLabel(*content.headline, t.text(TextRole::headlineSmall), this);
        headline->setObjectName(QStringLiteral("nftConfirmHeadline"));
        headline->setAlignment(Qt::AlignCenter);
        // The card is ofWidth(60) wide with a margin of ofWidth(2) on either side, which leaves
        // ofWidth(56) for the text. A long price is shrunk from the theme's size, with 12 as the
        // lower limit, instead of widening the card.
        ui::shrinkToFit(headline, t.text(TextRole::headlineSmall).font().pixelSize(), 12, ofWidth(56));
        column->addWidget(headline);
        QLabel *caption = ui::textLabel(content.headlineCaption, t.text(TextRole::bodySmall), this);
        caption->setAlignment(Qt::AlignCenter);
        column->addWidget(caption);
    }

    auto *balanceRow = new QHBoxLayout();
    balanceRow->addWidget(ui::textLabel(QStringLiteral("Balance"), t.text(TextRole::bodySmall), this));
    balanceRow->addStretch(1);
    m_balance = new QWidget(this);
    m_balance->setObjectName(QStringLiteral("nftConfirmBalance"));
    (new QHBoxLayout(m_balance))->setContentsMargins(0, 0, 0, 0);
    balanceRow->addWidget(m_balance);
    balanceRow->addWidget(ui::textLabel(QStringLiteral(" BRV"), t.text(TextRole::bodySmall), this));
    column->addLayout(balanceRow);
    // The first balance is drawn by hand, since the signal connected next only reports later
    // changes. m_balance and its layout must exist by now.
    showBalance();
    connect(controller, &Controller::updated, this, &NftConfirmDialog::showBalance);

    // Both addresses are needed; with only one of them set, neither is shown.
    if (content.fromAddress && content.toAddress) {
        column->addWidget(new ui::AddressView(AddType::From, *content.fromAddress, this));
        column->addWidget(new ui::AddressView(AddType::To, *content.toAddress, this));
    }

    // The amounts box: rounded, in the surface colour.
    auto *box = new ui::FilledBox(brevane_theme::theme().colorScheme.surface, 4, this);
    auto *rows = new QVBoxLayout(box);
    rows->setContentsMargins(ofWidth(2), ofHeight(1), ofWidth(2), ofHeight(1));
    rows->setSpacing(ofHeight(0.6));
    // The order is rows, then the fee, then rowsAfterFee. A sale therefore reads NFT Price, Fee,
    // Community Fee.
    for (const AmountRow &row : content.rows)
        rows->addWidget(amountRow(row, box));
    rows->addWidget(amountRow(AmountRow{QStringLiteral("Fee"), feeText(input.fee)}, box));
    for (const AmountRow &row : content.rowsAfterFee)
        rows->addWidget(amountRow(row, box));
    column->addWidget(box);
    column->addSpacing(ofHeight(1));

    // Affordability was decided by the caller. The dialog does not compare balance and fee itself,
    // so a balance that changes while it is open neither removes this warning nor enables the
    // button.
    if (!input.affordable) {
        auto *warning = new QWidget(this);
        auto *line = new QHBoxLayout(warning);
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(AssetsImagesGen::exclamationCircle.svg(
            {.colorFilter = t.colorScheme.error, .height = ofHeight(2.2), .width = ofHeight(2.2)}, warning));
        QLabel *text = ui::textLabel(content.warning, t.text(TextRole::bodySmall), warning);
        text->setObjectName(QStringLiteral("nftConfirmWarning"));
        text->setWordWrap(true);
        line->addWidget(text, 1);
        column->addWidget(new ui::MainCard(warning, {.color = t.colorScheme.error, .margin = QMargins()}, this));
    }

    QPushButton *action = ui::filledButton(content.action, t.colorScheme.primary, this);
    action->setObjectName(QStringLiteral("nftConfirmAction"));
    action->setEnabled(input.affordable);
    // The callback is copied because `input` is a reference that need not outlive the constructor,
    // while the click comes later. An empty callback makes the click do nothing.
    std::function<void()> confirm = input.confirm;
    connect(action, &QPushButton::clicked, this, [confirm] {
        if (confirm)
            confirm();
    });
    column->addWidget(action);
}

// Replaces the amount widget instead of changing its text. It runs once from the constructor and
// then at each update of the controller.
void NftConfirmDialog::showBalance()
{
    // Only direct children are listed: a grandchild would already be gone with its parent when the
    // loop reached it. The list is a copy, so deleting inside the loop does not disturb it, and
    // deleting at once also takes the old widget out of the layout before the new one is added.
    for (QWidget *old : m_balance->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        delete old;
    ui::AmountView *amount = ui::CUtil::amountValueText(m_balance, shortText(m_controller->coinBalance()));
    m_balance->layout()->addWidget(amount);
}

ui::OverlayEntry *openConfirmDialog(NftController *controller, const ConfirmContent &content, const ConfirmInput &input)
{
    // The dialog is made without a parent, as openDialog either pushes it onto the overlay host or
    // deletes it. In the second case the result is null and no callback of the dialog will ever
    // run.
    return openDialog(controller->context(), new NftConfirmDialog(controller, content, input));
}

} // namespace nft_trade
