/*
 * Reads compiled contract builds from node_modules, deploys them on a local chain and calls them
 * to open and find pools. Each build is loaded on first use and kept for the process. The helpers
 * in the unnamed namespace turn a build into a deployment or send one checked transaction.
 * deploy() comes first, because the pool methods work on the factory and router addresses it
 * stores.
 */
#include "support/UniswapFixture.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <stdexcept>

#include "core/abi/ContractAbi.h"
#include "core/contracts/Erc20.h"
#include "core/crypto/Digest.h"
#include "core/eth/Address.h"
#include "core/eth/Hex.h"

namespace testing_support {

namespace {
struct Build
{
    ethabi::ContractAbi abi;
    QByteArray bytecode;
};

std::runtime_error failure(const QString &text)
{
    return std::runtime_error(text.toStdString());
}

Build loadBuild(const QString &relativePath)
{
    QFile file(QStringLiteral(WALLET_SOURCE_DIR "/node_modules/") + relativePath);
    if (!file.open(QIODevice::ReadOnly))
        throw failure(QStringLiteral("missing build file ") + relativePath);
    // Text that is not valid JSON gives an empty object here, so it ends at the malformed check
    // below like a file without bytecode.
    const QJsonObject json = QJsonDocument::fromJson(file.readAll()).object();
    QString code = json.value(QStringLiteral("bytecode")).toString();
    if (code.startsWith(QStringLiteral("0x")))
        code = code.mid(2);
    if (code.isEmpty() || !json.value(QStringLiteral("abi")).isArray())
        throw failure(QStringLiteral("malformed build file ") + relativePath);
    return {ethabi::ContractAbi::fromJson(json.value(QStringLiteral("abi")).toArray()),
            QByteArray::fromHex(code.toLatin1())};
}

// A load that throws leaves the static unset, so the next call reads the file again.
const Build &factoryBuild()
{
    static const Build b = loadBuild(QStringLiteral("@uniswap/v2-core/build/UniswapV2Factory.json"));
    return b;
}
const Build &pairBuild()
{
    static const Build b = loadBuild(QStringLiteral("@uniswap/v2-core/build/UniswapV2Pair.json"));
    return b;
}
const Build &routerBuild()
{
    static const Build b = loadBuild(QStringLiteral("@uniswap/v2-periphery/build/UniswapV2Router02.json"));
    return b;
}
const Build &wethBuild()
{
    static const Build b = loadBuild(QStringLiteral("@uniswap/v2-periphery/build/WETH9.json"));
    return b;
}

// Far enough ahead for any test run.
const BigInt kDeadline = BigInt(4102444800LL);

// Creation code is the build's bytecode followed by the ABI-encoded constructor arguments; a build
// without a constructor entry gets none, and `args` is then ignored.
QString deployBuild(const Ganache &chain, const Build &build, const ethabi::Value::List &args, int fromIndex)
{
    QByteArray init = build.bytecode;
    if (build.abi.constructor())
        init += build.abi.constructor()->encodeArguments(args);
    // Beyond Ganache::deploy's default gas: the factory and the router are large.
    return chain.deploy(init, fromIndex, 6000000);
}

void sendOk(const Ganache &chain, int fromIndex, const QString &to, const QByteArray &data, const BigInt &value = 0)
{
    // Without a gas limit ganache gives 90000, too little for a pool's creation.
    const QString hash = chain.sendTransaction(fromIndex, to, value, data, 6000000);
    // A transaction can be mined and still have reverted, so the status decides. A receipt without
    // a status counts as failed too. The gas limit in the message can be held against the
    // receipt's gasUsed to tell a run out of gas from a revert.
    const QJsonObject receipt = chain.receipt(hash);
    if (receipt.value(QStringLiteral("status")).toString() != QStringLiteral("0x1"))
        throw failure(QStringLiteral("setup transaction failed: ")
                      + QString::fromUtf8(QJsonDocument(receipt).toJson(QJsonDocument::Compact)) + " gas "
                      + chain.transaction(hash).value("gas").toString());
}

void approveRouter(const Ganache &chain, const QString &token, const QString &router, int fromIndex)
{
    // 2^256 - 1, the largest uint256, so later calls for the same account need no larger
    // allowance.
    const BigInt max = (BigInt(1) << 256) - 1;
    sendOk(chain, fromIndex, token, Erc20::abi()->function(QStringLiteral("approve")).encodeCall({router, max}));
}
} // namespace

// Both build checks come before the first transaction, so a mismatch leaves the chain as it was.
// The router goes last because its constructor takes the addresses of the other two.
UniswapFixture UniswapFixture::deploy(const Ganache &chain, int fromIndex, const QString &wrappedCoin)
{
    // The router's pairFor() only finds pools whose code hashes to the value
    // compiled into it.
    if (!factoryBuild().bytecode.contains(pairBuild().bytecode))
        throw failure(QStringLiteral("the factory build does not create the pair build's code"));
    if (!routerBuild().bytecode.contains(pairInitCodeHash()))
        throw failure(QStringLiteral("the router build's pair code hash is not the factory's: %1 not found")
                          .arg(eth::toHex(pairInitCodeHash())));

    UniswapFixture f;
    f.weth = wrappedCoin.isEmpty() ? deployBuild(chain, wethBuild(), {}, fromIndex) : wrappedCoin.toLower();
    f.factory = deployBuild(chain, factoryBuild(), {chain.address(fromIndex)}, fromIndex);
    f.router = deployBuild(chain, routerBuild(), {f.factory, f.weth}, fromIndex);
    return f;
}

// The hash is over the creation code, not the code a deployed pair ends up with, because CREATE2
// derives addresses from creation code.
QByteArray UniswapFixture::pairInitCodeHash()
{
    return crypto::keccak256(pairBuild().bytecode);
}

void UniswapFixture::addLiquidity(const Ganache &chain, const QString &tokenA, const QString &tokenB, const BigInt &amountA,
                                  const BigInt &amountB, int fromIndex) const
{
    approveRouter(chain, tokenA, router, fromIndex);
    approveRouter(chain, tokenB, router, fromIndex);
    // The two zeros are the minimum amounts, so any pool ratio is accepted. A pool that already
    // holds reserves sets the ratio: with reserves 100 and 200, an offer of 10 and 50 adds 10 and
    // 20, and the rest stays with the account.
    const QByteArray call = routerBuild()
                                .abi.function(QStringLiteral("addLiquidity"))
                                .encodeCall({tokenA, tokenB, amountA, amountB, 0, 0, chain.address(fromIndex), kDeadline});
    sendOk(chain, fromIndex, router, call);
}

void UniswapFixture::addLiquidityWithCoin(const Ganache &chain, const QString &token, const BigInt &amountToken,
                                          const BigInt &amountCoin, int fromIndex) const
{
    // One approval is enough: the coin side travels as the value of the transaction and the router
    // wraps it itself.
    approveRouter(chain, token, router, fromIndex);
    const QByteArray call = routerBuild()
                                .abi.function(QStringLiteral("addLiquidityETH"))
                                .encodeCall({token, amountToken, 0, 0, chain.address(fromIndex), kDeadline});
    sendOk(chain, fromIndex, router, call, amountCoin);
}

QString UniswapFixture::pair(const Ganache &chain, const QString &tokenA, const QString &tokenB) const
{
    const ethabi::Function &getPair = factoryBuild().abi.function(QStringLiteral("getPair"));
    const QJsonObject call{{QStringLiteral("to"), factory},
                           {QStringLiteral("data"), eth::toHex(getPair.encodeCall({tokenA, tokenB}))}};
    // A read through eth_call sends no transaction, so it costs no gas and leaves the account's
    // nonce alone.
    const QJsonValue answer = chain.rpc(QStringLiteral("eth_call"), {call, QStringLiteral("latest")});
    return getPair.decodeOutput(eth::fromHex(answer.toString())).at(0).toString();
}

QString UniswapFixture::pairAddressFor(const QString &tokenA, const QString &tokenB) const
{
    QByteArray a = eth::Address::parse(tokenA).bytes();
    QByteArray b = eth::Address::parse(tokenB).bytes();
    // The factory sorts the two tokens before hashing, so the order of the arguments must not
    // matter here either. Both are 20 bytes long, so comparing bytes gives the contract's numeric
    // order.
    if (b < a)
        std::swap(a, b);
    const QByteArray salt = crypto::keccak256(a + b);
    // The CREATE2 preimage is 1 + 20 + 32 + 32 = 85 bytes: marker, factory, salt, code hash. The
    // address is the last 20 bytes of its 32-byte hash.
    const QByteArray preimage = QByteArray(1, char(0xff)) + eth::Address::parse(factory).bytes() + salt + pairInitCodeHash();
    return eth::Address::fromBytes(crypto::keccak256(preimage).right(20)).toHex();
}

} // namespace testing_support
