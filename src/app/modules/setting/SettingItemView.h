#pragma once
// The settings menu: the header with its back arrow, then Security (only
// while wallets are stored), About Us, Community with the maker's links, the
// logo (its website) and the version.
#include <QWidget>

class SettingController;

class SettingItemView : public QWidget
{
    Q_OBJECT
public:
    explicit SettingItemView(SettingController *controller, QWidget *parent = nullptr);

private:
    void redraw();

    SettingController *m_controller;
    QWidget *m_security;
};
