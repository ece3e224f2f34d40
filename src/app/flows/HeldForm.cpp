#include "app/flows/HeldForm.h"

#include "app/flows/FollowedWait.h"

namespace flows {

HeldForm::HeldForm(QString kind, QObject *parent) : QObject(parent), m_kind(std::move(kind))
{
    connect(&FollowedWrites::instance(), &FollowedWrites::changed, this, &HeldForm::refresh);
}

void HeldForm::setScope(const QString &wallet, const QStringList &chainIds)
{
    m_wallet = wallet;
    m_chainIds = chainIds;
    refresh();
}

QString HeldForm::notice() const
{
    if (!m_held)
        return {};
    return withWord(heldNote(*m_held), m_word ? m_word->word() : QString());
}

void HeldForm::refresh()
{
    std::optional<HeldWrite> held;
    if (!m_wallet.isEmpty() && !m_chainIds.isEmpty())
        held = FollowedWrites::instance().heldBy(m_kind, m_wallet, m_chainIds);
    const QString before = m_held ? m_held->hash : QString();
    const QString now = held ? held->hash : QString();
    m_held = std::move(held);
    if (before == now)
        return;
    delete m_word.data();
    if (m_held) {
        m_word = new FollowedWait(m_held->hash, this);
        connect(m_word, &FollowedWait::changed, this, &HeldForm::changed);
    }
    emit changed();
}

} // namespace flows
