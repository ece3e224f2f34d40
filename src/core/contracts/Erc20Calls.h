#pragma once
// The ERC-20 calls, written once for both token facades (the Erc20 binding
// and ERC20TokenService): each encodes its call on the contract it is given,
// whose ABI must declare the function, and decodes the answer. Failures are
// thrown to the caller (eth::RpcError, ethabi::AbiError).
#include <QCoroTask>
#include <QString>

#include "core/common/BigInt.h"
#include "core/eth/Contract.h"

namespace erc20_calls {

// Reads ("eth_call" on "latest").
[[nodiscard]] QCoro::Task<BigInt> balanceOf(const eth::Contract &token, eth::Address holder);
[[nodiscard]] QCoro::Task<BigInt> totalSupply(const eth::Contract &token);
[[nodiscard]] QCoro::Task<BigInt> allowance(const eth::Contract &token, eth::Address owner, eth::Address spender);
[[nodiscard]] QCoro::Task<QString> name(const eth::Contract &token);
[[nodiscard]] QCoro::Task<QString> symbol(const eth::Contract &token);
[[nodiscard]] QCoro::Task<int> decimals(const eth::Contract &token);

// The gas price and gas of transfer(recipient, amount) sent by `sender`.
[[nodiscard]] QCoro::Task<eth::GasEstimate> transferFee(const eth::Contract &token, eth::Address sender,
                                                        eth::Address recipient, BigInt amount);

// Signed writes for the chain `chainId`, answering the transaction hash;
// `base` keeps its value, gas price and nonce (Contract::write).
[[nodiscard]] QCoro::Task<QString> transfer(const eth::Contract &token, eth::Address recipient, BigInt amount,
                                            eth::PrivateKey key, BigInt chainId, eth::TxRequest base = {});
[[nodiscard]] QCoro::Task<QString> approve(const eth::Contract &token, eth::Address spender, BigInt value,
                                           eth::PrivateKey key, BigInt chainId, eth::TxRequest base = {});
// The wrapped coin's deposit (base.value units of the coin) and withdraw.
[[nodiscard]] QCoro::Task<QString> deposit(const eth::Contract &token, eth::PrivateKey key, BigInt chainId,
                                           eth::TxRequest base);
[[nodiscard]] QCoro::Task<QString> withdraw(const eth::Contract &token, BigInt wad, eth::PrivateKey key, BigInt chainId);

} // namespace erc20_calls
