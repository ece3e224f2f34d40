#pragma once
// A product card of the stake tab: the coin icon, "<ticker> Stake" with its
// payout line, the selection mark, and the stats lines (total locked amount
// and share; while they are not read "Reading…", and "Not read" once they
// could not be: never a 0). A tap anywhere runs onTap.
#include <QString>

#include <functional>
#include <optional>

#include "ui/widgets/TapArea.h"

class StakeItem : public ui::TapArea
{
    Q_OBJECT
public:
    // `notRead`: the figures could not be read (none are shown yet).
    StakeItem(QString iconUrl, QString ticker, std::optional<QString> lockedAmount, std::optional<QString> lockedPercent,
              bool notRead, bool isSelected, std::function<void()> onTap, QWidget *parent = nullptr);

private:
    QWidget *heading();
    QWidget *keyValueAmount(const std::optional<QString> &lockedAmount, const QString &ticker, bool notRead);
    QWidget *keyValue(const std::optional<QString> &lockedPercent, bool notRead);
};
