/*
 * Shows the steps as a row of boxes joined by dotted lines, with titles beneath, and keeps it in
 * line with the notifier. build creates a fresh row from the options, swaps it into the scroll
 * area and ends in refresh, which recolours the lines and titles, repaints the boxes and scrolls
 * towards the current step. Boxes read the current index and the outline's progress from the
 * notifier as they paint. The bar keeps only a pointer to the options, so these must stay at the
 * same address while it is in use.
 */
#include "ui/stepper/StepperBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "ui/assets/ShownClock.h"
#include "ui/stepper/StepperA.h"
#include "ui/stepper/StepperLayout.h"
#include "ui/stepper/StepperNotifier.h"
#include "ui/utils/Tween.h"
#include "ui/widgets/TextLabel.h"

namespace ui {

namespace {
constexpr qreal kOutlineWidth = 3;
constexpr int kIconSize = 18;
constexpr int kTitleGap = 3;
constexpr qreal kDotRadius = 1.5;

QPixmap whiteIcon(const QIcon &icon, qreal dpr)
{
    QPixmap pixmap = icon.pixmap(QSize(kIconSize, kIconSize), dpr);
    // A step without an icon gives a null pixmap, which cannot be painted on; it is returned as it
    // is and the caller skips drawing.
    if (pixmap.isNull())
        return pixmap;
    QPainter p(&pixmap);
    // SourceIn keeps the icon's alpha and replaces its colour, so a half-transparent black pixel
    // becomes half-transparent white and smooth edges survive.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(pixmap.rect(), Qt::white);
    return pixmap;
}

brevane_theme::TextStyle titleStyle(bool current, const StepA &colors)
{
    const auto &base = brevane_theme::theme().text(brevane_theme::TextRole::bodyMedium);
    return current ? base.withSize(14).withColor(colors.activeColor) : base.withSize(12).withColor(colors.inactiveColor);
}
} // namespace

StepBox::StepBox(int index, const StepperAOptions &options, StepperNotifier *notifier, QWidget *parent)
    : QWidget(parent), m_index(index), m_options(options), m_notifier(notifier)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(qRound(options.stepWidth), qRound(options.stepHeight));
    connect(notifier->stepperController(), &ShownClock::ticked, this, [this] {
        // Ticks matter only while this box traces its outline; the test spares the other boxes a
        // repaint on every tick.
        if (taskType() == TaskType::inProgress)
            update();
    });
}

QColor StepBox::color() const
{
    // Without a notifier the box is coloured as if the first step were current.
    return StyleMixin::getCircleColor(m_index, m_notifier ? m_notifier->currentIndex() : 0, m_options.step);
}

TaskType StepBox::taskType() const
{
    // Only the current box after a valid move is in progress. After a refused move or a rebuild it
    // is pending, and so its outline is drawn complete.
    return m_notifier && m_notifier->currentIndex() == m_index && m_notifier->lastMoveValid() ? TaskType::inProgress
                                                                                              : TaskType::pending;
}

QPainterPath StepBox::outline() const
{
    // Inset by half the stroke so the whole line stays inside the box.
    const qreal inset = kOutlineWidth / 2;
    // A 3 px stroke gives an inset of 1.5, so the path is made 3 px smaller both ways and shifted
    // by 1.5 at the end; a 40 px box gets a 37 px outline.
    const auto pieces = PathDrawing::createPath(m_options.borderShape, QSizeF(size()) - QSizeF(2 * inset, 2 * inset),
                                                m_options.stepRadius);
    QPainterPath path;
    if (taskType() == TaskType::inProgress) {
        path = DrawAnimationPath::drawAnimation(pieces, m_notifier->animation(), m_notifier->direction());
    } else {
        for (const QPolygonF &piece : pieces)
            path.addPolygon(piece);
    }
    return path.translated(inset, inset);
}

void StepBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor c = color();

    const QRectF inner = QRectF(rect()).marginsRemoved(m_options.step.margin);
    QPolygonF fill;
    // The pieces are joined into one polygon, as filling them one by one would fill each separate
    // edge or corner and not the area they enclose.
    for (const QPolygonF &piece : PathDrawing::createPath(m_options.borderShape, inner.size(), m_options.stepRadius, 1))
        fill << piece;
    QPainterPath shape;
    shape.addPolygon(fill.translated(inner.topLeft()));
    shape.closeSubpath();
    p.fillPath(shape, c);

    // value() yields a default step when the index is out of range, and so does not fail if the
    // list is shorter than expected.
    const QPixmap icon = whiteIcon(m_options.customSteps.value(m_index).icon, devicePixelRatioF());
    if (!icon.isNull())
        p.drawPixmap(QRectF(inner.center() - QPointF(kIconSize, kIconSize) / 2, QSizeF(kIconSize, kIconSize)), icon,
                     icon.rect());

    p.setPen(QPen(c, kOutlineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // The outline is drawn last, so it lies over the fill where the two meet.
    p.drawPath(outline());
}

StepperLine::StepperLine(qreal length, qreal rowHeight, QWidget *parent)
    : QWidget(parent), m_length(length), m_slide(new QVariantAnimation(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(qRound(length), qRound(rowHeight));
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { applyLength(v.toReal()); });
}

void StepperLine::setLength(qreal length, int ms)
{
    tweenTo(m_slide, m_length, length, ms, [this](double l) { applyLength(l); });
}

void StepperLine::applyLength(qreal length)
{
    // The exact length is kept while the widget's width is rounded: at 40.6 the widget is 41 px
    // wide, but the dots are placed for 40.6 and the next slide starts from there.
    m_length = length;
    setFixedWidth(qRound(length));
    update();
}

void StepperLine::setColor(const QColor &color)
{
    m_color = color;
    update();
}

qreal StepperLine::dotsY() const
{
    // A strip of no height with 1.5 px above it, centred in the row.
    return height() / 2.0 + kDotRadius / 2;
}

void StepperLine::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_color);
    for (qreal x : connectorDots(m_length))
        p.drawEllipse(QPointF(x, dotsY()), kDotRadius, kDotRadius);
}

