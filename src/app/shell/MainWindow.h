#pragma once
#include <QMainWindow>

// The one window of the wallet: fixed at 1000 x 600, never maximised.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    static constexpr int kWidth = 1000;
    static constexpr int kHeight = 600;

    explicit MainWindow(QWidget *parent = nullptr);
};
