#pragma once
// Loopback ports for the test peers.
#include <QString>
#include <QtGlobal>

namespace testing_support {

// A loopback port nothing listens on now; throws when none is free.
quint16 freeLoopbackPort();
// "http://127.0.0.1:<port>" where nothing listens.
QString closedOrigin();

} // namespace testing_support
