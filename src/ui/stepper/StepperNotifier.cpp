/*
 * Decides whether a requested step change happens and passes the result on. setCurrentIndex() sets
 * the direction, consults the present page's form for a forward move, then slides the page area
 * and emits changed() even when the move was refused. getTotalSteps() has to size the form list
 * before setForm() can store a form, and a forward move from a page without one is refused.
 */
#include "ui/stepper/StepperNotifier.h"

#include <QWidget>

#include "ui/assets/ShownClock.h"
#include "ui/stepper/StepperA.h"
#include "ui/stepper/StepperForm.h"
#include "ui/stepper/StepperPageArea.h"

namespace ui {

StepperNotifier::StepperNotifier(QWidget *ticker, StepperPageArea *pageController)
    : QObject(ticker), m_pageController(pageController),
      m_clock(new ShownClock(ticker, StepperA::timings().outlineMs, false))
{
}

void StepperNotifier::setCurrentIndex(int index)
{
    if (index < m_currentIndex)
        m_direction = AnimationDirection::anticlockwise;
    else if (index > m_currentIndex)
        m_direction = AnimationDirection::clockwise;
    if (index == m_currentIndex)
        return;
    // save() and validate() run the page's own callbacks, which may delete this object, so members
    // are touched again only after the guard is tested.
    const QPointer<StepperNotifier> alive(this);
    const bool allowed = checkFormKeyValidation(index);
    if (!alive) // a page's own check closed the stepper
        return;
    m_lastMoveValid = allowed;
    if (allowed)
        m_currentIndex = index;
    if (m_pageController)
        m_pageController->animateToPage(m_currentIndex, StepperA::timings().pageMs);
    emit changed();
}

bool StepperNotifier::checkFormKeyValidation(int index)
{
    if (index < m_currentIndex)
        return true;
    StepperForm *form = m_formKeys.value(m_currentIndex);
    if (!form)
        return false;
    form->save();
    return form->validate();
}

int StepperNotifier::getTotalSteps(int modelStepCount)
{
    if (m_totalSteps != modelStepCount) {
        m_totalSteps = modelStepCount;
        for (int i = 0; i < modelStepCount; ++i)
            m_formKeys.append(nullptr);
    }
    return m_totalSteps;
}

void StepperNotifier::setForm(int page, StepperForm *form)
{
    if (page >= 0 && page < m_formKeys.size())
        m_formKeys[page] = form;
}

qreal StepperNotifier::animation() const
{
    return m_clock->value();
}

void StepperNotifier::getAnimation()
{
    m_clock->restart();
}

} // namespace ui
