#pragma once
// Minting on the NFT screen on the local network profile: a fresh wallet
// with a key of its own, funded on chain and with its balance rows in the
// store (which the screen reads), the stored PIN, the NFT screen's waits
// shortened, and the own chain put back as it was after each test.
#include <QJsonArray>

#include <functional>

#include "SendFixture.h"
#include "ToastLog.h"
#include "app/modules/nft/NftController.h"
#include "app/modules/nft/NftMintDialog.h"
#include "app/modules/nft/NftView.h"
#include "app/routing/ControllerRegistry.h"
#include "core/common/Async.h"
#include "core/contracts/Erc20.h"
#include "core/contracts/NftDao.h"
#include "core/eth/Hex.h"
#include "core/eth/Units.h"
#include "core/storage/Storage.h"
#include "ui/overlay/OverlayHost.h"
#include "ui/toast/BrevaneToast.h"

namespace nft_mint_test {

using app_test::flush;
using app_test::spinUntil;

using app_test::ToastLog;

class NftMintTest : public send_test::SendTest
{
protected:
    NftMintTest() : snapshot(net.chain().snapshot())
    {
        NftController::setDefaultTimings(
            {std::chrono::minutes(10), std::chrono::milliseconds(300), std::chrono::milliseconds(50)});
        // Stock to mint from, whatever other tests left.
        net.nft().setStock(96);
    }
    ~NftMintTest() override
    {
        net.chain().minerStart();
        window.reset();
        flush();
        NftController::setDefaultTimings({});
        net.chain().revert(snapshot);
    }

    QString brvn() const { return net.token(QStringLiteral("BRVN")).address; }

    // A wallet with `coins` BRV and `tokens` BRVN on chain and in the store.
    send_test::TestWallet member(const QString &coins, const QString &tokens = QStringLiteral("0"))
    {
        send_test::TestWallet w = addWallet(QStringLiteral("Member"));
        fundCoin(w.row.walletAddress, coins);
        if (send_test::units(tokens) > 0)
            fundToken(brvn(), w.row.walletAddress, send_test::units(tokens), testing_support::LocalNetwork::kDeployerIndex);
        setBalances(w, coins, tokens);
        return w;
    }
    // The store's balance rows of the wallet (what the screen reads).
    void setBalances(const send_test::TestWallet &w, const QString &coins, const QString &tokens)
    {
        const QString walletId = QString::number(w.row.id);
        run(db->updateBalance(QString::number(ownChain().id), walletId, coins, QStringLiteral("9898"), false));
        run(db->updateBalance(brvnRowId, walletId, tokens, QStringLiteral("9898"), true));
    }

    // "/nft" for the wallet on the own chain, its services, price and stock
    // ready, and Mint offered (unless `mintOffered` is false: a held mint
    // keeps it off).
    NftView *openNft(const send_test::TestWallet &w, bool mintOffered = true)
    {
        nav().push(QStringLiteral("/nft"), QVariantMap{{QStringLiteral("wallet"), QVariant::fromValue(w.row)},
                                                       {QStringLiteral("chain"), QVariant::fromValue(ownChain())}});
        flush();
        auto *view = qobject_cast<NftView *>(nav().currentPage());
        EXPECT_NE(view, nullptr);
        EXPECT_TRUE(spinUntil([this, mintOffered] {
            return nft() && nft()->nftStock() && nft()->swapService() && (!mintOffered || nft()->canMint());
        }));
        return view;
    }
    // "/nft" for the wallet on chain 137, once its controller runs there;
    // false when it did not.
    [[nodiscard]] bool openNftOnPolygon(const send_test::TestWallet &w)
    {
        Chain polygon;
        for (const Chain &chain : run(db->getAllChain()))
            if (chain.chainId == QStringLiteral("137"))
                polygon = chain;
        nav().push(QStringLiteral("/nft"), QVariantMap{{QStringLiteral("wallet"), QVariant::fromValue(w.row)},
                                                       {QStringLiteral("chain"), QVariant::fromValue(polygon)}});
        flush();
        return spinUntil([this] { return nft() && nft()->chain().chainId == QStringLiteral("137"); });
    }
    NftController *nft() const { return ControllerRegistry::instance().findBuilt<NftController>(); }
    NftMintDialog *mintDialog() const { return topContent<NftMintDialog>(); }

    // Opens the mint dialog and waits for it.
    NftMintDialog *openMint()
    {
        run(nft()->onMintBS());
        flush();
        return mintDialog();
    }
    // Starts `task` and types the PIN once its sheet is up (after
    // `underPin`, run while the sheet waits).
    void withPin(QCoro::Task<void> task, const std::function<void()> &underPin = {})
    {
        async::startDetached(std::move(task), QStringLiteral("Mint test"));
        ASSERT_TRUE(spinUntil([this] { return pinSheet() != nullptr; }));
        if (underPin)
            underPin();
        for (QChar digit : send_test::kPin)
            pinSheet()->typeDigit(QString(digit));
        flush();
    }
    QString toast() const
    {
        ui::ToastWidget *t = BrevaneToast::current();
        return t ? t->message() : QString();
    }
    QJsonArray pending() const { return storage().read(nft_pending::kKey).toArray(); }

    // ---- the chain ----
    BigInt nftsOf(const QString &owner)
    {
        const ethabi::Function &balanceOf = NftDao::abi()->function(QStringLiteral("balanceOf"));
        const QJsonObject call{{QStringLiteral("to"), net.nft().nft()},
                               {QStringLiteral("data"), eth::toHex(balanceOf.encodeCall({owner}))}};
        return balanceOf.decodeOutput(eth::fromHex(net.chain().rpc("eth_call", {call, "latest"}).toString()))
            .at(0)
            .toInteger();
    }
    BigInt allowance(const QString &owner)
    {
        const Erc20 token(eth::Address::parse(brvn()), eth::JsonRpcClient(QUrl(net.chain().rpcUrl())), 9898);
        return run(token.allowance(eth::Address::parse(owner), eth::Address::parse(net.nft().nft())));
    }
    // The wallet itself approves the NFT contract for `units` BRVN.
    void approveFromWallet(const send_test::TestWallet &w, const BigInt &units)
    {
        const Erc20 token(eth::Address::parse(brvn()), eth::JsonRpcClient(QUrl(net.chain().rpcUrl())), 9898);
        const QString hash = run(
            token.approve(eth::Address::parse(net.nft().nft()), units, eth::PrivateKey::fromHex(w.key)));
        ASSERT_EQ(net.chain().receipt(hash).value(QLatin1String("status")).toString(), QStringLiteral("0x1"));
    }
    BigInt quoteUnits() const
    {
        const std::optional<Big> &quote = nft()->mintState().mintBRVNAmount;
        return quote ? eth::parseEther(quote->toStringAsFixed(18)) : BigInt(0);
    }

    QString snapshot;
};

} // namespace nft_mint_test
