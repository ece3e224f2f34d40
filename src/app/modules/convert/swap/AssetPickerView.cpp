/*
 * Builds a card with a heading, a caption and one tappable row per asset that is still free to
 * choose. The rows are made once, in the constructor, so assets the controller learns of later
 * appear when the picker is next opened. A tap passes the side and the asset to the controller,
 * which stores the choice and closes the picker.
 */
#include "app/modules/convert/swap/AssetPickerView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/modules/convert/swap/SwapController.h"
#include "app/modules/convert/swap/SwapRules.h"
#include "core/utils/Web3Utils.h"
#include "ui/theme/Sizes.h"
#include "ui/theme/ThemeData.h"
#include "ui/widgets/CachedImage.h"
#include "ui/widgets/FilledBox.h"
#include "ui/widgets/TapArea.h"
#include "ui/widgets/TextLabel.h"

using brevane_theme::TextRole;

AssetPickerView::AssetPickerView(SwapController *controller, int side, QWidget *parent)
    : ui::DialogCard(parent), m_controller(controller)
{
    const auto &t = brevane_theme::theme();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(ui::Sizes::wPx(3), ui::Sizes::hPx(2.5), ui::Sizes::wPx(3), ui::Sizes::hPx(2.5));
    column->setSpacing(ui::Sizes::hPx(1));
    column->addWidget(
        ui::textLabel(side == 0 ? QStringLiteral("Pay") : QStringLiteral("Receive"), t.text(TextRole::titleLarge), this));
    column->addWidget(ui::textLabel(QStringLiteral("All Supported Coin"),
                                    t.text(TextRole::bodySmall).withColor(t.colorScheme.onSurface), this));

    // A side without an asset passes an empty ticker to the filter.
    const QString pay = controller->payAsset() ? controller->payAsset()->ticker : QString();
    const QString receive = controller->receiveAsset() ? controller->receiveAsset()->ticker : QString();
    for (const Asset &asset : swap_rules::pickable(controller->assets(), pay, receive)) {
        // Each entry captures its own copy of the asset, because the controller may rebuild its
        // list while the picker is open.
        auto *entry = new ui::TapArea(
            [this, side, asset] {
                if (m_controller)
                    m_controller->onSelectAsset(side, asset);
            },
            this);
        entry->setObjectName(QStringLiteral("assetEntry_") + asset.ticker);
        auto *box = new ui::FilledBox(t.colorScheme.surface, 8, entry);
        auto *entryLayout = new QHBoxLayout(entry);
        entryLayout->setContentsMargins(0, 0, 0, 0);
        entryLayout->addWidget(box);
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(ui::Sizes::wPx(2), ui::Sizes::hPx(1), ui::Sizes::wPx(2), ui::Sizes::hPx(1));
        row->setSpacing(ui::Sizes::wPx(2));
        row->addWidget(CachedImage::coinIcon(asset.iconUrl, asset.ticker, ui::Sizes::hPx(3.5), ui::Sizes::hPx(3.5)));
        auto *names = new QVBoxLayout();
        names->setSpacing(0);
        // A token ABC reads "ABC(ERC20)", a coin XYZ on the default chain "XYZ(Brevane)".
        names->addWidget(ui::textLabel(
            asset.ticker
                + (asset.isToken ? QStringLiteral("(ERC20)") : QStringLiteral("(") + asset.chainName + QStringLiteral(")")),
            t.text(TextRole::bodyMedium), box));
        // The coin's row shows no contract: its field holds the wrapped coin's.
        if (asset.isToken)
            names->addWidget(ui::textLabel(web3_wallet_backend::Utils::shortForm(asset.contract),
                                           t.text(TextRole::labelSmall).withColor(t.colorScheme.onSurface), box));
        row->addLayout(names, 1);
        column->addWidget(entry);
    }
}

// The width follows the recorded window size, 350 for a width of 1000; the height comes from the
// rows in the layout.
QSize AssetPickerView::sizeHint() const
{
    return {qRound(ui::Sizes::recorded().width() * 0.35), QWidget::sizeHint().height()};
}
