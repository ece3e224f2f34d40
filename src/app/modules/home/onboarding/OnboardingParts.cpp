/*
 * Supplies the shared frame and building blocks of the onboarding dialogs. OnboardingCard fixes
 * the width and paints the background, the helper functions create themed columns, labels, buttons
 * and scroll areas, and OnboardingTextLink is a tappable line of text. The helpers read theme
 * colours when called, so what they return keeps the colours of that moment.
 */
#include "app/modules/home/onboarding/OnboardingParts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "ui/assets/AssetGen.h"
#include "ui/assets/SvgIcon.h"
#include "ui/theme/Sizes.h"
#include "ui/theme/ThemeData.h"
#include "ui/widgets/FilledButton.h"
#include "ui/widgets/TextLabel.h"
#include "ui/widgets/VerticalScroll.h"

using brevane_theme::TextRole;

OnboardingCard::OnboardingCard(qreal widthShare, QWidget *parent) : DialogCard(parent)
{
    // The width is set once from the recorded window width and isn't recalculated here: a share of
    // 0.42 of 1000 gives 420.
    setFixedWidth(qRound(ui::Sizes::recorded().width() * widthShare));
}

void OnboardingCard::paintEvent(QPaintEvent *)
{
    const auto &scheme = brevane_theme::theme().colorScheme;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(scheme.shadow, 1));
    p.setBrush(scheme.background);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

namespace onboarding_parts {

// The scroll area takes ownership of the page, so callers can create it without a parent. The
// handle's colour is written into the style sheet as #rrggbb, which drops any transparency.
QScrollArea *scrollColumn(QWidget *page, QWidget *parent)
{
    QScrollArea *scroll = ui::verticalScroll(parent);
    scroll->verticalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:vertical { width: 6px; background: transparent; }"
                       "QScrollBar::handle:vertical { background: %1; border-radius: 3px; }"
                       "QScrollBar::add-line, QScrollBar::sub-line { height: 0; }")
            .arg(brevane_theme::theme().colorScheme.shadow.name()));
    scroll->setWidget(page);
    return scroll;
}

// Installs the layout on the page, which must not have one yet. Top and bottom margins are zero,
// leaving that space to the surrounding layout; callers may replace the spacing, as the phrase
// dialog does with 0.9.
QVBoxLayout *pageColumn(QWidget *page)
{
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(ui::Sizes::wPx(3), 0, ui::Sizes::wPx(3), 0);
    column->setSpacing(ui::Sizes::hPx(1.2));
    return column;
}

QLabel *heading(const QString &text, QWidget *parent)
{
    QLabel *label = ui::textLabel(text, brevane_theme::theme().text(TextRole::titleLarge), parent);
    label->setWordWrap(true);
    return label;
}

QLabel *detailText(const QString &text, QWidget *parent)
{
    const auto &t = brevane_theme::theme();
    QLabel *label = ui::textLabel(text, t.text(TextRole::bodyMedium).withColor(t.colorScheme.onSurface), parent);
    label->setWordWrap(true);
    return label;
}

// The button comes back unconnected, so each caller wires clicked itself. The object name lets it
// be looked up among its parent's children.
QPushButton *footButton(const QString &text, const QString &name, QWidget *parent)
{
    QPushButton *button = ui::filledButton(text, brevane_theme::theme().colorScheme.primary, parent);
    button->setObjectName(name);
    return button;
}

} // namespace onboarding_parts

// The icon may be null, and the row then holds just the label. The pointer is used only during
// construction and isn't kept.
OnboardingTextLink::OnboardingTextLink(const QString &text, const SvgGenImage *icon, std::function<void()> onTap,
                                       QWidget *parent)
    : TapArea(std::move(onTap), parent)
{
    const auto &t = brevane_theme::theme();
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(ui::Sizes::wPx(1), ui::Sizes::hPx(0.6), ui::Sizes::wPx(1), ui::Sizes::hPx(0.6));
    row->setSpacing(ui::Sizes::wPx(1));
    if (icon) {
        const int side = ui::Sizes::hPx(2.2);
        row->addWidget(icon->svg({.colorFilter = t.colorScheme.primary, .height = side, .width = side}, this));
    }
    m_label = ui::textLabel(text, t.text(TextRole::labelLarge).withColor(t.colorScheme.primary), this);
    row->addWidget(m_label);
}

QString OnboardingTextLink::text() const
{
    return m_label->text();
}

// Replaces the label's text alone; the icon and the tap callback stay as constructed.
void OnboardingTextLink::setText(const QString &text)
{
    m_label->setText(text);
}
