#pragma once
// The waiting overlay's content while a send runs: the repeating "on
// transaction" animation while Waiting, then the success (Confirm) or failure
// (Cancel) animation played once, whose end calls `onEnd` once with that
// state; nothing once Done. While a send is being sent, or a followed send
// waits for its receipt, a notice under the waiting animation says so
// (setNote), the node's last word on its re-send under it (setWord), and
// "Back to home" leaves the waiting (setLeaveOffered, leaveRequested): the
// send goes on and stays followed there.
#include <QWidget>

#include <functional>

#include "core/models/Enums.h"

namespace ui {
class PaintedAnimation;
}
class QLabel;
class QPushButton;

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
    // The last word under the notice; "" for none.
    void setWord(const QString &word);
    QLabel *word() const { return m_word; }
    void setLeaveOffered(bool offered);
    QPushButton *leaveButton() const { return m_leave; }
    // The animation shown now (null when Done).
    ui::PaintedAnimation *shown() const;

signals:
    void leaveRequested();

private:
    ui::PaintedAnimation *make(TrXStatus status);
    void fit();

    TrXStatus m_status;
    std::function<void(TrXStatus)> m_onEnd;
    ui::PaintedAnimation *m_waiting = nullptr;
    ui::PaintedAnimation *m_success = nullptr;
    ui::PaintedAnimation *m_failure = nullptr;
    QLabel *m_note = nullptr;
    QLabel *m_word = nullptr;
    QPushButton *m_leave = nullptr;
};
