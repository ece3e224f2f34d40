#pragma once
// Shares of the window the NFT screen's parts are sized by ("10 % of the
// window's height"), from the recorded window size (1000 x 600 before one).
#include <cmath>

#include "ui/theme/Sizes.h"

namespace nft_sizes {

inline int ofWidth(double percent)
{
    const int width = ui::Sizes::recorded().width() > 0 ? ui::Sizes::recorded().width() : 1000;
    return int(std::lround(width * percent / 100.0));
}

inline int ofHeight(double percent)
{
    const int height = ui::Sizes::recorded().height() > 0 ? ui::Sizes::recorded().height() : 600;
    return int(std::lround(height * percent / 100.0));
}

} // namespace nft_sizes
