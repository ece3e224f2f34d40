#pragma once
// The overlay stack of one top-level window: dialogs, bottom sheets and the
// loading dialog are layers over the window's content, the newest on top.
// Results are awaited (co_await entry->result()), never run in a nested
// event loop. Esc is the back key: it closes the top layer when that layer
// allows it, and with no layer open it runs the screen's back action.
#include <QColor>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <functional>

#include "ui/overlay/Completion.h"

class QVariantAnimation;

namespace ui {

enum class OverlayKind { Dialog, BottomSheet, Loading };

struct OverlayOptions
{
    OverlayKind kind = OverlayKind::Dialog;
    bool dismissOnTapOutside = false;
    bool dismissOnBack = false;
    bool blurBackground = false; // the page behind is shown blurred
    bool enableDrag = true;      // sheets: dragging down closes
    QColor barrierColor = QColor(0, 0, 0, 0x8A);

    // A dialog layer that a tap outside and the back key close only as told.
    static OverlayOptions dialog(bool dismissOnTapOutside, bool dismissOnBack, bool blurBackground = false)
    {
        OverlayOptions options;
        options.kind = OverlayKind::Dialog;
        options.dismissOnTapOutside = dismissOnTapOutside;
        options.dismissOnBack = dismissOnBack;
        options.blurBackground = blurBackground;
        return options;
    }
};

// Transition lengths; tests set them to 0.
struct OverlayTimings
{
    int sheetInMs = 250;
    int sheetOutMs = 200;
};

class OverlayHost;

// One layer: a barrier over the whole window holding one content widget.
class OverlayEntry : public QWidget
{
    Q_OBJECT
public:
    ~OverlayEntry() override;

    OverlayKind kind() const { return m_options.kind; }
    const OverlayOptions &options() const { return m_options; }
    // For a dialog whose back key opens only once its content allows it.
    void setDismissOnBack(bool dismiss) { m_options.dismissOnBack = dismiss; }
    // For a layer that a tap outside may close only at times.
    void setDismissOnTapOutside(bool dismiss) { m_options.dismissOnTapOutside = dismiss; }
    QWidget *content() const { return m_content; }
    bool isOpen() const { return m_open; }

    // Closes the layer; an invalid QVariant means "closed without a result".
    // Closing twice does nothing.
    void close(QVariant result = {});

    // Completes with the result when the layer closes (an invalid QVariant
    // when it closed without one, or when its window went away).
    Completion<QVariant>::Awaiter result() const { return m_result.wait(); }

    // The open layer that holds `widget`, or nullptr.
    static OverlayEntry *enclosing(const QWidget *widget);

    // Where the content sits now (for tests and hit checks).
    QRect contentRect() const;

signals:
    void closed(const QVariant &result);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // A dialog whose content resizes itself is centred again.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class OverlayHost;
    OverlayEntry(OverlayHost *host, QWidget *window, QWidget *content, const OverlayOptions &options, QPixmap backdrop);
    void layoutContent();
    void animateSheet(qreal from, qreal to, int ms, bool thenDelete);

    QPointer<OverlayHost> m_host;
    QPointer<QWidget> m_content; // owned, but its owner's code may delete it first
    OverlayOptions m_options;
    QPixmap m_backdrop;
    Completion<QVariant> m_result;
    QPointer<QWidget> m_focusBefore;
    QVariantAnimation *m_animation = nullptr;
    bool m_open = true;
    qreal m_shown = 1.0; // sheets: 0 = below the window, 1 = in place
    int m_dragOffset = 0;
    bool m_pressOutside = false;
    bool m_dragging = false;
    QPoint m_pressPos;
};

class OverlayHost : public QObject
{
    Q_OBJECT
public:
    // The host of `window` (a top-level widget), created on first call. The
    // first host attached becomes the primary one unless one is set.
    static OverlayHost *attach(QWidget *window);
    // The host of the window that holds `widget` (attached when missing).
    static OverlayHost *of(const QWidget *widget);
    // The host that the global dialogs use (the main window's).
    static OverlayHost *primary();
    static void setPrimary(OverlayHost *host);

    static void setTimings(OverlayTimings timings);
    static OverlayTimings timings();

    QWidget *window() const { return m_window; }

    // Opens `content` as the new top layer; the entry owns the content.
    OverlayEntry *push(QWidget *content, const OverlayOptions &options);

    int depth() const { return static_cast<int>(m_stack.size()); }
    OverlayEntry *top() const { return m_stack.isEmpty() ? nullptr : m_stack.last().data(); }
    QList<OverlayEntry *> entries() const;
    // True when the top layer is a dialog (the loading dialog included).
    bool isDialogOnTop() const;

    // Navigates back once: closes the top layer without a result, or runs
    // the screen's back action when no layer is open.
    void navigateBack();
    // The back key (Esc): the top layer closes only when it allows it.
    void backKey();
    void setScreenBack(std::function<void()> action) { m_screenBack = std::move(action); }

    // Widgets that stay above every layer (toasts).
    void addFloating(QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit OverlayHost(QWidget *window);
    friend class OverlayEntry;
    void remove(OverlayEntry *entry);
    void raiseFloating();
    QPixmap blurredSnapshot();

    QWidget *m_window;
    QList<QPointer<OverlayEntry>> m_stack;
    QList<QPointer<QWidget>> m_floating;
    std::function<void()> m_screenBack;
};

} // namespace ui
