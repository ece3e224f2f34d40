/*
 * Puts the asked word down first, so it is surely among the tiles, fills up with other words and
 * shuffles last, so its place does not tell which one is asked.
 */
#include "app/modules/home/onboarding/VerifyTiles.h"

#include <QSet>

#include <algorithm>
#include <utility>

namespace onboarding_tiles {

QList<VerifyTile> pickTiles(const QStringList &words, int index, OnboardingRandom &random)
{
    if (index < 0 || index >= words.size())
        return {};
    // Twelve words with ten distinct give min(9, 10) = 9 tiles; with five distinct, five.
    const int wanted = std::min<int>(kMaxTiles, static_cast<int>(QSet<QString>(words.begin(), words.end()).size()));
    QList<VerifyTile> tiles{{words.at(index)}};
    QSet<QString> shown{words.at(index)};
    while (tiles.size() < wanted) {
        const QString &word = words.at(random.bounded(static_cast<int>(words.size())));
        if (shown.contains(word))
            continue;
        shown.insert(word);
        tiles.append({word});
    }
    // Fisher-Yates: every order equally likely.
    for (int i = static_cast<int>(tiles.size()) - 1; i > 0; --i)
        std::swap(tiles[i], tiles[random.bounded(i + 1)]);
    return tiles;
}

} // namespace onboarding_tiles
