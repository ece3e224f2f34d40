#pragma once
// The splash screen: the loading dots in a round box in the middle, the logo
// at the bottom, the free space spread evenly. No controls.
#include <QWidget>

class SplashController;

class SplashView : public QWidget
{
    Q_OBJECT
public:
    SplashView();
    SplashController *controller() const { return m_controller; }

private:
    SplashController *m_controller;
};
