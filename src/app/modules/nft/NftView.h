#pragma once
#include "app/modules/nft/NftController.h"
#include "app/routing/ControllerRegistry.h"
#include "app/shell/PlaceholderPage.h"

// Placeholder until the screen of "/nft" is built: draws the
// controller's state and forwards input to it.
class NftView : public PlaceholderPage
{
    Q_OBJECT
public:
    NftView() : PlaceholderPage(QStringLiteral("NFT")), m_controller(findController<NftController>()) {}
    NftController *controller() const { return m_controller; }

private:
    NftController *m_controller;
};
