/*
 * Lays out twelve keys in a 3 by 4 grid and turns their button signals into the caller's
 * callbacks, skipping those left empty. Digits and the dot act on a click. Backspace shares a
 * single-shot timer and the flag m_longFired between its pressed, released and clicked handlers,
 * so that one press ends in either the short or the long action.
 */
#include "ui/widgets/NumericKeyboard.h"

#include <QGridLayout>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include "ui/theme/ThemeData.h"

namespace ui {

PadKey::PadKey(Face face, const QString &digit, QWidget *picture, QWidget *parent) : QAbstractButton(parent), m_face(face)
{
    setText(digit);
    setCursor(Qt::PointingHandCursor);
    // Tapping a key leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(40, 40);
    if (picture) {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        // The key becomes the picture's parent and so deletes it with itself. The picture ignores
        // the mouse, which lets clicks on it reach the key.
        picture->setParent(this);
        picture->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(picture, 0, Qt::AlignCenter);
    }
}

void PadKey::paintEvent(QPaintEvent *)
{
    const auto &t = brevane_theme::theme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The translucent disc of a held key goes first, so that the digit or dot is drawn over it. A
    // picture is a child widget and paints itself.
    if (isDown()) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 36));
        p.drawEllipse(rect());
    }
    if (m_face == Face::Digit) {
        p.setPen(t.colorScheme.onBackground);
        p.setFont(t.text(brevane_theme::TextRole::titleLarge).font());
        p.drawText(rect(), Qt::AlignCenter, text());
    } else if (m_face == Face::Dot) {
        p.setPen(Qt::NoPen);
        p.setBrush(t.colorScheme.onBackground);
        p.drawEllipse(QRectF(rect()).center(), 3, 3);
    }
}

NumericKeyboard::NumericKeyboard(Callbacks callbacks, QWidget *parent)
    : QWidget(parent), m_callbacks(std::move(callbacks)), m_longPress(new QTimer(this))
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(8);
    for (int digit = 0; digit <= 9; ++digit) {
        auto *key = new PadKey(PadKey::Face::Digit, QString::number(digit), nullptr, this);
        key->setObjectName(QStringLiteral("digit%1").arg(digit));
        const QString text = QString::number(digit);
        connect(key, &QAbstractButton::clicked, this, [this, text] {
            if (m_callbacks.onDigit)
                m_callbacks.onDigit(text);
        });
        // Appended in counting order, so the index in m_digits is the digit itself; digitKey
        // relies on this.
        m_digits.append(key);
        // 1 to 9 fill three rows from the top: 5 gives row 4 / 3 = 1 and column 4 % 3 = 1, the
        // centre. 0 does not fit the formula and is placed below the 8 afterwards.
        if (digit > 0)
            grid->addWidget(key, (digit - 1) / 3, (digit - 1) % 3, Qt::AlignCenter);
    }
    grid->addWidget(m_digits[0], 3, 1, Qt::AlignCenter);

    m_dot = new PadKey(PadKey::Face::Dot, QString(), nullptr, this);
    m_dot->setObjectName(QStringLiteral("dot"));
    connect(m_dot, &QAbstractButton::clicked, this, [this] {
        if (m_callbacks.onDot)
            m_callbacks.onDot();
    });
    grid->addWidget(m_dot, 3, 0, Qt::AlignCenter);

    m_backspace = new PadKey(PadKey::Face::Picture, QString(), m_callbacks.backspaceIcon, this);
    m_backspace->setObjectName(QStringLiteral("backspace"));
    grid->addWidget(m_backspace, 3, 2, Qt::AlignCenter);
    for (int c = 0; c < 3; ++c)
        grid->setColumnStretch(c, 1);

    // A press that lasts kLongPressMs is a long press: it runs only the long
    // action, and its release runs nothing.
    m_longPress->setSingleShot(true);
    m_longPress->setInterval(kLongPressMs);
    connect(m_longPress, &QTimer::timeout, this, [this] {
        // Set even when there is no long action, so that the click after a long hold still deletes
        // nothing.
        m_longFired = true;
        if (m_callbacks.onBackspaceLong)
            m_callbacks.onBackspaceLong();
    });
    connect(m_backspace, &QAbstractButton::pressed, this, [this] {
        m_longFired = false;
        m_longPress->start();
    });
    // Qt emits released before clicked, and also when the pointer is dragged off the held key, so
    // either way a pending long press is cancelled.
    connect(m_backspace, &QAbstractButton::released, this, [this] { m_longPress->stop(); });
    connect(m_backspace, &QAbstractButton::clicked, this, [this] {
        // The flag still tells here whether the timer ran out during this press.
        if (!m_longFired && m_callbacks.onBackspace)
            m_callbacks.onBackspace();
        m_longFired = false;
    });
}

bool NumericKeyboard::isLongPressPending() const
{
    return m_longPress->isActive();
}

} // namespace ui
