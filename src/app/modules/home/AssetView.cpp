/*
 * Keeps the asset pane in step with the controller. The constructor builds the title, the list and
 * the import line once; after that refresh() turns the controller's assets into rows and hands
 * them to the model, from which the list has makeItem() build widgets. A tap travels the other
 * way, from the item back to the controller. Nothing here listens for changes, so refresh() has to
 * be called when the controller's state has moved on.
 */
#include "app/modules/home/AssetView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/modules/home/AssetItem.h"
#include "app/modules/home/HomeController.h"
#include "app/modules/home/HomeParts.h"
#include "core/i18n/AppTranslation.h"
#include "ui/theme/Sizes.h"
#include "ui/theme/ThemeData.h"
#include "ui/widgets/LinkButton.h"
#include "ui/widgets/TextLabel.h"
#include "ui/widgets/VisibleRowsView.h"

namespace {
using brevane_theme::TextRole;

// The stretches at both ends keep the text and its link centred together.
QWidget *importLine(HomeController *controller, QWidget *parent)
{
    const auto &t = brevane_theme::theme();
    auto *line = new QWidget(parent);
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, ui::Sizes::hPx(1.5), 0, ui::Sizes::hPx(1.5));
    row->setSpacing(ui::Sizes::wPx(0.6));
    row->addStretch(1);
    row->addWidget(ui::textLabel(i18n::tr(QStringLiteral("not_see_token")),
                                 t.text(TextRole::bodySmall).withColor(t.colorScheme.onSurface), line));
    QPushButton *link = ui::linkButton(i18n::tr(QStringLiteral("import_token")), t.text(TextRole::labelLarge).font(),
                                       QMargins(4, 2, 4, 2), line);
    link->setObjectName(QStringLiteral("importToken"));
    // The controller is also the connection's context, so the connection goes when the controller
    // does and a late click cannot reach a dead pointer.
    QObject::connect(link, &QPushButton::clicked, controller, [controller] { controller->openImportToken(); });
    row->addWidget(link);
    row->addStretch(1);
    return line;
}
} // namespace

AssetView::AssetView(HomeController *controller, QWidget *parent) : QWidget(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("assetPane"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, ui::Sizes::hPx(1));
    column->setSpacing(0);
    column->addWidget(home_parts::paneTitle(QStringLiteral("Assets"), this));
    m_model = new RowModel([](const home_rows::AssetRow &row) { return row.ticker; }, this);
    m_list = home_parts::rowsView(QStringLiteral("assetList"), this);
    m_list->setModel(m_model);
    // The rows' widgets differ in height by what is known yet.
    m_list->setRows([this](int row) { return makeItem(row); },
                    [this](int row) {
                        const home_rows::AssetRow &r = m_model->rowAt(row);
                        // Each flag has its own bit, so two rows get the same number only when all
                        // four agree: balance and price known give 3, and the logo on top of that
                        // gives 7.
                        return (r.hasBalance ? 1 : 0) | (r.showsPrice ? 2 : 0) | (r.showsLogo ? 4 : 0) | (r.notRead ? 8 : 0);
                    });
    // The import line follows the rows; the list scrolls once they fill the pane.
    m_list->setFitToRows(true);
    column->addWidget(m_list);
    m_importLine = importLine(m_controller, this);
    column->addWidget(m_importLine);
    column->addStretch(1);
    // Comes last because it uses the model and the import line made above.
    refresh();
}

QList<AssetItem *> AssetView::items() const
{
    return m_list->rowWidgetsOf<AssetItem>();
}

void AssetView::refresh()
{
    const std::optional<Chain> &chain = m_controller->selectedChain();
    QList<home_rows::AssetRow> rows;
    const std::optional<Wallet> &wallet = m_controller->selectedWallet();
    // Decided once for the wallet, so a failed read marks every row alike. With no wallet selected
    // it stays false.
    const bool notRead = wallet && !m_controller->balanceFailure(wallet->id).isEmpty();
    for (const AssetsModel &asset : m_controller->assets())
        rows.append(home_rows::assetRow(asset, m_controller->selectedBalanceOf(asset), notRead));
    m_model->setRows(std::move(rows));
    // With no network selected the line is hidden too.
    m_importLine->setVisible(chain && chain->chainTicker == QLatin1String("BRV"));
}

// The tap handler keeps the ticker and not the row number, which may point at another asset after
// a refresh. It holds the bare controller pointer, so the controller must outlive the items. A
// ticker no longer listed makes the tap do nothing.
AssetItem *AssetView::makeItem(int row)
{
    const QString ticker = m_model->rowAt(row).ticker;
    HomeController *controller = m_controller;
    return new AssetItem(m_model->rowAt(row), [controller, ticker] {
        // The listed entry with that ticker when tapped.
        for (const AssetsModel &asset : controller->assets()) {
            if (asset.ticker == ticker) {
                controller->onSelectAsset(asset);
                // Leaves right after the selection, so the walk does not go on over a list the
                // selection may have changed.
                return;
            }
        }
    });
}
