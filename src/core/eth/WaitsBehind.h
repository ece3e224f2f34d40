#pragma once
// Which followed write a write of the wallet's own waits behind: a chain
// mines an account's transactions in nonce order, so one whose nonce is above
// a nonce group that no node has taken (the node's last word on its re-send
// is a refusal, eth::FollowWords) is not mined before that group is. Read
// from the kept bytes (eth::SentBytes) and the last words alone.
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

} // namespace eth
