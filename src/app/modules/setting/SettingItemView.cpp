/*
 * Builds the settings menu once, in the constructor: a header that stays put and, below it, a
 * scrolling column of tappable entries. A tap either calls the controller, which switches a pane
 * or starts the PIN change, or opens a link in the browser. The menu does not change itself on a
 * tap; it waits for the controller's updated signal, and redraw() then shows or hides the security
 * section to match the wallet list.
 */
#include "app/modules/setting/SettingItemView.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/base/ScreenParts.h"
#include "app/modules/setting/SettingController.h"
#include "app/modules/setting/SettingParts.h"
#include "core/common/Async.h"
#include "core/i18n/AppTranslation.h"
#include "core/settings/InstallSettings.h"
#include "ui/assets/AssetImage.h"
#include "ui/assets/AssetsImagesGen.h"
#include "ui/theme/Sizes.h"
#include "ui/widgets/Header.h"
#include "ui/widgets/VerticalScroll.h"

namespace {
using setting_parts::Entry;

// Opens the installation's link under `key` in the system browser.
std::function<void()> linkTo(const char *key)
{
    // The closure owns a copy of the key and looks the link up at tap time, so a setting that
    // changes after the menu is built still takes effect.
    const QString setting = QString::fromLatin1(key);
    return [setting] { CustomController::openLinks(InstallSettings::instance().value(setting)); };
}

// Entry draws from the icon in its constructor and does not keep the pointer, so the reference
// need not outlive this call. The name becomes the object name, by which findChild() can locate
// the entry.
Entry *entry(const SvgGenImage &icon, const QString &text, bool withArrow, const char *name, std::function<void()> onTap,
             QWidget *parent)
{
    auto *e = new Entry(&icon, text, withArrow, std::move(onTap), parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}
} // namespace

// The tap closures and m_controller hold a plain pointer, so the controller must outlive the menu.
SettingItemView::SettingItemView(SettingController *controller, QWidget *parent) : QWidget(parent), m_controller(controller)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // The header sits in the outer layout rather than in the page, so it stays in place while the
    // entries scroll.
    outer->addWidget(new ui::Header(this, {.onBack = screen_parts::goBack, .title = i18n::tr(QStringLiteral("setting"))}));

    auto *scroll = ui::verticalScroll(this);
    outer->addWidget(scroll, 1);

    auto *page = new QWidget();
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(ui::Sizes::wPx(1), 0, ui::Sizes::wPx(1), ui::Sizes::hPx(1.5));
    column->setSpacing(0);

    // The title and both entries share one container, so a single setVisible() removes them
    // together and the column closes the gap.
    m_security = new QWidget(page);
    m_security->setObjectName(QStringLiteral("security"));
    auto *security = new QVBoxLayout(m_security);
    security->setContentsMargins(0, 0, 0, 0);
    security->setSpacing(0);
    security->addWidget(setting_parts::sectionTitle(i18n::tr(QStringLiteral("security")), m_security));
    security->addWidget(entry(
        AssetsImagesGen::srp, i18n::tr(QStringLiteral("srp")), true, "srpEntry",
        [controller] { controller->openLeftPane(SettingController::LeftPane::srp); }, m_security));
    // The PIN change is a coroutine that waits for input; starting it detached lets the tap
    // handler return at once.
    security->addWidget(entry(
        AssetsImagesGen::lock, i18n::tr(QStringLiteral("change_password")), true, "changePinEntry",
        [controller] { async::startDetached(controller->onChangePassword(), QStringLiteral("Change PIN")); }, m_security));
    column->addWidget(m_security);

    column->addWidget(setting_parts::sectionTitle(QStringLiteral("About Us"), page));
    column->addWidget(entry(
        AssetsImagesGen::about, QStringLiteral("About"), true, "aboutEntry",
        [controller] { controller->openLeftPane(SettingController::LeftPane::about); }, page));

    column->addWidget(setting_parts::sectionTitle(QStringLiteral("Community"), page));
    // The community entries have no arrow because they leave for the browser instead of opening a
    // pane.
    column->addWidget(entry(AssetsImagesGen::x, QStringLiteral("X"), false, "xEntry", linkTo("xUrl"), page));
    column->addWidget(
        entry(AssetsImagesGen::telegram, QStringLiteral("Telegram"), false, "telegramEntry", linkTo("telegramUrl"), page));
    column->addWidget(
        entry(AssetsImagesGen::medium, QStringLiteral("Medium"), false, "mediumEntry", linkTo("mediumUrl"), page));
    column->addWidget(
        entry(AssetsImagesGen::discord, QStringLiteral("Discord"), false, "discordEntry", linkTo("discordUrl"), page));

    column->addSpacing(ui::Sizes::hPx(2));
    auto *logo = new ui::TapArea(linkTo("websiteUrl"), page);
    logo->setObjectName(QStringLiteral("websiteLogo"));
    auto *logoBox = new QVBoxLayout(logo);
    logoBox->setContentsMargins(0, 0, 0, 0);
    const int logoSide = ui::Sizes::hPx(6);
    logoBox->addWidget(AssetsImagesGen::brevaneLogo.image({.height = logoSide, .width = logoSide}, logo));
    column->addWidget(logo, 0, Qt::AlignHCenter);
    column->addSpacing(ui::Sizes::hPx(1));
    column->addWidget(setting_parts::versionLabel(page), 0, Qt::AlignHCenter);
    // Takes up spare height, so a tall window leaves the entries packed at the top.
    column->addStretch(1);
    scroll->setWidget(page);

    connect(controller, &SettingController::updated, this, &SettingItemView::redraw);
    // The signal reports later changes only; this call covers wallets that were loaded before the
    // menu existed.
    redraw();
}

void SettingItemView::redraw()
{
    m_security->setVisible(!m_controller->wallets().isEmpty());
}
