#pragma once
// The captcha box of every node dialog that asks for one: the spinner while
// the captcha loads, then the image (or the error text in a box with an
// error border), and the refresh button on the right.
#include <QByteArray>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QStackedWidget;
class QAbstractButton;

namespace node_signin {

class CaptchaBox : public QWidget
{
    Q_OBJECT
public:
    CaptchaBox(std::function<void()> onRefresh, QWidget *parent = nullptr);

    void show(bool loaded, const std::optional<QByteArray> &image, const QString &error);

    // What it shows now: "loading", "image", "error" or "none".
    QString state() const;
    QAbstractButton *refreshButton() const { return m_refresh; }

private:
    QStackedWidget *m_stack;
    QLabel *m_image;
    QLabel *m_error;
    QAbstractButton *m_refresh;
};

} // namespace node_signin
