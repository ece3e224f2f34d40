/*
 * Small widgets and helpers that node panes are built from, each painting itself from plain values
 * it is given. The widgets keep their colour, text or margin as members and read them back in
 * paintEvent, so a change shows only once a repaint is asked for. Theme and size values are read
 * mostly at construction, while the badge takes its colour from the theme at each paint. The
 * controller is consulted just by drawEntry, which turns its answer into a button's state.
 */
#include "app/modules/node/wallets/NodePaneParts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "app/modules/node/NodeController.h"
#include "ui/dialogs/Flickr.h"
#include "ui/theme/Sizes.h"
#include "ui/theme/ThemeData.h"
#include "ui/widgets/TextLabel.h"

namespace node_panes {

using brevane_theme::TextRole;

DeviceView::DeviceView(const QString &label, const QString &value, QMargins margin, QMargins padding,
                       std::optional<QColor> background, QWidget *parent)
    : QWidget(parent), m_background(background.value_or(brevane_theme::theme().colorScheme.surface)), m_margin(margin)
{
    const auto &t = brevane_theme::theme();
    auto *row = new QHBoxLayout(this);
    // The layout is inset by margin and padding together while paintEvent takes off the margin
    // alone, so the padding ends up inside the painted box. With a margin of 4 and a padding of 10
    // the row starts 14 px in and the box 4 px in.
    row->setContentsMargins(margin + padding);
    row->setSpacing(ui::Sizes::wPx(1));
    row->addStretch(1);
    row->addWidget(ui::textLabel(label, t.text(TextRole::labelLarge), this));
    m_value = ui::textLabel(value, t.text(TextRole::labelLarge), this);
    m_value->setObjectName(QStringLiteral("deviceValue"));
    row->addWidget(m_value);
    row->addStretch(1);
}

void DeviceView::setValue(const QString &value)
{
    m_value->setText(value);
}

void DeviceView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_background);
    p.drawRoundedRect(QRectF(rect().marginsRemoved(m_margin)), 4, 4);
}

StatusDot::StatusDot(int side, QWidget *parent) : QWidget(parent)
{
    setFixedSize(side, side);
}

void StatusDot::setColor(const QColor &color)
{
    // An unchanged colour asks for no repaint, so callers may set it on every refresh.
    if (m_color == color)
        return;
    m_color = color;
    update();
}

void StatusDot::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_color);
    p.drawEllipse(QRectF(rect()));
}

namespace {

class Badge : public QWidget
{
public:
    explicit Badge(QWidget *parent) : QWidget(parent)
    {
        const int side = ui::Sizes::hPx(3.2);
        setFixedSize(side, side);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new ui::Flickr(ui::Sizes::h(1.6), this), 0, Qt::AlignCenter);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(brevane_theme::theme().colorScheme.onSurface);
        p.drawEllipse(QRectF(rect()));
    }
};

} // namespace

ElidedLine::ElidedLine(const QString &text, const QFont &font, const QColor &color, QWidget *parent)
    : QWidget(parent), m_text(text), m_color(color)
{
    setFont(font);
    // Ignored lets the layout shrink or stretch the line whatever its size hint says; the height
    // stays that of the hint.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

QString ElidedLine::shownText() const
{
    // Worked out from the current width at each call, so a resize needs no stored text to be
    // brought up to date.
    return fontMetrics().elidedText(m_text, Qt::ElideRight, width());
}

QSize ElidedLine::sizeHint() const
{
    return {fontMetrics().horizontalAdvance(m_text), fontMetrics().height()};
}

QSize ElidedLine::minimumSizeHint() const
{
    // A minimum width of 0 lets neighbours squeeze the line away entirely, while its height is
    // kept.
    return {0, fontMetrics().height()};
}

void ElidedLine::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(m_color);
    p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, shownText());
}

QWidget *loadingBadge(QWidget *parent)
{
    auto *area = new QWidget(parent);
    area->setObjectName(QStringLiteral("loadingBadge"));
    auto *layout = new QVBoxLayout(area);
    layout->addStretch(1);
    layout->addWidget(new Badge(area), 0, Qt::AlignCenter);
    layout->addStretch(1);
    return area;
}

void drawEntry(QWidget *button, const NodeController &controller, NodeEntry entry, bool enabled)
{
    const bool offered = controller.offers(entry);
    button->setEnabled(offered && enabled);
    // The tooltip depends on the offer alone: a button turned off just by `enabled` gets an empty
    // one, which also clears a tooltip left from an earlier call.
    button->setToolTip(offered ? QString() : kNodeEntryPending);
}

} // namespace node_panes
