/*
 * Shows the wallet's stakes as one of five stacked pages, chosen from the controller's state. Each
 * stakesChanged signal runs refresh, which compares the context of the rows on show with the
 * current one: if they differ, rebuild works out and merges new rows on a worker, otherwise only
 * the open panel is moved. The two models hold the rows, and the list views call nativeCard and
 * programmePanel to turn a row into widgets. m_rebuilding, m_built and m_openIndex tie this
 * together: one rebuild runs at a time, and the last two record what the models were built from.
 */
#include "app/modules/convert/stake/StakeListView.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "app/modules/convert/stake/StakeController.h"
#include "app/modules/convert/stake/StakeLines.h"
#include "core/common/Async.h"
#include "ui/dialogs/Flickr.h"
#include "ui/theme/Sizes.h"
#include "ui/theme/ThemeData.h"
#include "ui/widgets/FilledButton.h"
#include "ui/widgets/NoData.h"
#include "ui/widgets/OutlinedButton.h"
#include "ui/widgets/ReadNote.h"
#include "ui/widgets/TapArea.h"
#include "ui/widgets/TextLabel.h"
#include "ui/widgets/VisibleRowsView.h"

using brevane_theme::TextRole;
using stake_lines::amountWithTicker;
using stake_lines::labelledLine;

namespace {

// The values are the indexes of the pages in the stack. The constructor has to insert the pages in
// this order, since QStackedLayout appends a page whose index is past the end, and it would then
// sit under another number.
enum Page { kLoading, kNone, kNativeList, kProgrammeList, kNotRead };

// A card on the surface colour, spaced from the next row.
QWidget *surfaceRow(const QString &name, QWidget *&card)
{
    // Made without a parent, so whoever receives the returned row has to take it over. The caller
    // fills the card, while the outer widget only adds the gap below it.
    auto *row = new QWidget;
    auto *spacing = new QVBoxLayout(row);
    spacing->setContentsMargins(0, 0, 0, ui::Sizes::hPx(1));
    card = stake_lines::surfaceCard(name, 12, row);
    spacing->addWidget(card);
    return row;
}

// "Stake <n>" over its date at the start, the amount at the end.
QWidget *stakeHeading(const QString &name, const QString &date, QWidget *amount, QWidget *parent)
{
    const auto &t = brevane_theme::theme();
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *names = new QVBoxLayout();
    names->setSpacing(0);
    names->addWidget(ui::textLabel(name, t.text(TextRole::titleSmall), row));
    names->addWidget(ui::textLabel(date, t.text(TextRole::labelSmall).withColor(t.colorScheme.onSurface), row));
    layout->addLayout(names);
    layout->addStretch(1);
    layout->addWidget(amount, 0, Qt::AlignBottom);
    return row;
}

ui::VisibleRowsView *rowsView(const QString &name, QWidget *parent)
{
    auto *view = new ui::VisibleRowsView(parent);
    view->setObjectName(name);
    return view;
}

} // namespace

