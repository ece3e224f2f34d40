#pragma once
// The body of a dialog: a rounded box in the theme's surface colour.
#include <QWidget>

#include <functional>

namespace ui {

class DialogCard : public QWidget
{
    Q_OBJECT
public:
    explicit DialogCard(QWidget *parent = nullptr);

    // Closes the overlay layer that holds this card.
    void closeLayer();
    // `action`, or closeLayer() when `action` is empty.
    std::function<void()> orCloseLayer(std::function<void()> action);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace ui
