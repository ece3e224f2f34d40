#pragma once
#include "app/modules/nft/NftController.h"
#include "app/shell/PlaceholderPage.h"

// Placeholder until the screen of "/nft" is built.
class NftView : public PlaceholderView<NftController>
{
public:
    NftView() : PlaceholderView(QStringLiteral("NFT")) {}
};
