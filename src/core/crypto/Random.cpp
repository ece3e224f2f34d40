/*
 * Fills a new byte array from OpenSSL's generator; a zero count skips the draw and gives an empty
 * array.
 */
#include "core/crypto/Random.h"

#include <openssl/rand.h>

#include <stdexcept>

namespace crypto {

QByteArray randomBytes(int count)
{
    QByteArray out(count, Qt::Uninitialized);
    if (count > 0 && RAND_bytes(reinterpret_cast<unsigned char *>(out.data()), count) != 1)
        throw std::runtime_error("No secure random source");
    return out;
}

} // namespace crypto
