#pragma once
#include "app/modules/send/SendController.h"
#include "app/routing/ControllerRegistry.h"
#include "app/shell/PlaceholderPage.h"

// Placeholder until the screen of "/send" is built: draws the
// controller's state and forwards input to it.
class SendView : public PlaceholderPage
{
    Q_OBJECT
public:
    SendView() : PlaceholderPage(QStringLiteral("Send")), m_controller(findController<SendController>()) {}
    SendController *controller() const { return m_controller; }

private:
    SendController *m_controller;
};
