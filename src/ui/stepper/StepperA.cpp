/*
 * Joins the step bar, the page area and their notifier into one widget and publishes it as the
 * current stepper. The controller finds that stepper through a process-wide weak reference, asks
 * its notifier to move, and the notifier's change signal refreshes the bar. The options live in a
 * shared model that must be filled before the bar is built from it.
 */
#include "ui/stepper/StepperA.h"

#include <QPainter>
#include <QVBoxLayout>

#include <stdexcept>

#include "ui/stepper/StepperBar.h"
#include "ui/stepper/StepperForm.h"
#include "ui/stepper/StepperLayout.h"
#include "ui/stepper/StepperNotifier.h"
#include "ui/stepper/StepperPageArea.h"

namespace ui {

namespace {
std::weak_ptr<StepperModel> &currentStepperModel()
{
    static std::weak_ptr<StepperModel> model;
    return model;
}

StepperTimings &currentTimings()
{
    static StepperTimings timings;
    return timings;
}

void requireOnePagePerStep(qsizetype pages, qsizetype steps)
{
    if (pages != steps)
        throw std::invalid_argument("customSteps and stepperBodyWidget length must be provide equals");
}
} // namespace

void StepperModel::init(const std::shared_ptr<StepperModel> &model)
{
    currentStepperModel() = model;
}

std::shared_ptr<StepperModel> StepperModel::current()
{
    auto model = currentStepperModel().lock();
    // A model can outlive its notifier while someone still holds it, so both must be alive for the
    // stepper to count as current.
    return model && model->notifier ? model : nullptr;
}

StepperA::StepperA(const QList<QWidget *> &stepperBodyWidget, StepperAOptions options, QWidget *parent)
    : QWidget((requireOnePagePerStep(stepperBodyWidget.size(), options.customSteps.size()), parent)),
      m_pages(new StepperPageArea(this))
{
    m_notifier = new StepperNotifier(this, m_pages);
    m_bar = new StepperBar(m_notifier, this);

    m_notifier->getTotalSteps(static_cast<int>(stepperBodyWidget.size()));
    QList<StepperForm *> forms;
    for (int i = 0; i < stepperBodyWidget.size(); ++i) {
        forms << new StepperForm(stepperBodyWidget[i]);
        m_notifier->setForm(i, forms.last());
    }
    m_pages->setPages(forms);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_bar, 0, Qt::AlignHCenter);
    column->addWidget(m_pages, 1);

    registerModel(std::move(options));
    m_bar->build(m_model->options);
    connect(m_notifier, &StepperNotifier::changed, m_bar, &StepperBar::refresh);
}

void StepperA::rebuild(StepperAOptions options)
{
    requireOnePagePerStep(m_model->stepCount, options.customSteps.size());
    // With the last move marked invalid, the current box counts as pending and draws its full
    // outline instead of an animated part.
    m_notifier->setLastMoveValid(false);
    registerModel(std::move(options));
    m_bar->build(m_model->options);
}

void StepperA::registerModel(StepperAOptions options)
{
    // Filled in place: the step bar keeps a reference to the options.
    if (!m_model)
        m_model = std::make_shared<StepperModel>();
    // The count is read before the move on the next line, which may leave the source list empty.
    m_model->stepCount = static_cast<int>(options.customSteps.size());
    m_model->options = std::move(options);
    m_model->notifier = m_notifier;
    StepperModel::init(m_model);
}

void StepperA::setTimings(StepperTimings timings)
{
    currentTimings() = timings;
}

StepperTimings StepperA::timings()
{
    return currentTimings();
}

void StepperA::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), options().backgroundColor);
}

void StepperAController::next(const std::function<void(int)> &onStep) const
{
    const auto model = StepperModel::current();
    if (!model)
        return;
    // The notifier is held weakly because the move may run code that closes the stepper; it is
    // tested again before the callback.
    const QPointer<StepperNotifier> notifier = model->notifier;
    const int count = notifier->getTotalSteps(model->stepCount);
    notifier->setCurrentIndex(StepperIndex::next(notifier->currentIndex(), count));
    // The index is read back rather than assumed: moving from 0 to 1 reports 0, and a refused move
    // at 0 reports -1.
    if (notifier && onStep)
        onStep(notifier->currentIndex() - 1);
}

} // namespace ui
