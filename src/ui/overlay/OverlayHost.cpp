/*
 * Stacks layers over a window and gives each its barrier, placement, slide and answer.
 * OverlayHost::push builds an entry, puts it on m_stack, then shows, raises and focuses it.
 * Closing takes it off the stack, hands the focus on and resolves the result before the widget
 * itself goes, so a closing sheet can still slide out as a child of the window although it no
 * longer counts as a layer. The host's event filter sits on the window and the application, where
 * it follows window resizes and holds focus and keys in the top layer.
 */
#include "ui/overlay/OverlayHost.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>

#include "ui/theme/Sizes.h"

namespace ui {

namespace {
// The QPointer turns null when the primary host dies with its window, and the next attach then
// picks a new one.
QPointer<OverlayHost> &primaryHost()
{
    static QPointer<OverlayHost> host;
    return host;
}

// One set of timings serves the hosts of all windows.
OverlayTimings &currentTimings()
{
    static OverlayTimings t;
    return t;
}

// Insets that keep a dialog off the window's edges.
constexpr int kDialogInsetX = 40;
constexpr int kDialogInsetY = 24;
} // namespace

// ---------------------------------------------------------------- entry

OverlayEntry::OverlayEntry(OverlayHost *host, QWidget *window, QWidget *content, const OverlayOptions &options,
                           QPixmap backdrop)
    : QWidget(window), m_host(host), m_content(content), m_options(options), m_backdrop(std::move(backdrop))
{
    // The layer itself must be able to hold the focus, since push and close give it to the layer
    // and not to a widget inside.
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_NoSystemBackground);
    // Reparenting makes the entry the content's owner. It also hides the content, so show() has to
    // follow.
    content->setParent(this);
    content->show();
    content->installEventFilter(this);
}

bool OverlayEntry::eventFilter(QObject *watched, QEvent *event)
{
    // (A sheet's content is moved by its slide, which sets its size too.)
    if (watched == m_content && event->type() == QEvent::Resize && kind() != OverlayKind::BottomSheet)
        layoutContent();
    return QWidget::eventFilter(watched, event);
}

// An entry deleted while open, for instance together with its window, never passes through
// close(). It leaves the stack and releases the waiter here, but emits no signal and moves no
// focus.
OverlayEntry::~OverlayEntry()
{
    if (m_open) {
        m_open = false;
        if (m_host)
            m_host->remove(this);
        m_result.resolve(QVariant());
    }
}

OverlayEntry *OverlayEntry::enclosing(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        // The search ends at the nearest layer: if that one is already closing, the answer is
        // nullptr even when another layer is open.
        if (auto *entry = qobject_cast<OverlayEntry *>(const_cast<QWidget *>(w)))
            return entry->isOpen() ? entry : nullptr;
    }
    return nullptr;
}

void OverlayEntry::close(QVariant result)
{
    if (!m_open)
        return;
    // Cleared before anything else runs, so a second close() from a handler below returns at once.
    m_open = false;
    // While the sheet slides out, clicks pass through it to what lies beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The entry must leave the stack before top() is asked, or it would hand the focus to itself.
    if (m_host)
        m_host->remove(this);

    // Give the keyboard back to the layer below, or to what had it before.
    QWidget *next = m_host ? m_host->top() : nullptr;
    if (next)
        next->setFocus(Qt::OtherFocusReason);
    else if (m_focusBefore)
        m_focusBefore->setFocus(Qt::OtherFocusReason);

    // Whoever is woken here finds the stack and the focus already settled and can open the next
    // layer.
    m_result.resolve(result);
    emit closed(result);

    const int outMs = OverlayHost::timings().sheetOutMs;
    if (kind() == OverlayKind::BottomSheet && outMs > 0 && isVisible() && m_content) {
        const int h = std::max(1, m_content->height());
        // The slide out starts where the sheet is now: fully shown, 400 high and dragged down by
        // 100 gives 0.75. The drag is then part of this fraction, so the offset is reset and not
        // counted twice.
        const qreal from = std::clamp(m_shown - qreal(m_dragOffset) / h, 0.0, 1.0);
        m_dragOffset = 0;
        animateSheet(from, 0.0, outMs, true);
    } else {
        // Deletion is deferred because close() can be running inside this widget's own mouse
        // handler.
        hide();
        deleteLater();
    }
}

