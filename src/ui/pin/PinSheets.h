#pragma once
// The PIN sheets: choose or repeat a PIN (PinWidget) and check the stored
// one (PinCheckWidget). Both show the header, a title, a description, six
// dots and the PIN pad in a centred, scrollable column.
#include <QWidget>

#include <functional>

class QLabel;
class QScrollArea;

namespace ui {

class Header;
class PinKeyboard;

// Six dots: dot i is filled when at least i digits are typed.
class PinDots : public QWidget
{
    Q_OBJECT
public:
    explicit PinDots(QWidget *parent = nullptr);
    void setFilled(int count);
    int filled() const { return m_filled; }
    QSize sizeHint() const override;
    static constexpr int kCount = 6;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_filled = 0;
};

class PinSheet : public QWidget
{
    Q_OBJECT
public:
    using OnDone = std::function<void(const QString &)>;

    QString enteredPin() const { return m_entered; }
    QString pin() const { return m_pin; }
    PinKeyboard *keyboard() const { return m_keyboard; }
    PinDots *dots() const { return m_dots; }
    Header *header() const { return m_header; }
    QString titleText() const;
    QString descriptionText() const;
    void setOnDone(OnDone onDone) { m_onDone = std::move(onDone); }

    void typeDigit(const QString &digit);
    void backspace();

    QSize sizeHint() const override;
    // The height at the sheet's real width: the description then keeps to
    // one line as it is drawn, so every sheet of the same texts' length is
    // as tall as the next (a choosing sheet and its repeat do not differ).
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    PinSheet(QString pin, const QString &titleKey, const QString &descriptionKey, OnDone onDone, QWidget *parent);
    // Whether a full entry must equal `pin` (else any six digits complete).
    virtual bool mustMatch() const = 0;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void redraw();

    QString m_pin;
    QString m_entered;
    OnDone m_onDone;
    Header *m_header;
    QLabel *m_title;
    QLabel *m_description;
    PinDots *m_dots;
    PinKeyboard *m_keyboard;
    QWidget *m_column;
    QScrollArea *m_scroll;
};

class PinWidget : public PinSheet
{
    Q_OBJECT
public:
    PinWidget(const QString &pin, bool isRepeat, OnDone onDone, QWidget *parent = nullptr);
    bool isRepeat() const { return m_isRepeat; }

protected:
    bool mustMatch() const override { return m_isRepeat; }

private:
    bool m_isRepeat;
};

class PinCheckWidget : public PinSheet
{
    Q_OBJECT
public:
    PinCheckWidget(const QString &pin, OnDone onDone, QWidget *parent = nullptr);

protected:
    bool mustMatch() const override { return true; }
};

} // namespace ui
