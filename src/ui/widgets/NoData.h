#pragma once
// The empty state of a list: the "no data" animation (36 %h high when
// large, 20 %h otherwise) over a short grey message, centred in all the
// space it is given.
#include <QString>
#include <QWidget>

class QLabel;

namespace ui {

class PaintedAnimation;

class NoData : public QWidget
{
    Q_OBJECT
public:
    explicit NoData(const QString &text, bool large = false, QWidget *parent = nullptr);

    PaintedAnimation *animation() const { return m_animation; }
    QLabel *label() const { return m_label; }

private:
    PaintedAnimation *m_animation;
    QLabel *m_label;
};

} // namespace ui
