/*
 * Sets up an NFT contract and a marketplace on a test chain, serves the metadata and pictures
 * their tokens point to from a fake web host, and then changes that state through mined
 * transactions. The constructor runs the whole set-up: contracts, web routes, mints, listings.
 * Later calls encode a function from the artifact's ABI and pass it to send, which throws when the
 * transaction fails; forgeTransfers has its own sending loop. A transaction gives its sender no
 * return value, so mintTo and list read a counter afterwards to learn the new id. The methods are
 * const because what they change lives on the chain.
 */
#include "support/LocalNft.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QPainter>

#include <algorithm>
#include <stdexcept>

#include "core/abi/ContractAbi.h"
#include "core/eth/Hex.h"
#include "support/Contracts.h"
#include "support/Deploy.h"

namespace testing_support {

namespace {

// Smallest units in one coin, 10^18, so amounts stay integers. Multiply before dividing: kWhole *
// 5 / 2 is 2.5 coins, whereas 5 / 2 on its own would already be cut to 2.
const BigInt kWhole("1000000000000000000");

// Parses the artifact's JSON anew on each call. The methods below therefore keep the result in a
// function-local static, which costs one parse per method and process.
ethabi::ContractAbi abiOf(const QString &name)
{
    return ethabi::ContractAbi::fromJson(contractArtifact(name).abi);
}

// A simple picture per animal: a coloured disc with a white spot.
QByteArray picture(const QString &name, QColor colour)
{
    QImage image(160, 160, QImage::Format_ARGB32);
    image.fill(QColor(0x1d, 0x1f, 0x2b));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(colour);
    // Without this the shapes would get the painter's default outline.
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRect(20, 20, 120, 120));
    // No text: the profile also runs in a process without a GUI (devnet),
    // where fonts cannot be used.
    p.setBrush(Qt::white);
    // The spot moves with the length of the name, which keeps the three pictures apart: "pug" (3 %
    // 3 = 0) has it at x 60, "firefly" (7 % 3 = 1) at 70, "tiger" (5 % 3 = 2) at 80. Even at 80 it
    // stays inside the disc.
    p.drawEllipse(QRect(60 + name.size() % 3 * 10, 60, 40, 40));
    // Ends painting before the image is read; otherwise the painter would stay active on it until
    // the function returns.
    p.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // The format has to be named, since a buffer has no file name whose suffix could tell it.
    image.save(&buffer, "PNG");
    return png;
}

// A view function without inputs that answers one number.
BigInt readNumber(const Ganache &chain, const QString &contract, const ethabi::Function &function)
{
    // eth_call runs the function without a transaction, so nothing is mined and no account pays.
    // It answers from the latest block, which means a write must be mined before its effect can be
    // read here.
    const QJsonObject call{{QStringLiteral("to"), contract},
                           {QStringLiteral("data"), eth::toHex(function.encodeCall(ethabi::Value::List{}))}};
    const QJsonValue answer = chain.rpc(QStringLiteral("eth_call"), {call, QStringLiteral("latest")});
    return function.decodeOutput(eth::fromHex(answer.toString())).at(0).toInteger();
}

} // namespace

