#pragma once
// Encoding and decoding of values by their ABI types (head/tail layout,
// 32-byte words). Pure and synchronous; every failure is an AbiError.
#include "core/abi/AbiType.h"
#include "core/abi/AbiValue.h"

#include <QByteArray>

#include <vector>

namespace ethabi {

// Encodes the values as the tuple of the given types (as call arguments are
// encoded after the selector). Refuses a value that does not fit its type.
QByteArray encode(const std::vector<Type> &types, const Value::List &values);

// Decodes data holding the tuple of the given types. Refuses truncated or
// malformed data; bytes after the tuple are ignored.
Value::List decode(const std::vector<Type> &types, const QByteArray &data);

// The 32-byte topic of an indexed event argument: the encoded word for
// elementary static types, the Keccak-256 hash of the packed contents for
// bytes, string, arrays and tuples.
QByteArray topicFor(const Type &type, const Value &value);

} // namespace ethabi
