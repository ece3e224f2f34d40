// Minting through the NFT screen's real widgets on the local network profile:
// "Mint Now" opens the dialog, its "Mint Now" asks for the PIN typed on the
// pad (a closed sheet keeps the dialog), and the new NFT appears under Owned.
// Also the dialog's pictures for both payments and a wallet that cannot pay.
#include <QLabel>
#include <QPushButton>

#include "NftMintFixture.h"
#include "app/modules/nft/NftGrid.h"
#include "ui/utils/CUtilWidgets.h"

namespace test_nft_mint_screen {

using app_test::flush;
using app_test::saveRender;
using app_test::spinUntil;
using send_test::units;

class NftMintScreen : public nft_mint_test::NftMintTest
{
protected:
    QStringList owned(NftView *view)
    {
        QStringList ids;
        for (NftTile *tile : view->grid(1)->visibleTiles())
            ids.append(tile->tile().id);
        return ids;
    }
    QPushButton *screenMintButton() const { return window->findChild<QPushButton *>(QStringLiteral("mintNowButton")); }
    // The texts of an amount row, as drawn.
    QString rowText(const QString &name) const
    {
        QWidget *row = mintDialog() ? mintDialog()->findChild<QWidget *>(name) : nullptr;
        QString text;
        if (row)
            for (QLabel *label : row->findChildren<QLabel *>())
                if (label->isVisible())
                    text += label->text();
        return text;
    }
};

TEST_F(NftMintScreen, MintNowWithThePinOnThePadAddsTheNewNftToOwned)
{
    const send_test::TestWallet w = member("10");
    NftView *view = openNft(w);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->grid(1)->isEmpty());
    ASSERT_TRUE(spinUntil([this] { return screenMintButton()->isEnabled(); }));

    click(screenMintButton());
    ASSERT_TRUE(spinUntil([this] { return mintDialog() != nullptr; }));
    NftMintDialog *dialog = mintDialog();
    EXPECT_EQ(rowText("mintPriceRow"), "2.00 BRV");
    EXPECT_EQ(rowText("mintBalance"), "10.00 BRV");
    EXPECT_TRUE(dialog->warning()->isHidden());
    ASSERT_TRUE(dialog->mintButton()->isEnabled());

    // The PIN sheet closed: nothing is signed and the dialog stays.
    click(dialog->mintButton());
    ASSERT_TRUE(spinUntil([this] { return pinSheet() != nullptr; }));
    click(pinSheet()->header()->backButton());
    ASSERT_TRUE(spinUntil([this] { return pinSheet() == nullptr; }));
    ASSERT_EQ(mintDialog(), dialog);
    EXPECT_TRUE(pending().isEmpty());

    click(dialog->mintButton());
    ASSERT_TRUE(spinUntil([this] { return pinSheet() != nullptr; }));
    nft_mint_test::ToastLog toasts;
    typePin(send_test::kPin);
    ASSERT_TRUE(spinUntil([&] { return toasts.messages.contains(QLatin1String("Mint Success")); }))
        << toasts.messages.join(" | ").toStdString();
    EXPECT_EQ(mintDialog(), nullptr);
    ASSERT_TRUE(spinUntil([&] { return owned(view).size() == 1; })) << "the new NFT's Transfer reaches Owned";
    EXPECT_EQ(nftsOf(w.row.walletAddress), 1);
    EXPECT_TRUE(spinUntil([this] { return pending().isEmpty() && !nft()->isTrackingMints(); }));
}

TEST_F(NftMintScreen, Renders)
{
    const send_test::TestWallet w = member("10", "100");
    ASSERT_NE(openNft(w), nullptr);
    click(screenMintButton());
    ASSERT_TRUE(spinUntil([this] { return mintDialog() != nullptr; }));
    flush();
    saveRender(*window, QStringLiteral("nft_mint_brv"));

    // An allowance above the quote: the BRVN card switches without a PIN.
    approveFromWallet(w, quoteUnits() * 2);
    click(mintDialog()->card(false));
    ASSERT_TRUE(spinUntil([this] { return mintDialog() && !mintDialog()->rows().byCoin; }));
    ASSERT_TRUE(spinUntil([this] { return window->overlay()->top()->kind() == ui::OverlayKind::Dialog; }));
    EXPECT_EQ(pinSheet(), nullptr);
    EXPECT_EQ(rowText("mintBalance"), "100.00 BRVN");
    EXPECT_TRUE(rowText("mintPlusRow").startsWith("+ 40."));
    flush();
    saveRender(*window, QStringLiteral("nft_mint_brvn"));

    // Too little BRVN: the warning, and "Mint Now" off.
    setBalances(w, QStringLiteral("10"), QStringLiteral("1"));
    run(nft()->onChangeMintBy(false));
    flush();
    EXPECT_FALSE(mintDialog()->warning()->isHidden());
    EXPECT_FALSE(mintDialog()->mintButton()->isEnabled());
    EXPECT_EQ(mintDialog()->findChild<QLabel *>("mintWarningText")->text(), "You don't have sufficient BRVN");
    saveRender(*window, QStringLiteral("nft_mint_warning"));

    // Closed and opened again: BRV, read anew.
    click(mintDialog()->findChild<QWidget *>("closeButton"));
    ASSERT_TRUE(spinUntil([this] { return mintDialog() == nullptr; }));
    click(screenMintButton());
    ASSERT_TRUE(spinUntil([this] { return mintDialog() != nullptr; }));
    EXPECT_TRUE(mintDialog()->rows().byCoin);
}

} // namespace test_nft_mint_screen