LocalNft::LocalNft(const Ganache &chain, HttpFake &webHost, const QString &nodeToken, int deployerIndex)
    : m_chain(chain), m_webHost(webHost), m_deployer(deployerIndex)
{
    // metadataUri already works here because m_webHost is set in the initialiser list. The
    // contract only gets the URL as text, so the route behind it may be added later.
    m_nft = deployTestContract(
        chain, QStringLiteral("MembershipNft"),
        {BigInt(kWhole * 2), BigInt(kWhole * 40), BigInt(kStock), nodeToken, metadataUri("firefly.json")}, deployerIndex);
    // Read before the marketplace is deployed, whose own block would move the number past the NFT
    // contract's.
    m_startBlock = qint64(eth::fromQuantity(chain.rpc(QStringLiteral("eth_blockNumber")).toString()));
    m_market = deployTestContract(chain, QStringLiteral("NftMarketplace"), {}, deployerIndex);

    const struct
    {
        const char *name;
        QColor colour;
    } animals[] = {
        {"firefly", QColor(0xf5, 0xc5, 0x18)}, {"pug", QColor(0xc8, 0x8a, 0x4a)}, {"tiger", QColor(0xf0, 0x6a, 0x1e)}};
    // Each animal gets two routes: the picture, and a metadata file whose "image" holds the
    // picture's full URL. Both are built from the same name, so a new animal needs only a new row
    // in the table.
    for (const auto &animal : animals) {
        const QString name = QString::fromLatin1(animal.name);
        m_webHost.route(QStringLiteral("/nft/%1.png").arg(name),
                        HttpFake::Reply::text(picture(name, animal.colour), "image/png"));
        m_webHost.route(
            QStringLiteral("/nft/meta/%1.json").arg(name),
            HttpFake::Reply::json(QJsonObject{
                {QStringLiteral("name"), name},
                {QStringLiteral("description"), QStringLiteral("A %1 member").arg(name)},
                {QStringLiteral("image"), m_webHost.url(QStringLiteral("/nft/%1.png").arg(name))},
                {QStringLiteral("attributes"),
                 QJsonArray{
                     QJsonObject{{QStringLiteral("trait_type"), QStringLiteral("Animal")}, {QStringLiteral("value"), name}},
                     QJsonObject{{QStringLiteral("trait_type"), QStringLiteral("Level")}, {QStringLiteral("value"), 1}}}}}));
    }

    const QString wallet = chain.address(0);
    // The order of the mints and of the two listings fixes the ids that the header lists; swapping
    // any two would hand out different ones.
    mintTo(wallet, metadataUri(QStringLiteral("firefly.json")));
    const BigInt pug = mintTo(wallet, metadataUri(QStringLiteral("pug.json")));
    const BigInt tiger = mintTo(chain.address(kOtherOwnerIndex), metadataUri(QStringLiteral("tiger.json")));
    // This URI leads straight to image bytes, so a reader that expects JSON metadata meets the
    // other case too.
    mintTo(wallet, m_webHost.url(QStringLiteral("/nft/pug.png")));
    list(0, pug, kWhole * 5 / 2);
    // Sent from the account that received the tiger, as the approval inside list must come from
    // the token's owner.
    list(kOtherOwnerIndex, tiger, kWhole * 3);
}

QJsonObject LocalNft::settings() const
{
    // The start block goes in as decimal text, not as a JSON number.
    return QJsonObject{{QStringLiteral("nftContractAddress"), m_nft},
                       {QStringLiteral("nftMarketplaceAddress"), m_market},
                       {QStringLiteral("nftStartBlock"), QString::number(m_startBlock)}};
}

QString LocalNft::metadataUri(const QString &file) const
{
    return m_webHost.url(QStringLiteral("/nft/meta/") + file);
}

void LocalNft::completeProfile(const QString &router, const QString &wrappedCoin, const std::array<BigInt, 3> &members) const
{
    static const ethabi::ContractAbi nft = abiOf(QStringLiteral("MembershipNft"));
    send(m_deployer, m_nft, nft.function(QStringLiteral("setRouter")).encodeCall({router, wrappedCoin}));
    // Matched to members by position: members[0] gets the tiger, members[1] the pug, members[2]
    // the firefly. The list must stay as long as the array.
    const QString files[] = {QStringLiteral("tiger.json"), QStringLiteral("pug.json"), QStringLiteral("firefly.json")};
    for (size_t i = 0; i < members.size(); ++i)
        setTokenUri(members[i], metadataUri(files[i]));
}

void LocalNft::setTokenUri(const BigInt &tokenId, const QString &uri) const
{
    static const ethabi::ContractAbi nft = abiOf(QStringLiteral("MembershipNft"));
    send(m_deployer, m_nft, nft.function(QStringLiteral("setTokenUri")).encodeCall({tokenId, uri}));
}

void LocalNft::forgeTransfers(const QString &to, const BigInt &firstId, int count, bool asTokens) const
{
    static const ethabi::ContractAbi nft = abiOf(QStringLiteral("MembershipNft"));
    // A block holds about 2,000 such logs; more go in several transactions.
    constexpr int kPerTransaction = 1500;
    // Splits the count into consecutive id ranges. With count 3200 it sends 1500, 1500 and 200
    // logs, starting at firstId, firstId + 1500 and firstId + 3000. A count of zero or less sends
    // nothing.
    for (int done = 0; done < count; done += kPerTransaction) {
        const int n = std::min(kPerTransaction, count - done);
        const QByteArray data =
            nft.function(QStringLiteral("forgeTransfers")).encodeCall({to, BigInt(firstId + done), BigInt(n), asTokens});
        // Not routed through send, whose gas limit of 300000 is far too low for this many logs. If
        // a later transaction fails, the logs of the earlier ones stay on the chain.
        const QString hash = m_chain.sendTransaction(m_deployer, m_nft, 0, data, 8000000);
        if (m_chain.receipt(hash).value(QLatin1String("status")).toString() != QLatin1String("0x1"))
            throw std::runtime_error(QStringLiteral("NFT transaction %1 failed").arg(hash).toStdString());
    }
}

