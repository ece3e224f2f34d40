#pragma once
// Shared setup of the contract tests on the local chain.
#include <QString>

#include "core/abi/ContractAbi.h"
#include "core/common/BigInt.h"
#include "core/eth/Contract.h"
#include "core/eth/Hex.h"
#include "core/settings/InstallSettings.h"
#include "support/Contracts.h"
#include "support/Deploy.h"
#include "support/Ganache.h"

namespace contract_tests {

using testing_support::Ganache;

inline const BigInt kOneToken = BigInt("1000000000000000000");
inline const BigInt kMaxUint256 = (BigInt(1) << 256) - 1;

// A fresh address per call keeps balances independent on the shared chain.
inline QString freshAddress()
{
    static int n = 0x100;
    return QStringLiteral("0x%1").arg(++n, 40, 16, QLatin1Char('0'));
}

inline eth::JsonRpcClient clientOf(const Ganache &chain)
{
    return eth::JsonRpcClient(QUrl(chain.rpcUrl()));
}

// A test contract's binding over its own compiled ABI.
inline eth::Contract contractOf(const Ganache &chain, const QString &artifact, const QString &address)
{
    return eth::Contract(ethabi::ContractAbi::fromJson(testing_support::contractArtifact(artifact).abi),
                         eth::Address::parse(address), clientOf(chain));
}

// The token's balance as the chain holds it, read without the code under test.
inline BigInt tokenUnits(const Ganache &chain, const QString &token, const QString &holder)
{
    const QString data = "0x70a08231" + QString(24, u'0') + holder.mid(2);
    const QJsonObject call{{"to", token}, {"data", data}};
    return eth::fromQuantity(chain.rpc("eth_call", {call, "latest"}).toString());
}

// Sets an installation setting for one scope.
struct SettingFor
{
    QString key;
    QString previous;
    SettingFor(QString k, const QString &value) : key(std::move(k)), previous(InstallSettings::instance().value(key))
    {
        InstallSettings::instance().setValue(key, value);
    }
    ~SettingFor() { InstallSettings::instance().setValue(key, previous); }
};

} // namespace contract_tests