StakeListView::StakeListView(StakeController *controller, QWidget *parent) : QWidget(parent), m_controller(controller)
{
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);

    auto *loading = new QWidget(this);
    auto *center = new QVBoxLayout(loading);
    auto *badge = new ui::Flickr(ui::Sizes::hPx(4), loading);
    badge->setObjectName(QStringLiteral("stakesLoading"));
    center->addStretch(1);
    center->addWidget(badge, 0, Qt::AlignCenter);
    const auto &t = brevane_theme::theme();
    QLabel *note = ui::textLabel(StakeController::stakesLabel().note,
                                 t.text(TextRole::bodySmall).withColor(t.colorScheme.onSurface), loading);
    note->setObjectName(QStringLiteral("stakesNote"));
    center->addWidget(note, 0, Qt::AlignCenter);
    center->addStretch(1);
    m_stack->insertWidget(kLoading, loading);

    auto *none = new QWidget(this);
    auto *noneColumn = new QVBoxLayout(none);
    noneColumn->setContentsMargins(0, 0, 0, 0);
    auto *noData = new ui::NoData(QStringLiteral("No Stake Found"), false, none);
    noData->setObjectName(QStringLiteral("noStakes"));
    noneColumn->addWidget(noData);
    noneColumn->addStretch(1);
    m_stack->insertWidget(kNone, none);

    // Both models identify a row by its id, which is how a merge can match a new row with one
    // already shown.
    m_native = new NativeModel([](const stake_rows::NativeRow &row) { return row.id; }, this);
    m_nativeList = rowsView(QStringLiteral("nativeStakeList"), this);
    m_nativeList->setModel(m_native);
    // The second callback gives a row's kind. Native cards all have the same build, so they share
    // kind 0, while programme rows report their own.
    m_nativeList->setRows([this](int row) { return nativeCard(row); }, [](int) { return 0; });
    m_stack->insertWidget(kNativeList, m_nativeList);

    m_programme = new ProgrammeModel([](const stake_rows::ProgrammeRow &row) { return row.id; }, this);
    m_programmeList = rowsView(QStringLiteral("programmeStakeList"), this);
    m_programmeList->setModel(m_programme);
    m_programmeList->setRows([this](int row) { return programmePanel(row); },
                             [this](int row) { return m_programme->rowAt(row).kind(); });
    m_stack->insertWidget(kProgrammeList, m_programmeList);

    // A list that could not be read is not shown as empty.
    auto *notRead = new QWidget(this);
    auto *notReadColumn = new QVBoxLayout(notRead);
    notReadColumn->addStretch(1);
    m_notRead = new ui::ReadNote(
        QStringLiteral("stakesNotRead"), [controller] { controller->readStakesAgain(); }, notRead, Qt::AlignCenter);
    notReadColumn->addWidget(m_notRead);
    notReadColumn->addStretch(1);
    m_stack->insertWidget(kNotRead, notRead);

    // The signal only covers later changes, so refresh is also called once here for what the
    // controller already holds.
    connect(controller, &StakeController::stakesChanged, this, &StakeListView::refresh);
    refresh();
}

// Whatever the row texts depend on besides the open panel belongs here, because refresh rebuilds
// only when this value changes. If the stake token arrives later with a ticker other than the
// fallback "BRVN", the contexts differ and the rows are made again.
StakeListView::RowContext StakeListView::context() const
{
    const StakeController *c = m_controller;
    return {c->stakesRevision(), c->network() ? c->network()->chainTicker : QStringLiteral("BRV"),
            c->stakeToken() ? c->stakeToken()->tokenTicker : QStringLiteral("BRVN")};
}

// The page is chosen first, even during a rebuild, so loading and failure show at once without
// waiting for the worker.
void StakeListView::refresh()
{
    showPage();
    // The worker merges against a snapshot of the models taken when it started. Changing them
    // before its result is taken, as openPanel would, would leave that result out of step with the
    // rows on show.
    if (m_rebuilding)
        return; // the rebuild looks again when it ends
    const RowContext now = context();
    if (m_built != now) {
        async::startDetached(rebuild(now), QStringLiteral("Stake Rows"));
        return;
    }
    openPanel(m_controller->openStakeIndex());
}

// The context is taken by value so that it lives in the coroutine's frame and is still valid after
// the wait.
QCoro::Task<void> StakeListView::rebuild(RowContext context)
{
    // The view can be destroyed while the worker runs; this pointer then turns null and is checked
    // before any member is touched.
    QPointer<StakeListView> self(this);
    m_rebuilding = true;
    // The worker only needs to know which stakes have rewards, so just the ids with a non-empty
    // list are collected.
    QList<qint64> withRewards;
    for (auto it = m_controller->stakeRewards().cbegin(); it != m_controller->stakeRewards().cend(); ++it)
        if (!it->isEmpty())
            withRewards.append(it.key());
    const int openIndex = m_controller->openStakeIndex();
    struct Rows
    {
        NativeModel::Merge native;
        ProgrammeModel::Merge programme;
    };
    // Worked out, and merged into what is shown, on a worker: the UI thread
    // only tells the lists what changed.
    auto work = [native = m_controller->nativeStakes(), programme = m_controller->programStakes(), withRewards, openIndex,
                 context, now = QDateTime::currentMSecsSinceEpoch(), shownNative = m_native->shown(),
                 shownProgramme = m_programme->shown()] {
        // Uses only what was captured on the UI thread, never the view or the controller. The time
        // is captured once too, so all programme rows are worked out for the same moment.
        Rows rows;
        rows.native = shownNative.merge(stake_rows::nativeRows(native, context.coinTicker, withRewards));
        rows.programme = shownProgramme.merge(stake_rows::programmeRows(programme, openIndex, context.tokenTicker, now));
        return rows;
    };
    Rows rows = co_await async::offThread(std::move(work));
    if (!self)
        co_return;
    // Has to be cleared before the closing refresh, which would otherwise return early and miss a
    // change made during the work.
    m_rebuilding = false;
    // Stores the context the rows were built from, not the current one. If the revision was 7 at
    // the start and is 8 by now, 7 is stored, and the refresh below sees the difference and starts
    // another rebuild.
    m_built = context;
    // Likewise the index at the start; if another panel was opened meanwhile, the refresh below
    // moves it through openPanel.
    m_openIndex = openIndex;
    // Unchanged rows keep their widgets; what is left is freed on a worker.
    m_native->take(std::move(rows.native));
    m_programme->take(std::move(rows.programme));
    showPage();
    // What changed while the rows were worked out.
    refresh();
}

