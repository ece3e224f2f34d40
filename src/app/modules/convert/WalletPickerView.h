#pragma once
// The wallet picker of the convert screen: one card per wallet row with its
// selection mark, "Cancel" and "Select". Redraws with ConvertController.
#include <QPointer>

#include "ui/dialogs/DialogCard.h"

class ConvertController;
class QVBoxLayout;

class WalletPickerView : public ui::DialogCard
{
    Q_OBJECT
public:
    explicit WalletPickerView(ConvertController *controller, QWidget *parent = nullptr);
    QSize sizeHint() const override;

private:
    void redraw();

    QPointer<ConvertController> m_controller;
    QVBoxLayout *m_list = nullptr;
};
