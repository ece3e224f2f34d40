/*
 * Keeps a picture's resource, side and tint for painting, and leaves press and click handling to
 * QAbstractButton.
 */
#pragma once
// A flat, clickable vector picture (back arrows, close buttons, actions).
#include <QAbstractButton>
#include <QColor>

#include <optional>

namespace ui {

class IconButton : public QAbstractButton
{
    Q_OBJECT
public:
    IconButton(const QString &resource, int iconSide, std::optional<QColor> tint = {}, QWidget *parent = nullptr);
    QString resource() const { return m_resource; }
    int iconSide() const { return m_side; }
    std::optional<QColor> tint() const { return m_tint; }
    // Takes effect at the next paint, which it requests.
    void setTint(std::optional<QColor> tint);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_resource;
    // Side of the square picture in logical pixels; the button itself asks for 16 more.
    int m_side;
    std::optional<QColor> m_tint;
};

} // namespace ui
