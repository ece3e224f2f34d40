#pragma once
// The receiver dialog of a send: the wallet as sender, the receiver field
// with its paste icon, the error or warning card and "Next", enabled only
// for a valid address other than the wallet's own. However it closes, the
// receiver fields are reset.
#include "app/modules/nft/trade/NftDialogFrame.h"

class NftController;
class QLineEdit;
class QPushButton;
class QStackedLayout;
namespace ui {
class IconButton;
class MainCard;
} // namespace ui
class QLabel;

namespace nft_trade {

class NftReceiverDialog : public NftDialogCard
{
    Q_OBJECT
public:
    explicit NftReceiverDialog(NftController *controller, QWidget *parent = nullptr);

private:
    void redraw();

    NftController *m_controller;
    QLineEdit *m_field = nullptr;
    ui::IconButton *m_paste = nullptr;
    QStackedLayout *m_messages = nullptr;
    ui::MainCard *m_error = nullptr;
    QLabel *m_errorText = nullptr;
    ui::MainCard *m_warning = nullptr;
    QLabel *m_warningText = nullptr;
    QPushButton *m_next = nullptr;
};

ui::OverlayEntry *openReceiverDialog(NftController *controller);

} // namespace nft_trade
