#pragma once
// The one PIN manager. It asks for the 6-digit PIN on bottom sheets in the
// overlay stack and answers through awaited tasks:
//  - createPin: the six digits chosen, or "" when the sheet is closed first;
//  - confirmPin: the PIN once typed again identically, or "" when closed; a
//    different entry shows the "PIN mismatch" toast and the sheet stays;
//  - checkPin: true once the stored PIN is typed; false when the sheet is
//    closed, and, without any sheet, when no stored PIN can be had.
//
// The stored PIN comes from one injectable source, set once at start-up. The
// source answers the decrypted PIN, or nothing when none is stored or it does
// not decrypt; it may also throw, which counts as nothing. For example:
//
//   PasswordManager::instance().setStoredPinSource(
//       []() -> QCoro::Task<std::optional<QString>> {
//           // read "password" from the key-value store, decrypt it with the
//           // installation's PIN pass phrase (off the UI thread), and
//           // co_return the six digits, or std::nullopt on any failure
//       });
//
// (A captureless coroutine lambda: coroutine lambdas never capture.)
#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

class PasswordManager
{
public:
    using StoredPinSource = std::function<QCoro::Task<std::optional<QString>>()>;

    static PasswordManager &instance();

    void setStoredPinSource(StoredPinSource source) { m_source = std::move(source); }

    // `context` is the screen whose window shows the sheet and the toasts
    // (the main window when null).
    [[nodiscard]] QCoro::Task<QString> createPin(QWidget *context = nullptr);
    [[nodiscard]] QCoro::Task<QString> confirmPin(QString firstPin, QWidget *context = nullptr);
    [[nodiscard]] QCoro::Task<bool> checkPin(QWidget *context = nullptr);

private:
    PasswordManager() = default;
    [[nodiscard]] QCoro::Task<QString> askPin(QString firstPin, bool isRepeat, QWidget *context);
    StoredPinSource m_source;
};
