/*
 * Lays out one month's row as a card: a month column of fixed width, a reward column that takes
 * the spare width, and the claim button at the right. The constructor builds everything once from
 * the given row and keeps only the button and whether the month was claimable. A click just runs
 * the callback passed in, so the row knows nothing of how a claim is sent. Later changes to the
 * button go through setHeld, which weighs the hold against the stored flag.
 */
#include "app/modules/nft_claim_report/NftClaimReportItemView.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "ui/theme/Sizes.h"
#include "ui/theme/ThemeData.h"
#include "ui/utils/CUtilWidgets.h"
#include "ui/widgets/FilledButton.h"
#include "ui/widgets/MainCard.h"
#include "ui/widgets/TextLabel.h"

using brevane_theme::TextRole;

namespace {
// A grey label above its value.
QWidget *labelled(const QString &label, QWidget *value, QWidget *parent)
{
    const auto &t = brevane_theme::theme();
    auto *box = new QWidget(parent);
    auto *lines = new QVBoxLayout(box);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(ui::Sizes::hPx(0.4));
    lines->addWidget(ui::textLabel(label, t.text(TextRole::bodySmall).withColor(t.colorScheme.onSurface), box));
    // The value may arrive without a parent, as the month label does; from here the box owns it
    // and deletes it.
    value->setParent(box);
    lines->addWidget(value);
    return box;
}
int widestMonth(const QFont &font)
{
    // Measured in the label's own font, so the column follows the theme's text size.
    const QFontMetrics metrics(font);
    int widest = 0;
    for (int month = 1; month <= 12; ++month)
        widest = std::max(widest, metrics.horizontalAdvance(claim_report_rows::monthName(month)));
    return widest;
}
} // namespace

NftClaimReportItemView::NftClaimReportItemView(const claim_report_rows::MonthRow &row, std::function<void()> onClaim,
                                               QWidget *parent)
    : QWidget(parent)
{
    const auto &t = brevane_theme::theme();
    // NftClaimReportView::monthRow finds the row by this name: key "2024-3" gives
    // "claimRow_2024-3".
    setObjectName(QStringLiteral("claimRow_") + row.key);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    auto *body = new QWidget();
    auto *layout = new QHBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(ui::Sizes::wPx(2));

    QLabel *month = ui::textLabel(row.month, t.text(TextRole::titleSmall), nullptr);
    month->setObjectName(QStringLiteral("monthName"));
    // One width for every month, the widest name's: the Reward column
    // starts at the same place in every row ("September" pushed it right).
    QWidget *monthColumn = labelled(QStringLiteral("Month"), month, body);
    monthColumn->setFixedWidth(widestMonth(month->font()) + ui::Sizes::wPx(1));
    layout->addWidget(monthColumn);

    auto *amounts = new QWidget();
    amounts->setObjectName(QStringLiteral("rewardAmounts"));
    auto *amountLine = new QHBoxLayout(amounts);
    amountLine->setContentsMargins(0, 0, 0, 0);
    amountLine->setSpacing(0);
    const auto text = t.text(TextRole::bodySmall);
    amountLine->addWidget(ui::CUtil::amountValueText(amounts, row.rewardBRV));
    amountLine->addWidget(ui::textLabel(QStringLiteral(" BRV & "), text, amounts));
    amountLine->addWidget(ui::CUtil::amountValueText(amounts, row.rewardBRVN));
    amountLine->addWidget(ui::textLabel(QStringLiteral(" BRVN"), text, amounts));
    // The stretch takes the spare width, so the amounts and their units stay together at the left.
    amountLine->addStretch(1);
    layout->addWidget(labelled(QStringLiteral("Reward"), amounts, body), 1);

    m_claim = ui::filledButton(row.btnStatus ? QStringLiteral("Claim") : QStringLiteral("Claimed"), t.colorScheme.primary,
                               body);
    m_claim->setObjectName(QStringLiteral("claimButton"));
    // Kept apart from the button's enabled state, which a hold also changes: without it, the end
    // of a hold could not tell a claimed month from a claimable one.
    m_claimable = row.btnStatus;
    m_claim->setEnabled(row.btnStatus);
    m_claim->setFixedWidth(ui::Sizes::wPx(16));
    // An empty callback is accepted: the click then does nothing.
    connect(m_claim, &QPushButton::clicked, this, [onClaim = std::move(onClaim)] {
        if (onClaim)
            onClaim();
    });
    layout->addWidget(m_claim, 0, Qt::AlignVCenter);

    outer->addWidget(new ui::MainCard(body, {}, this));
}

void NftClaimReportItemView::setHeld(bool held)
{
    // A claimed month stays off even for held = false; a claimable one goes off with held = true
    // and comes back with false.
    m_claim->setEnabled(m_claimable && !held);
}
