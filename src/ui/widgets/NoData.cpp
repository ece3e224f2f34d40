#include "ui/widgets/NoData.h"

#include <QLabel>
#include <QVBoxLayout>

#include "ui/assets/AssetsImagesGen.h"
#include "ui/assets/PaintedAnimation.h"
#include "ui/theme/Sizes.h"
#include "ui/theme/ThemeData.h"
#include "ui/widgets/TextLabel.h"

namespace ui {

NoData::NoData(const QString &text, bool large, QWidget *parent) : QWidget(parent)
{
    const auto &t = brevane_theme::theme();
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Sizes::hPx(1));
    column->addStretch(1);
    m_animation = AssetsImagesGen::noData.anim(Sizes::hPx(large ? 36 : 20), {}, this);
    column->addWidget(m_animation, 0, Qt::AlignHCenter);
    m_label = textLabel(
        text, t.text(brevane_theme::TextRole::labelMedium).withColor(t.colorScheme.onSurface).withLetterSpacing(0.75), this);
    m_label->setAlignment(Qt::AlignHCenter);
    m_label->setWordWrap(true);
    // As wide as the element, its lines centred: a label of its own width
    // was sized for its text without the letter spacing, and a longer text
    // wrapped into a second line that was cut off.
    column->addWidget(m_label);
    column->addStretch(1);
}

} // namespace ui
