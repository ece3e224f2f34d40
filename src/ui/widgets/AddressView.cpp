/*
 * Builds two small address widgets from themed text labels; their content is laid out once, in the
 * constructors. The first is a translucent widget that paints its own rounded background behind a
 * label and a row of avatar and shortened address. The second gets its two lines from a free
 * function and hands them to the card class it derives from.
 */
#include "ui/widgets/AddressView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "core/utils/Web3Utils.h"
#include "ui/avatar/AvatarGenerator.h"
#include "ui/theme/Sizes.h"
#include "ui/theme/ThemeData.h"
#include "ui/widgets/TextLabel.h"

namespace ui {

namespace {
QLabel *plainLabel(const QString &text, brevane_theme::TextRole role, const QColor &color, QWidget *parent)
{
    return textLabel(text, brevane_theme::theme().text(role).withColor(color), parent);
}
} // namespace

AddressView::AddressView(AddType type, const QString &address, QWidget *parent) : QWidget(parent)
{
    using brevane_theme::TextRole;
    // The children get the theme colours in force now, while paintEvent looks the background
    // colour up again at each paint.
    const auto &t = brevane_theme::theme();
    setAttribute(Qt::WA_TranslucentBackground);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(Sizes::wPx(3), Sizes::hPx(1), Sizes::wPx(3), Sizes::hPx(1));
    column->setSpacing(Sizes::hPx(0.5));
    auto *label = plainLabel(enums::name(type), TextRole::bodySmall, t.colorScheme.onSurface, this);
    label->setObjectName(QStringLiteral("label"));
    column->addWidget(label);

    auto *row = new QHBoxLayout();
    row->setSpacing(Sizes::wPx(1.5));
    auto *avatar = new AvatarGenerator(address, {t.colorScheme.primary, t.colorScheme.onPrimary}, true, true, 2, 2, 0, this);
    avatar->setObjectName(QStringLiteral("avatar"));
    // Both sides come from one number, so the avatar stays square under the round clip.
    const int side = Sizes::hPx(1.6);
    avatar->setFixedSize(side, side);
    avatar->setRoundClip(true);
    row->addWidget(avatar, 0, Qt::AlignVCenter);
    auto *shortAddress = plainLabel(web3_wallet_backend::Utils::shortForm(address, 8), TextRole::bodyMedium,
                                    t.colorScheme.onBackground, this);
    shortAddress->setObjectName(QStringLiteral("address"));
    // The stretch of 1 gives the address the spare width of the row; the avatar keeps its fixed
    // size.
    row->addWidget(shortAddress, 1, Qt::AlignVCenter);
    column->addLayout(row);
}

void AddressView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(brevane_theme::theme().colorScheme.surface);
    p.drawRoundedRect(QRectF(rect()), 8, 8);
}

namespace {
// The box has no parent yet: it is an argument to the MainCard constructor, so it is built before
// the card exists.
QWidget *twoLines(const QString &title, const QString &value)
{
    using brevane_theme::TextRole;
    const auto &t = brevane_theme::theme();
    auto *box = new QWidget;
    box->setAttribute(Qt::WA_TranslucentBackground);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto *titleLabel = plainLabel(title, TextRole::titleSmall, t.colorScheme.onBackground, box);
    titleLabel->setObjectName(QStringLiteral("title"));
    auto *valueLabel = plainLabel(value, TextRole::bodySmall, t.colorScheme.onSurface, box);
    valueLabel->setObjectName(QStringLiteral("value"));
    for (QLabel *l : {titleLabel, valueLabel}) {
        l->setWordWrap(false);
        // Ignored keeps the text's width out of the layout's size hint, so a long name or value
        // does not ask for a wider card.
        l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        column->addWidget(l, 0, Qt::AlignLeft);
    }
    return box;
}
} // namespace

FromAddressView::FromAddressView(const QString &title, const QString &value, std::optional<QMargins> margin,
                                 std::optional<QMargins> padding, QWidget *parent)
    : MainCard(twoLines(title, value), MainCardOptions{.color = std::nullopt, .margin = margin, .padding = padding}, parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

} // namespace ui
