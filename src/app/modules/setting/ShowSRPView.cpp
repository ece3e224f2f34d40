/*
 * Builds the pane that displays a revealed recovery phrase, from top to bottom in one pass: title,
 * warning, word columns, copy button. Words and cell width come from the controller at
 * construction, and the pane listens to no signal, so the phrase must be in place before the pane
 * is created. Copying goes back through the controller.
 */
#include "app/modules/setting/ShowSRPView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/modules/setting/SettingController.h"
#include "app/modules/setting/SettingParts.h"
#include "core/i18n/AppTranslation.h"
#include "ui/assets/AssetsImagesGen.h"
#include "ui/assets/SvgIcon.h"
#include "ui/theme/Sizes.h"
#include "ui/theme/ThemeData.h"
#include "ui/widgets/Header.h"
#include "ui/widgets/PhraseWordWidget.h"
#include "ui/widgets/TapArea.h"
#include "ui/widgets/TextLabel.h"
#include "ui/widgets/VerticalScroll.h"

namespace {

// The closure holds the controller and not the words, so the button adds no further copy of the
// phrase and copies whatever the controller holds at the time of the tap.
QWidget *copyButton(SettingController *controller, QWidget *parent)
{
    const auto &t = brevane_theme::theme();
    auto *button = new ui::TapArea([controller] { controller->copyPhrase(); }, parent);
    button->setObjectName(QStringLiteral("copyPhrase"));
    auto *row = new QHBoxLayout(button);
    row->setContentsMargins(ui::Sizes::wPx(2), ui::Sizes::hPx(1), ui::Sizes::wPx(2), ui::Sizes::hPx(1));
    row->setSpacing(ui::Sizes::wPx(1));
    const int side = ui::Sizes::hPx(2.2);
    row->addWidget(AssetsImagesGen::copy.svg({.colorFilter = t.colorScheme.primary, .height = side, .width = side}, button));
    row->addWidget(ui::textLabel(i18n::tr(QStringLiteral("copy_word")),
                                 t.text(brevane_theme::TextRole::labelLarge).withColor(t.colorScheme.primary), button));
    return button;
}
} // namespace

ShowSRPView::ShowSRPView(SettingController *controller, QWidget *parent) : QWidget(parent)
{
    // Read once: a later change of the controller's phrase does not reach a pane that is already
    // built.
    const QStringList words = controller->phraseWords();
    // The title and the warning both take their number from the actual list, so a phrase of 12
    // words puts "12" in each.
    const QString count = QString::number(words.size());

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = ui::verticalScroll(this);
    outer->addWidget(scroll);

    auto *page = new QWidget();
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, ui::Sizes::hPx(2));
    column->setSpacing(ui::Sizes::hPx(1.5));
    // No back arrow here, since this is a pane beside the menu, whose own header has one.
    column->addWidget(
        new ui::Header(page, {.showBack = false,
                              .title = i18n::tr(QStringLiteral("save_seed_heading"), {{QStringLiteral("num"), count}})}));

    // Runs are plain unless marked true, so the second and fourth sentences stand out in the
    // primary colour.
    auto *warning = setting_parts::warningBox({{i18n::tr(QStringLiteral("show_srp_1"))},
                                               {i18n::tr(QStringLiteral("show_srp_2")), true},
                                               // One sentence that flows with the pane's width: the table's line
                                               // break inside it would split it wherever the pane happens to wrap.
                                               {i18n::tr(QStringLiteral("show_srp_3"), {{QStringLiteral("num"), count}})
                                                    .replace(QLatin1Char('\n'), QLatin1Char(' '))},
                                               {i18n::tr(QStringLiteral("show_srp_4")), true}},
                                              Qt::AlignHCenter, page);
    // The column has no side margins of its own; this extra row exists to inset the warning from
    // the pane's edges.
    auto *warningRow = new QHBoxLayout();
    warningRow->setContentsMargins(ui::Sizes::wPx(2), 0, ui::Sizes::wPx(2), 0);
    warningRow->addWidget(warning);
    column->addLayout(warningRow);

    const ui::PhraseColumns columns = ui::phraseColumns(words, controller->wordCellWidth(), page);
    // Kept for the leftColumn() and rightColumn() accessors; the cells are laid out through
    // columns.layout.
    m_left = columns.left;
    m_right = columns.right;
    column->addLayout(columns.layout);

    column->addWidget(copyButton(controller, page), 0, Qt::AlignHCenter);
    column->addStretch(1);
    // The page was created without a parent; the scroll area takes ownership of it here.
    scroll->setWidget(page);
}
