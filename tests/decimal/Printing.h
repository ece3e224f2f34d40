#pragma once
// Shared by this program's tests: readable failure messages for Big values
// and texts, and the code of the BigError an action throws.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include <QString>

#include "core/decimal/Big.h"
#include "support/QStringPrinting.h"

inline void PrintTo(const Big &value, std::ostream *os)
{
    *os << value.toString().toStdString() << " (s=" << value.s() << ", e=" << value.e() << ")";
}

inline BigErrorCode errorCodeOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const BigError &error) {
        return error.code();
    }
    ADD_FAILURE() << "no BigError thrown";
    return BigErrorCode::type;
}
