/*
 * Finds a page's checks through the object tree: every FormField is a child of the widget it
 * checks, so the form keeps no list of them and a field goes away with its widget.
 */
#include "ui/stepper/StepperForm.h"

#include <QLabel>
#include <QVBoxLayout>

namespace ui {

FormField::FormField(QWidget *field, Validator validator, QLabel *message)
    : QObject(field), m_validator(std::move(validator)), m_message(message)
{
}

void FormField::save()
{
    if (m_onSaved)
        m_onSaved();
}

bool FormField::validate()
{
    m_error = m_validator ? m_validator() : QString();
    if (m_message) {
        m_message->setText(m_error);
        m_message->setVisible(!m_error.isEmpty());
    }
    return m_error.isEmpty();
}

StepperForm::StepperForm(QWidget *page, QWidget *parent) : QWidget(parent), m_page(page)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (page)
        layout->addWidget(page);
}

void StepperForm::save()
{
    for (FormField *field : findChildren<FormField *>())
        field->save();
}

bool StepperForm::validate()
{
    bool valid = true;
    // validate() stands first so that one failed field does not short-circuit the later ones out
    // of showing their messages.
    for (FormField *field : findChildren<FormField *>())
        valid = field->validate() && valid;
    return valid;
}

} // namespace ui
