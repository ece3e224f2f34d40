// The signed writes of the NFT market and their fee estimates: the NFT
// contract's approval and transfer, the marketplace's buy, cancel and list.
// The estimates throw their failure; the writes answer the hash or the
// error's text and throw nothing.
#include "core/nft/NftDaoService.h"
#include "core/nft/NftMarketPlaceService.h"

#include "core/common/ErrorText.h"
#include "core/common/Log.h"
#include "core/eth/BoundedRead.h"
#include "core/eth/EthErrors.h"
#include "core/eth/PrivateKey.h"
#include "core/eth/Units.h"
#include "core/nft/NftTokenId.h"
#include "core/settings/InstallSettings.h"

namespace {

const QString kLog = QStringLiteral("NFT :: ");

// Throws an error naming the bad setting; `what` fills the message, as in "the NFT marketplace
// address of this installation is not a valid address".
eth::Address addressSetting(const QString &value, const char *what)
{
    if (const auto address = eth::Address::tryParse(value))
        return *address;
    throw eth::FormatError(QStringLiteral("the %1 address of this installation is not a valid address")
                               .arg(QString::fromLatin1(what))
                               .toStdString());
}

eth::Address marketplaceAddress()
{
    return addressSetting(InstallSettings::instance().nftMarketplaceAddress(), "NFT marketplace");
}

eth::Address nftAddress()
{
    return addressSetting(InstallSettings::instance().nftContractAddress(), "NFT contract");
}

// ---- NFT contract ----

QCoro::Task<std::variant<bool, QString>> approvedCheck(eth::Contract nft, QString tokenId)
{
    // Holds true or false once the contract has answered and the failure's text otherwise, so a
    // failed read is not mistaken for "not approved".
    std::variant<bool, QString> answer;
    try {
        const eth::Address market = marketplaceAddress();
        ethabi::Value::List args;
        args.push_back(nft_token_id::parse(tokenId));
        const ethabi::Value approved = co_await nft.readOne(QStringLiteral("getApproved"), args);
        // Both sides are brought to the toHex form before comparing, so how the setting is written
        // does not matter.
        answer = eth::Address::parse(approved.toString()).toHex() == market.toHex();
    } catch (const std::exception &e) {
        Log::write(kLog + QStringLiteral("Approval Check Error == ") + errorText(e));
        answer = eth::readFailureText(e);
    }
    co_return answer;
}

// Approves the marketplace for this one token. An ordinary failure, including a bad id or
// marketplace address, is logged and comes back as text in the same QString that would carry the
// hash, so callers must tell the two apart; an unconfirmed broadcast stays an exception.
QCoro::Task<QString> approveMarket(eth::Contract nft, QString key, QString tokenId, BigInt chainId)
{
    try {
        const ethabi::Value::List args{marketplaceAddress().toHex(), nft_token_id::parse(tokenId)};
        co_return co_await nft.write(QStringLiteral("approve"), args, eth::PrivateKey::fromHex(key), chainId);
    } catch (const eth::UnconfirmedBroadcastError &) {
        throw; // it may have been sent: the caller follows its own hash
    } catch (const std::exception &e) {
        Log::write(kLog + QStringLiteral("Approval Error == ") + errorText(e));
        co_return errorText(e);
    }
}

QCoro::Task<Big> transferFee(eth::Contract nft, QString from, QString tokenId, QString receiver)
{
    const eth::Address sender = eth::Address::parse(from);
    const ethabi::Value::List args{sender.toHex(), eth::Address::parse(receiver).toHex(), nft_token_id::parse(tokenId)};
    // The sender is both the first argument and the account the estimate runs for, matching
    // transfer(), where the signer's address takes the first place.
    const eth::GasEstimate estimate = co_await nft.estimateFee(QStringLiteral("transferFrom"), args, sender);
    co_return NftMarketPlaceService::feeInCoins(estimate);
}

QCoro::Task<QString> transfer(eth::Contract nft, QString key, QString receiver, QString tokenId, BigInt chainId)
{
    try {
        const eth::PrivateKey signer = eth::PrivateKey::fromHex(key);
        // The sending side is taken from the key, not from a parameter, so the first argument
        // cannot differ from the signing account.
        const ethabi::Value::List args{signer.address().toHex(), eth::Address::parse(receiver).toHex(),
                                       nft_token_id::parse(tokenId)};
        co_return co_await nft.write(QStringLiteral("transferFrom"), args, signer, chainId);
    } catch (const eth::UnconfirmedBroadcastError &) {
        throw; // it may have been sent: the caller follows its own hash
    } catch (const std::exception &e) {
        Log::write(kLog + QStringLiteral("Transfer Error == ") + errorText(e));
        co_return errorText(e);
    }
}

// ---- marketplace ----

// The listing as the contract holds it now: active, and at the price shown.
QCoro::Task<void> checkListing(NftMarketPlaceService market, BigInt listingId, BigInt shownPrice, QString goneText)
{
    // Read anew through the service rather than taken from the screen, since the listing may have
    // changed after it was shown.
    const Listings fresh = co_await market.getListingData(listingId);
    Log::write(kLog + QStringLiteral("Listing Active == ")
               + (fresh.isActive ? QStringLiteral("true") : QStringLiteral("false")));
    if (!fresh.isActive)
        throw std::runtime_error(goneText.toStdString());
    // Compared in exact wei, so a difference of 1 wei stops the purchase. The new price goes into
    // the message.
    if (fresh.price != shownPrice)
        throw std::runtime_error(NftMarketPlaceService::priceChangedText(fresh.price).toStdString());
}

// Checks the listing before estimating, so one that is gone or re-priced gives its own message
// rather than an estimate failure. These errors reach whoever awaits the task, while buy() turns
// the same ones into text.
QCoro::Task<Big> buyFee(NftMarketPlaceService market, QString listingId, QString from, BigInt shownPrice)
{
    const BigInt id = nft_token_id::parse(listingId);
    co_await checkListing(market, id, shownPrice, NftMarketPlaceService::kListingGone);
    eth::TxRequest base;
    // The price travels as the transaction's value, in wei, not as an argument; the estimate
    // carries the same amount as the purchase in buy().
    base.value = shownPrice;
    const ethabi::Value::List args{id};
    const eth::GasEstimate estimate = co_await market.binding().contract().estimateFee(QStringLiteral("buyNFT"), args,
                                                                                       eth::Address::parse(from), base);
    co_return NftMarketPlaceService::feeInCoins(estimate);
}

QCoro::Task<QString> buy(NftMarketPlaceService market, QString listingId, QString key, BigInt chainId, BigInt shownPrice)
{
    try {
        const BigInt id = nft_token_id::parse(listingId);
        // Repeated at send time, because the listing may have changed since the estimate. A throw
        // here ends in the handler below before write() is called.
        co_await checkListing(market, id, shownPrice, NftMarketPlaceService::kBoughtMeanwhile);
        eth::TxRequest base;
        base.value = shownPrice;
        const ethabi::Value::List args{id};
        co_return co_await market.binding().contract().write(QStringLiteral("buyNFT"), args, eth::PrivateKey::fromHex(key),
                                                             chainId, base);
    } catch (const eth::UnconfirmedBroadcastError &) {
        throw; // it may have been sent: the caller follows its own hash
    } catch (const std::exception &e) {
        Log::write(kLog + QStringLiteral("Buy Error == ") + errorText(e));
        co_return errorText(e);
    }
}

QCoro::Task<Big> plainFee(NftMarketPlaceService market, QString function, ethabi::Value::List args, QString from)
{
    const eth::GasEstimate estimate = co_await market.binding().contract().estimateFee(function, args,
                                                                                       eth::Address::parse(from));
    co_return NftMarketPlaceService::feeInCoins(estimate);
}

// Sends a marketplace call that sets no coin value, for sell() and cancel(). It catches only what
// happens inside it, so those two parse their arguments under handlers of their own.
QCoro::Task<QString> plainWrite(NftMarketPlaceService market, QString function, ethabi::Value::List args, QString key,
                                BigInt chainId)
{
    try {
        co_return co_await market.binding().contract().write(function, args, eth::PrivateKey::fromHex(key), chainId);
    } catch (const eth::UnconfirmedBroadcastError &) {
        throw; // it may have been sent: the caller follows its own hash
    } catch (const std::exception &e) {
        Log::write(kLog + function + QStringLiteral(" Error == ") + errorText(e));
        co_return errorText(e);
    }
}

// Used by both sellFee() and sell(), so the estimate and the write get the same arguments in the
// same order: id, price in wei, NFT contract. A price of "2.5" becomes 2500000000000000000. Throws
// on a malformed id or an invalid contract setting.
ethabi::Value::List listArgs(const QString &tokenId, const QString &price)
{
    return {nft_token_id::parse(tokenId), eth::parseEther(price), nftAddress().toHex()};
}

// Takes price before tokenId, while sell() and listArgs() take tokenId first; all are QStrings, so
// the compiler will not notice a swap.
QCoro::Task<Big> sellFee(NftMarketPlaceService market, QString price, QString tokenId, QString from)
{
    const ethabi::Value::List args = listArgs(tokenId, price);
    co_return co_await plainFee(market, QStringLiteral("listNFT"), args, from);
}

QCoro::Task<Big> cancelFee(NftMarketPlaceService market, QString listingId, QString from)
{
    const ethabi::Value::List args{nft_token_id::parse(listingId)};
    co_return co_await plainFee(market, QStringLiteral("cancelListing"), args, from);
}

QCoro::Task<QString> sell(NftMarketPlaceService market, QString tokenId, QString price, QString key, BigInt chainId)
{
    ethabi::Value::List args;
    // Without this handler a bad id or contract address would leave as an exception instead of as
    // text. Nothing is logged on this path.
    try {
        args = listArgs(tokenId, price);
    } catch (const std::exception &e) {
        co_return errorText(e);
    }
    co_return co_await plainWrite(market, QStringLiteral("listNFT"), args, key, chainId);
}

QCoro::Task<QString> cancel(NftMarketPlaceService market, QString listingId, QString key, BigInt chainId)
{
    BigInt id;
    try {
        id = nft_token_id::parse(listingId);
    } catch (const std::exception &e) {
        co_return errorText(e);
    }
    const ethabi::Value::List args{id};
    co_return co_await plainWrite(market, QStringLiteral("cancelListing"), args, key, chainId);
}

// Wraps a ready text as a task, so a method without a contract binding answers through the same
// type as a real write.
QCoro::Task<QString> failedWith(QString text)
{
    co_return text;
}

const QString kNoNftContract = QStringLiteral("the NFT contract address of this installation is not a valid address");

} // namespace