void LocalNft::send(int fromIndex, const QString &to, const QByteArray &data, const BigInt &value) const
{
    const QString hash = m_chain.sendTransaction(fromIndex, to, value, data, 300000);
    // A reverted transaction is mined and has a hash and a receipt as well, so only the status
    // tells whether it took effect.
    if (m_chain.receipt(hash).value(QLatin1String("status")).toString() != QLatin1String("0x1"))
        throw std::runtime_error(QStringLiteral("NFT transaction %1 failed").arg(hash).toStdString());
}

BigInt LocalNft::mintTo(const QString &to, const QString &uri) const
{
    static const ethabi::ContractAbi nft = abiOf(QStringLiteral("MembershipNft"));
    send(m_deployer, m_nft, nft.function(QStringLiteral("mintTo")).encodeCall({to, uri}));
    // The running total doubles as the id of the newest token. This holds as long as nobody else
    // mints between the transaction and this read.
    return readNumber(m_chain, m_nft, nft.function(QStringLiteral("totalMinted")));
}

BigInt LocalNft::list(int ownerIndex, const BigInt &tokenId, const BigInt &price) const
{
    static const ethabi::ContractAbi nft = abiOf(QStringLiteral("MembershipNft"));
    static const ethabi::ContractAbi market = abiOf(QStringLiteral("NftMarketplace"));
    // The approval comes first and from the same account, so the marketplace may move the token by
    // the time it is listed.
    send(ownerIndex, m_nft, nft.function(QStringLiteral("approve")).encodeCall({m_market, tokenId}));
    send(ownerIndex, m_market, market.function(QStringLiteral("listNFT")).encodeCall({tokenId, price, m_nft}));
    // As with mintTo, the count after the write is the new listing's id: the first listing gives
    // 1.
    return readNumber(m_chain, m_market, market.function(QStringLiteral("listingCount")));
}

void LocalNft::cancel(int sellerIndex, const BigInt &listingId) const
{
    static const ethabi::ContractAbi market = abiOf(QStringLiteral("NftMarketplace"));
    send(sellerIndex, m_market, market.function(QStringLiteral("cancelListing")).encodeCall({listingId}));
}

void LocalNft::buy(int buyerIndex, const BigInt &listingId, const BigInt &price) const
{
    static const ethabi::ContractAbi market = abiOf(QStringLiteral("NftMarketplace"));
    // The price travels as the coins sent with the transaction, not as an argument; the other
    // callers of send leave that value at 0.
    send(buyerIndex, m_market, market.function(QStringLiteral("buyNFT")).encodeCall({listingId}), price);
}

void LocalNft::setListingPrice(int sellerIndex, const BigInt &listingId, const BigInt &price) const
{
    static const ethabi::ContractAbi market = abiOf(QStringLiteral("NftMarketplace"));
    send(sellerIndex, m_market, market.function(QStringLiteral("updatePrice")).encodeCall({listingId, price}));
}

void LocalNft::transfer(int fromIndex, const QString &to, const BigInt &tokenId) const
{
    static const ethabi::ContractAbi nft = abiOf(QStringLiteral("MembershipNft"));
    // The sending account is also the "from" argument, so an account moves its own token and needs
    // no approval.
    send(fromIndex, m_nft,
         nft.function(QStringLiteral("transferFrom")).encodeCall({m_chain.address(fromIndex), to, tokenId}));
}

void LocalNft::setStock(int stock) const
{
    static const ethabi::ContractAbi nft = abiOf(QStringLiteral("MembershipNft"));
    send(m_deployer, m_nft, nft.function(QStringLiteral("setStock")).encodeCall({BigInt(stock)}));
}

void LocalNft::setMintPrice(const BigInt &price, const BigInt &priceBrvn) const
{
    static const ethabi::ContractAbi nft = abiOf(QStringLiteral("MembershipNft"));
    // The first price is in coins, the second in BRVN, both in smallest units.
    send(m_deployer, m_nft, nft.function(QStringLiteral("setMintPrice")).encodeCall({price, priceBrvn}));
}

void LocalNft::setNftLevel(const BigInt &tokenId, int level) const
{
    static const ethabi::ContractAbi nft = abiOf(QStringLiteral("MembershipNft"));
    send(m_deployer, m_nft, nft.function(QStringLiteral("setNftLevel")).encodeCall({tokenId, BigInt(level)}));
}

void LocalNft::setNftMintTime(const BigInt &tokenId, qint64 time) const
{
    static const ethabi::ContractAbi nft = abiOf(QStringLiteral("MembershipNft"));
    // The time is in Unix seconds, the unit LocalNftRewards passes to the same function.
    send(m_deployer, m_nft, nft.function(QStringLiteral("setNftMintTime")).encodeCall({tokenId, BigInt(time)}));
}

} // namespace testing_support
