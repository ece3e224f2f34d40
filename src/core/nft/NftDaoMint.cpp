// The mint operations of NftDaoService: the exact mint price, the mint's
// fee, the two mints and the node token's allowance and approval for the NFT
// contract. Amounts stay integer units; every failure is logged and answered
// as its text (a read's as eth::readFailureText tells it).
#include <exception>

#include "core/common/ErrorText.h"
#include "core/common/Log.h"
#include "core/contracts/Erc20.h"
#include "core/eth/BoundedRead.h"
#include "core/eth/EthErrors.h"
#include "core/eth/Units.h"
#include "core/nft/NftDaoService.h"
#include "core/settings/InstallSettings.h"

namespace {

const QString kMintLog = QStringLiteral("NFT :: ");

// Returns a reference into the caller's optional, so that optional has to outlive its use; the
// coroutines below pass their own parameter, which lives as long as their frame.
const NftDao &mintDaoOrThrow(const std::optional<NftDao> &dao)
{
    if (!dao)
        throw eth::FormatError("the NFT contract address of this installation is not a valid address");
    return *dao;
}

// The node token over the installation's "nodeTokenContract".
Erc20 mintNodeToken(const eth::JsonRpcClient &client, const BigInt &chainId)
{
    // The setting is read and parsed at each call, inside the callers' try blocks, so a failure to
    // parse it is answered like a failed request.
    return Erc20(eth::Address::parse(InstallSettings::instance().nodeTokenContract()), client, chainId);
}

// Units as whole coins for the message of mintWithCoin: 1500000000000000000 units are 1.5 coins.
// The price comparison itself stays on the integer units.
QString mintCoinsText(const BigInt &units)
{
    return Big(eth::formatUnits(units, 18)).toString();
}

// The coroutines get copies: a task may outlive the service it came from.
QCoro::Task<std::variant<BigInt, QString>> mintPriceRead(std::optional<NftDao> dao)
{
    try {
        const BigInt price = co_await mintDaoOrThrow(dao).getMintPrice();
        co_return price;
    } catch (const std::exception &e) {
        Log::write(kMintLog + QStringLiteral("Mint Price Error == ") + errorText(e));
        // The log gets the plain error text, while the caller gets the wording of readFailureText;
        // the variant's type tells it from a price.
        co_return eth::readFailureText(e);
    }
}

QCoro::Task<std::variant<Big, QString>> mintFeeRead(std::optional<NftDao> dao, QString walletAddress)
{
    try {
        const NftDao &d = mintDaoOrThrow(dao);
        const eth::Address from = eth::Address::parse(walletAddress);
        eth::TxRequest base;
        // Estimating gas runs the call on the node, so it has to carry the payment a real mint
        // would; a contract that checks its price would otherwise revert and give no estimate.
        base.value = co_await d.getMintPrice();
        const eth::GasEstimate estimate = co_await d.contract().estimateFee(QStringLiteral("mintNFT"), {}, from, base);
        // For example, 200000 gas at 5000000000 units each is 10^15 units, or 0.001 coin.
        co_return Big(eth::formatUnits(estimate.fee(), 18));
    } catch (const std::exception &e) {
        Log::write(kMintLog + QStringLiteral("Mint Fee Error == ") + errorText(e));
        co_return eth::readFailureText(e);
    }
}

QCoro::Task<QString> mintWithCoin(std::optional<NftDao> dao, QString privateKey, BigInt chainId, BigInt shownPrice,
                                  eth::BroadcastHooks hooks)
{
    try {
        const NftDao &d = mintDaoOrThrow(dao);
        // Read afresh, since the price may have moved after it was shown. The comparison is exact:
        // a difference of one unit, up or down, ends the mint before the key is decoded or
        // anything is signed.
        const BigInt price = co_await d.getMintPrice();
        // What the user confirmed is what is paid.
        if (price != shownPrice)
            throw eth::FormatError(QStringLiteral("The mint price is now %1 BRV, not the %2 BRV shown; nothing was sent.")
                                       .arg(mintCoinsText(price), mintCoinsText(shownPrice))
                                       .toStdString());
        eth::TxRequest base;
        base.value = price;
        base.hooks = std::move(hooks);
        co_return co_await d.contract().write(QStringLiteral("mintNFT"), {}, eth::PrivateKey::fromHex(privateKey), chainId,
                                              base);
    } catch (const eth::UnconfirmedBroadcastError &) {
        throw; // it may have been sent: the caller follows its own hash
    } catch (const std::exception &e) {
        Log::write(kMintLog + QStringLiteral("Mint Error == ") + errorText(e));
        co_return errorText(e);
    }
}

// Carries no coin value, because the contract takes its price in BRVN. The allowance is not looked
// at here: the approval has to be in effect on the chain beforehand (see checkTokenApproveAmount
// and approveTokenAmount).
QCoro::Task<QString> mintWithNodeToken(std::optional<NftDao> dao, QString privateKey, BigInt chainId,
                                       eth::BroadcastHooks hooks)
{
    try {
        const NftDao &d = mintDaoOrThrow(dao);
        eth::TxRequest base;
        base.hooks = std::move(hooks);
        co_return co_await d.contract().write(QStringLiteral("mintNftByBRVN"), {}, eth::PrivateKey::fromHex(privateKey),
                                              chainId, base);
    } catch (const eth::UnconfirmedBroadcastError &) {
        throw; // it may have been sent: the caller follows its own hash
    } catch (const std::exception &e) {
        Log::write(kMintLog + QStringLiteral("Mint By BRVN Error == ") + errorText(e));
        co_return errorText(e);
    }
}

QCoro::Task<std::variant<BigInt, QString>> nodeTokenAllowance(std::optional<NftDao> dao, eth::JsonRpcClient client,
                                                              BigInt chainId, QString owner)
{
    try {
        // The spender is taken from the mint binding itself, so the allowance asked about belongs
        // to the same contract that the mint calls.
        const eth::Address spender = mintDaoOrThrow(dao).contract().address();
        // The temporary Erc20 lives until the end of this full expression and so outlasts the
        // awaited read. Storing the task first and awaiting it in a later statement would destroy
        // the token binding too early.
        const BigInt units = co_await mintNodeToken(client, chainId).allowance(eth::Address::parse(owner), spender);
        co_return units;
    } catch (const std::exception &e) {
        Log::write(kMintLog + QStringLiteral("BRVN Allowance Error == ") + errorText(e));
        co_return eth::readFailureText(e);
    }
}

QCoro::Task<QString> approveNodeToken(std::optional<NftDao> dao, eth::JsonRpcClient client, BigInt chainId,
                                      QString privateKey)
{
    try {
        const eth::Address spender = mintDaoOrThrow(dao).contract().address();
        // 2^256 - 1 is the largest uint256. The shift starts from a BigInt because 2^256 itself
        // needs 257 bits, more than a built-in integer holds.
        co_return co_await mintNodeToken(client, chainId)
            .approve(spender, (BigInt(1) << 256) - 1, eth::PrivateKey::fromHex(privateKey));
    } catch (const eth::UnconfirmedBroadcastError &) {
        throw; // it may have been sent: the caller follows its own hash
    } catch (const std::exception &e) {
        Log::write(kMintLog + QStringLiteral("BRVN Approval Error == ") + errorText(e));
        co_return errorText(e);
    }
}

} // namespace

