/*
 * Builds a card with two selectable tiles and a "Next" button, all of them driven by
 * HomeController. The controller alone holds the choice: a tap on a tile calls setAddWalletChoice
 * and leaves the tile's look alone. The look changes when the controller emits updated and refresh
 * reads the choice back into both tiles. "Next" passes no choice along, it just calls
 * addWalletNext.
 */
#include "app/modules/home/onboarding/AddWalletDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/modules/home/HomeController.h"
#include "core/i18n/AppTranslation.h"
#include "ui/assets/AssetsImagesGen.h"
#include "ui/assets/SvgIcon.h"
#include "ui/theme/Sizes.h"
#include "ui/theme/ThemeData.h"
#include "ui/widgets/IconButton.h"
#include "ui/widgets/TextLabel.h"

using brevane_theme::TextRole;

// The icon is tinted here, once, with the theme's colour at construction, while paintEvent reads
// the theme again at each paint.
AddWalletTile::AddWalletTile(const SvgGenImage &icon, const QString &label, std::function<void()> onTap, QWidget *parent)
    : TapArea(std::move(onTap), parent)
{
    const auto &t = brevane_theme::theme();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(ui::Sizes::wPx(2), ui::Sizes::hPx(2.5), ui::Sizes::wPx(2), ui::Sizes::hPx(2.5));
    column->setSpacing(ui::Sizes::hPx(1.2));
    const int side = ui::Sizes::hPx(4.5);
    column->addWidget(icon.svg({.colorFilter = t.colorScheme.onBackground, .height = side, .width = side}, this), 0,
                      Qt::AlignHCenter);
    QLabel *text = ui::textLabel(label, t.text(TextRole::labelLarge), this);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    column->addWidget(text);
}

void AddWalletTile::setSelected(bool selected)
{
    // refresh calls this for both tiles on every controller update, so an unchanged tile must not
    // ask for a repaint.
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

void AddWalletTile::paintEvent(QPaintEvent *)
{
    const auto &scheme = brevane_theme::theme().colorScheme;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A 1 px pen is centred on its path, so the half-pixel inset keeps the whole frame inside the
    // widget: a tile 100 px wide gets a box from 0.5 to 99.5.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (m_selected) {
        QColor fill = scheme.primary;
        // At 40 % opacity the card behind the tile shows through the tint.
        fill.setAlphaF(0.4);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
    } else {
        p.setPen(QPen(scheme.onSurface, 1));
        p.setBrush(scheme.background);
    }
    p.drawRoundedRect(box, 8, 8);
}

AddWalletDialog::AddWalletDialog(HomeController *controller, QWidget *parent)
    : OnboardingCard(0.4, parent), m_controller(controller)
{
    const auto &t = brevane_theme::theme();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(ui::Sizes::wPx(3), ui::Sizes::hPx(1.5), ui::Sizes::wPx(3), ui::Sizes::hPx(2.5));
    column->setSpacing(ui::Sizes::hPx(2));

    auto *top = new QHBoxLayout();
    top->setSpacing(ui::Sizes::wPx(1.5));
    auto *close = new ui::IconButton(AssetsImagesGen::clear.resource(), 20, t.colorScheme.onBackground, this);
    close->setObjectName(QStringLiteral("closeButton"));
    connect(close, &QAbstractButton::clicked, this, [this] { closeLayer(); });
    top->addWidget(close);
    top->addWidget(ui::textLabel(i18n::tr(QStringLiteral("add_wallet")), t.text(TextRole::titleMedium), this), 1);
    column->addLayout(top);

    // The callbacks hold this guarded pointer by value. It turns null when the controller is
    // destroyed, and a later tap then does nothing.
    QPointer<HomeController> home(controller);
    // Makes one callback per tile: choose(1) returns a function that calls setAddWalletChoice(1).
    // The numbers must match those compared in refresh, 0 for a new wallet and 1 for an existing
    // one.
    auto choose = [home](int choice) {
        return [home, choice] {
            if (home)
                home->setAddWalletChoice(choice);
        };
    };
    auto *tiles = new QHBoxLayout();
    tiles->setSpacing(ui::Sizes::wPx(2));
    m_new = new AddWalletTile(AssetsImagesGen::newAccount, i18n::tr(QStringLiteral("create_new_account")), choose(0), this);
    m_new->setObjectName(QStringLiteral("createNewAccount"));
    m_existing = new AddWalletTile(AssetsImagesGen::addAccount, i18n::tr(QStringLiteral("add_existing_account")), choose(1),
                                   this);
    m_existing->setObjectName(QStringLiteral("addExistingAccount"));
    tiles->addWidget(m_new, 1);
    tiles->addWidget(m_existing, 1);
    column->addLayout(tiles);

    m_next = onboarding_parts::footButton(i18n::tr(QStringLiteral("next")), QStringLiteral("nextButton"), this);
    connect(m_next, &QPushButton::clicked, this, [home] {
        if (home)
            home->addWalletNext();
    });
    column->addWidget(m_next);

    connect(controller, &HomeController::updated, this, &AddWalletDialog::refresh);
    // The connection above reports only later updates, so the choice the controller already holds
    // has to be drawn here. Both tiles must exist by now.
    refresh();
}

void AddWalletDialog::refresh()
{
    if (!m_controller)
        return;
    // The two comparisons are independent: a choice other than 0 or 1 leaves both tiles
    // unselected.
    m_new->setSelected(m_controller->addWalletChoice() == 0);
    m_existing->setSelected(m_controller->addWalletChoice() == 1);
}
