#pragma once
#include "app/modules/import_token/ImportTokenController.h"
#include "app/routing/ControllerRegistry.h"
#include "app/shell/PlaceholderPage.h"

// Placeholder until the screen of "/import-token" is built: draws the
// controller's state and forwards input to it.
class ImportTokenView : public PlaceholderPage
{
    Q_OBJECT
public:
    ImportTokenView() : PlaceholderPage(QStringLiteral("Import Token")), m_controller(findController<ImportTokenController>()) {}
    ImportTokenController *controller() const { return m_controller; }

private:
    ImportTokenController *m_controller;
};
