#pragma once
#include "app/modules/send/SendController.h"
#include "app/shell/PlaceholderPage.h"

// Placeholder until the screen of "/send" is built.
class SendView : public PlaceholderView<SendController>
{
public:
    SendView() : PlaceholderView(QStringLiteral("Send")) {}
};
