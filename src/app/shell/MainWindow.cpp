#include "app/shell/MainWindow.h"

#include "ui/overlay/OverlayHost.h"

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Brevane Wallet"));
    setFixedSize(kWidth, kHeight);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    // Dialogs, sheets, the loading dialog and toasts of every screen live in
    // this window's overlay stack.
    m_overlay = ui::OverlayHost::attach(this);
    ui::OverlayHost::setPrimary(m_overlay);
}
