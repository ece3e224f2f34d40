#pragma once
// The settings screen: the menu in the left quarter; the other three quarters
// hold two slots of equal width that the menu fills (left: the recovery-
// phrase pane or the about pane; right: the phrase, the privacy policy or
// the terms).
#include <QPointer>
#include <QWidget>

#include "app/modules/setting/SettingController.h"

class SettingItemView;

class SettingView : public QWidget
{
    Q_OBJECT
public:
    SettingView();
    SettingController *controller() const { return m_controller; }
    SettingItemView *menu() const { return m_menu; }
    // What the slots show now (null when empty).
    QWidget *leftPane() const { return m_leftPane; }
    QWidget *rightPane() const { return m_rightPane; }

private:
    void redraw();
    static void replace(QWidget *slot, QPointer<QWidget> &shown, QWidget *next);

    SettingController *m_controller;
    SettingItemView *m_menu;
    QWidget *m_leftSlot;
    QWidget *m_rightSlot;
    QPointer<QWidget> m_leftPane;
    QPointer<QWidget> m_rightPane;
    SettingController::LeftPane m_leftShown = SettingController::LeftPane::none;
    SettingController::RightPane m_rightShown = SettingController::RightPane::none;
};
