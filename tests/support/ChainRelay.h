#pragma once
// The step every stand-in node in front of a real chain shares: one JSON-RPC
// call passed on to the chain, and the answer the wallet gets back for it.
#include <QJsonObject>
#include <QString>

#include <QCoroTask>

namespace testing_support {

// The answer to `call` (a single JSON-RPC call object) from the chain at
// `target`: {"jsonrpc", "id", "result"}, or an error object with the chain's
// message. The chain gets the usual wait, whatever time-out the test gives
// the wallet.
QCoro::Task<QJsonObject> relayCall(QString target, QJsonObject call);

} // namespace testing_support
