/*
 * Builds one asset row as a widget tree, once, in the constructor: the icon at the left and beside
 * it two stacked lines, ticker with balance above price with value. The flags of the row handed in
 * choose between real figures and placeholders, and no code here alters the widgets afterwards, so
 * new figures need a new item. Taps go through the base class to the callback it was given, while
 * painting adds only the hover tint and the dividing line.
 */
#include "app/modules/home/AssetItem.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "app/modules/home/HomeParts.h"
#include "ui/assets/AssetImage.h"
#include "ui/assets/AssetsImagesGen.h"
#include "ui/theme/Sizes.h"
#include "ui/theme/ThemeData.h"
#include "ui/utils/CUtilWidgets.h"
#include "ui/widgets/CachedImage.h"
#include "ui/widgets/FilledBox.h"
#include "ui/widgets/ReadNote.h"
#include "ui/widgets/ShimmerText.h"
#include "ui/widgets/TextLabel.h"

namespace {
using brevane_theme::TextRole;

// The own network's coin: the white logo on a disc shaded diagonally in the
// primary colour, from 20 % to 60 %.
QWidget *logoDisc(int side, QWidget *parent)
{
    QColor from = brevane_theme::theme().colorScheme.primary;
    QColor to = from;
    from.setAlphaF(0.2);
    to.setAlphaF(0.6);
    QLinearGradient shade(0, 0, 1, 1);
    // The gradient's points run from 0 to 1 across the painted shape instead of in pixels, so the
    // same shade spans a disc of whatever side is asked for.
    shade.setCoordinateMode(QGradient::ObjectBoundingMode);
    shade.setColorAt(0, from);
    shade.setColorAt(1, to);
    auto *disc = new ui::FilledBox(shade, ui::FilledBox::kCircle, parent);
    disc->setFixedSize(side, side);
    auto *box = new QVBoxLayout(disc);
    box->setContentsMargins(0, 0, 0, 0);
    // The logo takes 60 % of the disc: a side of 40 gives a logo of 24, leaving 8 on each edge.
    const int logo = qRound(side * 0.6);
    auto *image = AssetsImagesGen::logoWhite.image({.height = logo, .width = logo}, disc);
    image->setObjectName(QStringLiteral("mainnetLogo"));
    box->addWidget(image, 0, Qt::AlignCenter);
    return disc;
}

// Holds the widget to its size hint in both directions, height as well as width, so that the
// stretch in the line takes the spare room and not the figure.
QWidget *fixedWidth(QWidget *widget)
{
    widget->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return widget;
}

QLabel *plain(const QString &text, const brevane_theme::TextStyle &style, QWidget *parent)
{
    return ui::textLabel(text, style, parent);
}
} // namespace

// The row is copied into the item, so the caller's reference need only last through the
// constructor.
AssetItem::AssetItem(const home_rows::AssetRow &row, std::function<void()> onTap, QWidget *parent)
    : ui::TapArea(std::move(onTap), parent), m_row(row)
{
    const auto &t = brevane_theme::theme();
    setObjectName(QStringLiteral("assetItem"));
    setProperty("ticker", row.ticker);
    auto *line = new QHBoxLayout(this);
    line->setContentsMargins(ui::Sizes::wPx(2), ui::Sizes::hPx(1.2), ui::Sizes::wPx(2), ui::Sizes::hPx(1.2));
    line->setSpacing(ui::Sizes::wPx(2));

    const int side = ui::Sizes::hPx(4);
    QWidget *icon = row.showsLogo ? logoDisc(side, this)
                                  : CachedImage::coinIcon(row.icon, row.ticker, side, side, std::nullopt, this);
    icon->setObjectName(QStringLiteral("assetIcon"));
    line->addWidget(icon, 0, Qt::AlignVCenter);

    auto *lines = new QVBoxLayout();
    lines->setSpacing(ui::Sizes::hPx(0.4));
    line->addLayout(lines, 1);

    const auto amountStyle = t.text(TextRole::bodySmall);
    const auto placeholderStyle = t.text(TextRole::labelMedium);
    auto *first = new QHBoxLayout();
    first->setSpacing(0);
    first->addWidget(plain(row.ticker, t.text(TextRole::titleSmall), this));
    first->addStretch(1);
    if (row.hasBalance) {
        auto *amount = ui::CUtil::amountValueText(this, row.balance);
        amount->setObjectName(QStringLiteral("assetBalance"));
        first->addWidget(fixedWidth(amount), 0, Qt::AlignBottom);
    } else {
        // Being read, or could not be: never a 0 in its place.
        QWidget *unread = ui::unreadValue(row.notRead, amountStyle, this);
        unread->setObjectName(QStringLiteral("assetBalanceUnread"));
        first->addWidget(unread, 0, Qt::AlignBottom);
    }
    // The unit follows a real amount only. Its leading space is the sole gap, as the line's
    // spacing is 0.
    if (row.hasBalance)
        first->addWidget(plain(QStringLiteral(" ") + row.ticker, amountStyle, this), 0, Qt::AlignBottom);
    lines->addLayout(first);

    auto *second = new QHBoxLayout();
    second->setSpacing(0);
    // An unknown figure becomes a shimmer and returns before the object name is set, so a widget
    // with that name holds a real figure.
    const auto fiat = [this, &placeholderStyle](bool known, const QString &value, const char *name) -> QWidget * {
        if (!known)
            return new ui::ShimmerText(QStringLiteral("$0.0000"), placeholderStyle, this);
        QWidget *view = fixedWidth(ui::CUtil::fiatAmountValueText(this, QStringLiteral("$"), value));
        view->setObjectName(QString::fromLatin1(name));
        return view;
    };
    second->addWidget(fiat(row.showsPrice, row.price, "assetPrice"));
    second->addStretch(1);
    // Without a balance there is no value and no placeholder for one either: the line then ends in
    // the stretch after the price.
    if (row.hasBalance)
        second->addWidget(fiat(true, row.value, "assetValue"));
    lines->addLayout(second);
}

void AssetItem::paintEvent(QPaintEvent *)
{
    const auto &scheme = brevane_theme::theme().colorScheme;
    QPainter p(this);
    if (isHovered())
        p.fillRect(rect(), QColor(255, 255, 255, 10));
    // One pixel along the bottom edge: a row 50 high gets it at y = 49.
    p.fillRect(QRect(0, height() - 1, width(), 1), scheme.shadow);
}