QCoro::Task<std::variant<bool, QString>> NftDaoService::isApproved(QString tokenId) const
{
    // The text is passed as a parameter, which is copied into the coroutine's frame; a capture
    // would live in the temporary lambda and be gone once this statement ends.
    if (!m_dao)
        return [](QString text) -> QCoro::Task<std::variant<bool, QString>> { co_return text; }(kNoNftContract);
    return approvedCheck(m_dao->contract(), std::move(tokenId));
}

QCoro::Task<QString> NftDaoService::approvedNFT(QString privateKey, QString tokenId, BigInt chainId) const
{
    if (!m_dao)
        return failedWith(kNoNftContract);
    return approveMarket(m_dao->contract(), std::move(privateKey), std::move(tokenId), std::move(chainId));
}

QCoro::Task<Big> NftDaoService::transferNFTGasFee(QString fromAddress, QString tokenId, QString receiver) const
{
    if (!m_dao)
        return [](QString text) -> QCoro::Task<Big> {
            // The co_return after the throw is never reached, but it makes the lambda a coroutine:
            // the exception is kept in the task and surfaces when awaited, instead of being thrown
            // from this call.
            throw eth::FormatError(text.toStdString());
            co_return Big::zero();
        }(kNoNftContract);
    return transferFee(m_dao->contract(), std::move(fromAddress), std::move(tokenId), std::move(receiver));
}

