#pragma once
// Signed bytes as a damaged or edited store may hold them: RLP lists nested
// `depth` deep, the innermost empty. 38,000 levels fit in the 128 KiB a
// stored transaction may have (129,872 bytes).
#include <QByteArray>
#include <QList>
#include <QString>

#include "core/eth/Hex.h"

namespace testing_support {

inline QByteArray nestedLists(int depth)
{
    // Built from the inside out: each level's prefix says the length of
    // what it holds.
    QList<QByteArray> prefixes;
    qsizetype length = 1; // the innermost empty list
    for (int level = 1; level < depth; ++level) {
        QByteArray prefix;
        if (length <= 55) {
            prefix = QByteArray(1, char(0xc0 + length));
        } else {
            const QByteArray count = eth::toBigEndian(BigInt(length));
            prefix = QByteArray(1, char(0xf7 + count.size())) + count;
        }
        length += prefix.size();
        prefixes.append(prefix);
    }
    QByteArray out;
    out.reserve(length);
    for (auto it = prefixes.crbegin(); it != prefixes.crend(); ++it)
        out += *it;
    return out + char(0xc0);
}

// The same as stored text ("0x" and hex).
inline QString nestedListsText(int depth)
{
    return eth::toHex(nestedLists(depth));
}

} // namespace testing_support
