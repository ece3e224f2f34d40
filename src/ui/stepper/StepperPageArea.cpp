/*
 * Lays the pages in a row and shifts them by a fractional offset counted in pages. Slides, resizes
 * and new page lists all go through setOffset(), which places the pages and switches their
 * visibility. m_target changes at once, while m_offset follows it.
 */
#include "ui/stepper/StepperPageArea.h"

#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

#include "ui/stepper/StepperForm.h"
#include "ui/utils/Tween.h"

namespace ui {

StepperPageArea::StepperPageArea(QWidget *parent) : QWidget(parent), m_slide(new QVariantAnimation(this))
{
    m_slide->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { setOffset(v.toReal()); });
}

void StepperPageArea::setPages(const QList<StepperForm *> &pages)
{
    m_pages.clear();
    for (StepperForm *page : pages) {
        page->setParent(this);
        m_pages << page;
    }
    m_target = 0;
    setOffset(0);
}

void StepperPageArea::animateToPage(int page, int ms)
{
    // The inner max keeps the clamp's upper bound at 0 when there are no pages.
    m_target = std::clamp(page, 0, std::max(0, pageCount() - 1));
    tweenTo(m_slide, m_offset, m_target, ms, [this](double offset) { setOffset(offset); });
}

void StepperPageArea::resizeEvent(QResizeEvent *)
{
    setOffset(m_offset);
}

void StepperPageArea::setOffset(qreal offset)
{
    m_offset = offset;
    const int w = width();
    for (int i = 0; i < m_pages.size(); ++i) {
        StepperForm *page = m_pages[i];
        if (!page)
            continue;
        // At offset 0.25 and width 400, page 0 sits at -100 and page 1 at 300.
        page->setGeometry(qRound((i - offset) * w), 0, w, height());
        // Pages out of view leave the focus chain.
        page->setVisible(std::abs(i - offset) < 1);
    }
}

} // namespace ui
