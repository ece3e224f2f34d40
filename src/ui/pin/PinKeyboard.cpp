/*
 * Builds the PIN pad out of painted buttons and forwards each click to one of two callbacks, a
 * digit with its text or a backspace. The pad passes input on without collecting it, so its owner
 * must do the counting and limiting. A key's text decides both what it paints and which kind of
 * key it is.
 */
#include "ui/pin/PinKeyboard.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "ui/assets/AssetsImagesGen.h"
#include "ui/theme/ThemeData.h"

namespace ui {

PinKey::PinKey(const QString &digit, QWidget *parent) : QAbstractButton(parent)
{
    setText(digit);
    setFixedSize(kSide, kSide);
    setCursor(Qt::PointingHandCursor);
    // Clicking a key leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
}

void PinKey::paintEvent(QPaintEvent *)
{
    const auto &t = brevane_theme::theme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half of the 1.2 px pen falls outside the ellipse, so an inset of 0.6 keeps the ring from
    // being cut at the widget's edge.
    const QRectF ring = QRectF(rect()).adjusted(0.6, 0.6, -0.6, -0.6);
    p.setPen(QPen(t.colorScheme.onBackground, 1.2));
    // Pressed is tested before hovered, since a key held down by the mouse is usually both.
    p.setBrush(isDown() ? QColor(255, 255, 255, 40) : underMouse() ? QColor(255, 255, 255, 14) : QColor(Qt::transparent));
    p.drawEllipse(ring);
    if (text().isEmpty()) {
        const QPixmap icon = AssetsImagesGen::backspace.pixmap(QSize(24, 24), t.colorScheme.onBackground,
                                                               devicePixelRatioF());
        p.drawPixmap((width() - 24) / 2, (height() - 24) / 2, icon);
    } else {
        p.setPen(t.colorScheme.onBackground);
        p.setFont(t.text(brevane_theme::TextRole::headlineSmall).font());
        p.drawText(rect(), Qt::AlignCenter, text());
    }
}

PinKeyboard::PinKeyboard(std::function<void(const QString &)> onDigit, std::function<void()> onBackspace, QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // Keys are appended from 0 to 9, so the list index equals the digit; the rows below and
    // digitKey rely on that.
    for (int digit = 0; digit <= 9; ++digit) {
        auto *key = new PinKey(QString::number(digit), this);
        key->setObjectName(QStringLiteral("pin%1").arg(digit));
        const QString text = QString::number(digit);
        connect(key, &QAbstractButton::clicked, this, [onDigit, text] {
            if (onDigit)
                onDigit(text);
        });
        m_digits.append(key);
    }
    m_backspace = new PinKey(QString(), this);
    m_backspace->setObjectName(QStringLiteral("pinBackspace"));
    connect(m_backspace, &QAbstractButton::clicked, this, [onBackspace] {
        if (onBackspace)
            onBackspace();
    });
    // A blank widget of a key's size fills the first place of the last row, which keeps 0 in the
    // middle column.
    m_empty = new QWidget(this);
    m_empty->setObjectName(QStringLiteral("pinEmpty"));
    m_empty->setFixedSize(PinKey::kSide, PinKey::kSide);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kGap);
    const QList<QList<QWidget *>> rows{
        {m_digits[1], m_digits[2], m_digits[3]},
        {m_digits[4], m_digits[5], m_digits[6]},
        {m_digits[7], m_digits[8], m_digits[9]},
        {m_empty, m_digits[0], m_backspace},
    };
    for (const auto &keys : rows) {
        auto *row = new QHBoxLayout();
        row->setSpacing(kGap);
        row->addStretch(1);
        for (QWidget *k : keys)
            row->addWidget(k);
        row->addStretch(1);
        column->addLayout(row);
    }
}

} // namespace ui
