/*
 * Shows the selected node wallet and passes its buttons on to the controller. The constructor
 * builds every line once, and refresh then fills, shows or hides them from a freshly computed
 * WalletPane. The last pane is kept in m_pane, both to tell whether the QR code must be rebuilt
 * and to supply the address for copying. Sizing is separate: each resize refits the QR square
 * against the height all the other lines could need, so switching wallets does not change its
 * size.
 */
#include "app/modules/node/wallets/NodeWalletView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>

#include "app/modules/node/NodeController.h"
#include "app/modules/node/NodeLogTag.h"
#include "app/modules/node/wallets/NodePaneParts.h"
#include "core/common/Async.h"
#include "ui/assets/AssetsImagesGen.h"
#include "ui/theme/AppColors.h"
#include "ui/theme/Sizes.h"
#include "ui/theme/ThemeData.h"
#include "ui/toast/BrevaneToast.h"
#include "ui/utils/CUtilWidgets.h"
#include "ui/widgets/FilledButton.h"
#include "ui/widgets/IconButton.h"
#include "ui/widgets/QrCodeView.h"
#include "ui/widgets/TapArea.h"
#include "ui/widgets/TextLabel.h"

namespace node_panes {

using brevane_theme::TextRole;

namespace {

// The QR code's light rounded square: as large as its height (the pane sets
// it), up to `largest`, the code (or the note in its place) centred in it.
class QrSquare : public QWidget
{
public:
    QrSquare(int largest, QWidget *parent) : QWidget(parent), m_largest(largest)
    {
        setObjectName(QStringLiteral("qrBox"));
        setMinimumWidth(m_largest / 2);
        // A starting height only; fitQr replaces it on each resize of the pane.
        setFixedHeight(m_largest);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    int largest() const { return m_largest; }
    QSize sizeHint() const override { return {m_largest, m_largest}; }
    void setContent(QWidget *content)
    {
        // Only the latest content is tracked and the previous one is not deleted here, so the
        // caller must remove it first, as showQr does.
        m_content = content;
        // A child created after its parent is on screen stays hidden until shown explicitly.
        content->show();
        place();
    }

protected:
    void resizeEvent(QResizeEvent *) override { place(); }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(square()), 8, 8);
    }

private:
    QRect square() const
    {
        // The side is the smallest of width, height and `largest`. At 300 by 200 with a largest of
        // 280 it is 200, placed at x 50, y 0.
        const int side = qMin(qMin(width(), height()), m_largest);
        return {(width() - side) / 2, (height() - side) / 2, side, side};
    }
    void place()
    {
        // The pointer is a QPointer, so it turns null when showQr deletes the content and a resize
        // in between does nothing. The inset of 8 px leaves a light border round the code.
        if (m_content)
            m_content->setGeometry(square().adjusted(8, 8, -8, -8));
    }

    int m_largest;
    QPointer<QWidget> m_content;
};

QPushButton *actionButton(const QString &text, const QString &name, QWidget *parent)
{
    QPushButton *button = ui::filledButton(text, brevane_theme::theme().colorScheme.primary, parent);
    button->setObjectName(name);
    return button;
}

} // namespace

