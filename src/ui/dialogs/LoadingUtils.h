#pragma once
// The loading dialogs. The plain one is not closable by the user: whoever
// opens it closes it. The one in words may be made a wait the user can leave
// (showLeavableNotice: Esc, a tap beside it, the screen's back arrow beside
// it), with a hint that says so.
#include <QWidget>

class QLabel;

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

// The loading dots over a notice in words, for a wait the user should
// understand (a write: what it waits for, and what is known of it), and
// under it a hint in smaller type ("" for none: how the wait can be left).
class NoticeLoadingDialog : public QWidget
{
    Q_OBJECT
public:
    explicit NoticeLoadingDialog(const QString &notice, QWidget *parent = nullptr);
    void setNotice(const QString &notice);
    QLabel *notice() const { return m_notice; }
    void setHint(const QString &hint);
    QLabel *hint() const { return m_hint; }

private:
    void fit();

    QLabel *m_notice;
    QLabel *m_hint;
    QWidget *m_card;
};

class OverlayEntry;

} // namespace ui

class LoadingUtils
{
public:
    // Opens a loading dialog, even over another dialog; its layer (null
    // without a window), which a caller may close itself instead of hide().
    ui::OverlayEntry *showLoadingDialog();
    // The same with `notice` under the dots (NoticeLoadingDialog).
    ui::OverlayEntry *showNoticeLoading(const QString &notice);
    // The same as a wait the user may leave: Esc and a tap beside it close
    // it, and `hint` (under the notice) says so.
    ui::OverlayEntry *showLeavableNotice(const QString &notice, const QString &hint);
    // Navigates back once: closes the top layer, whatever it is.
    void hide();
};

extern LoadingUtils loadingUtils;
