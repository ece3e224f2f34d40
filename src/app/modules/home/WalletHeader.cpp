/*
 * Lays out a title row whose last element is a rounded box with the network's name, and makes that
 * box a menu button when more than one chain is given. The constructor builds all of it from its
 * arguments and nothing updates it later, so another selection or chain list needs a new widget. A
 * tap on the box runs openMenu, and a picked action hands its own chain to the callback.
 */
#include "app/modules/home/WalletHeader.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>

#include "core/i18n/AppTranslation.h"
#include "ui/assets/AssetsImagesGen.h"
#include "ui/assets/SvgIcon.h"
#include "ui/theme/Sizes.h"
#include "ui/theme/ThemeData.h"
#include "ui/widgets/TapArea.h"
#include "ui/widgets/TextLabel.h"

namespace {
using brevane_theme::TextRole;

// The network's name in a small rounded box, with an arrow when it opens
// the menu.
class NetworkName : public ui::TapArea
{
public:
    // The tap handler starts empty; WalletHeader sets it only after the menu exists. Without a
    // menu the plain arrow cursor shows that a click does nothing.
    NetworkName(const QString &name, bool opensMenu, QWidget *parent) : ui::TapArea({}, parent)
    {
        const auto &t = brevane_theme::theme();
        if (!opensMenu)
            setCursor(Qt::ArrowCursor);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(ui::Sizes::wPx(1.6), ui::Sizes::hPx(0.5), ui::Sizes::wPx(opensMenu ? 1 : 1.6),
                                ui::Sizes::hPx(0.5));
        row->setSpacing(ui::Sizes::wPx(0.6));
        auto *label = ui::textLabel(name, t.text(TextRole::labelMedium), this);
        label->setObjectName(QStringLiteral("networkName"));
        // Mouse events pass through the label to the box under it, so the whole box reacts as one
        // target; the arrow below does the same.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(label);
        if (opensMenu) {
            auto *arrow = AssetsImagesGen::arrowDown.svg({.colorFilter = t.colorScheme.onSurface, .height = 12, .width = 12},
                                                         this);
            arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
            row->addWidget(arrow);
        }
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const auto &scheme = brevane_theme::theme().colorScheme;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(scheme.shadow, 1));
        p.setBrush(isHovered() ? scheme.surface.lighter(130) : scheme.surface);
        // Half a pixel in on each side keeps the 1 px outline whole and sharp: a widget 80 px wide
        // gets a box from 0.5 to 79.5. The radius of half the height makes both ends semicircles.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    }
};

QString menuStyle()
{
    const auto &scheme = brevane_theme::theme().colorScheme;
    return QStringLiteral("QMenu { background: %1; border: 1px solid %2; border-radius: 6px; padding: 4px; }"
                          "QMenu::item { color: %3; padding: 6px 20px 6px 10px; border-radius: 4px; }"
                          "QMenu::item:selected { background: %4; color: %5; }")
        .arg(scheme.surface.name(), scheme.shadow.name(), scheme.onBackground.name(), scheme.primary.name(),
             scheme.onPrimary.name());
}
} // namespace

WalletHeader::WalletHeader(std::optional<Chain> chain, QList<Chain> chains, std::function<void(Chain)> onSelect,
                           QWidget *parent)
    : QWidget(parent)
{
    const auto &t = brevane_theme::theme();
    setObjectName(QStringLiteral("walletHeader"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(ui::Sizes::wPx(1), ui::Sizes::hPx(1.6), 0, ui::Sizes::hPx(1));
    row->setSpacing(0);
    row->addWidget(ui::textLabel(i18n::tr(QStringLiteral("wallet")), t.text(TextRole::titleMedium), this));
    row->addStretch(1);

    const bool opensMenu = chains.size() > 1;
    auto *name = new NetworkName(chain ? chain->chainName : QStringLiteral("Mainnet"), opensMenu, this);
    m_name = name;
    row->addWidget(name);
    // With one network or none m_menu stays null, which openMenu checks for.
    if (!opensMenu)
        return;
    name->setObjectName(QStringLiteral("networkPicker"));
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("networkMenu"));
    m_menu->setWindowFlags(m_menu->windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    m_menu->setAttribute(Qt::WA_TranslucentBackground); // the rounded corners
    m_menu->setStyleSheet(menuStyle());
    m_menu->setFont(t.text(TextRole::labelLarge).font());
    for (const Chain &row : chains) {
        QAction *action = m_menu->addAction(row.chainName);
        // The handler holds copies of the callback and the chain, since both parameters are gone
        // by the time an action is picked.
        connect(action, &QAction::triggered, this, [onSelect, row] { onSelect(row); });
    }
    name->setOnTap([this] { openMenu(); });
}

void WalletHeader::openMenu()
{
    if (!m_menu)
        return;
    m_menu->setMinimumWidth(m_name->width());
    // The menu's corner goes to the name's lower left with a 2 px gap: under a name 24 px high it
    // is asked for 26 px below the name's top.
    m_menu->popup(m_name->mapToGlobal(QPoint(0, m_name->height() + 2)));
}
