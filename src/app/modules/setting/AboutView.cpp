/*
 * Builds a static settings pane: a header bar, two clickable entries and the version text. The
 * constructor lays everything out once and the pane keeps no state. A click goes to the
 * SettingController, which changes its right-pane flags and calls update(); nothing in this pane
 * is redrawn for it.
 */
#include "app/modules/setting/AboutView.h"

#include <QLabel>
#include <QVBoxLayout>

#include "app/modules/setting/SettingController.h"
#include "app/modules/setting/SettingParts.h"
#include "ui/theme/Sizes.h"
#include "ui/theme/ThemeData.h"
#include "ui/widgets/Header.h"
#include "ui/widgets/TextLabel.h"

AboutView::AboutView(SettingController *controller, QWidget *parent) : QWidget(parent)
{
    const auto &t = brevane_theme::theme();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new ui::Header(this, {.showBack = false, .title = QStringLiteral("About")}));

    auto *body = new QVBoxLayout();
    body->setContentsMargins(ui::Sizes::wPx(1), ui::Sizes::hPx(1), ui::Sizes::wPx(1), 0);
    body->setSpacing(0);
    // The click handlers of both entries capture the bare controller pointer, so the controller
    // has to outlive this pane.
    auto *privacy = new setting_parts::Entry(
        nullptr, QStringLiteral("Privacy Policy"), true, [controller] { controller->openPrivacy(); }, this);
    privacy->setObjectName(QStringLiteral("privacyEntry"));
    body->addWidget(privacy);
    auto *terms = new setting_parts::Entry(
        nullptr, QStringLiteral("Terms & Service"), true, [controller] { controller->openTerms(); }, this);
    terms->setObjectName(QStringLiteral("termsEntry"));
    body->addWidget(terms);

    auto *version = new QWidget(this);
    auto *versionColumn = new QVBoxLayout(version);
    versionColumn->setContentsMargins(ui::Sizes::wPx(2), ui::Sizes::hPx(1.5), ui::Sizes::wPx(2), 0);
    versionColumn->setSpacing(ui::Sizes::hPx(0.5));
    versionColumn->addWidget(ui::textLabel(QStringLiteral("Version"),
                                           t.text(brevane_theme::TextRole::bodyMedium).withColor(t.colorScheme.onBackground),
                                           version));
    versionColumn->addWidget(setting_parts::versionLabel(version));
    body->addWidget(version);
    // The stretch takes the height left over, so the entries and the version stay packed at the
    // top however tall the pane gets.
    body->addStretch(1);
    column->addLayout(body, 1);
}
