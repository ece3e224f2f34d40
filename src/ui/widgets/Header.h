#pragma once
// The bar at the top of screens and dialogs: leading part (back arrow by
// default), title at the start, actions at the end; 6 %h high.
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace ui {

struct HeaderOptions
{
    QList<QWidget *> action = {};
    QWidget *leadingWidget = nullptr;
    std::optional<int> leadingWidth = std::nullopt;
    std::function<void()> onBack = {};
    bool showBack = true;
    QString title = {};
    QWidget *titleWidget = nullptr;
};

class Header : public QWidget
{
    Q_OBJECT
public:
    using Options = HeaderOptions;

    // `context` becomes the header's parent.
    explicit Header(QWidget *context, Options options = {});

    static constexpr int kDefaultLeadingWidth = 56;

    QWidget *leadingSlot() const { return m_leadingSlot; }
    QWidget *backButton() const { return m_back; }
    QWidget *titleWidget() const { return m_title; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *m_leadingSlot = nullptr;
    QWidget *m_back = nullptr;
    QWidget *m_title = nullptr;
};

} // namespace ui
