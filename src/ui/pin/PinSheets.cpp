/*
 * Collects digits from the PIN pad, shows their number as dots and reports a full entry through
 * one callback. Each key press goes to typeDigit or backspace, which change the entered text and
 * then redraw the dots. At six digits the subclass's mustMatch decides whether the entry has to
 * equal the given PIN; the callback then receives either the digits or a translated error text, so
 * its owner must tell the two apart. The sheet does not close itself on completion, which is left
 * to that owner.
 */
#include "ui/pin/PinSheets.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/i18n/AppTranslation.h"
#include "ui/overlay/OverlayHost.h"
#include "ui/pin/PinKeyboard.h"
#include "ui/theme/Sizes.h"
#include "ui/theme/ThemeData.h"
#include "ui/widgets/Header.h"
#include "ui/widgets/TextLabel.h"

namespace ui {

namespace {
constexpr int kPinLength = 6;
constexpr int kDot = 14;
constexpr int kDotGap = 14;
constexpr int kCorner = 16;
constexpr int kRim = 1;
} // namespace

PinDots::PinDots(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(sizeHint());
}

void PinDots::setFilled(int count)
{
    // Counts out of range are clamped, so 7 fills six dots and -1 fills none.
    m_filled = std::clamp(count, 0, kCount);
    update();
}

QSize PinDots::sizeHint() const
{
    // Six 14 px dots and five 14 px gaps take 154 px; 2 px of room on each side makes the widget
    // 158 x 18.
    return {kCount * kDot + (kCount - 1) * kDotGap + 4, kDot + 4};
}

void PinDots::paintEvent(QPaintEvent *)
{
    const auto &scheme = brevane_theme::theme().colorScheme;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < kCount; ++i) {
        // Dots start 28 px apart: the first at x = 2, the last at 142, ending at 156, which leaves
        // the 2 px margin on the right.
        const QRectF dot(2 + i * (kDot + kDotGap), 2, kDot, kDot);
        if (i < m_filled) {
            p.setPen(Qt::NoPen);
            p.setBrush(scheme.primary);
            p.drawEllipse(dot);
        } else {
            p.setPen(QPen(scheme.onBackground, 1.2));
            p.setBrush(Qt::NoBrush);
            // The outline is drawn inside the dot's box by half its pen, so empty and filled dots
            // look equally large.
            p.drawEllipse(dot.adjusted(0.6, 0.6, -0.6, -0.6));
        }
    }
}

PinSheet::PinSheet(QString pin, const QString &titleKey, const QString &descriptionKey, OnDone onDone, QWidget *parent)
    : QWidget(parent), m_pin(std::move(pin)), m_onDone(std::move(onDone))
{
    using brevane_theme::TextRole;
    const auto &t = brevane_theme::theme();
    setAttribute(Qt::WA_TranslucentBackground);

    m_column = new QWidget;
    m_column->setAttribute(Qt::WA_TranslucentBackground);
    auto *column = new QVBoxLayout(m_column);
    // The header's opaque bar starts below the rounded corners.
    column->setContentsMargins(0, kCorner, 0, Sizes::hPx(3));
    column->setSpacing(0);

    HeaderOptions header;
    // The entry is looked up at click time because the sheet is not yet in an overlay while it is
    // being constructed.
    header.onBack = [this] {
        if (OverlayEntry *entry = OverlayEntry::enclosing(this))
            entry->close();
    };
    m_header = new Header(m_column, header);
    column->addWidget(m_header);

    m_title = textLabel(i18n::tr(titleKey), t.text(TextRole::titleLarge).withColor(t.colorScheme.onBackground), m_column);
    m_title->setObjectName(QStringLiteral("title"));
    m_title->setAlignment(Qt::AlignCenter);
    column->addWidget(m_title);
    column->addSpacing(Sizes::hPx(0.8));

    m_description = textLabel(i18n::tr(descriptionKey), t.text(TextRole::bodyMedium).withColor(t.colorScheme.onBackground),
                              m_column);
    m_description->setObjectName(QStringLiteral("description"));
    m_description->setAlignment(Qt::AlignCenter);
    m_description->setWordWrap(true);
    column->addWidget(m_description);
    column->addSpacing(Sizes::hPx(3));

    m_dots = new PinDots(m_column);
    column->addWidget(m_dots, 0, Qt::AlignHCenter);
    column->addSpacing(Sizes::hPx(3));

    m_keyboard = new PinKeyboard([this](const QString &d) { typeDigit(d); }, [this] { backspace(); }, m_column);
    column->addWidget(m_keyboard, 0, Qt::AlignHCenter);

    m_scroll = new QScrollArea(this);
    // The column follows the viewport's width, so the description wraps instead of running out of
    // sight where no horizontal bar is offered.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setWidget(m_column);
    m_column->setAutoFillBackground(false); // setWidget turned it on; the sheet paints the background
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(kRim, 0, kRim, 0); // the rim stays visible beside the header
    outer->addWidget(m_scroll);
}

