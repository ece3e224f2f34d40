#pragma once
// One tile of the phrase check: the word while unanswered, a check mark on
// green once answered right, a cross on red once answered wrong. It takes
// taps in every state.
#include <QString>

#include "ui/widgets/TapArea.h"

class AskWordWidget : public ui::TapArea
{
    Q_OBJECT
public:
    static inline const QColor kRightColor = QColor::fromRgba(0xFF1FB996);
    static inline const QColor kWrongColor = QColor::fromRgba(0xFFEC3A6C);

    explicit AskWordWidget(std::function<void()> onTap, QWidget *parent = nullptr);
    void setWord(const QString &word, int status);
    QString word() const { return m_word; }
    int status() const { return m_status; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_word;
    int m_status = 0;
};
