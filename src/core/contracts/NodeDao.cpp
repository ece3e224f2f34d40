#include "core/contracts/NodeDao.h"

namespace {
QCoro::Task<BigInt> readInteger(eth::Contract contract, QString function, ethabi::Value::List args)
{
    const ethabi::Value answer = co_await contract.readOne(std::move(function), std::move(args));
    co_return answer.toInteger();
}
QCoro::Task<eth::Address> readAddress(eth::Contract contract, QString function, ethabi::Value::List args)
{
    const ethabi::Value answer = co_await contract.readOne(std::move(function), std::move(args));
    co_return eth::Address::parse(answer.toString());
}
} // namespace

NodeDao::NodeDao(eth::Address address, eth::JsonRpcClient client) : m_contract(abi(), address, std::move(client)) {}

std::shared_ptr<const ethabi::ContractAbi> NodeDao::abi()
{
    static const auto parsed =
        std::make_shared<const ethabi::ContractAbi>(ethabi::ContractAbi::fromFile(QStringLiteral(":/abis/node.abi.json")));
    return parsed;
}

QCoro::Task<BigInt> NodeDao::getLiteKeySlots() const
{
    return readInteger(m_contract, QStringLiteral("getLiteKeySlots"), {});
}

QCoro::Task<BigInt> NodeDao::getTrialKeySlots() const
{
    return readInteger(m_contract, QStringLiteral("getTrialKeySlots"), {});
}

QCoro::Task<eth::Address> NodeDao::referCodeData(QString code) const
{
    return readAddress(m_contract, QStringLiteral("referCodeData"), {code});
}

QCoro::Task<BigInt> NodeDao::getKeyType(eth::Address wallet) const
{
    return readInteger(m_contract, QStringLiteral("getKeyType"), {wallet.toHex()});
}
