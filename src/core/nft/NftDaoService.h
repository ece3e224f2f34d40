#pragma once
// The NFT contract's reads and its Transfer stream for the NFT screen, over
// the installation's "nftContractAddress". Holds the caller's client (which
// the caller closes) and the chain id its writes sign for. Reads throw their
// failure to the caller (an invalid contract address setting included),
// except the level and mint-time reads, which answer nothing.
#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

#include "core/common/BigInt.h"
#include "core/contracts/NftDao.h"
#include "core/decimal/Big.h"
#include "core/eth/JsonRpcClient.h"
#include "core/eth/LogStream.h"
#include "core/eth/TxSender.h"
#include "core/nft/NftRecords.h"

class NftDaoService
{
public:
    // Used when the "nftStartBlock" setting is not a block number.
    static constexpr qint64 kDefaultStartBlock = 149116;

    // Makes no request.
    NftDaoService(eth::JsonRpcClient client, BigInt chainId);

    const eth::JsonRpcClient &client() const { return m_client; }
    const BigInt &chainId() const { return m_chainId; }
    // Lower-case; "" when the setting is not an address.
    QString contractAddress() const;
    // The binding; throws FormatError when the setting is not an address.
    const NftDao &binding() const;

    [[nodiscard]] QCoro::Task<QString> getTokenURI(BigInt tokenId) const;
    // The owner's lower-case address.
    [[nodiscard]] QCoro::Task<QString> checkOwner(BigInt tokenId) const;
    [[nodiscard]] QCoro::Task<BigInt> getNftStock() const;
    // The lists' checks, many tokens in one JSON-RPC batch, each read's
    // outputs or its own error (eth::Contract::readEach); they throw
    // FormatError without a contract. The owner and the URI of each token:
    // two answers per token, the owner first.
    [[nodiscard]] QCoro::Task<QList<eth::ReadAnswer>> ownersAndUris(QList<BigInt> tokenIds) const;
    // The URI of each token.
    [[nodiscard]] QCoro::Task<QList<eth::ReadAnswer>> getTokenURIs(QList<BigInt> tokenIds) const;

    // ---- selling and sending (NftTradeWrites.cpp) ----
    // True when the token's approved address is the marketplace's, false
    // when not; the read's error text when it fails.
    [[nodiscard]] QCoro::Task<std::variant<bool, QString>> isApproved(QString tokenId) const;
    // approve(marketplace, tokenId) signed for `chainId`: the hash or the
    // error's text.
    [[nodiscard]] QCoro::Task<QString> approvedNFT(QString privateKey, QString tokenId, BigInt chainId) const;
    // transferFrom(from, receiver, tokenId): gas x gas price in whole coins;
    // throws its failure.
    [[nodiscard]] QCoro::Task<Big> transferNFTGasFee(QString fromAddress, QString tokenId, QString receiver) const;
    // transferFrom(the key's address, receiver, tokenId): the hash or the
    // error's text.
    [[nodiscard]] QCoro::Task<QString> transferNFT(QString privateKey, QString receiver, QString tokenId,
                                                   BigInt chainId) const;

    // Decimal texts; nothing (logged) for an id that is not a decimal
    // integer, before any request, and for any failure of the read.
    [[nodiscard]] QCoro::Task<std::optional<QString>> getNftLevel(QString nftId) const;
    [[nodiscard]] QCoro::Task<std::optional<QString>> nftMintTime(QString nftId) const;

    // ---- minting (NftDaoMint.cpp): failures are logged and answered, never
    // thrown, but for a broadcast whose answer was lost ----
    // The contract's mint price in units, exact, or why it could not be read
    // (eth::readFailureText): never a price of 0.
    [[nodiscard]] QCoro::Task<std::variant<BigInt, QString>> mintPriceUnits() const;
    // The fee of mintNFT() paying the current price from `walletAddress`, in
    // whole coins, exact (gas estimate times gas price), or why it could not
    // be estimated (eth::readFailureText): never a fee of 0.
    [[nodiscard]] QCoro::Task<std::variant<Big, QString>> mintGasFee(QString walletAddress) const;
    // Sends mintNFT() paying `shownPrice` units, the price the user saw, for
    // `chainId`; refuses, sending nothing, when the contract's price is no
    // longer that one. The hash, or the error's text; a broadcast whose
    // answer was lost throws eth::UnconfirmedBroadcastError. `hooks` see the
    // signed transaction before it leaves.
    [[nodiscard]] QCoro::Task<QString> mintNFTByBRV(QString privateKey, BigInt chainId, BigInt shownPrice,
                                                    eth::BroadcastHooks hooks = {}) const;
    // Sends mintNftByBRVN(): the contract draws BRVN through its allowance.
    // As mintNFTByBRV.
    [[nodiscard]] QCoro::Task<QString> mintNFTByBRVN(QString privateKey, BigInt chainId,
                                                     eth::BroadcastHooks hooks = {}) const;
    // The BRVN allowance (units) `owner` gave the NFT contract, or the
    // error's text (eth::readFailureText).
    [[nodiscard]] QCoro::Task<std::variant<BigInt, QString>> checkTokenApproveAmount(QString owner) const;
    // Approves the NFT contract for 2^256 - 1 BRVN units; the hash, or the
    // error's text.
    [[nodiscard]] QCoro::Task<QString> approveTokenAmount(QString privateKey, BigInt chainId) const;

    // The contract's Transfer logs from the start block, then live, handed
    // over a batch at a time as they come (eth::streamLogBatches: a long
    // history stalls nothing); the caller reads each with Transfer::fromLog,
    // which refuses a log that is not an ERC-721 Transfer.
    [[nodiscard]] std::shared_ptr<eth::LogSubscription> getAllNFT(eth::LogSubscription::OnLogs onLogs,
                                                                  eth::LogSubscription::OnError onError) const;

    // The start block of the history, as the "fromBlock" quantity.
    static QString startBlockQuantity();

private:
    eth::JsonRpcClient m_client;
    BigInt m_chainId;
    std::optional<NftDao> m_dao;
};
