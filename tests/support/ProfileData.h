#pragma once
// The local network profile's wallet data across a restart whose ports
// moved (one was taken by another program meanwhile): the chains are kept,
// and the addresses the wallet's database stored with the old ports (its
// chain rows' nodes and explorers, the token server's pictures) are moved
// to the new ones, so the wallet, its history, NFTs and stakes stay.
#include <QHash>
#include <QString>

#include "support/LocalNetwork.h"

namespace testing_support {

// The ports of `before` that are another one in `now`: old to new.
QHash<quint16, quint16> movedPorts(const LocalNetwork::Ports &before, const LocalNetwork::Ports &now);

// Rewrites every "127.0.0.1:<port>" stored in the database file whose port
// `moved` names to its new port; the number of values changed. Throws
// std::runtime_error when the file cannot be read or written.
int moveLoopbackPorts(const QString &databaseFile, const QHash<quint16, quint16> &moved);

} // namespace testing_support
