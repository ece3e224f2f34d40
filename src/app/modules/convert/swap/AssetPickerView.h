#pragma once
// The swap tab's asset picker for one side: every asset but the two chosen
// ones; a tap on an entry chooses it (SwapController::onSelectAsset).
#include <QPointer>

#include "ui/dialogs/DialogCard.h"

class SwapController;

class AssetPickerView : public ui::DialogCard
{
    Q_OBJECT
public:
    // `side` 0 pay, 1 receive.
    AssetPickerView(SwapController *controller, int side, QWidget *parent = nullptr);
    QSize sizeHint() const override;

private:
    QPointer<SwapController> m_controller;
};
