#pragma once
// ERC-20 requests on one JSON-RPC client, over the ABI asset
// "packages/web3_wallet_backend/assets/abis/erc20.abi.json". Used by
// web3_wallet_backend::Token; every method throws on failure and leaves texts
// and logging to it.
#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

#include "core/abi/ContractAbi.h"
#include "core/common/BigInt.h"
#include "core/eth/Address.h"
#include "core/eth/Contract.h"
#include "core/eth/JsonRpcClient.h"
#include "core/eth/PrivateKey.h"
#include "core/eth/TxSender.h"
#include "core/wallet/TokenDetail.h"

// The text of the ABI asset; empty when it cannot be read.
[[nodiscard]] QString loadAbi();

class ERC20TokenService
{
public:
    explicit ERC20TokenService(eth::JsonRpcClient client);

    // The parsed ABI asset (read once). Throws ethabi::AbiError.
    static std::shared_ptr<const ethabi::ContractAbi> abi();

    // balanceOf(holder), in base units.
    [[nodiscard]] QCoro::Task<BigInt> getBalance(eth::Address holder, eth::Address contract) const;
    // name(), symbol(), decimals() in this order.
    [[nodiscard]] QCoro::Task<web3_wallet_backend::TokenDetail> getDetail(eth::Address contract) const;
    // decimals(); nothing when the contract does not answer it (a revert or an
    // answer that does not decode). Failures to reach the node are thrown.
    [[nodiscard]] QCoro::Task<std::optional<int>> getDecimals(eth::Address contract) const;
    // "eth_gasPrice", then "eth_estimateGas" {from, to: contract, data:
    // transfer(recipient, amount)}.
    [[nodiscard]] QCoro::Task<eth::GasEstimate> getEstGasFee(BigInt amount, eth::Address sender, eth::Address recipient,
                                                             eth::Address contract) const;
    // A signed transfer(recipient, amount) to the contract, for the chain
    // `chainId`; the hash.
    [[nodiscard]] QCoro::Task<QString> transfer(BigInt amount, eth::PrivateKey key, eth::Address recipient,
                                                eth::Address contract, BigInt chainId, eth::BroadcastHooks hooks = {}) const;

private:
    eth::Contract contractAt(eth::Address contract) const;

    eth::JsonRpcClient m_client;
};
