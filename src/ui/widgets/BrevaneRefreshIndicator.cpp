/*
 * Turns mouse drags on a list's viewport into one pull value, and derives the position of the list
 * and of the loading box above it from that value. The event filter raises the value during a
 * drag; on release it either animates back to 0 or settles at 1 and starts the refresh coroutine,
 * which animates back when it ends. One animation object serves these movements, with a stored
 * callback for what follows it.
 */
#include "ui/widgets/BrevaneRefreshIndicator.h"

#include <QAbstractScrollArea>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <exception>

#include "core/common/Async.h"
#include "ui/assets/AssetsImagesGen.h"
#include "ui/assets/PaintedAnimation.h"
#include "ui/theme/Sizes.h"
#include "ui/utils/Tween.h"

namespace ui {

namespace {
// One set of timings shared by all indicators, created on first use.
RefreshTimings &currentTimings()
{
    static RefreshTimings timings;
    return timings;
}
} // namespace

BrevaneRefreshIndicator::BrevaneRefreshIndicator(QAbstractScrollArea *child, OnRefresh onRefresh, QWidget *parent)
    : QWidget(parent), m_child(child), m_onRefresh(std::move(onRefresh)), m_box(new QWidget(this)),
      m_settle(new QVariantAnimation(this))
{
    child->setParent(this);
    // The viewport, not the scroll area itself, receives the mouse events over the list.
    child->viewport()->installEventFilter(this);
    auto *boxLayout = new QVBoxLayout(m_box);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    boxLayout->addWidget(AssetsImagesGen::loading.anim(Sizes::hPx(4), {}, m_box), 0, Qt::AlignCenter);
    m_box->hide();

    m_settle->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_settle, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { setValue(v.toReal()); });
    connect(m_settle, &QVariantAnimation::finished, this, [this] {
        // The callback is moved out before it runs, because it can lead back into animateTo, which
        // overwrites m_afterSettle.
        if (auto then = std::exchange(m_afterSettle, {}))
            then();
    });
}

qreal BrevaneRefreshIndicator::armedPull() const
{
    // A viewport 600 px high gives 100 px. The floor of 1 keeps the divisor in the filter above
    // zero.
    return std::max(1, m_child->viewport()->height()) / 6.0;
}

void BrevaneRefreshIndicator::setTimings(RefreshTimings timings)
{
    currentTimings() = timings;
}

RefreshTimings BrevaneRefreshIndicator::timings()
{
    return currentTimings();
}

bool BrevaneRefreshIndicator::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_child->viewport())
        return false;
    // Null for events that are not mouse events; it is used only in the three mouse cases below.
    auto *mouse = dynamic_cast<QMouseEvent *>(event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const QScrollBar *bar = m_child->verticalScrollBar();
        // A pull starts only at the list's top edge, and not during a refresh.
        m_tracking = mouse->button() == Qt::LeftButton && !m_refreshing && m_settle->state() != QAbstractAnimation::Running
                     && bar->value() == bar->minimum();
        // Global coordinates are needed because the viewport moves along with the pull, which
        // would shift local ones.
        m_pressY = mouse->globalPosition().y();
        return false;
    }
    case QEvent::MouseMove: {
        if (!m_tracking || !(mouse->buttons() & Qt::LeftButton))
            return false;
        const qreal pull = mouse->globalPosition().y() - m_pressY;
        // With 100 px to arm, a drag of 50 px gives 0.5 and one of 180 px stops at 1.5. An upward
        // drag gives 0 and is left to the list.
        setValue(std::clamp(pull / armedPull(), 0.0, kMaxValue));
        return m_value > 0; // a pull is not a drag-selection in the list
    }
    case QEvent::MouseButtonRelease: {
        if (!m_tracking || mouse->button() != Qt::LeftButton)
            return false;
        m_tracking = false;
        // Read before release(), which may change m_value.
        const bool pulled = m_value > 0;
        if (pulled)
            release();
        return pulled;
    }
    default:
        return false;
    }
}

void BrevaneRefreshIndicator::release()
{
    const RefreshTimings t = timings();
    if (m_value < 1.0) {
        // The time shrinks with the distance: from 0.5, a cancelMs of 300 becomes 150 ms.
        animateTo(0, qRound(t.cancelMs * m_value));
        return;
    }
    // Set before the settling starts, so that no new pull can begin between letting go and the
    // refresh.
    m_refreshing = true;
    animateTo(1, t.settleMs, [this] { async::startDetached(refresh(), QStringLiteral("Refresh")); });
}

QCoro::Task<void> BrevaneRefreshIndicator::refresh()
{
    // The widget may be destroyed while the callback is awaited. The guarded pointer detects that,
    // and the local copy of the callback lives in the coroutine frame, independent of the widget.
    const QPointer<BrevaneRefreshIndicator> self(this);
    const OnRefresh onRefresh = m_onRefresh;
    std::exception_ptr failure;
    try {
        if (onRefresh)
            co_await onRefresh();
    } catch (...) {
        failure = std::current_exception();
    }
    if (self) {
        // A new pull still has to wait for the return movement, since a press also checks that
        // m_settle is not running.
        self->m_refreshing = false;
        self->animateTo(0, timings().returnMs);
    }
    // The frame closes either way; the failure goes on to the caller's log.
    if (failure)
        std::rethrow_exception(failure);
}

void BrevaneRefreshIndicator::animateTo(qreal value, int ms, std::function<void()> then)
{
    // Drops what was to follow the earlier movement. If tweenTo returns false, the new callback
    // runs right here instead of on the finished signal.
    m_afterSettle = {};
    if (tweenTo(m_settle, m_value, value, ms, [this](double v) { setValue(v); }))
        m_afterSettle = std::move(then);
    else if (then)
        then();
}

void BrevaneRefreshIndicator::setValue(qreal value)
{
    m_value = value;
    const int offset = qRound(value * kTravel);
    m_box->setGeometry(0, 0, width(), offset);
    m_box->setVisible(offset > 0);
    // The list is moved but keeps its full height, so its lower end slides out of the widget. At
    // value 1 the offset is 100 px, which is also the height of the loading box.
    m_child->setGeometry(0, offset, width(), height());
}

void BrevaneRefreshIndicator::resizeEvent(QResizeEvent *)
{
    // No layout manages the two children, so a new size has to be applied by hand at the present
    // pull.
    setValue(m_value);
}

} // namespace ui
