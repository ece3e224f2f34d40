#pragma once
// The shared confirmation dialog (as D shows it) whose layer the bridge tab
// keeps, so that it can await its answer or close it with the screen.
#include <QString>

#include <functional>

class QWidget;
namespace ui {
class OverlayEntry;
}

namespace bridge_dialogs {

// "left" closes the dialog with false; "right" runs `onRight` with its layer.
// Null when there is no window, or (with `unlessDialogOnTop`) when another
// dialog is on top.
ui::OverlayEntry *openChoice(QWidget *context, bool isWarning, const QString &title, const QString &message,
                             const QString &leftText, const QString &rightText,
                             std::function<void(ui::OverlayEntry *)> onRight, bool unlessDialogOnTop = false);

} // namespace bridge_dialogs
