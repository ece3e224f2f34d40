#pragma once
#include "app/base/CustomController.h"

// Placeholder until the stake tab of "/convert" is built: state and logic go here.
class StakeController : public CustomController
{
    Q_OBJECT
public:
    // ConvertController's wallet changed.
    void onChangeWallet() { emit walletChanged(); }

signals:
    void walletChanged();
};
