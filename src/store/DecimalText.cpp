#include "store/DecimalText.h"

#include <exception>

#include "core/decimal/Big.h"

namespace decimal_text {

bool sameValue(const QString &a, const QString &b)
{
    if (a == b)
        return true;
    try {
        return Big(a).eq(Big(b));
    } catch (const std::exception &) {
        return false; // one of them is no number: the texts differ
    }
}

} // namespace decimal_text
