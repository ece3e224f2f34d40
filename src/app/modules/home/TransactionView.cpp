/*
 * Shows the selected asset's balance and action buttons above the list of its transactions, both
 * read from HomeController. refresh() compares what is shown with what the controller holds and
 * leaves a part alone when nothing differs. A changed summary is thrown away and built anew. The
 * list goes one of two ways: a change that directly follows the shown revision is applied to the
 * model in place, otherwise a coroutine works out the rows on a worker and swaps them in.
 * m_rebuilding keeps refreshList() from starting a second run, and the run ends by calling it
 * again.
 */
#include "app/modules/home/TransactionView.h"

#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "app/modules/home/HomeController.h"
#include "app/modules/home/HomeParts.h"
#include "app/modules/home/TransactionItem.h"
#include "core/common/Async.h"
#include "core/i18n/AppTranslation.h"
#include "ui/assets/AssetsImagesGen.h"
#include "ui/assets/SvgIcon.h"
#include "ui/theme/AppColors.h"
#include "ui/theme/Sizes.h"
#include "ui/theme/ThemeData.h"
#include "ui/utils/CUtilWidgets.h"
#include "ui/widgets/IconTextButton.h"
#include "ui/widgets/NoData.h"
#include "ui/widgets/ReadNote.h"
#include "ui/widgets/TextLabel.h"
#include "ui/widgets/VisibleRowsView.h"

namespace {
using brevane_theme::TextRole;
using brevane_theme::TextStyle;

// The balance and, in a smaller style, the ticker on one centred line; the
// font shrinks (down to 12) until the line fits.
class BalanceLine : public QWidget
{
public:
    // The ticker is stored with its leading space, so measuring and drawing treat the gap as part
    // of it. An empty ticker still leaves that one space.
    BalanceLine(QString amount, QString ticker, QWidget *parent)
        : QWidget(parent), m_amount(std::move(amount)), m_ticker(QStringLiteral(" ") + ticker)
    {
        setObjectName(QStringLiteral("balanceLine"));
        setAccessibleName(m_amount + m_ticker);
        // The width hint is ignored so that a long balance cannot widen the pane; the text has to
        // adapt to the width instead.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        // The height comes from the full-size font, so the line keeps its height when the text
        // shrinks.
        setFixedHeight(amountStyle().pixelSize + 8);
    }

    // Tries each size from the style's own downwards and returns the first that fits. Starting at
    // 24, a text that first fits at 20 takes five measurements. The minimum is returned without
    // being measured, so at 12 the text may still be wider than the line.
    int fittedSize(int width) const
    {
        for (int size = amountStyle().pixelSize; size > kMinSize; --size)
            if (textWidth(size) <= width)
                return size;
        return kMinSize;
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const int size = fittedSize(width());
        const QFont amount = amountFont(size);
        const QFont ticker = tickerFont(size);
        const QFontMetricsF fm(amount);
        // Negative when even the smallest size is too wide: a text of 260 in a width of 200 gives
        // -30. The drawing below then starts at 0, so the first digits stay visible and the end is
        // cut off.
        const qreal left = (width() - textWidth(size)) / 2;
        // Centres the capitals rather than the whole font box. With a height of 40 and capitals of
        // 16 the baseline is at 28, leaving 12 above and 12 below.
        const qreal baseline = (height() + fm.capHeight()) / 2;
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setPen(amountStyle().color);
        p.setFont(amount);
        p.drawText(QPointF(std::max<qreal>(0, left), baseline), m_amount);
        p.setPen(brevane_theme::theme().colorScheme.onSurface);
        p.setFont(ticker);
        p.drawText(QPointF(std::max<qreal>(0, left) + fm.horizontalAdvance(m_amount), baseline), m_ticker);
    }

private:
    static constexpr int kMinSize = 12;
    static TextStyle amountStyle() { return brevane_theme::theme().text(TextRole::headlineSmall).withWeight(600); }
    static QFont amountFont(int size) { return amountStyle().withSize(size).font(); }
    static QFont tickerFont(int size)
    {
        const TextStyle small = brevane_theme::theme().text(TextRole::titleSmall);
        // Keeps the ticker in proportion to the amount but not below 8. With styles of 24 and 14,
        // an amount at 18 gives a ticker of 11, and one at 12 would give 7 and is raised to 8.
        return small.withSize(std::max(8, qRound(small.pixelSize * qreal(size) / amountStyle().pixelSize))).font();
    }
    // Must use the same two fonts as paintEvent, or the fit and the centring would be off.
    qreal textWidth(int size) const
    {
        return QFontMetricsF(amountFont(size)).horizontalAdvance(m_amount)
               + QFontMetricsF(tickerFont(size)).horizontalAdvance(m_ticker);
    }

