#pragma once
// The amount keypad: digits, decimal point and backspace. It holds no
// amount; the caller decides what each key does.
#include <QAbstractButton>
#include <QPixmap>
#include <QWidget>

#include <functional>

class QTimer;

namespace ui {

// One 40 x 40 key: a digit, the decimal point (a filled dot) or a picture.
class PadKey : public QAbstractButton
{
    Q_OBJECT
public:
    enum class Face { Digit, Dot, Picture };
    PadKey(Face face, const QString &digit, QWidget *picture, QWidget *parent = nullptr);
    Face face() const { return m_face; }
    QSize sizeHint() const override { return {40, 40}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Face m_face;
};

class NumericKeyboard : public QWidget
{
    Q_OBJECT
public:
    struct Callbacks
    {
        QWidget *backspaceIcon = nullptr; // shown on the backspace key
        std::function<void()> onBackspace = {};
        std::function<void()> onBackspaceLong = {}; // may be absent: a long press then does nothing
        std::function<void()> onDot = {};
        std::function<void(const QString &)> onDigit = {};
    };
    explicit NumericKeyboard(Callbacks callbacks, QWidget *parent = nullptr);

    PadKey *digitKey(int digit) const { return m_digits.value(digit); }
    PadKey *dotKey() const { return m_dot; }
    PadKey *backspaceKey() const { return m_backspace; }

    // True while a press on backspace has not yet become a long press.
    bool isLongPressPending() const;

    static constexpr int kLongPressMs = 500;

private:
    Callbacks m_callbacks;
    QList<PadKey *> m_digits;
    PadKey *m_dot = nullptr;
    PadKey *m_backspace = nullptr;
    QTimer *m_longPress = nullptr;
    bool m_longFired = false;
};

} // namespace ui
