#pragma once
// The reward history of one native stake: the stake id, the total paid
// (entries of status "0" left out) and one card per entry with its date, its
// amount and "View" (only for a payment whose hash is a transaction hash).
#include <QJsonArray>
#include <QString>

#include <functional>

#include "ui/dialogs/DialogCard.h"

class RewardHistoryView : public ui::DialogCard
{
    Q_OBJECT
public:
    // `onView` opens a payment's hash on the explorer.
    RewardHistoryView(qint64 stakeId, const QJsonArray &entries, const QString &ticker,
                      std::function<void(const QString &hash)> onView, QWidget *parent = nullptr);
};
