/*
 * Takes its draws from the seeded generator when one is set, else from the system's sources;
 * copies of a seeded object share one generator, so a draw through one copy moves the others on.
 */
#include "app/modules/home/onboarding/OnboardingRandom.h"

#include "core/crypto/Random.h"

OnboardingRandom OnboardingRandom::seededForTests(quint32 seed)
{
    OnboardingRandom random;
    random.m_seeded = std::make_shared<QRandomGenerator>(seed);
    return random;
}

QByteArray OnboardingRandom::entropy(int count)
{
    if (!m_seeded)
        return crypto::randomBytes(count);
    QByteArray bytes(count, Qt::Uninitialized);
    for (char &byte : bytes)
        byte = static_cast<char>(m_seeded->bounded(256));
    return bytes;
}

int OnboardingRandom::bounded(int upper)
{
    return m_seeded ? m_seeded->bounded(upper) : QRandomGenerator::global()->bounded(upper);
}
