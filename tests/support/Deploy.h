#pragma once
// Deploys a compiled test contract (Contracts.h) with constructor arguments.
#include <QString>

#include "core/abi/AbiValue.h"
#include "support/Ganache.h"

namespace testing_support {

// The artifact's creation code followed by the encoded arguments, deployed
// from account `fromIndex`; the new contract's lower-case address. Throws
// std::runtime_error (or ethabi::AbiError for arguments that do not fit).
QString deployTestContract(const Ganache &chain, const QString &name, const ethabi::Value::List &args = {},
                           int fromIndex = 0);

} // namespace testing_support
