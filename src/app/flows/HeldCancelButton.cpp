/*
 * Builds a red outlined button that is visible only while its form can cancel, checked at creation
 * and again at each HeldForm::changed. A click passes the button itself to the form as the context
 * for toasts.
 */
#include "app/flows/HeldCancelButton.h"

#include <QPointer>
#include <QPushButton>

#include "app/flows/HeldForm.h"
#include "ui/theme/AppColors.h"
#include "ui/widgets/OutlinedButton.h"

namespace flows {

QPushButton *heldCancelButton(HeldForm *form, const QString &objectName, QWidget *parent)
{
    QPushButton *button = ui::outlinedButton(QStringLiteral("Cancel"), AppColors::red, parent);
    button->setObjectName(objectName);
    QPointer<HeldForm> held(form);
    QPointer<QPushButton> self(button);
    const auto show = [held, self] {
        if (self)
            self->setVisible(held && held->canCancel());
    };
    // Sets the state before any signal arrives; a null form leaves it hidden.
    show();
    if (form)
        QObject::connect(form, &HeldForm::changed, button, show);
    QObject::connect(button, &QPushButton::clicked, button, [held, self] {
        if (held)
            held->cancel(self.data());
    });
    return button;
}

} // namespace flows
