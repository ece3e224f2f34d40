/*
 * Draws one wallet row in one of two layouts, chosen in the constructor by `row.bought`. A wallet
 * not bought gets its address and a Buy button; a bought one gets a state dot and up to three
 * lines of details. The widgets are filled once from the row and there is no setter, so changed
 * values need a new item. Taps go through the TapArea base, while Buy has its own callback.
 */
#include "app/modules/node/wallets/NodeListItem.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/modules/node/NodeEntry.h"
#include "app/modules/node/wallets/NodePaneParts.h"
#include "ui/assets/AssetsImagesGen.h"
#include "ui/theme/AppColors.h"
#include "ui/theme/Sizes.h"
#include "ui/theme/ThemeData.h"
#include "ui/widgets/IconButton.h"
#include "ui/widgets/ShimmerText.h"
#include "ui/widgets/TextLabel.h"

namespace node_panes {

using brevane_theme::TextRole;

namespace {

// The node icon, with the state dot at its top-right corner when given.
QWidget *nodeIcon(StatusDot **dot, QWidget *parent)
{
    const auto &t = brevane_theme::theme();
    const int side = ui::Sizes::hPx(4);
    auto *box = new QWidget(parent);
    // The box is 4 pixels larger than the icon each way, and the icon sits at its bottom left, so
    // the dot can stand out past the corner. With a side of 32 the box is 36, the icon covers x 0
    // to 32 and y 4 to 36, and a dot 8 wide starts at x 28, y 0.
    box->setFixedSize(side + 4, side + 4);
    auto *icon = new ui::IconButton(AssetsImagesGen::node.resource(), side, t.colorScheme.onBackground, box);
    // The icon is a button class used as a picture; letting the mouse through leaves hover and
    // clicks to the row.
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    icon->setGeometry(0, 4, side, side);
    if (dot) {
        *dot = new StatusDot(ui::Sizes::hPx(1), box);
        (*dot)->move(box->width() - (*dot)->width(), 0);
    }
    return box;
}

QLabel *line(const QString &text, const brevane_theme::TextStyle &style, const QString &name, QWidget *parent)
{
    QLabel *label = ui::textLabel(text, style, parent);
    label->setObjectName(name);
    // With the width ignored, a long text does not push the row wider; the label takes the width
    // the layout has left.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

} // namespace

NodeListItem::NodeListItem(const node_rows::ListRow &row, Actions actions, QWidget *parent)
    : ui::TapArea(actions.onTap, parent), m_row(row)
{
    const auto &t = brevane_theme::theme();
    setObjectName(QStringLiteral("nodeListItem"));
    setCursor(Qt::PointingHandCursor);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(ui::Sizes::wPx(2), ui::Sizes::hPx(1), ui::Sizes::wPx(2), ui::Sizes::hPx(1));
    layout->setSpacing(ui::Sizes::wPx(2));

    // This branch returns early, so dot() stays null for a wallet not bought, just as buyChip()
    // stays null for a bought one.
    if (!row.bought) {
        layout->addWidget(nodeIcon(nullptr, this));
        QLabel *address = line(row.addressShort, t.text(TextRole::bodyMedium), QStringLiteral("walletAddress"), this);
        layout->addWidget(address, 1);
        m_buy = new QPushButton(QStringLiteral("Buy"), this);
        m_buy->setObjectName(QStringLiteral("buyChip"));
        m_buy->setCursor(Qt::PointingHandCursor);
        m_buy->setFont(t.text(TextRole::labelMedium).font());
        m_buy->setStyleSheet(
            QStringLiteral("QPushButton { background: %1; color: #ffffff; border: none; border-radius: 10px;"
                           " padding: 3px 14px; }"
                           "QPushButton:disabled { background: %2; color: #b0b0b0; }")
                .arg(t.colorScheme.primary.name(), t.colorScheme.primary.darker(200).name()));
        // When buying is not offered the button stays visible but disabled, and the tooltip
        // carries the pending text.
        m_buy->setEnabled(actions.buyOffered);
        m_buy->setToolTip(actions.buyOffered ? QString() : kNodeEntryPending);
        // The callback is copied into the lambda because `actions` is gone once the constructor
        // ends. An empty callback makes the click do nothing.
        connect(m_buy, &QPushButton::clicked, this, [onBuy = actions.onBuy] {
            if (onBuy)
                onBuy();
        });
        layout->addWidget(m_buy);
        return;
    }

    // nodeIcon() fills m_dot through the pointer, so this has to come before the colour is set.
    layout->addWidget(nodeIcon(&m_dot, this), 0, Qt::AlignTop);
    m_dot->setColor(row.dotGreen ? AppColors::green1 : AppColors::red2);
    // The name beside the reward, then the location and the key over the
    // row's whole width: each line gives way with "…" rather than clipping.
    const auto small = t.text(TextRole::bodySmall);
    auto *column = new QVBoxLayout();
    column->setSpacing(2);
    auto *top = new QHBoxLayout();
    top->setSpacing(ui::Sizes::wPx(1));
    auto *name = new ElidedLine(row.name, t.text(TextRole::titleSmall).font(), t.colorScheme.onBackground, this);
    name->setObjectName(QStringLiteral("nodeName"));
    // The name stretches and is elided, while the reward beside it keeps its own width.
    top->addWidget(name, 1);
    // No reward value means it is not known, which is different from a reward of zero: a
    // shimmering placeholder is shown instead of a number.
    if (row.reward) {
        QLabel *reward = ui::textLabel(*row.reward, t.text(TextRole::labelMedium), this);
        reward->setObjectName(QStringLiteral("nodeReward"));
        reward->setStyleSheet(
            QStringLiteral("background: %1; border-radius: 4px; padding: 2px 6px;").arg(t.colorScheme.surface.name()));
        top->addWidget(reward);
    } else {
        top->addWidget(new ui::ShimmerText(QStringLiteral("0.0000 BRVN"), t.text(TextRole::labelMedium), this));
    }
    column->addLayout(top);
    // An empty location adds no line at all, so such a row has one line fewer. NodeListView counts
    // this in the row's kind.
    if (!row.location.isEmpty()) {
        auto *location = new ElidedLine(row.location, small.font(), t.colorScheme.onSurface, this);
        location->setObjectName(QStringLiteral("nodeLocation"));
        column->addWidget(location);
    }
    auto *bottom = new QHBoxLayout();
    bottom->setSpacing(ui::Sizes::wPx(1));
    auto *key = new ElidedLine(row.keyShort, small.font(), t.colorScheme.onSurface, this);
    key->setObjectName(QStringLiteral("nodeKey"));
    bottom->addWidget(key, 1);
    // The error-coloured label takes its width from the key's line, where the key is elided to
    // make room.
    if (row.expired) {
        QLabel *expired = ui::textLabel(QStringLiteral("Expired"),
                                        t.text(TextRole::labelSmall).withColor(t.colorScheme.error), this);
        expired->setObjectName(QStringLiteral("expiredLabel"));
        bottom->addWidget(expired);
    }
    column->addLayout(bottom);
    layout->addLayout(column, 1);
}

void NodeListItem::paintEvent(QPaintEvent *event)
{
    // The hover fill goes under whatever the base class paints. The painter lives only inside this
    // block, since a second painter must not be opened on the widget while it is active.
    if (isHovered()) {
        QPainter p(this);
        p.fillRect(rect(), brevane_theme::theme().colorScheme.surface.lighter(115));
    }
    ui::TapArea::paintEvent(event);
}

} // namespace node_panes
