#pragma once
// Hex texts and JSON-RPC quantities.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include "core/common/BigInt.h"

namespace eth {

// "0x" followed by two lower-case hex digits per byte ("0x" for no bytes).
QString toHex(QByteArrayView bytes);

// Bytes of a hex text with an optional "0x"/"0X"; digits of either case.
// Throws FormatError on an odd length or a non-hex character.
QByteArray fromHex(QStringView text);

// JSON-RPC quantity: "0x" and lower-case hex without leading zeros, "0x0" for
// zero. Throws FormatError for a negative value.
QString toQuantity(const BigInt &value);

// Reads a quantity answered by a node ("0x1a"; leading zeros tolerated, at
// most kMaxQuantityLength characters: a 256-bit word). Throws FormatError for
// anything else.
constexpr qsizetype kMaxQuantityLength = 66;
BigInt fromQuantity(const QString &text);

// Unsigned big-endian bytes without leading zeros (no bytes for zero).
// Throws FormatError for a negative value.
QByteArray toBigEndian(const BigInt &value);
BigInt fromBigEndian(QByteArrayView bytes);

// Big-endian bytes left-padded with zeros to `width` bytes. Throws
// FormatError when the value is negative or does not fit.
QByteArray toBigEndianPadded(const BigInt &value, int width);

} // namespace eth