QCoro::Task<std::variant<BigInt, QString>> NftDaoService::mintPriceUnits() const
{
    return mintPriceRead(m_dao);
}

QCoro::Task<std::variant<Big, QString>> NftDaoService::mintGasFee(QString walletAddress) const
{
    return mintFeeRead(m_dao, std::move(walletAddress));
}

QCoro::Task<QString> NftDaoService::mintNFTByBRV(QString privateKey, BigInt chainId, BigInt shownPrice,
                                                 eth::BroadcastHooks hooks) const
{
    // The chain id signed for is the caller's argument, here and in the other two writes of this
    // file, not the m_chainId given to the constructor.
    return mintWithCoin(m_dao, std::move(privateKey), std::move(chainId), std::move(shownPrice), std::move(hooks));
}

QCoro::Task<QString> NftDaoService::mintNFTByBRVN(QString privateKey, BigInt chainId, eth::BroadcastHooks hooks) const
{
    return mintWithNodeToken(m_dao, std::move(privateKey), std::move(chainId), std::move(hooks));
}

QCoro::Task<std::variant<BigInt, QString>> NftDaoService::checkTokenApproveAmount(QString owner) const
{
    // A read signs nothing, so it makes do with the service's own chain id.
    return nodeTokenAllowance(m_dao, m_client, m_chainId, std::move(owner));
}

QCoro::Task<QString> NftDaoService::approveTokenAmount(QString privateKey, BigInt chainId) const
{
    return approveNodeToken(m_dao, m_client, std::move(chainId), std::move(privateKey));
}
