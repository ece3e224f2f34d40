#pragma once
// Pull-to-refresh around a scrolling list: dragging the list down from its
// top edge pulls it open over a loading animation; let go past one sixth of
// the list's visible height, it refreshes and closes again when the refresh
// is done.
#include <QCoroTask>
#include <QPointF>
#include <QWidget>

#include <functional>

class QAbstractScrollArea;
class QVariantAnimation;

namespace ui {

// Animation lengths; tests set them to 0.
struct RefreshTimings
{
    int cancelMs = 300; // back to rest from the armed point (shorter for a shorter pull)
    int settleMs = 150; // to the armed point once let go past it
    int returnMs = 100; // back to rest after the refresh
};

class BrevaneRefreshIndicator : public QWidget
{
    Q_OBJECT
public:
    using OnRefresh = std::function<QCoro::Task<void>()>;

    static constexpr int kTravel = 100;     // px the list moves at value 1
    static constexpr qreal kMaxValue = 1.5; // how far a pull may go past the armed point

    // Takes `child` as its content.
    BrevaneRefreshIndicator(QAbstractScrollArea *child, OnRefresh onRefresh, QWidget *parent = nullptr);

    QAbstractScrollArea *child() const { return m_child; }
    // 0 at rest, 1 at the point that arms the refresh.
    qreal value() const { return m_value; }
    bool isRefreshing() const { return m_refreshing; }
    // The pull in px that reaches value 1.
    qreal armedPull() const;

    static void setTimings(RefreshTimings timings);
    static RefreshTimings timings();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void setValue(qreal value);
    void animateTo(qreal value, int ms, std::function<void()> then = {});
    void release();
    QCoro::Task<void> refresh();

    QAbstractScrollArea *m_child;
    OnRefresh m_onRefresh;
    QWidget *m_box;
    QVariantAnimation *m_settle;
    std::function<void()> m_afterSettle;
    qreal m_value = 0;
    qreal m_pressY = 0;
    bool m_tracking = false;
    bool m_refreshing = false;
};

} // namespace ui
