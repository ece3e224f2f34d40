#pragma once
#include <QMainWindow>

namespace ui {
class OverlayHost;
}

// The one window of the wallet: fixed at 1000 x 600, never maximised.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    static constexpr int kWidth = 1000;
    static constexpr int kHeight = 600;

    explicit MainWindow(QWidget *parent = nullptr);
    ui::OverlayHost *overlay() const { return m_overlay; }

private:
    ui::OverlayHost *m_overlay = nullptr;
};
