#pragma once
#include <QByteArray>
#include <QByteArrayView>

namespace eth {

// The Ethereum Keccak-256 (original padding, not SHA3-256): 32 bytes.
QByteArray keccak256(QByteArrayView data);

} // namespace eth
