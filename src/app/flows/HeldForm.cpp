/*
 * Keeps at most one held write for a form and signals when another takes its place or none is
 * left. Setting the scope, setting a remembered write and each FollowedWrites::changed all end in
 * refresh, which picks the write and swaps the wait that supplies its word. A remembered write
 * goes before a followed one. The notice and the cancel read what refresh left, so a cancel's own
 * progress needs only a redraw.
 */
#include "app/flows/HeldForm.h"

#include "app/flows/FollowedWait.h"
#include "app/flows/HeldCancel.h"
#include "core/common/Async.h"

namespace flows {

HeldForm::HeldForm(QString kind, QObject *parent) : QObject(parent), m_kind(std::move(kind))
{
    connect(&FollowedWrites::instance(), &FollowedWrites::changed, this, &HeldForm::refresh);
    connect(&HeldCancels::instance(), &HeldCancels::changed, this, [this](const QString &hash) {
        if (m_held && m_held->hash == hash.toLower())
            emit changed();
    });
}

void HeldForm::setScope(const QString &wallet, const QStringList &chainIds)
{
    setScope(m_kind, wallet, chainIds);
}

void HeldForm::setScope(const QString &kind, const QString &wallet, const QStringList &chainIds)
{
    m_kind = kind;
    m_wallet = wallet;
    m_chainIds = chainIds;
    refresh();
}

void HeldForm::holdRemembered(std::optional<HeldCancel> remembered, WriteLabel label)
{
    m_remembered = std::move(remembered);
    m_rememberedLabel = std::move(label);
    refresh();
}

QString HeldForm::notice() const
{
    return m_held ? heldNotice(*m_held, m_word) : QString();
}

bool HeldForm::canCancel() const
{
    return m_held && cancelOffered(m_held->hash);
}

void HeldForm::cancel(QPointer<QWidget> context)
{
    if (!canCancel())
        return;
    // The remembered write brings its own rows, signed bytes and entry callbacks; a followed one
    // has its rows read from the store first.
    if (m_remembered && m_remembered->hash.toLower() == m_held->hash)
        async::startDetached(cancelHeld(*m_remembered, std::move(context), QPointer<QObject>(this)),
                             QStringLiteral("Cancel"));
    else
        async::startDetached(cancelHeld(*m_held, std::move(context), QPointer<QObject>(this)), QStringLiteral("Cancel"));
}

void HeldForm::refresh()
{
    std::optional<HeldWrite> held;
    if (m_remembered)
        held = HeldWrite{m_rememberedLabel, m_remembered->wallet.walletAddress, m_remembered->chain.chainId,
                         m_remembered->hash.toLower()};
    else if (!m_kind.isEmpty() && !m_wallet.isEmpty() && !m_chainIds.isEmpty())
        held = FollowedWrites::instance().heldBy(m_kind, m_wallet, m_chainIds);
    const QString before = m_held ? m_held->hash : QString();
    const QString now = held ? held->hash : QString();
    m_held = std::move(held);
    // The same hash keeps its wait and stays silent, so changes to other writes cause no redraw
    // here.
    if (before == now)
        return;
    delete m_word.data();
    if (m_held) {
        m_word = new FollowedWait(m_held->hash, this);
        connect(m_word, &FollowedWait::changed, this, &HeldForm::changed);
    } else {
        // Only a hold that ends with no successor frees the form: going from one hash to another
        // emits changed alone.
        emit freed(before);
    }
    emit changed();
}

QString heldNotice(const HeldWrite &write, const FollowedWait *word)
{
    return withWord(withWord(heldNote(write), cancelNote(write.hash)), word ? word->word() : QString());
}

} // namespace flows
