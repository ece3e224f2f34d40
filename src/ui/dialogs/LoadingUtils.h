#pragma once
// The modal loading dialog: not closable by the user; whoever opens it
// closes it with hide().
#include <QWidget>

namespace ui {

// A transparent dialog body: a small round box holding the loading dots.
class CustomLoadingDialog : public QWidget
{
    Q_OBJECT
public:
    explicit CustomLoadingDialog(QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

class OverlayEntry;

} // namespace ui

class LoadingUtils
{
public:
    // Opens a loading dialog, even over another dialog; its layer (null
    // without a window), which a caller may close itself instead of hide().
    ui::OverlayEntry *showLoadingDialog();
    // Navigates back once: closes the top layer, whatever it is.
    void hide();
};

extern LoadingUtils loadingUtils;