// Closes the old panel and opens the new one by updating their rows in the model. Going from 2 to
// 5, row 2 gets open = false and row 5 gets open = true. The index is used as a row number here,
// while a header tap passes row.position, so the two have to agree.
void StakeListView::openPanel(int openIndex)
{
    if (openIndex == m_openIndex)
        return;
    // Only the two panels change: no pass over the list.
    const QList<stake_rows::ProgrammeRow> &rows = m_programme->rows();
    for (const int at : {m_openIndex, openIndex}) {
        // An index outside the list, such as -1, has no row to update, so moving from -1 to 3 only
        // opens row 3.
        if (at < 0 || at >= rows.size())
            continue;
        stake_rows::ProgrammeRow row = rows[at];
        row.open = at == openIndex;
        (void)m_programme->updateRow(row);
    }
    m_openIndex = openIndex;
}

// The order of the checks matters: loading hides an earlier failure, and a failure hides the rows,
// so an unread list never reaches the count. The count comes from the model and not the
// controller, which is why rebuild calls this again after taking new rows.
void StakeListView::showPage()
{
    const StakeController *c = m_controller;
    if (c->isStakesLoading()) {
        m_stack->setCurrentIndex(kLoading);
        return;
    }
    if (!c->stakesFailure().isEmpty()) {
        m_notRead->setTexts({}, c->stakesFailure());
        m_stack->setCurrentIndex(kNotRead);
        return;
    }
    const bool native = c->isNativeSelected();
    const int count = native ? m_native->rowCount() : m_programme->rowCount();
    m_stack->setCurrentIndex(count == 0 ? kNone : native ? kNativeList : kProgrammeList);
}

QWidget *StakeListView::showNativeRow(int row) const
{
    return m_nativeList->showRow(row);
}

QWidget *StakeListView::showProgrammeRow(int row) const
{
    return m_programmeList->showRow(row);
}

QWidget *StakeListView::nativeCard(int index)
{
    const stake_rows::NativeRow &row = m_native->rowAt(index);
    StakeController *c = m_controller;
    QWidget *card = nullptr;
    QWidget *outer = surfaceRow(QStringLiteral("nativeStake%1").arg(row.id), card);
    auto *column = new QVBoxLayout(card);
    column->addWidget(stakeHeading(row.title, row.date, amountWithTicker(row.amount, row.ticker, card), card));
    column->addWidget(stake_lines::fadingDivider(card));
    auto *buttons = new QHBoxLayout();
    buttons->addStretch(1);
    const auto &t = brevane_theme::theme();
    QPushButton *history = ui::outlinedButton(QStringLiteral("Reward History"), t.colorScheme.primary, card);
    history->setObjectName(QStringLiteral("rewardHistoryButton"));
    history->setEnabled(row.hasRewards);
    // The click handlers copy the id, because the row is a reference into the model and may be
    // replaced before a click comes.
    const qint64 id = row.id;
    // Rewards are looked up at the click, so the history shows what the controller holds then. An
    // id no longer in the map gives an empty value. With the controller as context object, the
    // connection ends if it is destroyed.
    connect(history, &QPushButton::clicked, c, [c, id] { c->rewardHistory(c->stakeRewards().value(id), id); });
    buttons->addWidget(history);
    QPushButton *cancel = ui::outlinedButton(QStringLiteral("Cancel Stake"), t.colorScheme.error, card);
    cancel->setObjectName(QStringLiteral("cancelStakeButton"));
    connect(cancel, &QPushButton::clicked, c,
            [c, id] { async::startDetached(c->withdrawStake(id), QStringLiteral("Cancel Stake")); });
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    column->addLayout(buttons);
    return outer;
}

