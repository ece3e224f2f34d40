/*
 * Lays out three panes in one row and keeps each on the page that fits the current selection. The
 * wallet pane is a plain widget, while the other two are stacked layouts whose pages are built
 * once in the constructor and afterwards only switched. The selection itself stays in
 * HomeController: its updated signal leads to refresh(), which picks the pages and passes the
 * refresh on to the three views.
 */
#include "app/modules/home/HomeView.h"

#include <QHBoxLayout>
#include <QStackedLayout>

#include "app/modules/home/AssetView.h"
#include "app/modules/home/HomeController.h"
#include "app/modules/home/HomeParts.h"
#include "app/modules/home/NotSelected.h"
#include "app/modules/home/TransactionView.h"
#include "app/modules/home/WalletView.h"
#include "app/routing/ControllerRegistry.h"
#include "ui/assets/AssetsImagesGen.h"
#include "ui/theme/Sizes.h"
#include "ui/theme/ThemeData.h"
#include "ui/widgets/FilledBox.h"

namespace {
const QString kNoWallet = QStringLiteral("Create a new or add created one wallet");
const QString kNoAsset = QStringLiteral("Select asset to see transaction");

// The asset and transaction panes sit on a framed panel a shade lighter than
// the page.
QWidget *panel(const QString &name, QWidget *parent)
{
    const auto &scheme = brevane_theme::theme().colorScheme;
    QColor fill = scheme.surface;
    fill.setAlphaF(0.55);
    auto *box = new ui::FilledBox(fill, 12, parent, scheme.shadow);
    box->setObjectName(name);
    return box;
}
} // namespace

HomeView::HomeView() : m_controller(findController<HomeController>())
{
    // The controller uses this widget as the context for PIN prompts and error toasts, so it is
    // set before the child views that hold the controller are built.
    m_controller->setHomeContext(this);
    auto *row = new QHBoxLayout(this);
    const int gap = ui::Sizes::wPx(1.5);
    row->setContentsMargins(gap, ui::Sizes::hPx(1.5), gap, ui::Sizes::hPx(1.5));
    row->setSpacing(gap);

    m_walletView = new WalletView(m_controller, this);
    row->addWidget(m_walletView, 1);

    QWidget *middle = panel(QStringLiteral("middlePane"), this);
    m_middle = new QStackedLayout(middle);
    m_middle->addWidget(new NotSelected(AssetsImagesGen::add, kNoWallet, middle));
    m_assetView = new AssetView(m_controller, middle);
    m_middle->addWidget(m_assetView);
    row->addWidget(middle, 1);

    QWidget *right = panel(QStringLiteral("rightPane"), this);
    m_right = new QStackedLayout(right);
    m_rightNoWallet = new NotSelected(AssetsImagesGen::add, kNoWallet, right);
    m_rightNoAsset = new NotSelected(AssetsImagesGen::newAccount, kNoAsset, right);
    m_transactionView = new TransactionView(m_controller, right);
    m_right->addWidget(m_rightNoWallet);
    m_right->addWidget(m_rightNoAsset);
    m_right->addWidget(m_transactionView);
    row->addWidget(right, 1);

    connect(m_controller, &HomeController::updated, this, &HomeView::refresh);
    // Comes last because it uses the views and pages created above; the signal only covers later
    // changes.
    refresh();
}

QWidget *HomeView::middlePane() const
{
    return m_middle->currentWidget();
}

QWidget *HomeView::rightPane() const
{
    return m_right->currentWidget();
}

void HomeView::refresh()
{
    m_controller->setHomeContext(this);
    m_walletView->refresh();
    const bool hasWallet = m_controller->selectedWallet().has_value();
    const bool hasAsset = m_controller->selectedAsset().has_value();
    // The indices follow the order of the addWidget calls in the constructor: 0 is the hint, 1 the
    // asset view.
    m_middle->setCurrentIndex(hasWallet ? 1 : 0);
    // The wallet is tested first, so with neither selected the pane asks for a wallet, not for an
    // asset.
    m_right->setCurrentWidget(!hasWallet ? m_rightNoWallet : !hasAsset ? m_rightNoAsset : m_transactionView);
    m_assetView->refresh();
    m_transactionView->refresh();
}
