#pragma once
// A widget that runs an action when clicked anywhere on it, with a pressed
// state for feedback.
#include <QWidget>

#include <functional>

namespace ui {

class TapArea : public QWidget
{
    Q_OBJECT
public:
    explicit TapArea(std::function<void()> onTap = {}, QWidget *parent = nullptr);
    void setOnTap(std::function<void()> onTap) { m_onTap = std::move(onTap); }
    bool isPressed() const { return m_pressed; }
    bool isHovered() const { return m_hovered; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    std::function<void()> m_onTap;
    bool m_pressed = false;
    bool m_hovered = false;
};

} // namespace ui
