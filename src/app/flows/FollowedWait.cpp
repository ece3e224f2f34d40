/*
 * Turns what is known about a pending write into lines of text and keeps a waiting screen's copy
 * current. A signal from FollowWords or the one-second tick calls refresh, which gathers the state
 * with waitsOf, has followedWords join it, and signals only when the text differs.
 */
#include "app/flows/FollowedWait.h"

#include "core/utils/Web3Utils.h"

namespace flows {

// The watch is built from m_hash, which is declared before it and so already holds the lower-case
// hash.
FollowedWait::FollowedWait(QString hash, QObject *parent) : QObject(parent), m_hash(hash.toLower()), m_watch(m_hash)
{
    // Its own word, or that of a write it may wait behind.
    connect(&eth::FollowWords::instance(), &eth::FollowWords::changed, this, &FollowedWait::refresh);
    // "sent again in 40 s" counts down while it is shown.
    m_tick.setInterval(std::chrono::seconds(1));
    connect(&m_tick, &QTimer::timeout, this, &FollowedWait::refresh);
    // Fills the first word at once; nobody is connected to changed() yet, so the owner reads
    // word() itself.
    refresh();
}

void FollowedWait::refresh()
{
    const QString text = followedWords(m_hash);
    // An active timer is left alone: starting it again on each call would begin its second anew.
    if (text.isEmpty())
        m_tick.stop();
    else if (!m_tick.isActive())
        m_tick.start();
    if (text == m_word)
        return;
    // Stored before the signal, so a slot that calls word() reads the new text.
    m_word = text;
    emit changed();
}

QString withWord(const QString &notice, const QString &word)
{
    return word.isEmpty() ? notice : notice + u'\n' + word;
}

QString waitsBehindText(const eth::WaitedBehind &behind)
{
    // One arg() call with three texts fills the places in a single pass, so a "%1" within the
    // node's answer stays as it is.
    return QStringLiteral("Waits behind %1 (nonce %2), which the node has not taken: %3")
        .arg(web3_wallet_backend::Utils::shortForm(behind.hash, 8), QString::fromStdString(behind.nonce.str()),
             behind.answer);
}

QString waitsForText(const QList<eth::NonceSpan> &empty)
{
    if (empty.isEmpty())
        return QString();
    // A few spans are named; a node's count may leave many between held ones.
    constexpr qsizetype kNamed = 3;
    // Spans 4-4, 7-9, 12-12 and 20-25 become "4, 7-9, 12, ...".
    QStringList named;
    for (const eth::NonceSpan &span : empty.mid(0, kNamed)) {
        const QString first = QString::fromStdString(span.first.str());
        named << (span.first == span.last ? first : first + u'-' + QString::fromStdString(span.last.str()));
    }
    if (empty.size() > kNamed)
        named << QStringLiteral("...");
    return QStringLiteral("Waits for nonce %1 below it, which no transaction of this account holds yet: the account's "
                          "next writes fill it")
        .arg(named.join(QStringLiteral(", ")));
}

Waits waitsOf(const QString &hash)
{
    return Waits{eth::FollowWords::instance().of(hash), eth::emptyBelow(hash), eth::waitedBehind(hash)};
}

QString followedWords(const Waits &waits, std::chrono::steady_clock::time_point now)
{
    QStringList lines;
    if (waits.word)
        lines << eth::followNotice(*waits.word, now);
    lines << waitsForText(waits.empty);
    if (waits.behind)
        lines << waitsBehindText(*waits.behind);
    // waitsForText answers "" when no nonce is empty, which would otherwise leave a blank line in
    // the joined text.
    lines.removeAll(QString());
    return lines.join(u'\n');
}

QString followedWords(const QString &hash)
{
    return followedWords(waitsOf(hash), std::chrono::steady_clock::now());
}

} // namespace flows
