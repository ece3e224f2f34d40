/*
 * Hashes bytes with Qt's QCryptographicHash and returns the raw digest.
 */
#include "core/eth/Keccak.h"

#include <QCryptographicHash>

namespace eth {

QByteArray keccak256(QByteArrayView data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Keccak_256);
}

} // namespace eth
