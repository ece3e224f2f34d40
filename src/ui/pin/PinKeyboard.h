#pragma once
// The PIN pad: four centred rows of round 60 x 60 keys (1-9, then an empty
// place, 0 and backspace). It keeps no state.
#include <QAbstractButton>
#include <QWidget>

#include <functional>

namespace ui {

class PinKey : public QAbstractButton
{
    Q_OBJECT
public:
    // An empty `digit` makes the backspace key.
    explicit PinKey(const QString &digit, QWidget *parent = nullptr);
    QSize sizeHint() const override { return {kSide, kSide}; }
    static constexpr int kSide = 60;

protected:
    void paintEvent(QPaintEvent *event) override;
};

class PinKeyboard : public QWidget
{
    Q_OBJECT
public:
    PinKeyboard(std::function<void(const QString &)> onDigit, std::function<void()> onBackspace, QWidget *parent = nullptr);

    PinKey *digitKey(int digit) const { return m_digits.value(digit); }
    PinKey *backspaceKey() const { return m_backspace; }
    QWidget *emptyPlace() const { return m_empty; }

    static constexpr int kGap = 16;

private:
    QList<PinKey *> m_digits;
    PinKey *m_backspace = nullptr;
    QWidget *m_empty = nullptr;
};

} // namespace ui
