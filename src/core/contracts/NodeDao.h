#pragma once
// Binding of the node contract (ABI ":/abis/node.abi.json": the four reads the
// wallet makes, chosen by name). Failures are thrown to the caller.
#include <QCoroTask>
#include <QString>

#include <memory>

#include "core/common/BigInt.h"
#include "core/eth/Contract.h"

class NodeDao
{
public:
    NodeDao(eth::Address address, eth::JsonRpcClient client);

    static std::shared_ptr<const ethabi::ContractAbi> abi();

    const eth::Contract &contract() const { return m_contract; }

    [[nodiscard]] QCoro::Task<BigInt> getLiteKeySlots() const;
    [[nodiscard]] QCoro::Task<BigInt> getTrialKeySlots() const;
    // The owner of a referral code (the zero address when nobody has it).
    [[nodiscard]] QCoro::Task<eth::Address> referCodeData(QString code) const;
    [[nodiscard]] QCoro::Task<BigInt> getKeyType(eth::Address wallet) const;

private:
    eth::Contract m_contract;
};