QRect OverlayEntry::contentRect() const
{
    return m_content ? m_content->geometry() : QRect();
}

void OverlayEntry::layoutContent()
{
    if (!m_content)
        return;
    const QSize area = size();
    if (kind() == OverlayKind::BottomSheet) {
        const int w = area.width();
        int h = m_content->heightForWidth(w);
        // A negative height means the content's height does not depend on its width, so the size
        // hint decides.
        if (h < 0)
            h = m_content->sizeHint().height();
        h = std::min(h, area.height());
        // In a window 800 high, a sheet of 400 shown by half has its top at 600; a drag of 50
        // moves it to 650.
        const int y = area.height() - qRound(h * m_shown) + m_dragOffset;
        m_content->setGeometry(0, y, w, h);
    } else {
        const QSize hint = m_content->sizeHint();
        const int wanted = std::clamp(hint.width(), m_content->minimumWidth(), m_content->maximumWidth());
        // A window 400 wide leaves a dialog at most 320.
        const int w = std::min(wanted, area.width() - 2 * kDialogInsetX);
        int h = m_content->heightForWidth(w);
        if (h < 0)
            h = hint.height();
        // Never below the content's own minimum (the widget would take it
        // anyway and run past the window's bottom edge), never above the window.
        h = std::min(std::max(h, m_content->minimumHeight()), area.height() - 2 * kDialogInsetY);
        m_content->setGeometry((area.width() - w) / 2, (area.height() - h) / 2, w, h);
    }
    update();
}

void OverlayEntry::animateSheet(qreal from, qreal to, int ms, bool thenDelete)
{
    // One animation object is reused, so closing a sheet that is still opening stops the first
    // slide before starting the other.
    if (m_animation)
        m_animation->stop();
    else
        m_animation = new QVariantAnimation(this);
    // Drops the handlers of the previous run, which would otherwise add up with each call.
    m_animation->disconnect(this);
    m_animation->setStartValue(from);
    m_animation->setEndValue(to);
    m_animation->setDuration(ms);
    m_animation->setEasingCurve(thenDelete ? QEasingCurve::InCubic : QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_shown = v.toReal();
        layoutContent();
    });
    // The closing entry stays alive until its slide has ended, and deletes itself only then.
    if (thenDelete)
        connect(m_animation, &QVariantAnimation::finished, this, [this] {
            hide();
            deleteLater();
        });
    m_animation->start();
}

void OverlayEntry::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The backdrop and the barrier fade along with a sheet: half shown, the default barrier alpha
    // of 138 becomes about 69.
    const qreal fade = kind() == OverlayKind::BottomSheet ? m_shown : 1.0;
    if (!m_backdrop.isNull()) {
        p.setOpacity(fade);
        p.drawPixmap(rect(), m_backdrop);
        p.setOpacity(1.0);
    }
    QColor barrier = m_options.barrierColor;
    barrier.setAlphaF(barrier.alphaF() * fade);
    p.fillRect(rect(), barrier);
}

// Presses that the content leaves unhandled arrive here too, which is how a sheet can be dragged
// by its own surface. Accepting them keeps the page below from getting them.
void OverlayEntry::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    const QPoint pos = event->position().toPoint();
    m_pressOutside = !contentRect().contains(pos);
    m_dragging = !m_pressOutside && kind() == OverlayKind::BottomSheet && m_options.enableDrag && m_open;
    m_pressPos = pos;
}

void OverlayEntry::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    if (!m_dragging)
        return;
    // Only downward movement counts: from 300 to 360 gives 60, from 300 to 250 gives 0.
    m_dragOffset = std::max(0, event->position().toPoint().y() - m_pressPos.y());
    layoutContent();
}

