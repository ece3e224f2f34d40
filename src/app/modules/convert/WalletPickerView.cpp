/*
 * Draws the wallet dialog and passes taps to the ConvertController, keeping no selection of its
 * own. The constructor lays out the titles, an empty list and the two buttons once. redraw() then
 * fills the list from the controller's wallets and flags, and runs again on each updated signal,
 * so a tap shows only once the controller has emitted it. The controller is held by a QPointer, so
 * the handlers do nothing after it is gone.
 */
#include "app/modules/convert/WalletPickerView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/modules/convert/ConvertController.h"
#include "core/utils/Web3Utils.h"
#include "ui/avatar/AvatarGenerator.h"
#include "ui/theme/Sizes.h"
#include "ui/theme/ThemeData.h"
#include "ui/widgets/FilledBox.h"
#include "ui/widgets/FilledButton.h"
#include "ui/widgets/TapArea.h"
#include "ui/widgets/TextLabel.h"

using brevane_theme::TextRole;

namespace {
// The round mark at the end of a card: ringed, with a dot while selected.
class SelectionMark : public QWidget
{
public:
    // The insets in paintEvent() rely on this side of 18: the ring comes out 16 across and the dot
    // 8. A mark never changes its state; redraw() builds a new one instead.
    SelectionMark(bool selected, QWidget *parent) : QWidget(parent), m_selected(selected) { setFixedSize(18, 18); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const auto &t = brevane_theme::theme();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(m_selected ? t.colorScheme.primary : t.colorScheme.onSurface, 1.5));
        // The inset of 1 leaves room for the pen, which reaches 0.75 beyond the outline and would
        // be cut at the widget's edge.
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        if (m_selected) {
            // With the pen still set, the dot would get an outline too and grow by 0.75 on each
            // side.
            p.setPen(Qt::NoPen);
            p.setBrush(t.colorScheme.primary);
            p.drawEllipse(QRectF(rect()).adjusted(5, 5, -5, -5));
        }
    }

private:
    bool m_selected;
};
} // namespace

WalletPickerView::WalletPickerView(ConvertController *controller, QWidget *parent)
    : ui::DialogCard(parent), m_controller(controller)
{
    const auto &t = brevane_theme::theme();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(ui::Sizes::wPx(3), ui::Sizes::hPx(2.5), ui::Sizes::wPx(3), ui::Sizes::hPx(2.5));
    column->setSpacing(ui::Sizes::hPx(1.2));
    column->addWidget(ui::textLabel(QStringLiteral("Select Wallet"), t.text(TextRole::titleLarge), this));
    column->addWidget(ui::textLabel(QStringLiteral("Select the wallet to use Brevane Swap"),
                                    t.text(TextRole::bodySmall).withColor(t.colorScheme.onSurface), this));
    m_list = new QVBoxLayout();
    m_list->setSpacing(ui::Sizes::hPx(1));
    column->addLayout(m_list);
    column->addSpacing(ui::Sizes::hPx(1));

    auto *buttons = new QHBoxLayout();
    buttons->setSpacing(ui::Sizes::wPx(2));
    QPushButton *cancel = ui::filledButton(QStringLiteral("Cancel"), t.colorScheme.surface, this);
    cancel->setObjectName(QStringLiteral("walletCancelButton"));
    connect(cancel, &QPushButton::clicked, this, [this] {
        if (m_controller)
            m_controller->onCancelPicker();
    });
    buttons->addWidget(cancel);
    QPushButton *select = ui::filledButton(QStringLiteral("Select"), t.colorScheme.primary, this);
    select->setObjectName(QStringLiteral("walletSelectButton"));
    connect(select, &QPushButton::clicked, this, [this] {
        if (m_controller)
            m_controller->onSelectPicked();
    });
    buttons->addWidget(select);
    column->addLayout(buttons);

    // The signal reports later changes only, so the first fill is called by hand, after m_list
    // exists.
    connect(controller, &ConvertController::updated, this, &WalletPickerView::redraw);
    redraw();
}

QSize WalletPickerView::sizeHint() const
{
    // The width is 40 percent of the recorded width, so 1000 gives 400; the height follows the
    // layout and grows with the rows.
    return {qRound(ui::Sizes::recorded().width() * 0.4), QWidget::sizeHint().height()};
}

void WalletPickerView::redraw()
{
    if (!m_controller)
        return;
    const auto &t = brevane_theme::theme();
    // takeAt() only detaches an item. The card is still a child of this view and would stay on
    // screen if it were not deleted along with its item.
    while (QLayoutItem *item = m_list->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QList<Wallet> &wallets = m_controller->pickerWallets();
    const QList<bool> &flags = m_controller->walletSelection();
    for (qsizetype i = 0; i < wallets.size(); ++i) {
        const Wallet &w = wallets.at(i);
        // The tap handler keeps the position, not the wallet, so a change in the order of the
        // controller's list has to be followed by updated.
        const int index = int(i);
        auto *card = new ui::TapArea(
            [this, index] {
                if (m_controller)
                    m_controller->onTapWallet(index);
            },
            this);
        card->setObjectName(QStringLiteral("walletCard%1").arg(index));
        auto *box = new ui::FilledBox(t.colorScheme.surface, 8, card);
        auto *cardLayout = new QHBoxLayout(card);
        cardLayout->setContentsMargins(0, 0, 0, 0);
        cardLayout->addWidget(box);
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(ui::Sizes::wPx(2), ui::Sizes::hPx(1), ui::Sizes::wPx(2), ui::Sizes::hPx(1));
        row->setSpacing(ui::Sizes::wPx(2));
        auto *avatar = new ui::AvatarGenerator(w.walletAddress, {t.colorScheme.primary, t.colorScheme.onPrimary});
        avatar->setParent(box);
        avatar->setRoundClip(true);
        // Both sides use hPx, since mixing in wPx could make the round avatar an oval.
        avatar->setFixedSize(ui::Sizes::hPx(4), ui::Sizes::hPx(4));
        row->addWidget(avatar);
        row->addWidget(ui::textLabel(w.walletName + QStringLiteral(" (")
                                         + web3_wallet_backend::Utils::shortForm(w.walletAddress) + QStringLiteral(")"),
                                     t.text(TextRole::bodyMedium), box),
                       1);
        // A flag list shorter than the wallet list reads as not selected: with 3 wallets and 2
        // flags the third row gets an empty ring.
        row->addWidget(new SelectionMark(i < flags.size() && flags.at(i), box));
        m_list->addWidget(card);
    }
}
