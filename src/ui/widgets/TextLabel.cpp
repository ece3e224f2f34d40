#include "ui/widgets/TextLabel.h"

#include <QLabel>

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
    const QColor &c = style.color;
    label->setStyleSheet(
        QStringLiteral("color: rgba(%1, %2, %3, %4);").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha()));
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

} // namespace ui
