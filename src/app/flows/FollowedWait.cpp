#include "app/flows/FollowedWait.h"

#include "core/utils/Web3Utils.h"

namespace flows {

FollowedWait::FollowedWait(QString hash, QObject *parent) : QObject(parent), m_hash(hash.toLower()), m_watch(m_hash)
{
    // Its own word, or that of a write it may wait behind.
    connect(&eth::FollowWords::instance(), &eth::FollowWords::changed, this, &FollowedWait::refresh);
    // "sent again in 40 s" counts down while it is shown.
    m_tick.setInterval(std::chrono::seconds(1));
    connect(&m_tick, &QTimer::timeout, this, &FollowedWait::refresh);
    refresh();
}

void FollowedWait::refresh()
{
    const QString text = followedWords(m_hash);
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

QString waitsBehindText(const eth::WaitedBehind &behind)
{
    return QStringLiteral("Waits behind %1 (nonce %2), which the node has not taken: %3")
        .arg(web3_wallet_backend::Utils::shortForm(behind.hash, 8), QString::fromStdString(behind.nonce.str()),
             behind.answer);
}

QString followedWords(const std::optional<eth::FollowWord> &word, const std::optional<eth::WaitedBehind> &behind,
                      std::chrono::steady_clock::time_point now)
{
    const QString own = word ? eth::followNotice(*word, now) : QString();
    if (!behind)
        return own;
    return own.isEmpty() ? waitsBehindText(*behind) : own + u'\n' + waitsBehindText(*behind);
}

QString followedWords(const QString &hash)
{
    return followedWords(eth::FollowWords::instance().of(hash), eth::waitedBehind(hash), std::chrono::steady_clock::now());
}

} // namespace flows
