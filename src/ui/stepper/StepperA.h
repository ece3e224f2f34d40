#pragma once
// A horizontal two-step wizard: the step bar above a page area with one
// page per step. It moves to the next page only when the form on the present
// page validates, and only through StepperAController::next.
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

#include "ui/stepper/StepperTypes.h"

namespace ui {

class StepperBar;
class StepperNotifier;
class StepperPageArea;

// A stepper's parameters as registered, with its notifier. The stepper owns
// it; the registry below holds it weakly, so a closed stepper leaves
// nothing behind.
struct StepperModel
{
    StepperAOptions options;
    int stepCount = 0;
    QPointer<StepperNotifier> notifier;

    // Makes `model` the current one, replacing whatever was there.
    static void init(const std::shared_ptr<StepperModel> &model);
    // The model of the stepper that registered last, while it lives.
    static std::shared_ptr<StepperModel> current();
};

class StepperA : public QWidget
{
    Q_OBJECT
public:
    // One page per step, in step order; a page count that differs from the
    // step count throws std::invalid_argument. Registers as the current
    // stepper.
    explicit StepperA(const QList<QWidget *> &stepperBodyWidget, StepperAOptions options = {}, QWidget *parent = nullptr);

    // The parent built it again with new parameters (same step count): the
    // stepper registers again and the current step's outline shows whole.
    void rebuild(StepperAOptions options);

    const StepperAOptions &options() const { return m_model->options; }
    StepperNotifier *notifier() const { return m_notifier; }
    StepperBar *stepBar() const { return m_bar; }
    StepperPageArea *pageArea() const { return m_pages; }

    static void setTimings(StepperTimings timings);
    static StepperTimings timings();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void registerModel(StepperAOptions options);

    std::shared_ptr<StepperModel> m_model;
    StepperNotifier *m_notifier;
    StepperBar *m_bar;
    StepperPageArea *m_pages;
};

// Moves whichever stepper registered last; it holds no link to any stepper.
class StepperAController
{
public:
    // Asks the current stepper for the next step, then calls `onStep` with
    // its current index - 1 (-1 after a refused first step, 0 on reaching
    // the second). With no live stepper it does nothing.
    void next(const std::function<void(int)> &onStep = {}) const;
};

} // namespace ui
