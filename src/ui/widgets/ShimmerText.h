#pragma once
// The placeholder of a value not known yet: its text (as "0.0000") drawn in
// the surface colour with a lighter band sweeping across it.
#include <QString>
#include <QWidget>

#include "ui/theme/Typography.h"

namespace ui {

class ShownClock;

class ShimmerText : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kCycleMs = 1500;

    ShimmerText(const QString &text, const brevane_theme::TextStyle &style, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    QFont m_font;
    ShownClock *m_clock;
};

} // namespace ui
