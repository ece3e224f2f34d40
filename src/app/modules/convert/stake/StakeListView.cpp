#include "app/modules/convert/stake/StakeListView.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/modules/convert/stake/StakeController.h"
#include "app/modules/convert/stake/StakeLines.h"
#include "app/modules/convert/stake/StakeRules.h"
#include "core/common/Async.h"
#include "core/utils/Web3Utils.h"
#include "ui/dialogs/Flickr.h"
#include "ui/theme/Sizes.h"
#include "ui/theme/ThemeData.h"
#include "ui/utils/CUtilWidgets.h"
#include "ui/widgets/NoData.h"
#include "ui/widgets/TapArea.h"
#include "ui/widgets/TextLabel.h"
#include "ui/widgets/VerticalScroll.h"

using brevane_theme::TextRole;
using stake_lines::amountWithTicker;
using stake_lines::labelledLine;

namespace {

const QString kDatePattern = QStringLiteral("dd MMM yyyy hh:mm a");

QString dateOf(const QDateTime &time)
{
    return web3_wallet_backend::Utils::parseTimestamp(time, kDatePattern);
}

QWidget *surfaceCard(const QString &name, QWidget *parent)
{
    auto *card = new QWidget(parent);
    card->setObjectName(name);
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("#%1 { background: %2; border-radius: 12px; }")
                            .arg(name, brevane_theme::theme().colorScheme.surface.name()));
    return card;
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

QString eighteen(const Big &value)
{
    return value.toStringAsFixed(18);
}

} // namespace

StakeListView::StakeListView(StakeController *controller, QWidget *parent) : QWidget(parent), m_controller(controller)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    QScrollArea *scroll = ui::verticalScroll(this);
    auto *content = new QWidget;
    m_rows = new QVBoxLayout(content);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(ui::Sizes::hPx(1));
    scroll->setWidget(content);
    layout->addWidget(scroll);
    redraw();
}

void StakeListView::redraw()
{
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        // Later: the tap that asked for this redraw may still be in a row.
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    StakeController *c = m_controller;
    QWidget *content = m_rows->parentWidget();
    if (c->isStakesLoading()) {
        auto *badge = new ui::Flickr(ui::Sizes::hPx(4), content);
        badge->setObjectName(QStringLiteral("stakesLoading"));
        m_rows->addStretch(1);
        m_rows->addWidget(badge, 0, Qt::AlignCenter);
        m_rows->addStretch(1);
        return;
    }
    int shown = 0;
    if (c->isNativeSelected()) {
        for (const StakingModel &s : c->nativeStakes())
            if (s.status == 1) {
                m_rows->addWidget(nativeCard(s, content));
                ++shown;
            }
    } else {
        const QList<StakeDetailModel> &stakes = c->programStakes();
        for (int i = 0; i < stakes.size(); ++i, ++shown)
            m_rows->addWidget(programmePanel(stakes[i], i, content));
    }
    if (shown == 0) {
        auto *none = new ui::NoData(QStringLiteral("No Stake Found"), false, content);
        none->setObjectName(QStringLiteral("noStakes"));
        m_rows->addWidget(none);
    }
    m_rows->addStretch(1);
}

QWidget *StakeListView::nativeCard(const StakingModel &stake, QWidget *parent)
{
    StakeController *c = m_controller;
    const QString ticker = c->network() ? c->network()->chainTicker : QStringLiteral("BRV");
    QWidget *card = surfaceCard(QStringLiteral("nativeStake%1").arg(stake.id), parent);
    auto *column = new QVBoxLayout(card);
    column->addWidget(stakeHeading(QStringLiteral("Stake ") + QString::number(stake.id), dateOf(stake.startTime),
                                   amountWithTicker(eighteen(stake.amount), ticker, card), card));
    auto *buttons = new QHBoxLayout();
    buttons->addStretch(1);
    auto *history = new QPushButton(QStringLiteral("Reward History"), card);
    history->setObjectName(QStringLiteral("rewardHistoryButton"));
    const QJsonArray entries = c->stakeRewards().value(stake.id);
    history->setEnabled(!entries.isEmpty());
    const qint64 id = stake.id;
    connect(history, &QPushButton::clicked, c, [c, entries, id] { c->rewardHistory(entries, id); });
    buttons->addWidget(history);
    auto *cancel = new QPushButton(QStringLiteral("Cancel Stake"), card);
    cancel->setObjectName(QStringLiteral("cancelStakeButton"));
    connect(cancel, &QPushButton::clicked, c,
            [c, id] { async::startDetached(c->withdrawStake(id), QStringLiteral("Cancel Stake")); });
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    column->addLayout(buttons);
    return card;
}