NodeWalletView::NodeWalletView(NodeController *controller, QWidget *parent) : QWidget(parent), m_controller(controller)
{
    const auto &t = brevane_theme::theme();
    setObjectName(QStringLiteral("nodeWalletPane"));
    // The click handlers below capture this guarded pointer by value and test it, so a click after
    // the controller is gone does nothing.
    QPointer<NodeController> node(controller);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(ui::Sizes::wPx(2), ui::Sizes::hPx(1.5), ui::Sizes::wPx(2), ui::Sizes::hPx(1));
    column->setSpacing(ui::Sizes::hPx(1));

    auto *balances = new QHBoxLayout();
    balances->setSpacing(ui::Sizes::wPx(2));
    const QMargins padding(ui::Sizes::wPx(1), ui::Sizes::hPx(1), ui::Sizes::wPx(1), ui::Sizes::hPx(1));
    // The values start empty here and are filled by the refresh() at the end of the constructor.
    m_brv = new DeviceView(QStringLiteral("BRV:"), QString(), QMargins(), padding, std::nullopt, this);
    m_brv->setObjectName(QStringLiteral("brvBalance"));
    m_brvn = new DeviceView(QStringLiteral("BRVN:"), QString(), QMargins(), padding, std::nullopt, this);
    m_brvn->setObjectName(QStringLiteral("brvnBalance"));
    balances->addWidget(m_brv, 1);
    balances->addWidget(m_brvn, 1);
    column->addLayout(balances);

    // The QR code on a light rounded square 28 % of the window's width.
    m_qrBox = new QrSquare(qRound(ui::Sizes::recorded().width() * 0.28), this);
    column->addWidget(m_qrBox);

    m_statusRow = new ui::TapArea(
        [node] {
            if (node)
                async::startDetached(node->getNodeInfo(), kNodeLogTag + QStringLiteral("node info"));
        },
        this);
    m_statusRow->setObjectName(QStringLiteral("nodeStatusRow"));
    m_statusRow->setCursor(Qt::PointingHandCursor);
    auto *status = new QHBoxLayout(m_statusRow);
    status->setContentsMargins(0, 0, 0, 0);
    status->addStretch(1);
    m_statusDot = new StatusDot(ui::Sizes::hPx(1), m_statusRow);
    m_statusDot->setObjectName(QStringLiteral("nodeStatusDot"));
    status->addWidget(m_statusDot);
    m_statusName = ui::textLabel(QString(), t.text(TextRole::titleSmall), m_statusRow);
    m_statusName->setObjectName(QStringLiteral("nodeStatusName"));
    // The name comes from the node service; without this QLabel would guess the format and could
    // render markup in it.
    m_statusName->setTextFormat(Qt::PlainText);
    status->addWidget(m_statusName);
    auto *info = new ui::IconButton(AssetsImagesGen::infoCircle.resource(), 16, t.colorScheme.onSurface, m_statusRow);
    // The icon lets mouse events through, so a click on it reaches the row's tap area.
    info->setAttribute(Qt::WA_TransparentForMouseEvents);
    status->addWidget(info);
    status->addStretch(1);
    column->addWidget(m_statusRow);

    m_addressChip = new ui::TapArea(
        [this] {
            // The pane is looked up at the time of the tap, so the handler follows the current
            // selection and does nothing when there is no valid address.
            if (!m_pane || !m_pane->address)
                return;
            // The full address is copied, not the shortened text that the chip shows.
            ui::CUtil::copyValue(*m_pane->address);
            BrevaneToast::show(m_controller ? m_controller->context() : nullptr,
                               QStringLiteral("Wallet address copied to clipboard"));
        },
        this);
    m_addressChip->setObjectName(QStringLiteral("addressChip"));
    m_addressChip->setCursor(Qt::PointingHandCursor);
    // A plain QWidget subclass does not paint a style sheet background unless this attribute is
    // set.
    m_addressChip->setAttribute(Qt::WA_StyledBackground);
    m_addressChip->setStyleSheet(
        QStringLiteral("#addressChip { background: %1; border-radius: 12px; }").arg(t.colorScheme.surface.name()));
    auto *chip = new QHBoxLayout(m_addressChip);
    chip->setContentsMargins(ui::Sizes::wPx(2), 4, ui::Sizes::wPx(2), 4);
    m_addressText = ui::textLabel(QString(), t.text(TextRole::labelLarge), m_addressChip);
    m_addressText->setObjectName(QStringLiteral("addressText"));
    chip->addWidget(m_addressText);
    auto *copy = new ui::IconButton(AssetsImagesGen::copy.resource(), 16, t.colorScheme.onSurface, m_addressChip);
    copy->setAttribute(Qt::WA_TransparentForMouseEvents);
    chip->addWidget(copy);
    column->addWidget(m_addressChip, 0, Qt::AlignHCenter);

    m_claim = new DeviceView(QStringLiteral("Claim BRVN:"), QString(), QMargins(), padding, std::nullopt, this);
    m_claim->setObjectName(QStringLiteral("claimValue"));
    column->addWidget(m_claim);
    // Stands in for the hidden claim line when the wallet has no key; refresh shows one or the
    // other.
    m_unboughtGap = new QWidget(this);
    m_unboughtGap->setFixedHeight(ui::Sizes::hPx(1));
    column->addWidget(m_unboughtGap);

    auto *buttons = new QHBoxLayout();
    buttons->setSpacing(ui::Sizes::wPx(2));
    m_withdraw = actionButton(QStringLiteral("Withdraw"), QStringLiteral("withdrawButton"), this);
    m_claimButton = actionButton(QStringLiteral("Claim"), QStringLiteral("claimButton"), this);
    m_buy = actionButton(QStringLiteral("Buy"), QStringLiteral("buyButton"), this);
    for (const auto &[button, entry] :
         {std::pair{m_withdraw, NodeEntry::Withdraw}, std::pair{m_claimButton, NodeEntry::ClaimReward},
          std::pair{m_buy, NodeEntry::Buy}}) {
        // The lambda holds its own copy of the entry, because the loop's pairs are gone by the
        // time of a click.
        connect(button, &QPushButton::clicked, this, [node, entry = entry] {
            if (node)
                node->runEntry(entry);
        });
        buttons->addWidget(button, 1);
    }
    column->addLayout(buttons);
    column->addSpacing(ui::Sizes::hPx(1));
    // Renew has a line of its own below the others, shown only for a bought wallet whose key has
    // expired.
    m_renew = actionButton(QStringLiteral("Renew Key"), QStringLiteral("renewButton"), this);
    connect(m_renew, &QPushButton::clicked, this, [node] {
        if (node)
            node->runEntry(NodeEntry::RenewKey);
    });
    column->addWidget(m_renew);
    // Takes up the height left over when lines are hidden or the QR square is at its largest.
    column->addStretch(1);
    // Must come last, since it writes to all the widgets made above.
    refresh();
}