    QString m_amount;
    QString m_ticker;
};

ui::IconTextButton *action(const SvgGenImage &icon, const QString &label, const QColor &color, const QString &name,
                           std::function<void()> onTap, QWidget *parent)
{
    const int side = ui::IconTextButton::actionIconPx();
    const int circle = ui::IconTextButton::actionCirclePx();
    auto *button = new ui::IconTextButton(icon.svg({.colorFilter = color, .height = side, .width = side}), label, color,
                                          circle, circle, std::move(onTap), std::nullopt, parent);
    button->setObjectName(name);
    return button;
}

} // namespace

TransactionView::TransactionView(HomeController *controller, QWidget *parent) : QWidget(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("transactionPane"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, ui::Sizes::hPx(1));
    column->setSpacing(0);
    column->addWidget(home_parts::paneTitle(QStringLiteral("Transactions"), this));
    // Holds the place above the list for the summary, which refreshSummary() replaces as a whole.
    m_summarySlot = new QVBoxLayout();
    m_summarySlot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_summarySlot);

    auto *listArea = new QWidget(this);
    m_listStack = new QStackedLayout(listArea);
    auto *empty = new ui::NoData(i18n::tr(QStringLiteral("no_transactions")), false, listArea);
    empty->setObjectName(QStringLiteral("noTransactions"));
    m_listStack->addWidget(empty);
    // Rows are identified by transaction id; the same id is the key under which rebuildRows()
    // looks up rows to keep.
    m_model = new RowModel([](const home_rows::TransactionRow &row) { return row.trx.id; }, this);
    m_list = home_parts::rowsView(QStringLiteral("transactionList"), listArea);
    m_list->setModel(m_model);
    m_list->setRows([this](int row) { return makeItem(row); },
                    [this](int row) {
                        // The action line and the explorer link add height.
                        const home_rows::TransactionRow &r = m_model->rowAt(row);
                        // One bit for each part that affects the height: 1 for pills, 2 for dots,
                        // 4 for the link. A row with pills and a link gives 5. A new optional line
                        // in TransactionItem needs a bit here too.
                        return (r.showPills() ? 1 : 0) | (r.showWaiting() ? 2 : 0) | (r.explorerUrl.isEmpty() ? 0 : 4);
                    });
    m_listStack->addWidget(m_list);
    column->addWidget(listArea, 1);
    refresh();
}

void TransactionView::refresh()
{
    refreshSummary();
    refreshList();
}

