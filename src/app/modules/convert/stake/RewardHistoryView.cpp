#include "app/modules/convert/stake/RewardHistoryView.h"

#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/modules/convert/stake/StakeLines.h"
#include "app/modules/convert/stake/StakeRules.h"
#include "ui/assets/AssetsImagesGen.h"
#include "ui/assets/SvgIcon.h"
#include "ui/theme/Sizes.h"
#include "ui/theme/ThemeData.h"
#include "ui/utils/CUtilWidgets.h"
#include "ui/widgets/IconButton.h"
#include "ui/widgets/TextLabel.h"
#include "ui/widgets/VerticalScroll.h"

using brevane_theme::TextRole;

namespace {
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

QWidget *coins(const Big &amount, const QString &ticker, QWidget *parent)
{
    return stake_lines::amountWithTicker(amount.toStringAsFixed(18), ticker, parent, TextRole::bodyMedium);
}
} // namespace

RewardHistoryView::RewardHistoryView(qint64 stakeId, const QJsonArray &entries, const QString &ticker,
                                     std::function<void(const QString &hash)> onView, QWidget *parent)
    : ui::DialogCard(parent)
{
    const auto &t = brevane_theme::theme();
    setObjectName(QStringLiteral("rewardHistory"));
    setMinimumSize(ui::Sizes::wPx(60), ui::Sizes::hPx(50));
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
    header->addSpacing(back->sizeHint().width());
    column->addLayout(header);

    auto *summary = new QHBoxLayout();
    summary->addWidget(labelOver(QStringLiteral("Stake ID: "),
                                 ui::textLabel(QString::number(stakeId), t.text(TextRole::titleSmall), this), Qt::AlignLeft,
                                 this));
    summary->addStretch(1);
    QWidget *total = coins(stake_rules::rewardTotal(entries), ticker, this);
    total->setObjectName(QStringLiteral("totalReward"));
    summary->addWidget(labelOver(QStringLiteral("Total Reward"), total, Qt::AlignRight, this));
    column->addLayout(summary);

    QScrollArea *scroll = ui::verticalScroll(this);
    auto *list = new QWidget;
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(ui::Sizes::hPx(0.8));
    int i = 0;
    for (const QJsonValue &value : entries) {
        const QJsonObject entry = value.toObject();
        auto *card = new QWidget(list);
        card->setObjectName(QStringLiteral("rewardEntry%1").arg(i++));
        card->setAttribute(Qt::WA_StyledBackground);
        card->setStyleSheet(QStringLiteral("#%1 { background: %2; border-radius: 10px; }")
                                .arg(card->objectName(), t.colorScheme.surface.name()));
        auto *row = new QHBoxLayout(card);
        row->addWidget(labelOver(QStringLiteral("Date"),
                                 ui::textLabel(entry.value(QLatin1String("rewardDate")).toVariant().toString(),
                                               t.text(TextRole::bodySmall), card),
                                 Qt::AlignLeft, card));
        row->addStretch(1);
        row->addWidget(coins(stake_rules::rewardAmount(entry), ticker, card));
        row->addStretch(1);
        auto *view = new QPushButton(QStringLiteral("View"), card);
        view->setObjectName(QStringLiteral("viewButton"));
        const std::optional<QString> hash = stake_rules::rewardHash(entry);
        view->setEnabled(hash.has_value());
        if (hash)
            connect(view, &QPushButton::clicked, this, [onView, h = *hash] { onView(h); });
        row->addWidget(view);
        rows->addWidget(card);
    }
    rows->addStretch(1);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);
}
