/*
 * Composes the numbered word once in the constructor, leaves the text to a child label and paints
 * only the rounded background behind it.
 */
#include "app/modules/home/PhraseWordWidget.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "ui/theme/Sizes.h"
#include "ui/theme/ThemeData.h"
#include "ui/widgets/TextLabel.h"

PhraseWordWidget::PhraseWordWidget(qreal width, int number, const QString &word, QWidget *parent) : QWidget(parent)
{
    // Widget widths are whole pixels, so a fractional width is rounded: 120.6 becomes 121.
    setFixedWidth(qRound(width));
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, ui::Sizes::hPx(0.8), 0, ui::Sizes::hPx(0.8));
    m_label = ui::textLabel(QString::number(number) + QStringLiteral(". ") + word,
                            brevane_theme::theme().text(brevane_theme::TextRole::labelMedium), this);
    m_label->setObjectName(QStringLiteral("word"));
    m_label->setAlignment(Qt::AlignCenter);
    box->addWidget(m_label);
}

QString PhraseWordWidget::text() const
{
    return m_label->text();
}

// Qt paints a parent before its children, so the label's text lands on top of this box.
void PhraseWordWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(brevane_theme::theme().colorScheme.surface);
    const qreal radius = ui::Sizes::hPx(0.6);
    p.drawRoundedRect(QRectF(rect()), radius, radius);
}
