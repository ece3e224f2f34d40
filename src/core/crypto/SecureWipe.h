#pragma once
// Wiping of secret bytes (keys, seeds, plain secrets) held in byte arrays.
#include <QByteArray>

#include <openssl/crypto.h>

namespace crypto {

// Overwrites the bytes in place, then empties the array.
inline void wipe(QByteArray &bytes)
{
    if (!bytes.isEmpty())
        OPENSSL_cleanse(bytes.data(), static_cast<size_t>(bytes.size()));
    bytes.clear();
}

// Wipes the referenced array when the scope ends, whichever way it ends.
class WipeOnExit
{
public:
    explicit WipeOnExit(QByteArray &bytes) : m_bytes(bytes) {}
    ~WipeOnExit() { wipe(m_bytes); }
    WipeOnExit(const WipeOnExit &) = delete;
    WipeOnExit &operator=(const WipeOnExit &) = delete;

private:
    QByteArray &m_bytes;
};

} // namespace crypto
