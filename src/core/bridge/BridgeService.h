#pragma once
// The bridge contract of the home network and the two ERC-20 calls a deposit
// needs on the token itself (the handler's allowance and its approval).
//
// Amounts stay exact: the bridge fee and the deposit's fee estimate are wei,
// the allowance is token units (18 decimals), and amount texts are turned
// into units exactly (eth::parseEther). Writes answer the transaction hash or
// the failure's text; the allowance and the token balance their value or
// the failure's text (eth::readFailureText), the bridge fee 0 on a failure.
// Only the gas price, the fee estimate and the constructor throw.
#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <optional>
#include <variant>

#include "core/common/BigInt.h"
#include "core/contracts/BrevaneBridge.h"
#include "core/eth/BoundedRead.h"
#include "core/eth/JsonRpcClient.h"

class BridgeService
{
public:
    // What an approval pays above the node's gas price.
    static inline const BigInt kApprovalGasPriceExtra = BigInt(10000000000LL); // 10 gwei

    // Writes sign for `chainId`, the chain of the home network's chain row.
    // Throws eth::FormatError for a bridge address that is no address.
    BridgeService(eth::JsonRpcClient client, BigInt chainId, const QString &bridgeAddress);

    // A copy whose calls end by `deadline`, the waits at the node's rate gate
    // included (for the reads before a transfer's confirmations).
    [[nodiscard]] BridgeService until(eth::Deadline deadline) const;

    const eth::JsonRpcClient &client() const { return m_client; }
    const BigInt &chainId() const { return m_chainId; }
    const eth::Address &bridgeAddress() const { return m_bridgeAddress; }
    const Brevane_bridge &bridge() const { return m_bridge; }

    // `_fee` in wei; 0 on any failure (logged).
    [[nodiscard]] QCoro::Task<BigInt> getBridgeFee() const;
    // The units `spender` may take of `owner`'s `token`, or the failure's text.
    [[nodiscard]] QCoro::Task<std::variant<BigInt, QString>> getApprovedAmountOfToken(QString owner, QString spender,
                                                                                      QString token) const;
    // `owner`'s balance of `token` in its units, read on the node, or the
    // failure's text (logged).
    [[nodiscard]] QCoro::Task<std::variant<BigInt, QString>> tokenBalance(QString owner, QString token) const;
    // Approves `spender` for 2^256-1 of `token` at the node's gas price + 10
    // gwei; the hash or the failure's text.
    [[nodiscard]] QCoro::Task<QString> approveToken(QString privateKey, QString spender, QString token) const;

    // The ERC-20 handler's deposit data: the amount (32 bytes), the
    // recipient's length in bytes (32 bytes), the recipient's bytes. Throws
    // eth::FormatError for a recipient that is not "0x" and pairs of hex
    // digits, or an amount that does not fit 32 bytes.
    [[nodiscard]] static QByteArray createData(const BigInt &amount, const QString &recipient);

    // The deposit's network fee in wei: the node's gas estimate of the call
    // from `sender` paying `value` wei, times its gas price. Throws on any
    // failure (an unreadable text, a refused estimate, an unreachable node).
    [[nodiscard]] QCoro::Task<BigInt> getDepositGas(QString amount, BigInt value, QString destinationId, QString recipient,
                                                    QString resourceId, QString sender) const;
    // Sends `deposit` paying exactly `value` wei; the hash or the failure's text.
    [[nodiscard]] QCoro::Task<QString> deposit(QString amount, QString privateKey, QString destinationId, BigInt value,
                                               QString recipient, QString resourceId) const;

    // The node's gas price in wei. Throws on failure.
    [[nodiscard]] QCoro::Task<BigInt> gasPrice() const;

private:
    eth::JsonRpcClient m_client;
    BigInt m_chainId;
    eth::Address m_bridgeAddress;
    Brevane_bridge m_bridge;
};
