#pragma once
// The stepper's pages side by side, one filling the view; the user cannot
// drag them, only the stepper slides them.
#include <QList>
#include <QPointer>
#include <QWidget>

class QVariantAnimation;

namespace ui {

class StepperForm;

class StepperPageArea : public QWidget
{
    Q_OBJECT
public:
    explicit StepperPageArea(QWidget *parent = nullptr);

    void setPages(const QList<StepperForm *> &pages);
    int pageCount() const { return static_cast<int>(m_pages.size()); }
    // The page shown, or being slid to.
    int page() const { return m_target; }
    // Slides to `page` (kept within the pages) in `ms`, easing out.
    void animateToPage(int page, int ms);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void setOffset(qreal offset);

    QList<QPointer<StepperForm>> m_pages;
    QVariantAnimation *m_slide;
    qreal m_offset = 0;
    int m_target = 0;
};

} // namespace ui
