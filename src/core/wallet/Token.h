#pragma once
// The wallet's ERC-20 operations. Stateless: each operation opens its own
// JSON-RPC client for the RPC URL it is given. Apart from the parse errors
// and the fee estimates noted below, nothing throws: failures become the
// documented result and a debug-log line.
//
// Amounts use the token's own decimals: the caller's `decimals` when given
// (0..255), else the token's decimals(), else 18 when the contract does not
// answer decimals().
#include <QCoroTask>
#include <QString>

#include <optional>

#include "core/common/BigInt.h"
#include "core/eth/BoundedRead.h"
#include "core/eth/TxSender.h"
#include "core/wallet/TokenDetail.h"

namespace web3_wallet_backend {

class Token
{
public:
    // The holder's balance as exact decimal text with as many fraction digits
    // as the token has decimals; nothing on a failed request. Throws
    // eth::FormatError before any request for an unreadable address.
    [[nodiscard]] static QCoro::Task<std::optional<QString>>
    getTokenBalance(QString contract, QString holder, QString rpcUrl, std::optional<int> decimals = std::nullopt);

    // The holder's balance in base units and the token's decimals (the
    // caller's, else the token's), its calls ended by `deadline`
    // (eth::boundedClient): a balance that could not be read is no balance,
    // it throws the failure (eth::readFailureText tells it).
    struct Units
    {
        BigInt units;
        int decimals = 18;
    };
    [[nodiscard]] static QCoro::Task<Units> getTokenBalanceUnits(QString contract, QString holder, QString rpcUrl,
                                                                 eth::Deadline deadline,
                                                                 std::optional<int> decimals = std::nullopt);

    // Name, symbol and decimals; the empty detail (isValid false) when any of
    // them cannot be read. Throws eth::FormatError for an unreadable address.
    [[nodiscard]] static QCoro::Task<TokenDetail> getTokenDetail(QString contract, QString rpcUrl);

    // Gas of the token transfer x gas price, in whole coins, its calls ended
    // by `deadline` (eth::boundedClient). A fee that could not be estimated
    // is no fee: it throws the failure (eth::RpcError; eth::FormatError for
    // an unreadable address or amount), which eth::readFailureText tells.
    [[nodiscard]] static QCoro::Task<double> getTokenEstGasFee(QString contract, QString from, QString to, QString amount,
                                                               QString rpcUrl, std::optional<int> decimals = std::nullopt,
                                                               std::optional<eth::Deadline> deadline = std::nullopt);

    // Signs and sends a transfer of `amount` whole tokens from the key's
    // address, for the chain `chainId` (the chain row's; a node serving
    // another chain is refused before anything is signed); the hash, or
    // "Transfer Error: " and the error's text. Throws
    // eth::UnconfirmedBroadcastError when the node answered another hash.
    // `hooks` learn of the signed transaction before it is sent.
    [[nodiscard]] static QCoro::Task<QString> transferToken(QString contract, QString to, QString amount, QString privateKey,
                                                            QString rpcUrl, BigInt chainId,
                                                            std::optional<int> decimals = std::nullopt,
                                                            eth::BroadcastHooks hooks = {});

    // The call data of transfer(recipient, units). Throws ethabi::AbiError
    // for units that do not fit a uint256.
    [[nodiscard]] static QByteArray transferCallData(const eth::Address &recipient, const BigInt &units);
};

} // namespace web3_wallet_backend
