#pragma once
// The published Uniswap v2 build files (node_modules/@uniswap/v2-core and
// v2-periphery: UniswapV2Factory, WETH9, UniswapV2Router02) deployed on a
// local chain, with helpers to open pools. Setup only: every helper waits
// for its transactions and throws std::runtime_error on any failure.
//
// The router finds a pair by CREATE2 with the pair code hash baked into its
// build; deploy() checks that this hash is the one of the pair code the
// factory build creates, so quotes cannot fail on a mismatched build.
#include <QByteArray>
#include <QString>

#include "core/common/BigInt.h"
#include "support/Ganache.h"

namespace testing_support {

struct UniswapFixture
{
    QString factory; // lower-case addresses
    QString weth;
    QString router;

    // Deploys WETH9, the factory (fee setter: the deployer) and the router
    // over both, from account `fromIndex`. A given `wrappedCoin` (a contract
    // with WETH9's deposit, withdraw and transfer, such as the WrappedCoin
    // test contract) takes WETH9's place.
    static UniswapFixture deploy(const Ganache &chain, int fromIndex = 0, const QString &wrappedCoin = {});

    // Keccak-256 of the pair creation code of the factory build.
    static QByteArray pairInitCodeHash();

    // Approves the router for both tokens without limit and adds liquidity
    // from account `fromIndex`, which must hold both amounts; the pool is
    // created when missing. The liquidity tokens go to that account.
    void addLiquidity(const Ganache &chain, const QString &tokenA, const QString &tokenB, const BigInt &amountA,
                      const BigInt &amountB, int fromIndex = 0) const;
    // The same for a token against WETH, paid in the native coin
    // (addLiquidityETH).
    void addLiquidityWithCoin(const Ganache &chain, const QString &token, const BigInt &amountToken,
                              const BigInt &amountCoin, int fromIndex = 0) const;

    // factory.getPair: the pool's address, or the zero address when none.
    QString pair(const Ganache &chain, const QString &tokenA, const QString &tokenB) const;
    // The address the router computes for the pool (CREATE2 from the factory
    // with pairInitCodeHash()), whether or not it exists.
    QString pairAddressFor(const QString &tokenA, const QString &tokenB) const;
};

} // namespace testing_support