// Receiver and tokenId stand in the opposite order to transferNFTGasFee(), and both are QStrings.
QCoro::Task<QString> NftDaoService::transferNFT(QString privateKey, QString receiver, QString tokenId, BigInt chainId) const
{
    if (!m_dao)
        return failedWith(kNoNftContract);
    return transfer(m_dao->contract(), std::move(privateKey), std::move(receiver), std::move(tokenId), std::move(chainId));
}

// A price of 2500000000000000000 wei yields kPriceChanged followed by " to 2.5 BRV; nothing was
// sent."; this is true for buy() because checkListing() throws before the write.
QString NftMarketPlaceService::priceChangedText(const BigInt &price)
{
    return kPriceChanged + QStringLiteral(" to %1 BRV; nothing was sent.").arg(coinText(price));
}

// Scales the fee from wei by 18 decimals: 1050000000000000 becomes 0.00105.
Big NftMarketPlaceService::feeInCoins(const eth::GasEstimate &estimate)
{
    return Big(eth::formatUnits(estimate.fee(), 18));
}

// Passes a copy of the service, as the methods below do, so the running task does not depend on
// this object staying alive.
QCoro::Task<Big> NftMarketPlaceService::buyNFTGasFee(QString listingId, QString fromAddress, BigInt shownPrice) const
{
    return buyFee(*this, std::move(listingId), std::move(fromAddress), std::move(shownPrice));
}

QCoro::Task<QString> NftMarketPlaceService::buyNFT(QString listingId, QString privateKey, BigInt chainId,
                                                   BigInt shownPrice) const
{
    return buy(*this, std::move(listingId), std::move(privateKey), std::move(chainId), std::move(shownPrice));
}

QCoro::Task<Big> NftMarketPlaceService::cancelSellGasFee(QString listingId, QString fromAddress) const
{
    return cancelFee(*this, std::move(listingId), std::move(fromAddress));
}

QCoro::Task<QString> NftMarketPlaceService::cancelListing(QString listingId, QString privateKey, BigInt chainId) const
{
    return cancel(*this, std::move(listingId), std::move(privateKey), std::move(chainId));
}

QCoro::Task<Big> NftMarketPlaceService::sellNFTGasFee(QString price, QString tokenId, QString fromAddress) const
{
    return sellFee(*this, std::move(price), std::move(tokenId), std::move(fromAddress));
}

QCoro::Task<QString> NftMarketPlaceService::sellNFT(QString tokenId, QString price, QString privateKey, BigInt chainId) const
{
    return sell(*this, std::move(tokenId), std::move(price), std::move(privateKey), std::move(chainId));
}
