/*
 * Reads the NFT contract one token at a time or in batches, and streams its Transfer logs. The
 * public reads copy the optional binding into file-local coroutines, so a pending task does not
 * refer to the service. A missing contract address throws inside those coroutines and reaches the
 * caller when it awaits the task; tokenNumber instead catches it, logs it and answers nothing. The
 * stream has no task to carry an error and reports through its callback.
 */
#include "core/nft/NftDaoService.h"

#include <QRegularExpression>
#include <QStringList>

#include <exception>

#include "core/common/ErrorText.h"
#include "core/common/Log.h"
#include "core/eth/EthErrors.h"
#include "core/eth/Hex.h"
#include "core/settings/InstallSettings.h"

namespace {

// Returns a copy, so a coroutine can keep the binding in its own frame while it waits.
NftDao daoOrThrow(const std::optional<NftDao> &dao)
{
    if (!dao)
        throw eth::FormatError("the NFT contract address of this installation is not a valid address");
    return *dao;
}

QCoro::Task<QString> tokenUri(std::optional<NftDao> dao, BigInt tokenId)
{
    const QString uri = co_await daoOrThrow(dao).tokenURI(tokenId);
    co_return uri;
}

QCoro::Task<QString> owner(std::optional<NftDao> dao, BigInt tokenId)
{
    const eth::Address address = co_await daoOrThrow(dao).ownerOf(tokenId);
    co_return address.toHex();
}

QCoro::Task<BigInt> stock(std::optional<NftDao> dao)
{
    const BigInt value = co_await daoOrThrow(dao).getNftStock();
    co_return value;
}

// The reads of `functions` for each token, in one batch.
QCoro::Task<QList<eth::ReadAnswer>> perToken(std::optional<NftDao> dao, QStringList functions, QList<BigInt> tokenIds)
{
    const NftDao binding = daoOrThrow(dao);
    // The builder owns both lists and leaves them unchanged, so it can be called more than once
    // and gives the same reads again.
    auto make = [functions = std::move(functions), tokenIds = std::move(tokenIds)] {
        QList<eth::ContractRead> reads;
        reads.reserve(tokenIds.size() * functions.size());
        // Tokens run in the outer loop: ids 5 and 9 with ownerOf and tokenURI give owner 5, URI 5,
        // owner 9, URI 9. Callers find an answer by that position, so the order of the loops and
        // of the function names must stay.
        for (const BigInt &id : tokenIds)
            for (const QString &function : functions)
                reads.append(eth::ContractRead{function, ethabi::Value::List{ethabi::Value(id)}});
        return reads;
    };
    co_return co_await binding.contract().readEach(std::move(make));
}

// A token's level or mint time as decimal text; nothing on any failure.
QCoro::Task<std::optional<QString>> tokenNumber(std::optional<NftDao> dao, QString nftId, bool level)
{
    // 2^256 - 1, the largest uint256, has 78 digits. The pattern bounds the length, not the value.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,78}$"));
    try {
        if (!digits.match(nftId).hasMatch())
            throw eth::FormatError("the token id is not a decimal integer");
        const NftDao binding = daoOrThrow(dao);
        const BigInt id(nftId.toStdString());
        BigInt value = 0;
        if (level)
            value = co_await binding.nftLevel(id);
        else
            value = co_await binding.nftMintTime(id);
        co_return QString::fromStdString(value.str());
    } catch (const std::exception &error) {
        Log::write((level ? QStringLiteral("NFT :: Level Error == ") : QStringLiteral("NFT :: Mint Time Error == "))
                   + errorText(error));
    }
    co_return std::nullopt;
}

} // namespace

NftDaoService::NftDaoService(eth::JsonRpcClient client, BigInt chainId)
    : m_client(std::move(client)), m_chainId(std::move(chainId))
{
    // The binding gets a copy of m_client, not of the parameter, which has already been moved from
    // at this point.
    if (const auto address = eth::Address::tryParse(InstallSettings::instance().nftContractAddress()))
        m_dao.emplace(*address, m_client);
}

QString NftDaoService::contractAddress() const
{
    return m_dao ? m_dao->contract().address().toHex() : QString();
}

// The reference points into this service and must not be kept longer than it; the coroutines above
// take copies for that reason.
const NftDao &NftDaoService::binding() const
{
    if (!m_dao)
        throw eth::FormatError("the NFT contract address of this installation is not a valid address");
    return *m_dao;
}

QCoro::Task<QString> NftDaoService::getTokenURI(BigInt tokenId) const
{
    return tokenUri(m_dao, std::move(tokenId));
}

QCoro::Task<QString> NftDaoService::checkOwner(BigInt tokenId) const
{
    return owner(m_dao, std::move(tokenId));
}

QCoro::Task<BigInt> NftDaoService::getNftStock() const
{
    return stock(m_dao);
}

QCoro::Task<QList<eth::ReadAnswer>> NftDaoService::ownersAndUris(QList<BigInt> tokenIds) const
{
    // The owner is named first because the answers come back in this order for each token.
    return perToken(m_dao, {QStringLiteral("ownerOf"), QStringLiteral("tokenURI")}, std::move(tokenIds));
}

QCoro::Task<QList<eth::ReadAnswer>> NftDaoService::getTokenURIs(QList<BigInt> tokenIds) const
{
    return perToken(m_dao, {QStringLiteral("tokenURI")}, std::move(tokenIds));
}

QCoro::Task<std::optional<QString>> NftDaoService::getNftLevel(QString nftId) const
{
    return tokenNumber(m_dao, std::move(nftId), true);
}

QCoro::Task<std::optional<QString>> NftDaoService::nftMintTime(QString nftId) const
{
    return tokenNumber(m_dao, std::move(nftId), false);
}

QString NftDaoService::startBlockQuantity()
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,18}$"));
    const QString setting = InstallSettings::instance().nftStartBlock().trimmed();
    // The quantity is hex text as JSON-RPC wants it: the default 149116 becomes "0x2467c". An
    // empty setting does not match the pattern and takes the default below.
    if (digits.match(setting).hasMatch())
        return eth::toQuantity(BigInt(setting.toStdString()));
    // Cut to 40 characters so that a long faulty setting does not fill the log.
    Log::write(QStringLiteral("NFT :: Start Block Error == not a block number: ") + setting.left(40));
    return eth::toQuantity(BigInt(kDefaultStartBlock));
}

std::shared_ptr<eth::LogSubscription> NftDaoService::getAllNFT(eth::LogSubscription::OnLogs onLogs,
                                                               eth::LogSubscription::OnError onError) const
{
    const QString address = contractAddress();
    if (address.isEmpty()) {
        // The callback runs before this method returns, and the result is then null: the caller
        // has to be ready for an error before it holds a subscription.
        onError(QStringLiteral("the NFT contract address of this installation is not a valid address"));
        return {};
    }
    // The filter's topic comes from the event in the binding's ABI, so it follows any change of
    // the event's signature there.
    const eth::LogFilter filter{address, eth::toHex(NftDao::abi()->event(QStringLiteral("Transfer")).topic0()),
                                startBlockQuantity()};
    return eth::streamLogBatches(m_client, filter, std::move(onLogs), std::move(onError));
}