void TransactionView::refreshSummary()
{
    const std::optional<AssetsModel> &asset = m_controller->selectedAsset();
    // Leaves an earlier summary in place; HomeView shows a hint page instead of this pane while no
    // asset is selected.
    if (!asset)
        return;
    const home_rows::BalanceHeader header = home_rows::balanceHeader(*asset, m_controller->selectedBalanceOf(*asset));
    const std::optional<Chain> &chain = m_controller->selectedChain();
    const bool showsNft = chain && chain->chainTicker == QLatin1String("BRV");
    // Without a balance: what its read says (being read, or why not).
    const std::optional<Wallet> &wallet = m_controller->selectedWallet();
    const qint64 walletId = wallet ? wallet->id : -1;
    // Either empty or exactly two texts, the note at 0 and the failure at 1. The code for an
    // unknown balance below relies on that when it indexes the list.
    const QStringList unread = header.known ? QStringList()
                                            : QStringList{m_controller->balanceNote(walletId),
                                                          m_controller->balanceFailure(walletId)};
    // Everything the summary displays from the controller has to take part in this comparison,
    // otherwise a change to it would not reach the screen.
    if (m_summary && header == m_header && showsNft == m_showsNft && unread == m_unread)
        return;
    m_header = header;
    m_showsNft = showsNft;
    m_unread = unread;
    if (m_summary) {
        // Hidden at once so that old and new summary are not seen together. Deletion waits for the
        // event loop, so a refresh triggered by a click inside the summary does not destroy the
        // widget whose handler is still running.
        m_summary->hide();
        m_summary->deleteLater();
    }
    const auto &t = brevane_theme::theme();
    m_summary = new QWidget(this);
    auto *column = new QVBoxLayout(m_summary);
    column->setContentsMargins(ui::Sizes::wPx(2), ui::Sizes::hPx(1), ui::Sizes::wPx(2), ui::Sizes::hPx(2));
    column->setSpacing(ui::Sizes::hPx(0.6));
    if (header.known) {
        column->addWidget(new BalanceLine(header.balance, header.ticker, m_summary));
        auto *value = ui::CUtil::fiatAmountValueText(m_summary, QStringLiteral("$"), header.value,
                                                     t.colorScheme.onBackground);
        value->setObjectName(QStringLiteral("valueLine"));
        column->addWidget(value, 0, Qt::AlignHCenter);
    } else {
        // A failure text means the read ended without a value; without one the balance counts as
        // still being read.
        const bool notRead = !unread.at(1).isEmpty();
        auto *line = new BalanceLine(notRead ? ui::kNotReadValue : ui::kReadingValue, QString(), m_summary);
        // Replaces the name set by the constructor, which would end in the space of the empty
        // ticker.
        line->setAccessibleName(notRead ? ui::kNotReadValue : ui::kReadingValue);
        column->addWidget(line);
        auto *note = new ui::ReadNote(
            QStringLiteral("balanceNote"), [controller = m_controller] { controller->readBalancesAgain(); }, m_summary,
            Qt::AlignHCenter);
        // The general note stands in only when there is neither a note nor a failure. With a
        // failure, an empty note stays empty and the failure text speaks alone.
        note->setTexts(unread.at(0).isEmpty() && !notRead ? HomeController::balancesLabel().note : unread.at(0),
                       unread.at(1));
        column->addWidget(note);
    }
    column->addSpacing(ui::Sizes::hPx(1.4));

    auto *buttons = new QHBoxLayout();
    buttons->setSpacing(ui::Sizes::wPx(6));
    buttons->addStretch(1);
    HomeController *controller = m_controller;
    QWidget *pane = this;
    buttons->addWidget(action(
        AssetsImagesGen::arrowDownTilt, i18n::tr(QStringLiteral("receive")), AppColors::green,
        QStringLiteral("receiveButton"), [controller, pane] { controller->openReceive(pane); }, m_summary));
    buttons->addWidget(action(
        AssetsImagesGen::arrowUpTilt, i18n::tr(QStringLiteral("send")), AppColors::blue, QStringLiteral("sendButton"),
        [controller] { controller->openSend(); }, m_summary));
    if (showsNft)
        buttons->addWidget(action(
            AssetsImagesGen::nft, QStringLiteral("NFT"), AppColors::appGolden, QStringLiteral("nftButton"),
            [controller] { controller->openNft(); }, m_summary));
    buttons->addStretch(1);
    column->addLayout(buttons);
    m_summarySlot->addWidget(m_summary);
    // Shown now, not at the layout's next turn of the event loop: the pane is
    // never without its buttons between the old summary and the new one.
    m_summary->show();
}

QList<TransactionItem *> TransactionView::items() const
{
    return m_list->rowWidgetsOf<TransactionItem>();
}

// Gives null when the list returns no widget or one that is not a TransactionItem.
TransactionItem *TransactionView::showRow(int row) const
{
    return qobject_cast<TransactionItem *>(m_list->showRow(row));
}

