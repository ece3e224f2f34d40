#pragma once
// Typed reads of a function's first output, for the contract bindings.
// Failures are thrown (eth::RpcError, ethabi::AbiError, eth::FormatError).
#include <QCoroTask>
#include <QString>

#include "core/common/BigInt.h"
#include "core/eth/Contract.h"

namespace contract_reads {

[[nodiscard]] QCoro::Task<BigInt> integer(eth::Contract contract, QString function, ethabi::Value::List args);
[[nodiscard]] QCoro::Task<QString> text(eth::Contract contract, QString function, ethabi::Value::List args);
[[nodiscard]] QCoro::Task<eth::Address> address(eth::Contract contract, QString function, ethabi::Value::List args);

} // namespace contract_reads