// Builds the header alone for a closed panel and the full details for an open one. A change of
// row.open therefore needs the panel built again, not just shown or hidden.
QWidget *StakeListView::programmePanel(int index)
{
    const stake_rows::ProgrammeRow &row = m_programme->rowAt(index);
    StakeController *c = m_controller;
    const auto &t = brevane_theme::theme();
    QWidget *panel = nullptr;
    QWidget *outer = surfaceRow(QStringLiteral("programStake%1").arg(row.position), panel);
    auto *column = new QVBoxLayout(panel);
    const int position = row.position;
    auto *header = new ui::TapArea([c, position] { c->setOpenStakeIndex(position); }, panel);
    header->setObjectName(QStringLiteral("panelHeader"));
    auto *headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    headerLayout->addWidget(stakeHeading(row.title, row.date, amountWithTicker(row.amount, row.ticker, header), header));
    column->addWidget(header);
    if (!row.open)
        return outer;

    column->addWidget(
        labelledLine(QStringLiteral("Stake Term"), ui::textLabel(row.term, t.text(TextRole::bodySmall), panel), panel));
    column->addWidget(labelledLine(QStringLiteral("Reward"), amountWithTicker(row.reward, row.ticker, panel), panel));
    if (row.bonus)
        column->addWidget(
            labelledLine(QStringLiteral("Bonus Reward"), amountWithTicker(*row.bonus, row.ticker, panel), panel));
    QWidget *totalReturn = labelledLine(stake_rules::kTotalReturn, amountWithTicker(row.totalReturn, row.ticker, panel),
                                        panel);
    totalReturn->setObjectName(QStringLiteral("totalReturnLine"));
    column->addWidget(totalReturn);
    column->addWidget(stake_lines::fadingDivider(panel));
    column->addWidget(
        labelledLine(QStringLiteral("Claimed Amount"), amountWithTicker(row.claimed, row.ticker, panel), panel));
    if (row.lastClaim)
        column->addWidget(labelledLine(QStringLiteral("Last Claim At"),
                                       ui::textLabel(*row.lastClaim, t.text(TextRole::bodySmall), panel), panel));
    // A closed stake ends here with a disabled button, so no claim handler is connected for it.
    if (row.closed) {
        auto *done = new QPushButton(QStringLiteral("Completed"), panel);
        done->setObjectName(QStringLiteral("completedButton"));
        done->setEnabled(false);
        // As tall as the claim button it replaces.
        done->setFont(t.text(TextRole::labelLarge).font());
        done->setMinimumHeight(ui::Sizes::hPx(4));
        done->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 6px;"
                                           " padding: 6px 12px; }")
                                .arg(t.colorScheme.background.name(), t.colorScheme.primary.name()));
        column->addWidget(done);
        return outer;
    }
    QPushButton *claim = ui::filledButton(row.claimText, t.colorScheme.primary, panel);
    claim->setObjectName(QStringLiteral("claimButton"));
    claim->setEnabled(row.action != stake_rules::ClaimAction::None);
    // Copied together with the button's text from the same row, so a click opens the dialog that
    // belongs to the label shown. For None the button is disabled and the handler has no branch.
    const stake_rules::ClaimAction action = row.action;
    connect(claim, &QPushButton::clicked, c, [c, position, action] {
        if (action == stake_rules::ClaimAction::Full)
            async::startDetached(c->totallyClaimDialog(position), QStringLiteral("Claim"));
        else if (action == stake_rules::ClaimAction::Monthly)
            async::startDetached(c->monthlyClaimDialog(position), QStringLiteral("Claim"));
    });
    column->addWidget(claim);
    return outer;
}
