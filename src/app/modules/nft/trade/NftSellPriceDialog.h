#pragma once
// The sell price dialog: the price in large type over "BRV", the keypad and
// "Confirm", enabled while the price is above 0. It redraws with the
// controller; however it closes, the price goes back to "0".
#include "app/modules/nft/trade/NftDialogFrame.h"

class NftController;
class QLabel;
class QPushButton;
namespace ui {
class NumericKeyboard;
}

namespace nft_trade {

class NftSellPriceDialog : public NftDialogCard
{
    Q_OBJECT
public:
    explicit NftSellPriceDialog(NftController *controller, QWidget *parent = nullptr);
    ui::NumericKeyboard *keyboard() const { return m_keyboard; }

private:
    void redraw();

    NftController *m_controller;
    QLabel *m_price = nullptr;
    ui::NumericKeyboard *m_keyboard = nullptr;
    QPushButton *m_confirm = nullptr;
};

ui::OverlayEntry *openSellPriceDialog(NftController *controller);

} // namespace nft_trade
