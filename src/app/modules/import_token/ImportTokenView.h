#pragma once
#include "app/modules/import_token/ImportTokenController.h"
#include "app/shell/PlaceholderPage.h"

// Placeholder until the screen of "/import-token" is built.
class ImportTokenView : public PlaceholderView<ImportTokenController>
{
public:
    ImportTokenView() : PlaceholderView(QStringLiteral("Import Token")) {}
};
