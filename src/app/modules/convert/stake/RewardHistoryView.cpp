/*
 * Lays out the dialog at once with a placeholder for the total and an empty list, then has a
 * coroutine work out the entries on a worker. When that returns and the view still exists, load()
 * swaps in the total, fills the model and marks the view ready. The list turns model rows into
 * cards through entryCard() as it needs them.
 */
#include "app/modules/convert/stake/RewardHistoryView.h"

#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/modules/convert/stake/StakeLines.h"
#include "core/common/Async.h"
#include "ui/assets/AssetsImagesGen.h"
#include "ui/assets/SvgIcon.h"
#include "ui/theme/Sizes.h"
#include "ui/theme/ThemeData.h"
#include "ui/utils/CUtilWidgets.h"
#include "ui/widgets/IconButton.h"
#include "ui/widgets/OutlinedButton.h"
#include "ui/widgets/ShimmerText.h"
#include "ui/widgets/TextLabel.h"
#include "ui/widgets/VisibleRowsView.h"

using brevane_theme::TextRole;

namespace {
// Stacks a caption over a value. The value may have been created under another parent: adding it
// to the layout moves it into the box, which then owns it.
QWidget *labelOver(const QString &label, QWidget *value, Qt::Alignment align, QWidget *parent)
{
    const auto &t = brevane_theme::theme();
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(ui::textLabel(label, t.text(TextRole::labelSmall).withColor(t.colorScheme.onSurface), box), 0, align);
    column->addWidget(value, 0, align);
    return box;
}

// An amount of 18 places with the coin's ticker.
QWidget *coins(const QString &amount, const QString &ticker, QWidget *parent)
{
    return stake_lines::amountWithTicker(amount, ticker, parent, TextRole::bodyMedium);
}
} // namespace

RewardHistoryView::RewardHistoryView(qint64 stakeId, const QJsonArray &entries, const QString &ticker,
                                     std::function<void(const QString &hash)> onView, QWidget *parent)
    : ui::DialogCard(parent), m_ticker(ticker), m_onView(std::move(onView))
{
    const auto &t = brevane_theme::theme();
    setObjectName(QStringLiteral("rewardHistory"));
    setMinimumWidth(ui::Sizes::wPx(60));
    auto *column = new QVBoxLayout(this);
    column->setSpacing(ui::Sizes::hPx(1.2));

    auto *header = new QHBoxLayout();
    auto *back = new ui::IconButton(AssetsImagesGen::arrowLeftTilt.resource(), 20, t.colorScheme.onBackground, this);
    back->setObjectName(QStringLiteral("backButton"));
    connect(back, &QAbstractButton::clicked, this, [this] { closeLayer(); });
    header->addWidget(back);
    header->addStretch(1);
    QLabel *title = ui::textLabel(QStringLiteral("Reward History"), t.text(TextRole::titleMedium), this);
    title->setObjectName(QStringLiteral("title"));
    header->addWidget(title);
    header->addStretch(1);
    // An empty space as wide as the back button balances it on the other side, so the title stands
    // in the middle of the card and not of what the button leaves free.
    header->addSpacing(back->sizeHint().width());
    column->addLayout(header);

    auto *summary = new QHBoxLayout();
    summary->addWidget(labelOver(QStringLiteral("Stake ID: "),
                                 ui::textLabel(QString::number(stakeId), t.text(TextRole::titleSmall), this), Qt::AlignLeft,
                                 this));
    summary->addStretch(1);
    // This box stays for the dialog's life and serves as the slot for the total: load() empties
    // its layout and puts the amount where the placeholder was.
    auto *total = new QWidget(this);
    m_totalSlot = new QVBoxLayout(total);
    m_totalSlot->setContentsMargins(0, 0, 0, 0);
    // Until the entries are summed.
    m_totalSlot->addWidget(new ui::ShimmerText(QStringLiteral("0.0000"), t.text(TextRole::bodyMedium), total));
    summary->addWidget(labelOver(QStringLiteral("Total Reward"), total, Qt::AlignRight, this));
    column->addLayout(summary);

    // Rows are keyed by the entry's own index, not by their place in the list.
    m_model = new RowModel([](const stake_rows::RewardRow &row) { return row.index; }, this);
    m_list = new ui::VisibleRowsView(this);
    m_list->setObjectName(QStringLiteral("rewardList"));
    m_list->setModel(m_model);
    m_list->setRows([this](int row) { return entryCard(row); }, [](int) { return 0; });
    column->addWidget(m_list, 1);
    // Started last, because load() writes to the total's slot and the model created above.
    async::startDetached(load(entries), QStringLiteral("Reward History"));
}