StepperBar::StepperBar(StepperNotifier *notifier, QWidget *parent)
    : QWidget(parent), m_notifier(notifier), m_scroll(new QScrollArea(this))
{
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setAlignment(Qt::AlignCenter);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_scroll);
}

// Replaces the whole row, whether for the first time or after new options. The old line lengths
// are read first because the old widgets are deleted further down, and the lists are emptied so
// that no pointer to them remains.
void StepperBar::build(const StepperAOptions &options)
{
    m_options = &options;
    const QSizeF box = CalculateSize::stepperSizeCalculate(options.size, options.stepHeight);
    setFixedSize(qRound(box.width()), qRound(box.height()));
    layout()->setContentsMargins(options.margin + options.padding);

    const int count = static_cast<int>(options.customSteps.size());
    const qreal newLength = CalculateSize::lineLength(box.width(), options.stepWidth, count);
    // Boxes left from an earlier build mean the row is being replaced, so its lines slide to their
    // new length; on a first build they start at that length.
    const bool relayout = !m_boxes.isEmpty();
    QList<qreal> oldLengths;
    for (StepperLine *line : std::as_const(m_lines))
        oldLengths << line->length();
    m_lineLength = newLength;
    m_boxes.clear();
    m_lines.clear();
    m_titles.clear();

    auto *row = new QWidget();
    auto *columns = new QHBoxLayout(row);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(0);
    for (int i = 0; i < count; ++i) {
        auto *column = new QVBoxLayout();
        column->setSpacing(kTitleGap);
        auto *stepRow = new QHBoxLayout();
        stepRow->setSpacing(0);
        m_boxes << new StepBox(i, options, m_notifier, row);
        stepRow->addWidget(m_boxes.last(), 0, Qt::AlignLeft | Qt::AlignVCenter);
        // Lines go only between steps, so three steps get two lines and the last column has none.
        if (i + 1 < count) {
            // A changed length slides from the old one.
            auto *line = new StepperLine(relayout ? oldLengths.value(i, newLength) : newLength, options.stepHeight, row);
            line->setLength(newLength, relayout ? StepperA::timings().lineMs : 0);
            m_lines << line;
            stepRow->addWidget(line, 0, Qt::AlignVCenter);
        }
        stepRow->addStretch(1);
        column->addLayout(stepRow);
        auto *title = textLabel(options.customSteps[i].title, titleStyle(false, options.step), row);
        title->setFixedWidth(qRound(options.stepWidth) + 10);
        m_titles << title;
        column->addWidget(title, 0, Qt::AlignLeft);
        column->addStretch(1);
        columns->addLayout(column);
    }
    row->adjustSize();
    // takeWidget gives up ownership, so the old row has to be deleted here. On the first build it
    // returns null, and deleting null does nothing.
    delete m_scroll->takeWidget();
    m_scroll->setWidget(row);
    // The titles were all created in the inactive style and the lines have no step colour yet;
    // refresh sets both for the current step.
    refresh();
}

void StepperBar::refresh()
{
    // Nothing can be styled before the first build has supplied the options.
    if (!m_options)
        return;
    getStepScrollController();
    m_notifier->totalScrollSize(m_lineLength, m_options->stepWidth);
    const int current = m_notifier->currentIndex();
    for (StepBox *box : std::as_const(m_boxes))
        box->update();
    for (int i = 0; i < m_lines.size(); ++i)
        m_lines[i]->setColor(StyleMixin::getLineColor(i, current, m_options->step));
    for (int i = 0; i < m_titles.size(); ++i)
        applyTextStyle(m_titles[i], titleStyle(i == current, m_options->step));
    m_notifier->getAnimation();
}

// Scrolls just far enough to bring the current step's right edge into the bar. The first step
// leaves the scroll position alone.
void StepperBar::getStepScrollController()
{
    const int current = m_notifier->currentIndex();
    if (current <= 0)
        return;
    // With a step extent of 120 and a bar 200 wide, step index 1 ends at 240 and the target is 40.
    // If the step already fits, the difference is negative and the target becomes 0.
    m_scrollTarget = std::max(0, qRound((current + 1) * m_notifier->stepExtent() - width()));
    QScrollBar *bar = m_scroll->horizontalScrollBar();
    const int ms = StepperA::timings().scrollMs;
    if (ms <= 0) {
        // The scroll bar limits the value to its own range, so a target past the end stops at the
        // maximum.
        bar->setValue(m_scrollTarget);
        return;
    }
    // The bar is the animation's parent, so a slide still running is destroyed with it; otherwise
    // the animation deletes itself when it stops. With no start value set, it begins at the bar's
    // present position.
    auto *slide = new QPropertyAnimation(bar, "value", bar);
    slide->setDuration(ms);
    slide->setEasingCurve(QEasingCurve::InCubic);
    // Capping the end at the maximum spreads the easing over the distance that can really be
    // scrolled, instead of reaching the limit early and standing still.
    slide->setEndValue(std::min(m_scrollTarget, bar->maximum()));
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

void StepperBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (m_options)
        p.fillRect(rect(), m_options->backgroundColor);
}

} // namespace ui
