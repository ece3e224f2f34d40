#pragma once
#include <QMainWindow>

#include "app/routing/Navigator.h"

namespace ui {
class OverlayHost;
}

// The one window of the wallet: fixed at 1000 x 600, never maximised. Its
// content is the navigator; dialogs, sheets and toasts are in its overlay
// stack, and Esc with no layer open goes back one route.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    static constexpr int kWidth = 1000;
    static constexpr int kHeight = 600;

    explicit MainWindow(QList<RouteDef> routes = {}, QWidget *parent = nullptr);
    ui::OverlayHost *overlay() const { return m_overlay; }
    Navigator *navigator() const { return m_navigator; }

private:
    ui::OverlayHost *m_overlay = nullptr;
    Navigator *m_navigator = nullptr;
};
