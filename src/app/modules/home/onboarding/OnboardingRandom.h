#pragma once
// Where onboarding takes its chance from: the entropy of a new recovery
// phrase, the order of the verification tiles and the avatar's seed. The
// default draws the entropy from the system's secure source; a seeded one
// repeats itself and exists for tests only.
#include <QByteArray>
#include <QRandomGenerator>

#include <memory>

class OnboardingRandom
{
public:
    OnboardingRandom() = default;
    // Every draw from one generator seeded with `seed`. Never in production.
    static OnboardingRandom seededForTests(quint32 seed);

    // `count` bytes; throws when the secure source fails.
    QByteArray entropy(int count);
    // A number in [0, upper).
    int bounded(int upper);

private:
    std::shared_ptr<QRandomGenerator> m_seeded;
};
