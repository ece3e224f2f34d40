/*
 * Gives tests addresses that do not repeat within a process, and turns decimal amounts into
 * 18-decimal units.
 */
#include "NetworkTest.h"

#include "core/eth/Units.h"

namespace localnet_test {

QString freshAddress()
{
    static int next = 0;
    return QStringLiteral("0x00000000000000000000000000000000%1").arg(0x10ca1000 + ++next, 8, 16, QLatin1Char('0'));
}

BigInt units(const char *amount)
{
    return eth::parseEther(QString::fromLatin1(amount));
}

} // namespace localnet_test
