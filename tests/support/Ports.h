#pragma once
// Loopback ports for the test peers.
#include <QString>
#include <QtGlobal>

namespace testing_support {

// A loopback port nothing listens on now; throws when none is free.
quint16 freeLoopbackPort();
// "http://127.0.0.1:<port>" where nothing listens, for the whole run.
QString closedOrigin();
// Whether process `pid` itself listens on loopback `port` (Linux: its open
// sockets against the listening ones in /proc/net). Another program's server
// that answers there is not it.
bool listensOn(qint64 pid, quint16 port);

} // namespace testing_support
