#pragma once
#include "app/modules/convert/ConvertController.h"
#include "app/routing/ControllerRegistry.h"
#include "app/shell/PlaceholderPage.h"

// Placeholder until the screen of "/convert" is built: draws the
// controller's state and forwards input to it.
class ConvertView : public PlaceholderPage
{
    Q_OBJECT
public:
    ConvertView() : PlaceholderPage(QStringLiteral("Convert")), m_controller(findController<ConvertController>()) {}
    ConvertController *controller() const { return m_controller; }

private:
    ConvertController *m_controller;
};
