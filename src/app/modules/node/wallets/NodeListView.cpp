/*
 * Shows the counters, the total and the wallet list from the controller's state. refresh() sets
 * the texts, and when the list revision has changed it starts takeRows(), which merges the new
 * rows into the model in the background. Single wallets come in through showWallet(), which waits
 * for running merges by queueing the index. m_drawnRevision, m_merging and m_writtenMeanwhile keep
 * these two paths in step. The model feeds the list view, which calls makeItem() for row widgets.
 */
#include "app/modules/node/wallets/NodeListView.h"

#include <QCoroTask>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "app/modules/node/NodeController.h"
#include "app/modules/node/NodeLogTag.h"
#include "app/modules/node/wallets/NodeListItem.h"
#include "core/common/Async.h"
#include "ui/assets/AssetsImagesGen.h"
#include "ui/theme/Sizes.h"
#include "ui/theme/ThemeData.h"
#include "ui/widgets/BrevaneRefreshIndicator.h"
#include "ui/widgets/IconButton.h"
#include "ui/widgets/NoData.h"
#include "ui/widgets/ShimmerText.h"
#include "ui/widgets/TextLabel.h"
#include "ui/widgets/VerticalScroll.h"
#include "ui/widgets/VisibleRowsView.h"

namespace node_panes {

using brevane_theme::TextRole;

namespace {

// A counter box: the router icon, then the count over its label.
QWidget *counter(const SvgGenImage &icon, const QString &label, QLabel **count, QWidget *parent)
{
    const auto &t = brevane_theme::theme();
    auto *box = new QWidget(parent);
    box->setAttribute(Qt::WA_StyledBackground);
    // The label also gives the object names: "Active" makes "activeCounter" for the box and
    // "activeCount" for the number.
    box->setObjectName(label.toLower() + QStringLiteral("Counter"));
    // The selector names this box by its id, so the background and the rounding do not spread to
    // the child widgets.
    box->setStyleSheet(
        QStringLiteral("#%1 { background: %2; border-radius: 8px; }").arg(box->objectName(), t.colorScheme.surface.name()));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(ui::Sizes::wPx(2), ui::Sizes::hPx(1), ui::Sizes::wPx(2), ui::Sizes::hPx(1));
    row->setSpacing(ui::Sizes::wPx(2));
    auto *picture = new ui::IconButton(icon.resource(), ui::Sizes::hPx(3.2), std::nullopt, box);
    picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(picture);
    auto *column = new QVBoxLayout();
    column->setSpacing(0);
    *count = ui::textLabel(QStringLiteral("0"), t.text(TextRole::titleMedium), box);
    (*count)->setObjectName(label.toLower() + QStringLiteral("Count"));
    column->addWidget(*count);
    column->addWidget(ui::textLabel(label, t.text(TextRole::bodySmall).withColor(t.colorScheme.onSurface), box));
    row->addLayout(column);
    row->addStretch(1);
    return box;
}

// Parameters by value: the coroutine outlives nothing it was handed.
QCoro::Task<void> reloadWallets(QPointer<NodeController> node)
{
    // The controller may be gone by the time a pull asks for a reload; the task then ends without
    // doing anything.
    if (node)
        co_await node->getNodeWallets();
}

} // namespace

NodeListView::NodeListView(NodeController *controller, QWidget *parent) : QWidget(parent), m_controller(controller)
{
    const auto &t = brevane_theme::theme();
    setObjectName(QStringLiteral("nodeListPane"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(ui::Sizes::wPx(2), ui::Sizes::hPx(1.5), ui::Sizes::wPx(2), ui::Sizes::hPx(1));
    column->setSpacing(ui::Sizes::hPx(1));

    auto *counters = new QHBoxLayout();
    counters->setSpacing(ui::Sizes::wPx(2));
    counters->addWidget(counter(AssetsImagesGen::activeRouter, QStringLiteral("Active"), &m_active, this), 1);
    counters->addWidget(counter(AssetsImagesGen::inactiveRouter, QStringLiteral("Inactive"), &m_inactive, this), 1);
    column->addLayout(counters);

    // Page 0 is the placeholder and page 1 the total. refresh() and totalText() rely on this
    // order.
    m_totalStack = new QStackedWidget(this);
    const brevane_theme::TextStyle totalStyle = t.text(TextRole::headlineSmall);
    auto *placeholder = new QWidget(m_totalStack);
    auto *placeholderRow = new QHBoxLayout(placeholder);
    placeholderRow->setContentsMargins(0, 0, 0, 0);
    placeholderRow->addWidget(new ui::ShimmerText(QStringLiteral("0.0000"), totalStyle, placeholder), 0, Qt::AlignCenter);
    m_totalStack->addWidget(placeholder);
    m_total = ui::textLabel(QString(), totalStyle, m_totalStack);
    m_total->setObjectName(QStringLiteral("totalUnclaimed"));
    m_total->setAlignment(Qt::AlignCenter);
    m_totalStack->addWidget(m_total);
    // The height is fixed from the full headline font, so shrinking a long total later does not
    // shift the list below.
    m_totalStack->setFixedHeight(QFontMetrics(totalStyle.font()).height() + 4);
    column->addWidget(m_totalStack);
    auto *ticker = ui::textLabel(QStringLiteral("BRVN"), t.text(TextRole::labelLarge).withColor(t.colorScheme.onSurface),
                                 this);
    ticker->setAlignment(Qt::AlignCenter);
    column->addWidget(ticker);

    // Rows are matched by wallet id, so a wallet keeps its identity when its place in the list
    // changes.
    m_model = new RowModel([](const node_rows::ListRow &row) { return row.walletId; }, this);
    m_list = new ui::VisibleRowsView(this);
    m_list->setObjectName(QStringLiteral("nodeWalletList"));
    m_list->setModel(m_model);
    m_list->setRows([this](int row) { return makeItem(row); },
                    [this](int row) {
                        // Packs the traits that change an item's layout into one number: bought is
                        // 1, a location 2, expired 4. A bought, expired wallet with a location
                        // gives 7, one with none of these gives 0. A new optional line in
                        // NodeListItem needs its own bit here.
                        const node_rows::ListRow &r = m_model->rowAt(row);
                        return (r.bought ? 1 : 0) | (r.location.isEmpty() ? 0 : 2) | (r.expired ? 4 : 0);
                    });
    QPointer<NodeController> node(controller);
    // The lambda holds a guarded pointer and no reference to this pane; both refresh indicators
    // get the same one.
    const auto reload = [node] { return reloadWallets(node); };
    m_refresher = new ui::BrevaneRefreshIndicator(m_list, reload, this);

    // The empty list can still be pulled.
    QScrollArea *empty = ui::verticalScroll(this);
    m_noData = new ui::NoData(QStringLiteral("Node Not Found"), false);
    m_noData->setObjectName(QStringLiteral("nodeNotFound"));
    empty->setWidget(m_noData);
    empty->setWidgetResizable(true);
    auto *emptyRefresher = new ui::BrevaneRefreshIndicator(empty, reload, this);
    // Carries the index of a wallet in the controller's list, not an id; showWallet() checks it
    // against the current rows.
    connect(controller, &NodeController::nodeWalletChanged, this, &NodeListView::showWallet);

    // Page 0 is the list and page 1 the empty message, the order showsEmpty() and refresh() count
    // on.
    m_listStack = new QStackedWidget(this);
    m_listStack->addWidget(m_refresher);
    m_listStack->addWidget(emptyRefresher);
    column->addWidget(m_listStack, 1);
    // Comes last because refresh() uses the labels, both stacks and the model made above.
    refresh();
}

QString NodeListView::totalText() const
{
    // Page 0 means the placeholder is up, and m_total may then still hold an older text.
    return m_totalStack->currentIndex() == 1 ? m_total->text() : QString();
}

bool NodeListView::showsEmpty() const
{
    return m_listStack->currentIndex() == 1;
}

QList<NodeListItem *> NodeListView::items() const
{
    return m_list->rowWidgetsOf<NodeListItem>();
}

QString NodeListView::emptyText() const
{
    return m_noData->label()->text();
}

void NodeListView::refresh()
{
    // Signed in, no list came yet: no count is shown as one.
    const bool unread = m_controller->isSignedIn() && !m_controller->walletsRead();
    // A dash keeps an unread list apart from a real count of 0.
    const QString notRead = QStringLiteral("-");
    m_active->setText(unread ? notRead : QString::number(m_controller->activeCount()));
    m_inactive->setText(unread ? notRead : QString::number(m_controller->inactiveCount()));
    QString empty = QStringLiteral("Node Not Found");
    if (unread)
        empty = m_controller->couldNotRead(NodeController::OpeningRead::Wallets)
                    ? QStringLiteral("Your node wallets could not be read.")
                    : QStringLiteral("Reading your node wallets.");
    m_noData->label()->setText(empty);
    // Three outcomes follow: a total is shown as it is, a missing one becomes a dash when nothing
    // is on its way, and otherwise the placeholder stays.
    std::optional<QString> total = node_rows::totalText(m_controller->totalUnclaimed());
    // No total, and none is being read (the list or a reward could not be read): said so.
    const bool listUnread = unread && m_controller->couldNotRead(NodeController::OpeningRead::Wallets);
    // The list is here and no balance is loading, so a total still missing will not come from the
    // current read.
    const bool rewardsUnread = m_controller->walletsRead() && !m_controller->balancesLoading();
    if (!total && (listUnread || rewardsUnread))
        total = notRead;
    if (total) {
        m_total->setText(*total);
        // Starts again from the full headline size each time, so a shorter total can grow back.
        // The width is held at 40 or more for a stack that is still very narrow.
        ui::shrinkToFit(m_total, brevane_theme::theme().text(TextRole::headlineSmall).font().pixelSize(), 12,
                        qMax(40, m_totalStack->width()));
    }
    m_totalStack->setCurrentIndex(total ? 1 : 0);

    // The rows are merged by id only when another list came, the merge worked
    // out off the UI thread; a wallet whose values came in is drawn again on
    // its own (showWallet).
    if (m_drawnRevision != m_controller->listRevision()) {
        // Noted before the merge starts, so another refresh() for the same list does not start it
        // twice, and showWallet() accepts indexes of this list from now on.
        m_drawnRevision = m_controller->listRevision();
        const QList<node_rows::ListRow> &rows = m_controller->nodeWalletRows();
        // The page changes at once, ahead of the merge, so the list may be in front before its
        // rows are in the model.
        m_listStack->setCurrentIndex(rows.isEmpty() ? 1 : 0);
        async::startDetached(takeRows(rows), kNodeLogTag + QStringLiteral("wallet rows"));
    }
}

QCoro::Task<void> NodeListView::takeRows(QList<node_rows::ListRow> rows)
{
    // The pane can be destroyed while the merge is awaited, so no member may be touched afterwards
    // until this pointer has been checked.
    QPointer<NodeListView> self(this);
    // A count and not a flag, since a second list can arrive during a merge. With two under way
    // the first to finish goes from 2 to 1 and leaves the queue alone; the second reaches 0 and
    // replays it.
    ++m_merging;
    (void)co_await m_model->mergeRows(std::move(rows)); // a later list's merge follows when not applied
    if (!self)
        co_return;
    // The wallets whose values came in meanwhile, once no other list is on its way.
    if (--m_merging == 0)
        for (const int index : std::exchange(m_writtenMeanwhile, {}))
            showWallet(index);
}

void NodeListView::showWallet(int index)
{
    const QList<node_rows::ListRow> &rows = m_controller->nodeWalletRows();
    // If the revisions differ, the index belongs to a list refresh() has not taken yet, and that
    // list will bring the values itself. The range check covers an index that no longer fits.
    if (m_drawnRevision != m_controller->listRevision() || index < 0 || index >= rows.size())
        return;
    // During a merge the model may not hold this row yet. Only the index is queued, so the replay
    // reads the controller's newest values.
    if (m_merging > 0)
        m_writtenMeanwhile.append(index);
    else
        (void)m_model->updateRow(rows.at(index));
}

NodeListItem *NodeListView::makeItem(int row)
{
    // The callbacks keep the id and not the row number, because a later merge can move the wallet
    // to another row.
    const QString id = m_model->rowAt(row).walletId;
    QPointer<NodeController> node(m_controller);
    NodeListItem::Actions actions;
    actions.onTap = [node, id] {
        if (node)
            node->selectNodeWallet(id);
    };
    actions.onBuy = [node, id] {
        if (!node)
            return;
        // runEntry() is given no wallet, so the selection has to be made first for Buy to concern
        // this row.
        node->selectNodeWallet(id);
        node->runEntry(NodeEntry::Buy);
    };
    // Asked when the item is made; an existing item keeps its answer until it is made again.
    actions.buyOffered = m_controller->offers(NodeEntry::Buy);
    return new NodeListItem(m_model->rowAt(row), std::move(actions));
}

} // namespace node_panes
