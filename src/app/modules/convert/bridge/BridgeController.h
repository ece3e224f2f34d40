#pragma once
#include "app/base/CustomController.h"

// Placeholder until the bridge tab of "/convert" is built: state and logic go here.
class BridgeController : public CustomController
{
    Q_OBJECT
public:
    // ConvertController's wallet changed.
    void onChangeWallet() { emit walletChanged(); }

signals:
    void walletChanged();
};