QWidget *StakeListView::programmePanel(const StakeDetailModel &stake, int position, QWidget *parent)
{
    StakeController *c = m_controller;
    const auto &t = brevane_theme::theme();
    const QString ticker = c->stakeToken() ? c->stakeToken()->tokenTicker : QStringLiteral("BRVN");
    QWidget *panel = surfaceCard(QStringLiteral("programStake%1").arg(position), parent);
    auto *column = new QVBoxLayout(panel);
    auto *header = new ui::TapArea([c, position] { c->setOpenStakeIndex(position); }, panel);
    header->setObjectName(QStringLiteral("panelHeader"));
    auto *headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    headerLayout->addWidget(stakeHeading(QStringLiteral("Stake ") + QString::number(position + 1),
                                         dateOf(QDateTime::fromMSecsSinceEpoch(stake.createdAt)),
                                         amountWithTicker(eighteen(Big(stake.amount)), ticker, header), header));
    column->addWidget(header);
    if (position != c->openStakeIndex())
        return panel;

    const Big amount(stake.amount);
    column->addWidget(
        labelledLine(QStringLiteral("Stake Term"),
                     ui::textLabel(QString::number(stake_rules::daysOf(stake.duration)) + QStringLiteral(" Days"),
                                   t.text(TextRole::bodySmall), panel),
                     panel));
    column->addWidget(labelledLine(
        QStringLiteral("Reward"),
        amountWithTicker(eighteen(StakeController::getTotalInterest(stake.duration, stake.amount, stake.interest)), ticker,
                         panel),
        panel));
    if (StakeController::isBonusQualified(stake.amount, stake.bonusMinInv))
        column->addWidget(labelledLine(
            QStringLiteral("Bonus Reward"),
            amountWithTicker(eighteen(StakeController::getBonusReward(stake.amount, stake.bonusMinInv, stake.bonus)), ticker,
                             panel),
            panel));
    const Big total = StakeController::getTotalInterest(stake.duration, stake.amount, stake.interest)
                          .add(amount)
                          .add(StakeController::getBonusReward(stake.amount, stake.bonusMinInv, stake.bonus));
    column->addWidget(labelledLine(QStringLiteral("Total Reward"), amountWithTicker(eighteen(total), ticker, panel), panel));
    column->addWidget(labelledLine(QStringLiteral("Claimed Amount"),
                                   amountWithTicker(eighteen(Big(stake.claimedAmount)), ticker, panel), panel));
    if (stake.claimedAmount > 0)
        column->addWidget(labelledLine(
            QStringLiteral("Last Claim At"),
            ui::textLabel(dateOf(QDateTime::fromMSecsSinceEpoch(stake.claimAt)), t.text(TextRole::bodySmall), panel),
            panel));
    if (stake.isClose) {
        auto *done = new QPushButton(QStringLiteral("Completed"), panel);
        done->setObjectName(QStringLiteral("completedButton"));
        done->setEnabled(false);
        done->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 8px; padding: 8px; }")
                                .arg(t.colorScheme.background.name(), t.colorScheme.primary.name()));
        column->addWidget(done);
        return panel;
    }
    auto *claim = new QPushButton(
        QStringLiteral("Claim ") + Big(stake.unClaimAmount).toStringAsFixed(4) + QLatin1Char(' ') + ticker, panel);
    claim->setObjectName(QStringLiteral("claimButton"));
    const stake_rules::ClaimAction action = stake_rules::claimAction(stake, QDateTime::currentMSecsSinceEpoch());
    claim->setEnabled(action != stake_rules::ClaimAction::None);
    connect(claim, &QPushButton::clicked, c, [c, position, action] {
        if (action == stake_rules::ClaimAction::Full)
            async::startDetached(c->totallyClaimDialog(position), QStringLiteral("Claim"));
        else if (action == stake_rules::ClaimAction::Monthly)
            async::startDetached(c->monthlyClaimDialog(position), QStringLiteral("Claim"));
    });
    column->addWidget(claim);
    return panel;
}
