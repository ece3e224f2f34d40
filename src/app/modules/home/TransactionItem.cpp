/*
 * Builds one row of the transaction list from a finished TransactionRow and wires its clicks to
 * the callbacks it is given. The constructor does the whole layout once and there is no way to
 * change the row later, so a changed transaction needs a new item. The status, the colours and the
 * choice between pills and dots come from the row; the item only decides where they go. paintEvent
 * adds the hover tint and the separator beneath the child widgets.
 */
#include "app/modules/home/TransactionItem.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/modules/home/HomeParts.h"
#include "ui/assets/AssetsImagesGen.h"
#include "ui/assets/PaintedAnimation.h"
#include "ui/assets/SvgIcon.h"
#include "ui/theme/AppColors.h"
#include "ui/theme/Sizes.h"
#include "ui/theme/ThemeData.h"
#include "ui/utils/CUtilWidgets.h"
#include "ui/widgets/FilledBox.h"
#include "ui/widgets/LinkButton.h"
#include "ui/widgets/TextLabel.h"

namespace {
using brevane_theme::TextRole;

QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(alpha);
    return color;
}

// Writes a colour the way Qt style sheets read it, with alpha as a whole number from 0 to 255. An
// alpha of 0.6 therefore appears as 153.
QString rgba(const QColor &c)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

// A small italic pill filled with the colour at 60 % and framed in it.
QPushButton *pill(const QString &text, const QColor &color, const QString &name, std::function<void()> onTap,
                  QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    auto style = brevane_theme::theme().text(TextRole::labelSmall);
    style.italic = true;
    button->setFont(style.font());
    // %1 is the translucent fill and %2 the full colour, which serves both as the frame and as the
    // fill under the mouse.
    button->setStyleSheet(QStringLiteral("QPushButton { color: white; background: %1; border: 1px solid %2;"
                                         " border-radius: 9px; padding: 2px 10px; }"
                                         "QPushButton:hover { background: %2; }")
                              .arg(rgba(withAlpha(color, 0.6)), rgba(color)));
    // The button is also the connection's context, so the callback lives exactly as long as the
    // button does.
    QObject::connect(button, &QPushButton::clicked, button, std::move(onTap));
    return button;
}

// Fixes both directions, not just the width: the widget keeps its size hint and the stretch beside
// it takes the spare room.
QWidget *fixedWidth(QWidget *widget)
{
    widget->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return widget;
}
} // namespace