void OverlayEntry::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (m_dragging) {
        m_dragging = false;
        // A sheet 300 high closes when dragged by more than 100; a shorter drag snaps it back.
        if (!m_content || m_dragOffset > m_content->height() / 3) {
            close();
        } else {
            m_dragOffset = 0;
            layoutContent();
        }
        return;
    }
    // Press and release must both fall outside the content, so a press that starts inside and
    // slips out does not dismiss the layer.
    const bool outside = m_pressOutside && !contentRect().contains(event->position().toPoint());
    m_pressOutside = false;
    if (outside && m_options.dismissOnTapOutside)
        close();
}

void OverlayEntry::resizeEvent(QResizeEvent *)
{
    layoutContent();
}

// ---------------------------------------------------------------- host

OverlayHost::OverlayHost(QWidget *window) : QObject(window), m_window(window)
{
    // attach() finds an existing host by this name, which keeps it to one host per window.
    setObjectName(QStringLiteral("OverlayHost"));
    window->installEventFilter(this);
    // Focus and key events go to single widgets, so only a filter on the application sees them
    // all.
    qApp->installEventFilter(this);
}

OverlayHost *OverlayHost::attach(QWidget *window)
{
    if (!window)
        return nullptr;
    // Any widget inside the window will do; the host always belongs to the top-level one.
    window = window->window();
    auto *host = window->findChild<OverlayHost *>(QStringLiteral("OverlayHost"), Qt::FindDirectChildrenOnly);
    if (!host)
        host = new OverlayHost(window);
    if (!primaryHost())
        setPrimary(host);
    return host;
}

OverlayHost *OverlayHost::of(const QWidget *widget)
{
    return widget ? attach(const_cast<QWidget *>(widget)->window()) : nullptr;
}

OverlayHost *OverlayHost::primary()
{
    return primaryHost();
}

void OverlayHost::setPrimary(OverlayHost *host)
{
    primaryHost() = host;
    // Recorded at once, so the size units fit this window without waiting for its next resize.
    if (host)
        Sizes::record(host->m_window->size());
}

void OverlayHost::setTimings(OverlayTimings timings)
{
    currentTimings() = timings;
}

OverlayTimings OverlayHost::timings()
{
    return currentTimings();
}

QList<OverlayEntry *> OverlayHost::entries() const
{
    QList<OverlayEntry *> list;
    for (const auto &e : m_stack)
        if (e)
            list.append(e);
    return list;
}

OverlayEntry *OverlayHost::push(QWidget *content, const OverlayOptions &options)
{
    // The picture is taken before the new entry exists, so the entry cannot appear in its own
    // backdrop.
    QPixmap backdrop = options.blurBackground ? blurredSnapshot() : QPixmap();
    auto *entry = new OverlayEntry(this, m_window, content, options, std::move(backdrop));
    // Must be read before setFocus below moves the focus to the new layer.
    entry->m_focusBefore = QApplication::focusWidget();
    m_stack.append(entry);
    // Set before the first layout and show, so the sheet does not flash in place before it slides
    // in.
    if (options.kind == OverlayKind::BottomSheet && timings().sheetInMs > 0)
        entry->m_shown = 0.0;
    entry->setGeometry(m_window->rect());
    entry->show();
    entry->raise();
    raiseFloating();
    entry->setFocus(Qt::OtherFocusReason);
    if (options.kind == OverlayKind::BottomSheet && timings().sheetInMs > 0)
        entry->animateSheet(0.0, 1.0, timings().sheetInMs, false);
    return entry;
}

bool OverlayHost::isDialogOnTop() const
{
    const OverlayEntry *t = top();
    return t && (t->kind() == OverlayKind::Dialog || t->kind() == OverlayKind::Loading);
}

void OverlayHost::navigateBack()
{
    if (OverlayEntry *t = top())
        t->close();
    else if (m_screenBack)
        m_screenBack();
}

void OverlayHost::backKey()
{
    if (OverlayEntry *t = top()) {
        if (t->options().dismissOnBack)
            t->close();
        // A layer that refuses to close still uses up the key; the screen behind it does not go
        // back.
        return;
    }
    if (m_screenBack)
        m_screenBack();
}