void NodeWalletView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitQr();
}

// The QR code is one size whichever node wallet is selected: the room the
// pane leaves it when every line a wallet may show (the node's state, the
// claimable reward, "Renew Key") is shown, up to 28 % of the window's width.
void NodeWalletView::fitQr()
{
    // The cast relies on the constructor installing a QVBoxLayout as the pane's layout.
    const auto *column = static_cast<QVBoxLayout *>(layout());
    const QMargins margins = column->contentsMargins();
    int others = margins.top() + margins.bottom() + ui::Sizes::hPx(1); // the gap above "Renew Key"
    // One widget stands for each row: m_brv for both balances, m_withdraw for the button row. A
    // line added to the column has to be added here and to the spacing count below.
    const QWidget *lines[] = {m_brv, m_statusRow, m_addressChip, m_claim, m_withdraw, m_renew};
    for (const QWidget *line : lines)
        others += std::max(line->sizeHint().height(), line->minimumHeight());
    // The spacing between the seven lines, the QR code's square among them.
    others += 6 * column->spacing();
    auto *square = static_cast<QrSquare *>(m_qrBox);
    // With a largest side of 280 and 500 px for the other lines, a pane 800 high gives 280, one
    // 700 high gives 200, and one 600 high is held at 140, half the largest.
    m_qrBox->setFixedHeight(std::clamp(height() - others, square->largest() / 2, square->largest()));
}

void NodeWalletView::refresh()
{
    if (!m_controller)
        return;
    const QVariantMap *selected = m_controller->selectedNodeWallet();
    if (!selected) {
        // The widgets keep their last contents, but forgetting the pane stops the chip from
        // copying an old address and makes the next selection rebuild the QR code.
        m_pane.reset();
        return;
    }
    const node_rows::WalletPane pane = node_rows::walletPane(*selected, m_controller->nowMillis());
    // The code is rebuilt only when the address differs, so a balance update does not recreate it.
    // The !m_pane test also covers a first wallet without a valid address, which must still get
    // its note. This has to run before m_pane is overwritten.
    if (!m_pane || m_pane->address != pane.address)
        showQr(pane.address);
    m_pane = pane;
    m_brv->setValue(pane.brv);
    m_brvn->setValue(pane.brvn);
    m_statusRow->setVisible(pane.bought);
    // The dot follows the running state alone, so an expired key does not turn it to the error
    // colour.
    m_statusDot->setColor(pane.running ? AppColors::green1 : brevane_theme::theme().colorScheme.error);
    m_statusName->setText(pane.name);
    m_addressText->setText(pane.addressShort);
    m_claim->setVisible(pane.bought);
    m_claim->setValue(pane.claimValue);
    m_unboughtGap->setVisible(!pane.bought);
    drawEntry(m_withdraw, *m_controller, NodeEntry::Withdraw);
    // Claim and Buy share the button row and replace each other depending on whether the key is
    // bought; Withdraw stays visible for both.
    m_claimButton->setVisible(pane.bought);
    // Claim needs both the controller's offer and a balance that canClaim accepts; the other
    // buttons depend on the offer alone.
    drawEntry(m_claimButton, *m_controller, NodeEntry::ClaimReward, pane.claimEnabled);
    m_buy->setVisible(!pane.bought);
    drawEntry(m_buy, *m_controller, NodeEntry::Buy);
    m_renew->setVisible(pane.renewKey);
    drawEntry(m_renew, *m_controller, NodeEntry::RenewKey);
}

void NodeWalletView::showQr(const std::optional<QString> &address)
{
    // At most one of the code and the note exists at a time. Both are deleted and nulled first, so
    // a repeated call neither stacks widgets nor deletes one twice.
    delete m_qr;
    m_qr = nullptr;
    delete m_qrInvalid;
    m_qrInvalid = nullptr;
    auto *square = static_cast<QrSquare *>(m_qrBox);
    if (address) {
        // The square is the parent and owns the new widget, while setContent shows it and gives it
        // its place.
        m_qr = new ui::QrCodeView(*address, m_qrBox);
        m_qr->setObjectName(QStringLiteral("walletQr"));
        square->setContent(m_qr);
        return;
    }
    // Nothing that is not an address is offered to be paid.
    m_qrInvalid = ui::textLabel(QStringLiteral("No valid wallet address"),
                                brevane_theme::theme().text(TextRole::bodyMedium).withColor(QColor(0x20, 0x20, 0x20)),
                                m_qrBox);
    m_qrInvalid->setObjectName(QStringLiteral("invalidAddress"));
    m_qrInvalid->setAlignment(Qt::AlignCenter);
    m_qrInvalid->setWordWrap(true);
    square->setContent(m_qrInvalid);
}

} // namespace node_panes
