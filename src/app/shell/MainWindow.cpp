#include "app/shell/MainWindow.h"

#include "ui/overlay/OverlayHost.h"

MainWindow::MainWindow(QList<RouteDef> routes, QWidget *parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Brevane Wallet"));
    setFixedSize(kWidth, kHeight);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    m_navigator = new Navigator(std::move(routes), this);
    setCentralWidget(m_navigator);
    // Dialogs, sheets, the loading dialog and toasts of every screen live in
    // this window's overlay stack.
    m_overlay = ui::OverlayHost::attach(this);
    ui::OverlayHost::setPrimary(m_overlay);
    Navigator *navigator = m_navigator;
    m_overlay->setScreenBack([navigator] { navigator->back(); });
}
