#pragma once
// The modal loading dialog: not closable by the user; whoever opens it
// closes it with hide().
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
// understand (a followed write: what is known of it while it waits).
class NoticeLoadingDialog : public QWidget
{
    Q_OBJECT
public:
    explicit NoticeLoadingDialog(const QString &notice, QWidget *parent = nullptr);
    void setNotice(const QString &notice);
    QLabel *notice() const { return m_notice; }

private:
    void fit();

    QLabel *m_notice;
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
    // Navigates back once: closes the top layer, whatever it is.
    void hide();
};

extern LoadingUtils loadingUtils;
