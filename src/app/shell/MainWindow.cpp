#include "app/shell/MainWindow.h"

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Brevane Wallet"));
    setFixedSize(kWidth, kHeight);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
}
