#pragma once
// A read that must end by a deadline (a screen's own read before a write:
// a fee estimate, a balance, an allowance), and how its failure is told.
#include <QString>

#include <chrono>
#include <exception>
#include <optional>

#include "core/eth/JsonRpcClient.h"
#include "core/eth/RpcError.h"

namespace eth {

using Deadline = std::chrono::steady_clock::time_point;

// A client of the node at `rpcUrl` whose calls end by `deadline`, the waits at
// the node's rate gate included (JsonRpcClient::until); without one, the
// client's own time-out alone.
[[nodiscard]] JsonRpcClient boundedClient(const QString &rpcUrl, std::optional<Deadline> deadline);

// A rate limit that outlasted the client's tries at the node's gate, or that
// would have held a bounded call past its deadline: the request never
// reached the node.
[[nodiscard]] bool isRateLimitError(const RpcError &error);

// The failure of a read as the user reads it: a rate limit says that the
// node kept asking to wait ("The node kept asking to wait (HTTP error 429
// (Too Many Requests))"); any other failure its own text (errorText).
[[nodiscard]] QString readFailureText(const std::exception &error);

} // namespace eth
