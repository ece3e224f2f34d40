#pragma once
// The waiting overlay's content while a send runs: the repeating "on
// transaction" animation while Waiting, then the success (Confirm) or failure
// (Cancel) animation played once, whose end calls `onEnd` once with that
// state; nothing once Done. While a followed send waits for its receipt, a
// notice under the waiting animation says so (setNote).
#include <QWidget>

#include <functional>

#include "core/models/Enums.h"

namespace ui {
class PaintedAnimation;
}
class QLabel;

class TransactionLoading : public QWidget
{
    Q_OBJECT
public:
    TransactionLoading(TrXStatus status, std::function<void(TrXStatus)> onEnd, QWidget *parent = nullptr);

    void setStatus(TrXStatus status);
    TrXStatus status() const { return m_status; }
    // The notice under the animation; "" for none.
    void setNote(const QString &note);
    QLabel *note() const { return m_note; }
    // The animation shown now (null when Done).
    ui::PaintedAnimation *shown() const;

private:
    ui::PaintedAnimation *make(TrXStatus status);

    TrXStatus m_status;
    std::function<void(TrXStatus)> m_onEnd;
    ui::PaintedAnimation *m_waiting = nullptr;
    ui::PaintedAnimation *m_success = nullptr;
    ui::PaintedAnimation *m_failure = nullptr;
    QLabel *m_note = nullptr;
};