void TransactionView::refreshList()
{
    const std::optional<Wallet> &wallet = m_controller->selectedWallet();
    // Holds what a row depends on besides its transaction. If any of the three differs, the rows
    // shown are out of date even at the same revision.
    RowContext context{wallet ? wallet->walletAddress : QString(), m_controller->selectedAsset(),
                       m_controller->selectedExplorerBase()};
    const quint64 revision = m_controller->transactionsRevision();
    // During a rebuild nothing is recorded, so the call at the end of rebuildRows() still sees the
    // difference and acts on it.
    if (m_rebuilding || (m_context == context && revision == m_revision))
        return;
    const bool sameContext = m_context == context;
    const HomeController::TransactionsChange &change = m_controller->lastTransactionsChange();
    // The controller describes only its last change, so it is enough only if it starts at the
    // revision shown. With 7 shown, a change from 7 can be applied; after two changes the last one
    // starts later and the rows are rebuilt. This must be worked out before m_revision is
    // overwritten below.
    const bool follows = sameContext && change.from != 0 && change.from == m_revision;
    m_context = std::move(context);
    m_revision = revision;
    const QList<TransactionModel> &transactions = m_controller->transactions();
    const auto rowOf = [this](const TransactionModel &trx) {
        return home_rows::transactionRow(trx, m_context->walletAddress, m_context->asset, m_context->explorerBase);
    };
    if (follows) {
        // Only what changed since the shown list: no pass over the rows.
        QList<home_rows::TransactionRow> added;
        // New transactions stand at the front of the controller's list. With two added, entries 0
        // and 1 go in at row 0 in the same order.
        for (qsizetype i = 0; i < change.added; ++i)
            added.append(rowOf(transactions[i]));
        m_model->insertNewRows(0, added);
        for (const TransactionModel &trx : change.changed)
            (void)m_model->updateRow(rowOf(trx)); // every changed row is listed
        return;
    }
    async::startDetached(rebuildRows(), QStringLiteral("Transaction Rows"));
}

// Works on copies and touches the view only before and after the wait. The view may be destroyed
// meanwhile, which is what the QPointer detects.
QCoro::Task<void> TransactionView::rebuildRows()
{
    QPointer<TransactionView> self(this);
    m_rebuilding = true;
    // Every row is worked out on a worker (dates and amounts cost
    // microseconds each, too much for tens of thousands on the UI thread);
    // rows whose transaction is unchanged are kept as they are.
    auto work = [transactions = m_controller->transactions(), shown = m_model->rows(), context = *m_context,
                 sameContext = m_rowsContext == m_context] {
        // The pointers lead into the lambda's own copy of the rows, which outlives the map.
        QHash<qint64, const home_rows::TransactionRow *> kept;
        if (sameContext) {
            kept.reserve(shown.size());
            for (const home_rows::TransactionRow &row : shown)
                kept.insert(row.trx.id, &row);
        }
        QList<home_rows::TransactionRow> rows;
        rows.reserve(transactions.size());
        for (const TransactionModel &trx : transactions) {
            const home_rows::TransactionRow *row = kept.value(trx.id);
            // The id alone is not enough: a transaction that keeps its id but differs in any
            // compared field gets a new row. An id not found yields null and is worked out as
            // well.
            if (row && row->trx == trx)
                rows.append(*row);
            else
                rows.append(home_rows::transactionRow(trx, context.walletAddress, context.asset, context.explorerBase));
        }
        return rows;
    };
    // Kept across the wait so that m_rowsContext ends up naming the context these rows were really
    // made with.
    const std::optional<RowContext> context = m_context;
    QList<home_rows::TransactionRow> rows = co_await async::offThread(std::move(work));
    if (!self)
        co_return;
    // Has to be cleared before the closing refreshList(), which would otherwise return at its
    // first check.
    m_rebuilding = false;
    m_rowsContext = context;
    async::releaseOffThread(m_model->resetRows(std::move(rows)));
    m_listStack->setCurrentIndex(m_model->rowCount() == 0 ? 0 : 1);
    // What changed while the rows were worked out.
    refreshList();
}

// Called by the list for the rows it needs a widget for. The callbacks capture copies of the
// transaction, type and link, because the reference into the model may not outlast a later change
// of its rows.
TransactionItem *TransactionView::makeItem(int index)
{
    const home_rows::TransactionRow &row = m_model->rowAt(index);
    HomeController *controller = m_controller;
    QWidget *pane = this;
    const TransactionModel trx = row.trx;
    const TrXType type = row.type;
    const QString link = row.explorerUrl;
    TransactionItem::Actions actions{
        [controller, pane, trx, type] { controller->trXDetailDialog(pane, trx, type); },
        [controller, trx] { async::startDetached(controller->speedUp(trx), QStringLiteral("Speed Up")); },
        [controller, trx] { async::startDetached(controller->cancel(trx), QStringLiteral("Cancel")); },
        [link] { HomeController::openLinks(link); },
    };
    return new TransactionItem(row, std::move(actions));
}
