/*
 * Answers four questions to the node contract, each as one read through contract_reads, with no
 * state beyond the contract itself and no writes of its own.
 */
#include "core/contracts/NodeDao.h"

#include "core/contracts/ContractReads.h"

NodeDao::NodeDao(eth::Address address, eth::JsonRpcClient client) : m_contract(abi(), address, std::move(client)) {}

std::shared_ptr<const ethabi::ContractAbi> NodeDao::abi()
{
    static const auto parsed = std::make_shared<const ethabi::ContractAbi>(
        ethabi::ContractAbi::fromFile(QStringLiteral(":/abis/node.abi.json")));
    return parsed;
}

QCoro::Task<BigInt> NodeDao::getLiteKeySlots() const
{
    return contract_reads::integer(m_contract, QStringLiteral("getLiteKeySlots"), {});
}

QCoro::Task<BigInt> NodeDao::getTrialKeySlots() const
{
    return contract_reads::integer(m_contract, QStringLiteral("getTrialKeySlots"), {});
}

QCoro::Task<eth::Address> NodeDao::referCodeData(QString code) const
{
    // The zero address parses like another address, so callers must compare with it before
    // treating the result as an owner.
    return contract_reads::address(m_contract, QStringLiteral("referCodeData"), {code});
}

QCoro::Task<BigInt> NodeDao::getKeyType(eth::Address wallet) const
{
    // The raw integer is passed on, without mapping it to a kind of key.
    return contract_reads::integer(m_contract, QStringLiteral("getKeyType"), {wallet.toHex()});
}
