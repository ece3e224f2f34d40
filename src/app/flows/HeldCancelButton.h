#pragma once
// "Cancel" under a held form's notice (HeldCancel.h): shown while the form
// offers it (HeldForm::canCancel), a tap asks for the PIN and cancels the
// held write. A view adds it below its notice:
//
//   layout->addWidget(flows::heldCancelButton(controller->heldForm(), QStringLiteral("swapHeldCancel"), this));
#include <QString>

class QPushButton;
class QWidget;

namespace flows {

class HeldForm;

[[nodiscard]] QPushButton *heldCancelButton(HeldForm *form, const QString &objectName, QWidget *parent);

} // namespace flows
