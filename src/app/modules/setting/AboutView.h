#pragma once
// The about pane (left slot): the entries that open the privacy policy and
// the terms in the right slot, and the version.
#include <QWidget>

class SettingController;

class AboutView : public QWidget
{
    Q_OBJECT
public:
    explicit AboutView(SettingController *controller, QWidget *parent = nullptr);
};
