/*
 * Draws numbered words in rounded boxes and arranges a whole phrase of them in two columns. The
 * boxes hold their text in a label and paint just the background. phraseColumns hands back both
 * the layout and the boxes, listed by column and in phrase order, so a caller can reach a word
 * without searching the layout.
 */
#include "ui/widgets/PhraseWordWidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "ui/theme/Sizes.h"
#include "ui/theme/ThemeData.h"
#include "ui/widgets/TextLabel.h"

namespace ui {

PhraseWordWidget::PhraseWordWidget(qreal width, int number, const QString &word, QWidget *parent) : QWidget(parent)
{
    setFixedWidth(qRound(width));
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, Sizes::hPx(0.8), 0, Sizes::hPx(0.8));
    m_label = textLabel(QString::number(number) + QStringLiteral(". ") + word,
                        brevane_theme::theme().text(brevane_theme::TextRole::labelMedium), this);
    m_label->setObjectName(QStringLiteral("word"));
    m_label->setAlignment(Qt::AlignCenter);
    box->addWidget(m_label);
}

// Returns the label as shown, number included: "3. word", not the bare word.
QString PhraseWordWidget::text() const
{
    return m_label->text();
}

void PhraseWordWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(brevane_theme::theme().colorScheme.surface);
    const qreal radius = Sizes::hPx(0.6);
    p.drawRoundedRect(QRectF(rect()), radius, radius);
}

// The boxes belong to `parent` from the start, but the returned layout has no parent yet: the
// caller has to install it on a widget or add it to another layout.
PhraseColumns phraseColumns(const QStringList &words, qreal width, QWidget *parent)
{
    PhraseColumns out;
    out.layout = new QHBoxLayout();
    out.layout->setSpacing(Sizes::wPx(1));
    auto *left = new QVBoxLayout();
    auto *right = new QVBoxLayout();
    left->setSpacing(Sizes::hPx(1));
    right->setSpacing(Sizes::hPx(1));
    for (int i = 0; i < words.size(); ++i) {
        auto *box = new PhraseWordWidget(width, i + 1, words[i], parent);
        out.inOrder << box;
        // The index counts from 0 and the shown number from 1, so even indexes carry odd numbers.
        // Five words give 1, 3, 5 on the left and 2, 4 on the right.
        if (i % 2 == 0) {
            out.left << box;
            left->addWidget(box, 0, Qt::AlignRight);
        } else {
            out.right << box;
            right->addWidget(box, 0, Qt::AlignLeft);
        }
    }
    // Keeps the boxes at the top, so the rows stay level when the left column has one word more.
    left->addStretch(1);
    right->addStretch(1);
    // Equal stretch puts the seam between the columns in the middle.
    out.layout->addLayout(left, 1);
    out.layout->addLayout(right, 1);
    return out;
}

} // namespace ui
