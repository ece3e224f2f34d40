#pragma once
#include <QByteArray>

namespace crypto {

// `count` bytes from the system's secure random source (OpenSSL RAND_bytes);
// throws when the source fails.
QByteArray randomBytes(int count);

} // namespace crypto
