#pragma once
// The tiles of the phrase check: the asked word among other words of the same
// phrase, each word at most once, in random order.
#include <QList>
#include <QString>
#include <QStringList>

#include "app/modules/home/onboarding/OnboardingRandom.h"

namespace onboarding_tiles {

struct VerifyTile
{
    enum Status { notAnswered = 0, right = 1, wrong = 2 };
    QString word;
    int status = notAnswered;
    bool operator==(const VerifyTile &) const = default;
};

inline constexpr int kMaxTiles = 9;

// As many tiles as the phrase has distinct words, at most nine: the word at
// `index` and others drawn at random positions of the phrase (a word already
// on a tile is drawn again), then shuffled. Fewer distinct words mean fewer
// tiles, so a phrase with repeated words cannot keep the drawing going.
QList<VerifyTile> pickTiles(const QStringList &words, int index, OnboardingRandom &random);

} // namespace onboarding_tiles
