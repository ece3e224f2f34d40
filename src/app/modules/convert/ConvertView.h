#pragma once
#include "app/modules/convert/ConvertController.h"
#include "app/shell/PlaceholderPage.h"

// Placeholder until the screen of "/convert" is built.
class ConvertView : public PlaceholderView<ConvertController>
{
public:
    ConvertView() : PlaceholderView(QStringLiteral("Convert")) {}
};
