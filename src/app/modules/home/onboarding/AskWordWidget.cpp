/*
 * Paints one answer tile from the word and status last given to setWord. A tap only runs the
 * callback handed to the constructor; the tile never changes its own status.
 */
#include "app/modules/home/onboarding/AskWordWidget.h"

#include <QPainter>

#include "ui/assets/AssetsImagesGen.h"
#include "ui/theme/Sizes.h"
#include "ui/theme/ThemeData.h"

AskWordWidget::AskWordWidget(std::function<void()> onTap, QWidget *parent) : TapArea(std::move(onTap), parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(ui::Sizes::hPx(4.6));
}

void AskWordWidget::setWord(const QString &word, int status)
{
    if (m_word == word && m_status == status)
        return;
    m_word = word;
    m_status = status;
    update();
}

QSize AskWordWidget::sizeHint() const
{
    return {ui::Sizes::wPx(18), ui::Sizes::hPx(4.6)};
}

void AskWordWidget::paintEvent(QPaintEvent *)
{
    const auto &t = brevane_theme::theme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // Any status other than 0 and 1 counts as wrong. Only an unanswered tile brightens while
    // pressed.
    const QColor fill = m_status == 0 ? t.colorScheme.surface : m_status == 1 ? kRightColor : kWrongColor;
    p.setBrush(isPressed() && m_status == 0 ? fill.lighter(130) : fill);
    p.drawRoundedRect(QRectF(rect()), 6, 6);
    if (m_status == 0) {
        const auto style = t.text(brevane_theme::TextRole::labelLarge);
        p.setFont(style.font());
        p.setPen(style.color);
        p.drawText(rect(), Qt::AlignCenter, m_word);
        return;
    }
    const SvgGenImage &icon = m_status == 1 ? AssetsImagesGen::checkCircle : AssetsImagesGen::closeCircle;
    // At least 4 px stay free above and below the icon: a tile 40 px high allows 32 px at most.
    const int side = std::min(height() - 8, ui::Sizes::hPx(2.6));
    const QRect box(QPoint(0, 0), QSize(side, side));
    // Moves the box by the distance between the two centres.
    p.drawPixmap(box.translated(rect().center() - box.center()),
                 icon.pixmap(QSize(side, side), t.colorScheme.background, devicePixelRatioF()));
}
