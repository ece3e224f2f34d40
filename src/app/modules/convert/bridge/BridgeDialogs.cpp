/*
 * Opens a two-button dialog on the overlay host of the given context, or on the primary one, and
 * returns its layer so that the caller can watch or close it.
 */
#include "app/modules/convert/bridge/BridgeDialogs.h"

#include <QPointer>

#include <memory>

#include "ui/dialogs/D.h"
#include "ui/overlay/OverlayHost.h"

namespace bridge_dialogs {

ui::OverlayEntry *openChoice(QWidget *context, bool isWarning, const QString &title, const QString &message,
                             const QString &leftText, const QString &rightText,
                             std::function<void(ui::OverlayEntry *)> onRight, bool unlessDialogOnTop)
{
    ui::OverlayHost *host = context ? ui::OverlayHost::of(context) : nullptr;
    if (!host)
        host = ui::OverlayHost::primary();
    if (!host || (unlessDialogOnTop && host->isDialogOnTop()))
        return nullptr;
    // The view's callbacks need the layer, which exists only after push(). They share this holder,
    // filled afterwards; its QPointer turns null once the layer is destroyed, so a late tap does
    // nothing.
    auto entry = std::make_shared<QPointer<ui::OverlayEntry>>();
    auto *view = new ui::DView(
        isWarning, title, message, true, leftText, rightText,
        [entry] {
            if (*entry)
                (*entry)->close(false);
        },
        [entry, onRight = std::move(onRight)] {
            if (*entry)
                onRight(*entry);
        });
    ui::OverlayOptions overlay;
    overlay.kind = ui::OverlayKind::Dialog;
    overlay.blurBackground = true;
    *entry = host->push(view, overlay);
    return *entry;
}

} // namespace bridge_dialogs
