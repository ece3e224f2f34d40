#pragma once
// Makes a second of the waits after a rate limit (Retry-After, 1 s doubling)
// `second` long for the scope, so a test meets a node's limit without
// waiting it out in real seconds.
#include <chrono>

#include "core/eth/RateGate.h"

namespace testing_support {

struct ShortRateLimitWaits
{
    std::chrono::milliseconds previous = eth::RateGate::second();
    explicit ShortRateLimitWaits(std::chrono::milliseconds second = std::chrono::milliseconds(5))
    {
        eth::RateGate::setSecond(second);
    }
    ~ShortRateLimitWaits() { eth::RateGate::setSecond(previous); }
    ShortRateLimitWaits(const ShortRateLimitWaits &) = delete;
    ShortRateLimitWaits &operator=(const ShortRateLimitWaits &) = delete;
};

} // namespace testing_support
