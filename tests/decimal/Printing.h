#pragma once
// Readable failure messages for Big values and texts in this program's tests.
#include <ostream>

#include <QString>

#include "core/decimal/Big.h"

inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

inline void PrintTo(const Big &value, std::ostream *os)
{
    *os << value.toString().toStdString() << " (s=" << value.s() << ", e=" << value.e() << ")";
}
