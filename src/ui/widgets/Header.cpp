/*
 * Lays out a bar as one row of leading slot, title and actions, then fills its background from the
 * app bar theme when painting. The constructor settles the whole content from the options. Widgets
 * handed over in them become children of the bar or its slot, which then own them.
 */
#include "ui/widgets/Header.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include "ui/assets/AssetsImagesGen.h"
#include "ui/assets/SvgIcon.h"
#include "ui/theme/Sizes.h"
#include "ui/theme/ThemeData.h"
#include "ui/widgets/IconButton.h"
#include "ui/widgets/TextLabel.h"

namespace ui {

namespace {
// An effect can serve only one widget, so each icon gets its own.
void addIconShadow(QWidget *w)
{
    const auto &bar = brevane_theme::darkAppBarTheme();
    auto *shadow = new QGraphicsDropShadowEffect(w);
    shadow->setColor(bar.iconShadowColor);
    shadow->setOffset(bar.iconShadowOffset);
    shadow->setBlurRadius(bar.iconShadowBlur);
    w->setGraphicsEffect(shadow);
}
} // namespace

Header::Header(QWidget *context, Options options) : QWidget(context)
{
    const auto &bar = brevane_theme::darkAppBarTheme();
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(Sizes::hPx(6));

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, Sizes::wPx(1), 0);
    row->setSpacing(bar.titleSpacing);

    m_leadingSlot = new QWidget(this);
    m_leadingSlot->setObjectName(QStringLiteral("leading"));
    // The slot keeps its width even when it is empty, so the title starts at the same place with
    // or without a back arrow.
    m_leadingSlot->setFixedWidth(options.leadingWidth.value_or(kDefaultLeadingWidth));
    auto *leading = new QHBoxLayout(m_leadingSlot);
    leading->setContentsMargins(0, 0, 0, 0);
    // A leading widget wins over showBack; backButton() then returns null.
    if (options.leadingWidget) {
        leading->addWidget(options.leadingWidget, 0, Qt::AlignCenter);
    } else if (options.showBack) {
        auto *back = new IconButton(AssetsImagesGen::arrowLeftTilt.resource(), 24, bar.iconColor, m_leadingSlot);
        back->setObjectName(QStringLiteral("back"));
        addIconShadow(back);
        // Copied into the click handler because the options end with the constructor. With no
        // callback a click does nothing.
        auto onBack = options.onBack;
        connect(back, &QAbstractButton::clicked, this, [onBack] {
            if (onBack)
                onBack();
        });
        leading->addWidget(back, 0, Qt::AlignCenter);
        m_back = back;
    }
    row->addWidget(m_leadingSlot);

    if (options.titleWidget) {
        m_title = options.titleWidget;
    } else {
        m_title = textLabel(options.title,
                            brevane_theme::theme().text(brevane_theme::TextRole::bodySmall).withColor(bar.foreground), this);
    }
    m_title->setObjectName(QStringLiteral("title"));
    // The stretch gives the title all spare width, which pushes the actions to the end.
    row->addWidget(m_title, 1, Qt::AlignLeft | Qt::AlignVCenter);

    // Actions appear in list order, and no entry may be null. Widgets other than unsized SvgIcons
    // keep their own look.
    for (QWidget *a : options.action) {
        // Icons without a size of their own follow the bar's icon theme.
        if (auto *icon = qobject_cast<SvgIcon *>(a); icon && !icon->hasOwnSize()) {
            icon->setIconSize(bar.actionsIconSize, bar.actionsIconSize);
            icon->setTint(bar.iconColor);
            addIconShadow(icon);
        }
        a->setParent(this);
        row->addWidget(a, 0, Qt::AlignVCenter);
    }
}

QSize Header::sizeHint() const
{
    return {QWidget::sizeHint().width(), Sizes::hPx(6)};
}

void Header::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), brevane_theme::darkAppBarTheme().background);
}

} // namespace ui
