#pragma once
// Small helpers shared by the codec tests.
#include "core/abi/AbiError.h"
#include "core/abi/AbiValue.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace ethabi {
// Readable values in gtest failure messages.
inline void PrintTo(const Value &v, std::ostream *os)
{
    *os << v.debugText().toStdString();
}
} // namespace ethabi

namespace abi_test {

// Hex text without "0x", words may be split by spaces or new lines.
inline QByteArray bytes(const char *hex)
{
    QByteArray text(hex);
    text.replace(' ', "").replace('\n', "");
    if (text.startsWith("0x"))
        text = text.mid(2);
    return QByteArray::fromHex(text);
}

inline QString hex(const QByteArray &data)
{
    return QString::fromLatin1(data.toHex());
}

inline BigInt big(const char *decimal)
{
    return BigInt(decimal);
}

// The text of the AbiError the call throws; fails the test when it throws
// nothing.
inline QString errorOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const ethabi::AbiError &e) {
        return e.message();
    }
    ADD_FAILURE() << "expected an AbiError";
    return {};
}

} // namespace abi_test
