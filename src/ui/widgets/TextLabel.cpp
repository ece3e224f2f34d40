#include "ui/widgets/TextLabel.h"

#include <QLabel>
#include <QPalette>

namespace ui {

QLabel *textLabel(const QString &text, const brevane_theme::TextStyle &style, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    applyTextStyle(label, style);
    return label;
}

void applyTextStyle(QLabel *label, const brevane_theme::TextStyle &style)
{
    label->setFont(style.font());
    // A palette, not a style sheet: a sheet per label made each label go
    // through the style sheet machinery whenever it was shown or moved, most
    // of what a screen's building cost.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, style.color);
    label->setPalette(palette);
}

void shrinkToFit(QLabel *label, int largestPx, int smallestPx, int room)
{
    QFont font = label->font();
    for (int px = largestPx; px >= smallestPx; --px) {
        font.setPixelSize(px);
        if (QFontMetrics(font).horizontalAdvance(label->text()) <= room || px == smallestPx)
            break;
    }
    label->setFont(font);
}

QLabel *noteLabel(const brevane_theme::TextStyle &style, const QString &objectName, QWidget *parent, Qt::Alignment alignment)
{
    QLabel *label = textLabel(QString(), style, parent);
    label->setObjectName(objectName);
    label->setWordWrap(true);
    label->setAlignment(alignment);
    label->hide();
    return label;
}

bool showNote(QLabel *label, const QString &text)
{
    if (text == label->text() && label->isHidden() == text.isEmpty())
        return false;
    label->setText(text);
    label->setVisible(!text.isEmpty());
    return true;
}

} // namespace ui