void OverlayHost::addFloating(QWidget *widget)
{
    m_floating.removeAll(nullptr);
    m_floating.append(widget);
    widget->raise();
}

void OverlayHost::remove(OverlayEntry *entry)
{
    m_stack.removeAll(entry);
    // Entries already destroyed go as well, so that top() does not meet a null last element.
    m_stack.removeAll(nullptr);
}

void OverlayHost::raiseFloating()
{
    m_floating.removeAll(nullptr);
    for (const auto &w : m_floating)
        w->raise();
}

QPixmap OverlayHost::blurredSnapshot()
{
    QList<QWidget *> hidden;
    for (const auto &w : m_floating)
        if (w && w->isVisible()) {
            // Only widgets that were visible are hidden and noted, so restoring them cannot reveal
            // one that was hidden before.
            w->setVisible(false);
            hidden.append(w);
        }
    // A layer on its way out (a sheet sliding down after its answer) is gone
    // for the new layer: the backdrop keeps no picture of it.
    for (OverlayEntry *e : m_window->findChildren<OverlayEntry *>(QString(), Qt::FindDirectChildrenOnly))
        if (!e->isOpen() && e->isVisible()) {
            e->setVisible(false);
            hidden.append(e);
        }
    QPixmap shot = m_window->grab();
    for (QWidget *w : hidden)
        w->setVisible(true);
    if (shot.isNull())
        return shot;
    // Two passes of shrink-and-stretch give a soft blur without a filter library.
    QImage img = shot.toImage();
    const QSize full = img.size();
    for (int pass = 0; pass < 2; ++pass) {
        // An 800 by 600 picture shrinks to 80 by 60 and is stretched back. The lower bound of 1
        // keeps a tiny window from giving an empty image.
        img = img.scaled(std::max(1, full.width() / 10), std::max(1, full.height() / 10), Qt::IgnoreAspectRatio,
                         Qt::SmoothTransformation)
                  .scaled(full, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    QPixmap out = QPixmap::fromImage(img);
    out.setDevicePixelRatio(shot.devicePixelRatio());
    return out;
}

bool OverlayHost::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Resize) {
        // The size units follow the main window only, not every window that
        // shows a toast or a layer.
        if (primaryHost() == this)
            Sizes::record(m_window->size());
        // Goes through the window's children instead of m_stack, so a sheet still sliding out is
        // resized too.
        for (OverlayEntry *e : m_window->findChildren<OverlayEntry *>(QString(), Qt::FindDirectChildrenOnly))
            e->setGeometry(m_window->rect());
        raiseFloating();
    } else if (event->type() == QEvent::FocusIn) {
        // The focus may wander to the page (Tab past the layer's last
        // widget); it goes back to the layer, once the focus change is over.
        auto *widget = qobject_cast<QWidget *>(watched);
        OverlayEntry *t = top();
        // Only focus inside this window but outside the top layer is called back; other windows,
        // popups among them, keep theirs.
        if (t && widget && widget->window() == m_window && widget != t && !t->isAncestorOf(widget)) {
            // The call is queued, and by the time it runs the layer may be closed or deleted.
            QPointer<OverlayEntry> layer(t);
            QMetaObject::invokeMethod(
                this,
                [layer] {
                    if (layer && layer->isOpen())
                        layer->setFocus(Qt::TabFocusReason);
                },
                Qt::QueuedConnection);
        }
    } else if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        auto *widget = qobject_cast<QWidget *>(watched);
        // Keys for other windows, and events for objects that are not widgets, go on unchanged.
        if (!widget || widget->window() != m_window)
            return QObject::eventFilter(watched, event);
        // With no layer and no screen action, Esc is left to the focused widget.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape
            && (top() || m_screenBack)) {
            backKey();
            return true;
        }
        // Like the pointer, the keyboard cannot reach the page under an open
        // layer (Tab may move the focus there; Space must not press it).
        const OverlayEntry *t = top();
        // Releases are swallowed like presses, so the page never sees half a keystroke while a
        // layer is open.
        if (t && widget != t && !t->isAncestorOf(widget))
            return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace ui
