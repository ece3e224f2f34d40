/*
 * Builds a tappable card from child widgets laid over a painted background. The children let mouse
 * events through, so presses reach the TapArea base, whose pressed and hovered state paintEvent
 * reads to pick the fill. The margin is stored because painting needs it again: the content is
 * inset by margin plus padding, the fill by the margin alone.
 */
#include "ui/widgets/NewWallet.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "ui/assets/AssetsImagesGen.h"
#include "ui/assets/SvgIcon.h"
#include "ui/theme/ThemeData.h"
#include "ui/widgets/FilledBox.h"
#include "ui/widgets/TextLabel.h"

namespace ui {

namespace {
// The plus sign on a disc in the primary colour.
QWidget *badge(QWidget *parent)
{
    auto *disc = new FilledBox(brevane_theme::theme().colorScheme.primary, FilledBox::kCircle, parent);
    disc->setFixedSize(36, 36);
    // Without this a press on the badge would not go straight to the card beneath it.
    disc->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *layout = new QVBoxLayout(disc);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(AssetsImagesGen::add.svg({.colorFilter = Qt::white, .height = 18, .width = 18}, disc), 0,
                      Qt::AlignCenter);
    return disc;
}
} // namespace

NewWallet::NewWallet(std::function<void()> onTap, QMargins margin, QMargins padding, QWidget *parent)
    : TapArea(std::move(onTap), parent), m_margin(margin)
{
    using brevane_theme::TextRole;
    const auto &t = brevane_theme::theme();
    setAttribute(Qt::WA_TranslucentBackground);
    auto *column = new QVBoxLayout(this);
    // With a margin of 10 and a padding of 15 the content starts 25 px in, 15 px inside the
    // painted edge.
    column->setContentsMargins(margin + padding);
    column->setSpacing(2);
    column->addWidget(badge(this), 0, Qt::AlignLeft);
    // Takes the spare height, so the badge stays at the top and the two labels at the bottom.
    column->addStretch(1);

    auto *title = textLabel(QStringLiteral("Add Account"),
                            t.text(TextRole::titleSmall).withColor(t.colorScheme.onBackground), this);
    auto *hint = textLabel(QStringLiteral("You can create a new account or add created one"),
                           t.text(TextRole::bodySmall).withColor(t.colorScheme.onSurface), this);
    hint->setWordWrap(true);
    for (QLabel *l : {title, hint}) {
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
        column->addWidget(l);
    }
}

void NewWallet::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    QColor fill = brevane_theme::theme().colorScheme.surface;
    // Pressed is tested first, since a pressed card is normally hovered too. A brightness of 100
    // becomes 130 when pressed and 115 when hovered.
    if (isPressed())
        fill = fill.lighter(130);
    else if (isHovered())
        fill = fill.lighter(115);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect().marginsRemoved(m_margin)), 10, 10);
}

} // namespace ui
