#pragma once
// The recovery-phrase pane (left slot): the warning, one card per stored
// wallet with its reveal and delete buttons, and "Remove Wallets".
#include <QList>
#include <QWidget>

#include "store/rows/Wallet.h"

class QVBoxLayout;
class SettingController;

class SRPView : public QWidget
{
    Q_OBJECT
public:
    explicit SRPView(SettingController *controller, QWidget *parent = nullptr);

private:
    void redraw();
    QWidget *walletRow(const Wallet &wallet, QWidget *parent);

    SettingController *m_controller;
    QVBoxLayout *m_rows;
    QList<Wallet> m_shown;
};
