#pragma once
// The one reading of a gas estimate, for every write and every fee shown
// before one: "eth_estimateGas", checked against what the chain takes. An
// estimate above the gas limit of the chain's latest block fits no block,
// so no transaction can use it: it is the node's error, never a value to
// confirm (an estimate of 2^256-1 gas offered a fee of 1.16e68 coins).
#include <QCoroTask>
#include <QJsonObject>

#include <optional>

#include "core/common/BigInt.h"
#include "core/eth/JsonRpcClient.h"
#include "core/eth/RpcError.h"

namespace eth {

// "eth_estimateGas" [call], then the latest block's gas limit
// ("eth_getBlockByNumber" ["latest", false], its "gasLimit"), unless the
// limit the node named within the last minute holds the estimate (a
// refusal is always of a limit read just now). Throws RpcError: the calls'
// own, or gasBeyondBlock's.
[[nodiscard]] QCoro::Task<BigInt> estimateGas(JsonRpcClient client, QJsonObject call);

// Forgets the block gas limits nodes named (tests: a later test's node may
// get an earlier one's address).
void forgetGasLimits();

// The error of an estimate of `gas` on a chain whose blocks hold
// `blockGasLimit`; nothing when a block holds it.
[[nodiscard]] std::optional<RpcError> gasBeyondBlock(const BigInt &gas, const BigInt &blockGasLimit);

} // namespace eth
