/*
 * Asks for a PIN on a bottom sheet and turns the sheet's callback into an awaited answer.
 * Choosing, repeating and checking all go through openSheet, which pushes the sheet and installs a
 * callback that either closes the overlay entry with a value or shows a toast and leaves it open.
 * The calling coroutine stays suspended until the entry has a result. Checking first awaits the
 * stored PIN from the injected source, so the screen may change before its sheet opens.
 */
#include "ui/pin/PasswordManager.h"

#include <QPointer>

#include "core/common/ErrorText.h"
#include "core/common/Log.h"
#include "ui/overlay/OverlayHost.h"
#include "ui/pin/PinSheets.h"
#include "ui/toast/BrevaneToast.h"

namespace {
ui::OverlayHost *hostFor(QWidget *context)
{
    return context ? ui::OverlayHost::of(context) : ui::OverlayHost::primary();
}

ui::OverlayOptions sheetOptions()
{
    ui::OverlayOptions options;
    options.kind = ui::OverlayKind::BottomSheet;
    options.dismissOnTapOutside = false;
    options.dismissOnBack = true;
    options.enableDrag = true;
    return options;
}

// Opens `sheet`. For each text the sheet finishes with, `decide` gives the
// value to close the sheet with, or nothing: then the text is shown as the
// error toast and the sheet stays.
using Decide = std::function<std::optional<QVariant>(const QString &)>;
ui::OverlayEntry *openSheet(ui::OverlayHost *host, ui::PinSheet *sheet, QPointer<QWidget> context, Decide decide)
{
    ui::OverlayEntry *entry = host->push(sheet, sheetOptions());
    // The callback is kept by the sheet, so it holds the entry weakly and does nothing once the
    // entry is gone.
    QPointer<ui::OverlayEntry> guard(entry);
    sheet->setOnDone([guard, context, decide](const QString &text) {
        if (!guard)
            return;
        if (const std::optional<QVariant> value = decide(text))
            guard->close(*value);
        else
            BrevaneToast::showError(context ? context.data() : guard->window(), text);
    });
    return entry;
}
} // namespace

PasswordManager &PasswordManager::instance()
{
    static PasswordManager manager;
    return manager;
}

QCoro::Task<QString> PasswordManager::createPin(QWidget *context)
{
    return askPin(QString(), false, context);
}

QCoro::Task<QString> PasswordManager::confirmPin(QString firstPin, QWidget *context)
{
    return askPin(std::move(firstPin), true, context);
}

QCoro::Task<QString> PasswordManager::askPin(QString firstPin, bool isRepeat, QWidget *context)
{
    ui::OverlayHost *host = hostFor(context);
    if (!host)
        co_return QString();
    auto *sheet = new ui::PinWidget(firstPin, isRepeat, {});
    // Choosing takes any six digits; repeating only the first PIN.
    ui::OverlayEntry *entry = openSheet(host, sheet, context, [firstPin, isRepeat](const QString &text) {
        // With a first PIN of 123456, typing 123450 makes the sheet hand over its error text; that
        // differs from 123456, so nothing is returned and the text becomes the toast.
        return !isRepeat || text == firstPin ? std::optional<QVariant>(text) : std::nullopt;
    });
    const QVariant result = co_await entry->result();
    // An invalid variant converts to an empty string, which callers must read as no PIN.
    co_return result.toString();
}

QCoro::Task<bool> PasswordManager::checkPin(QWidget *context)
{
    QPointer<QWidget> screen(context);
    std::optional<QString> stored;
    if (m_source) {
        try {
            stored = co_await m_source();
        } catch (const std::exception &e) {
            Log::write(QStringLiteral("PIN :: Reading the stored PIN Error == ") + errorText(e));
            stored.reset();
        } catch (...) {
            Log::write(QStringLiteral("PIN :: Reading the stored PIN Error == unknown error"));
            stored.reset();
        }
    }
    // An empty stored PIN counts as none, as no six-digit entry could ever equal it.
    if (!stored || stored->isEmpty())
        co_return false;
    // The raw pointer is only tested for null, to tell a screen that died from one never given.
    // Without this test a dead screen would fall through to the primary host.
    if (context && !screen)
        co_return false; // the screen went away while the PIN was read

    ui::OverlayHost *host = hostFor(screen);
    if (!host)
        co_return false;
    const QString pin = *stored;
    auto *sheet = new ui::PinCheckWidget(pin, {});
    ui::OverlayEntry *entry = openSheet(host, sheet, screen, [pin](const QString &text) {
        return text == pin ? std::optional<QVariant>(true) : std::nullopt;
    });
    const QVariant result = co_await entry->result();
    co_return result.isValid() && result.toBool();
}
