#pragma once
// What a write of the wallet's own waits for below its nonce: a chain mines
// an account's transactions in nonce order, so one whose nonce is above a
// nonce group that no node has taken (the node's last word on its re-send is
// a refusal, eth::FollowWords) is not mined before that group is, nor one
// above a nonce that no transaction holds (an empty nonce: one signed past a
// count a node lied about, or above a write that was forgotten) before a
// later write fills it. Read from the kept bytes (eth::SentBytes), the last
// words and the account's mined count as a node last answered it.
#include <QList>
#include <QString>

#include <optional>

#include "core/common/BigInt.h"
#include "core/eth/SentBytes.h"

namespace eth {

// The group a write waits behind: its newest member (the one sent again),
// its nonce and the node's refusal of it.
struct WaitedBehind
{
    QString hash;
    BigInt nonce;
    QString answer;

    bool operator==(const WaitedBehind &) const = default;
};

// The lowest group of `at`'s account on its chain below `at.nonce` whose
// last word is a refusal; nothing when there is none.
[[nodiscard]] std::optional<WaitedBehind> waitedBehind(const NonceGroup &at);
// The same for the write `hash`, where its bytes are kept; nothing otherwise.
[[nodiscard]] std::optional<WaitedBehind> waitedBehind(const QString &hash);

// The account's mined count as a node of its chain last answered it to a
// follow's or a re-send's read (eth::followSent, eth::resendIfLost). Outside
// input (a node may lag or lie): it only says what a write waits for, and
// never chooses a nonce. Lives on the UI thread.
class ReadCounts
{
public:
    // A node of `chainId` counts `count` mined transactions of `from`; the
    // screens that show a write of the account hear of a change
    // (FollowWords::changed).
    static void read(const BigInt &chainId, const QString &from, const BigInt &count);
    [[nodiscard]] static std::optional<BigInt> of(const BigInt &chainId, const QString &from);
    // Forgets every count (tests).
    static void clear();
};

// Nonces `first` to `last`, both included.
struct NonceSpan
{
    BigInt first;
    BigInt last;

    bool operator==(const NonceSpan &) const = default;
};

// The empty nonces below `at`: from the account's mined count (the larger of
// the read count and one past what the wallet saw mined, MinedNonces) up to
// below `at.nonce`, those no followed write of the account holds, in spans,
// lowest first. None before a node's count was read, or when none is empty.
[[nodiscard]] QList<NonceSpan> emptyBelow(const NonceGroup &at);
// The same for the write `hash`, where its bytes are kept; none otherwise.
[[nodiscard]] QList<NonceSpan> emptyBelow(const QString &hash);

} // namespace eth
