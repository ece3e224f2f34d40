/*
 * Builds a fixed hint page: the constructor stacks the disc and the text in a column, and nothing
 * changes them afterwards except through Qt itself. The text label doubles as the storage that
 * text() reads back.
 */
#include "app/modules/home/NotSelected.h"

#include <QLabel>
#include <QVBoxLayout>

#include "app/modules/home/HomeParts.h"
#include "ui/assets/AssetGen.h"
#include "ui/assets/SvgIcon.h"
#include "ui/theme/Sizes.h"
#include "ui/theme/ThemeData.h"
#include "ui/widgets/FilledBox.h"
#include "ui/widgets/TextLabel.h"

NotSelected::NotSelected(const SvgGenImage &icon, const QString &text, QWidget *parent) : QWidget(parent)
{
    using brevane_theme::TextRole;
    const auto &t = brevane_theme::theme();
    setObjectName(QStringLiteral("notSelected"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(ui::Sizes::wPx(2), 0, ui::Sizes::wPx(2), 0);
    column->setSpacing(ui::Sizes::hPx(2));
    // This stretch and the equal one after the text share the spare height, which keeps disc and
    // text together in the middle.
    column->addStretch(1);

    auto *disc = new ui::FilledBox(t.colorScheme.surface, ui::FilledBox::kCircle, this);
    const int side = ui::Sizes::hPx(10);
    // Width and height must be equal for the box to come out as a circle.
    disc->setFixedSize(side, side);
    auto *inside = new QVBoxLayout(disc);
    inside->setContentsMargins(0, 0, 0, 0);
    const int iconSide = ui::Sizes::hPx(4.4);
    inside->addWidget(icon.svg({.colorFilter = t.colorScheme.onBackground, .height = iconSide, .width = iconSide}, disc), 0,
                      Qt::AlignCenter);
    column->addWidget(disc, 0, Qt::AlignHCenter);

    m_text = ui::textLabel(text, t.text(TextRole::bodyMedium).withColor(t.colorScheme.onSurface), this);
    m_text->setObjectName(QStringLiteral("notSelectedText"));
    m_text->setAlignment(Qt::AlignCenter);
    // Lets a long hint break into lines in a narrow pane instead of demanding its full width.
    m_text->setWordWrap(true);
    column->addWidget(m_text);
    column->addStretch(1);
}

QString NotSelected::text() const
{
    return m_text->text();
}