// Takes the entries by value: the constructor's reference may be gone by the time the coroutine
// resumes, while a parameter held by value lives in the coroutine's frame.
QCoro::Task<void> RewardHistoryView::load(QJsonArray entries)
{
    // The dialog can be closed while the worker runs. The pointer then turns null, and nothing of
    // the view may be touched after the wait.
    QPointer<RewardHistoryView> self(this);
    auto work = [entries] { return stake_rows::rewardHistory(entries); };
    stake_rows::RewardHistory history = co_await async::offThread(std::move(work));
    if (!self)
        co_return;
    // A layout item does not own its widget, so both are deleted. Without the first delete the
    // placeholder would stay visible under the total.
    while (QLayoutItem *item = m_totalSlot->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    QWidget *total = coins(history.total, m_ticker, m_totalSlot->parentWidget());
    total->setObjectName(QStringLiteral("totalReward"));
    m_totalSlot->addWidget(total);
    // The rows are moved into the model, and what it held before is released on a worker.
    async::releaseOffThread(m_model->resetRows(std::move(history.rows)));
    // Set last, so isReady() cannot be true while the placeholder or the old rows are still shown.
    m_ready = true;
}

// The width equals the minimum set in the constructor, so just the height depends on the window.
QSize RewardHistoryView::sizeHint() const
{
    return {ui::Sizes::wPx(60), ui::Sizes::recorded().height()};
}

QWidget *RewardHistoryView::showRow(int row) const
{
    return m_list->showRow(row);
}

// Builds the card for one row. The gap between cards is the outer widget's bottom margin and so
// belongs to the row itself.
QWidget *RewardHistoryView::entryCard(int index)
{
    const auto &t = brevane_theme::theme();
    // A reference into the model, good while the card is being built. What the button needs later
    // is copied into its handler, since a reset may replace the row before the click.
    const stake_rows::RewardRow &entry = m_model->rowAt(index);
    auto *outer = new QWidget;
    auto *spacing = new QVBoxLayout(outer);
    spacing->setContentsMargins(0, 0, 0, ui::Sizes::hPx(0.8));
    QWidget *card = stake_lines::surfaceCard(QStringLiteral("rewardEntry%1").arg(entry.index), 10, outer);
    spacing->addWidget(card);
    auto *row = new QHBoxLayout(card);
    row->addWidget(labelOver(QStringLiteral("Date"), ui::textLabel(entry.date, t.text(TextRole::bodySmall), card),
                             Qt::AlignLeft, card));
    row->addStretch(1);
    row->addWidget(coins(entry.amount, m_ticker, card));
    row->addStretch(1);
    QPushButton *view = ui::outlinedButton(QStringLiteral("View"), t.colorScheme.primary, card);
    view->setObjectName(QStringLiteral("viewButton"));
    // An entry without a hash keeps its button, greyed out, so the cards line up. The handler is
    // connected only when there is a hash to open.
    view->setEnabled(entry.hash.has_value());
    if (entry.hash)
        connect(view, &QPushButton::clicked, this, [onView = m_onView, h = *entry.hash] { onView(h); });
    row->addWidget(view);
    return outer;
}
