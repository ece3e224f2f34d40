// The actions of the screen's pending entries (NodeEntry.h). Wiring an entry
// is one line here, e.g.
//   setEntryAction(NodeEntry::Withdraw, [this] { withdrawDialog(); });
#include "app/modules/node/NodeController.h"

void NodeController::registerEntryActions()
{
}

void NodeController::runEntry(NodeEntry entry)
{
    const auto it = m_entryActions.constFind(entry);
    if (it != m_entryActions.cend() && *it)
        (*it)();
}

void NodeController::setEntryAction(NodeEntry entry, std::function<void()> action)
{
    m_entryActions.insert(entry, std::move(action));
    update();
}
