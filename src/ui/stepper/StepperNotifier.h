#pragma once
// The moving state of one stepper: current step, how the last move went,
// the page forms, and the 1 s clock the step outlines draw themselves by.
#include <QList>
#include <QObject>
#include <QPointer>

#include "ui/stepper/StepperTypes.h"

class QWidget;

namespace ui {

class ShownClock;
class StepperForm;
class StepperPageArea;

class StepperNotifier : public QObject
{
    Q_OBJECT
public:
    // `ticker` (the stepper) owns the notifier and runs its clock while shown.
    StepperNotifier(QWidget *ticker, StepperPageArea *pageController);

    StepperPageArea *pageController() const { return m_pageController; }

    int currentIndex() const { return m_currentIndex; }
    // Asks for step `index`: a move back always happens, a move forward only
    // when the present page's form saves and validates. The pages slide to
    // the step reached (or back to the present one); listeners are told,
    // unless `index` is the present step.
    void setCurrentIndex(int index);
    [[nodiscard]] bool checkFormKeyValidation(int index);

    bool lastMoveValid() const { return m_lastMoveValid; }
    void setLastMoveValid(bool valid) { m_lastMoveValid = valid; }
    AnimationDirection direction() const { return m_direction; }

    // Takes a new step count from the model, with one more form key per step.
    int getTotalSteps(int modelStepCount);
    int totalSteps() const { return m_totalSteps; }
    const QList<QPointer<StepperForm>> &formKeys() const { return m_formKeys; }
    void setForm(int page, StepperForm *form);

    qreal stepExtent() const { return m_stepExtent; }
    void totalScrollSize(qreal lineLength, qreal stepWidth) { m_stepExtent = lineLength + stepWidth; }

    // The outlines' shared clock: getAnimation() runs it again from 0.
    ShownClock *stepperController() const { return m_clock; }
    qreal animation() const;
    void getAnimation();

signals:
    void changed();

private:
    StepperPageArea *m_pageController;
    ShownClock *m_clock;
    QList<QPointer<StepperForm>> m_formKeys;
    int m_currentIndex = 0;
    int m_totalSteps = 0;
    qreal m_stepExtent = 0;
    bool m_lastMoveValid = true;
    AnimationDirection m_direction = AnimationDirection::clockwise;
};

} // namespace ui