QString PinSheet::titleText() const
{
    return m_title->text();
}

QString PinSheet::descriptionText() const
{
    return m_description->text();
}

QSize PinSheet::sizeHint() const
{
    return m_column->sizeHint() + QSize(2 * kRim, 2);
}

int PinSheet::heightForWidth(int width) const
{
    // The rims are taken off first because the column is laid out between them. A negative answer
    // means the layout has no width-dependent height, and the plain size hint is used.
    const int column = m_column->layout()->totalHeightForWidth(width - 2 * kRim);
    return column < 0 ? sizeHint().height() : column + 2;
}

// Adds one digit and, on the sixth, reports the result. An accepted entry stays in place, so
// further digits are ignored until backspace shortens it and a completed PIN is not reported twice
// by extra taps. A refused entry is cleared for another try.
void PinSheet::typeDigit(const QString &digit)
{
    if (m_entered.size() >= kPinLength)
        return;
    m_entered += digit;
    redraw();
    if (m_entered.size() != kPinLength)
        return;
    if (!mustMatch() || m_entered == m_pin) {
        if (m_onDone)
            m_onDone(m_entered);
        return;
    }
    // A mismatch reaches the owner as the error text itself.
    if (m_onDone)
        m_onDone(i18n::tr(QStringLiteral("pin_error")));
    m_entered.clear();
    redraw();
}

void PinSheet::backspace()
{
    // One digit or none both end as an empty entry, so backspace on an empty sheet is harmless.
    if (m_entered.size() < 2)
        m_entered.clear();
    else
        m_entered.chop(1);
    redraw();
}

void PinSheet::redraw()
{
    m_dots->setFilled(int(m_entered.size()));
}

void PinSheet::resizeEvent(QResizeEvent *event)
{
    // Scroll only when the window is too short for the whole column.
    m_scroll->setVerticalScrollBarPolicy(height() >= m_column->sizeHint().height() ? Qt::ScrollBarAlwaysOff
                                                                                   : Qt::ScrollBarAsNeeded);
    QWidget::resizeEvent(event);
}

void PinSheet::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // Round top corners only; a thin rim sets the sheet off the dimmed page.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, kCorner), kCorner, kCorner);
    const auto &t = brevane_theme::theme();
    p.fillPath(shape, t.scaffoldBackground);
    p.setPen(QPen(t.colorScheme.shadow, 1));
    p.drawPath(shape);
}

// The repeat flag picks the texts and, through mustMatch, whether the PIN is compared at all; when
// choosing, the PIN passed in has no effect on completion.
PinWidget::PinWidget(const QString &pin, bool isRepeat, OnDone onDone, QWidget *parent)
    : PinSheet(pin, isRepeat ? QStringLiteral("Repeat_pin") : QStringLiteral("set_pin"),
               isRepeat ? QStringLiteral("Repeat_pin_desc") : QStringLiteral("set_pin_desc"), std::move(onDone), parent),
      m_isRepeat(isRepeat)
{
}

PinCheckWidget::PinCheckWidget(const QString &pin, OnDone onDone, QWidget *parent)
    : PinSheet(pin, QStringLiteral("enter_pin"), QStringLiteral("enter_pin_desc"), std::move(onDone), parent)
{
}

} // namespace ui
