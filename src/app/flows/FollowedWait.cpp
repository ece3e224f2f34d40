#include "app/flows/FollowedWait.h"

#include <chrono>

#include "core/eth/FollowWord.h"

namespace flows {

FollowedWait::FollowedWait(QString hash, QObject *parent) : QObject(parent), m_hash(hash.toLower()), m_watch(m_hash)
{
    connect(&eth::FollowWords::instance(), &eth::FollowWords::changed, this, [this](const QString &changed) {
        if (changed == m_hash)
            refresh();
    });
    // "sent again in 40 s" counts down while it is shown.
    m_tick.setInterval(std::chrono::seconds(1));
    connect(&m_tick, &QTimer::timeout, this, &FollowedWait::refresh);
    refresh();
}

void FollowedWait::refresh()
{
    const std::optional<eth::FollowWord> word = eth::FollowWords::instance().of(m_hash);
    const QString text = word ? eth::followNotice(*word, std::chrono::steady_clock::now()) : QString();
    if (text.isEmpty())
        m_tick.stop();
    else if (!m_tick.isActive())
        m_tick.start();
    if (text == m_word)
        return;
    m_word = text;
    emit changed();
}

QString withWord(const QString &notice, const QString &word)
{
    return word.isEmpty() ? notice : notice + u'\n' + word;
}

} // namespace flows
