#pragma once
// The wallet card of the home screen's list: name, short address and public
// key, the dollar balance, and on the right a segment of a slowly turning
// disc (one turn every 150 s) that the home screen starts and stops.
#include <QMargins>
#include <QString>

#include <optional>

#include "ui/widgets/MainCard.h"

class QLabel;

namespace ui {

class ShownClock;

// The balance as shown: "$" and the text before the first ".", then "." and
// the text after the last "." cut to 4 characters ("" when there is no ".");
// a text that is no amount (words saying it is not read yet) as it is.
struct WalletCardBalance
{
    QString whole;
    QString fraction;
    bool operator==(const WalletCardBalance &) const = default;
};

class DesktopWalletCard : public MainCard
{
    Q_OBJECT
public:
    static constexpr qreal kFullTurn = 6.283184;
    static constexpr int kTurnMs = 150000;

    // `balance` is the wallet's total in dollars as decimal text ("0" when
    // there is none). The disc turns from the moment the card is shown.
    DesktopWalletCard(const QString &name, const QString &balance, const QString &address, const QString &publicKey,
                      bool showPublicKey = true, bool showBalance = true, QMargins margin = {}, QWidget *parent = nullptr);

    static WalletCardBalance balanceParts(const QString &balance);
    // Shows a new total without making the card again (the disc turns on).
    void setBalance(const QString &balance);
    // The balance as shown ("$12.5678"); "" when the card shows none.
    QString balanceText() const;

    // The disc turns on from its present angle / stops where it is.
    void startAnimation();
    void stopAnimation();
    bool isTurning() const;
    // The disc's angle in radians, 0 to kFullTurn.
    qreal angle() const;
    // Where the disc is drawn, in the card's coordinates.
    QRect discRect() const;

    // Length of one turn for cards made from now on (tests).
    static void setTurnMsOverride(std::optional<int> ms);

private:
    QWidget *m_disc = nullptr;
    ShownClock *m_clock = nullptr;
};

} // namespace ui