TransactionItem::TransactionItem(const home_rows::TransactionRow &row, Actions actions, QWidget *parent)
    : ui::TapArea(actions.onTap, parent), m_row(row)
{
    const auto &t = brevane_theme::theme();
    setObjectName(QStringLiteral("transactionItem"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(ui::Sizes::wPx(2), ui::Sizes::hPx(1.2), ui::Sizes::wPx(2), ui::Sizes::hPx(1.2));
    column->setSpacing(ui::Sizes::hPx(0.8));

    auto *top = new QHBoxLayout();
    top->setSpacing(ui::Sizes::wPx(2));
    const bool sent = row.type == TrXType::Send;
    const int side = ui::Sizes::hPx(4);
    // The arrow on a disc of its colour at 30 %.
    auto *disc = new ui::FilledBox(withAlpha(row.color(), 0.3), ui::FilledBox::kCircle, this);
    disc->setFixedSize(side, side);
    auto *inDisc = new QVBoxLayout(disc);
    inDisc->setContentsMargins(0, 0, 0, 0);
    const SvgGenImage &arrow = sent ? AssetsImagesGen::arrowUpTilt : AssetsImagesGen::arrowDownTilt;
    // The arrow takes half the disc in whole pixels, so a disc of 41 gets an icon of 20.
    inDisc->addWidget(arrow.svg({.colorFilter = row.color(), .height = side / 2, .width = side / 2}, disc), 0,
                      Qt::AlignCenter);
    top->addWidget(disc, 0, Qt::AlignVCenter);
    auto *lines = new QVBoxLayout();
    lines->setSpacing(ui::Sizes::hPx(0.3));
    top->addLayout(lines, 1);

    auto *first = new QHBoxLayout();
    auto *time = ui::textLabel(row.time, t.text(TextRole::labelSmall).withColor(t.colorScheme.onSurface), this);
    time->setObjectName(QStringLiteral("time"));
    first->addWidget(time);
    first->addStretch(1);
    // Without a URL the link is left out altogether. The row key in TransactionView includes this
    // case, because the link can change the item's height.
    if (!row.explorerUrl.isEmpty()) {
        QPushButton *link = ui::linkButton(QStringLiteral("Explorer"), t.text(TextRole::labelSmall).font(), QMargins(),
                                           this);
        link->setObjectName(QStringLiteral("explorerLink"));
        connect(link, &QPushButton::clicked, this, actions.onExplorer);
        first->addWidget(link);
    }
    lines->addLayout(first);

    const auto amountStyle = t.text(TextRole::bodySmall);
    auto *second = new QHBoxLayout();
    second->setSpacing(0);
    // A cancellation shows its kind alone; other rows add the ticker after a space.
    auto *direction = ui::textLabel(row.cancellation ? row.kind() : row.kind() + QStringLiteral(" ") + row.ticker,
                                    t.text(TextRole::titleSmall), this);
    direction->setObjectName(QStringLiteral("direction"));
    second->addWidget(direction);
    second->addStretch(1);
    auto *amount = ui::CUtil::amountValueText(this, row.amount);
    amount->setObjectName(QStringLiteral("amount"));
    second->addWidget(fixedWidth(amount), 0, Qt::AlignBottom);
    // The layout spacing is 0, so the leading space is the gap between amount and ticker. Both sit
    // at the bottom edge because their text styles may differ in height.
    second->addWidget(ui::textLabel(QStringLiteral(" ") + row.ticker, amountStyle, this), 0, Qt::AlignBottom);
    lines->addLayout(second);

    auto *third = new QHBoxLayout();
    third->setSpacing(0);
    auto *status = ui::textLabel(row.statusText(), t.text(TextRole::labelMedium).withColor(row.statusColor()), this);
    status->setObjectName(QStringLiteral("status"));
    third->addWidget(status);
    third->addStretch(1);
    auto *fiat = ui::CUtil::fiatAmountValueText(this, QStringLiteral("$"), row.fiatValue);
    fiat->setObjectName(QStringLiteral("fiatValue"));
    third->addWidget(fixedWidth(fiat));
    lines->addLayout(third);
    column->addLayout(top);

    // Most of the layout is finished here; a row with neither pills nor dots gets no action line
    // and stays lower.
    if (!row.showPills() && !row.showWaiting())
        return;
    auto *actionsRow = new QHBoxLayout();
    // Indents the line by the disc plus the gap next to it, so it starts under the texts. With a
    // disc of 40 and a gap of 20 the pills begin 60 pixels in.
    actionsRow->setContentsMargins(side + ui::Sizes::wPx(2), 0, 0, 0);
    actionsRow->setSpacing(ui::Sizes::wPx(1.5));
    // The pills win if both flags are set, so the two never appear together.
    if (row.showPills()) {
        actionsRow->addWidget(
            pill(QStringLiteral("Speed UP"), AppColors::blue, QStringLiteral("speedUpPill"), actions.onSpeedUp, this));
        actionsRow->addWidget(
            pill(QStringLiteral("Cancel"), AppColors::red, QStringLiteral("cancelPill"), actions.onCancel, this));
    } else {
        auto *dots = AssetsImagesGen::waveDot.anim(ui::Sizes::hPx(2.4), {}, this);
        dots->setObjectName(QStringLiteral("waitingDots"));
        actionsRow->addWidget(dots);
    }
    actionsRow->addStretch(1);
    column->addLayout(actionsRow);
}

// The hover tint is white at 10 of 255, about 4 %. The separator is drawn after it so that the
// tint does not lighten it, and fills the last pixel row: y = 79 in an item 80 high.
void TransactionItem::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (isHovered())
        p.fillRect(rect(), QColor(255, 255, 255, 10));
    p.fillRect(QRect(0, height() - 1, width(), 1), brevane_theme::theme().colorScheme.shadow);
}
