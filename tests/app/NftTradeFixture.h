#pragma once
// The NFT screen's writes on the local network profile: the NFT fixture with
// a stored PIN, the ApiService registered (metadata and transfers), the
// detail panel's animation off, and helpers that answer the confirmation
// dialog and read the toast.
#include <QLabel>
#include <QPushButton>

#include "NftFixture.h"
#include "app/modules/nft/detail/NftDetailPanel.h"
#include "core/common/Registry.h"
#include "ui/pin/PasswordManager.h"
#include "ui/pin/PinSheets.h"
#include "ui/toast/BrevaneToast.h"

namespace nft_trade_test {

using app_test::spinUntil;

inline const QString kPin = QStringLiteral("135790");
inline const BigInt kCoin("1000000000000000000");

inline QCoro::Task<std::optional<QString>> storedPin()
{
    co_return kPin;
}

class NftTradeTest : public app_test::NftTest
{
protected:
    NftTradeTest()
    {
        Registry::put<ApiService>(&api);
        PasswordManager::instance().setStoredPinSource(&storedPin);
        NftDetailPanel::setAnimationMs(0);
    }
    ~NftTradeTest() override
    {
        net.chain().minerStart();
        NftDetailPanel::setAnimationMs(400);
        Registry::remove<ApiService>();
    }

    // The screen for the profile's wallet, with its lists loaded (and known
    // whole: Owned offers Sell).
    NftView *openLoaded()
    {
        NftView *view = openNft(storeWallet());
        EXPECT_TRUE(listsAre({"1", "2", "4", "5", "6", "7"}, {"2"}, {"3"}));
        EXPECT_TRUE(spinUntil([this] { return nft()->isForSellKnown(); }));
        return view;
    }
    QWidget *topWidget(const QString &name) const { return inTopLayer<QWidget>(name); }
    // Waits for the confirmation dialog (its action button) on top.
    QPushButton *waitForConfirmation()
    {
        QPushButton *action = nullptr;
        EXPECT_TRUE(spinUntil([&] { return (action = inTopLayer<QPushButton>(QStringLiteral("nftConfirmAction"))); }));
        return action;
    }
    // The action button, then the PIN typed on the pad.
    void confirmWithPin()
    {
        QPushButton *action = waitForConfirmation();
        ASSERT_NE(action, nullptr);
        ASSERT_TRUE(action->isEnabled());
        click(action);
        ASSERT_TRUE(spinUntil([this] { return pinSheet() != nullptr; }));
        typePin(kPin);
    }
    QString toast() const
    {
        ui::ToastWidget *current = BrevaneToast::current();
        return current ? current->message() : QString();
    }
    bool toastIs(const QString &text, int ms = testing_support::kHangGuardMs) const
    {
        return spinUntil([&] { return toast() == text; }, ms);
    }
    // Waits until no layer (overlay, dialog, sheet) is open.
    bool overlaysGone(int ms = testing_support::kHangGuardMs) const
    {
        return spinUntil([this] { return window->overlay()->top() == nullptr; }, ms);
    }
    QString owner(const BigInt &tokenId) const { return read(nft()->nftDaoService()->checkOwner(tokenId)); }
    Listings listing(const BigInt &id) const { return read(nft()->nftMarketPlaceService()->getListingData(id)); }
    template <typename T>
    static T read(QCoro::Task<T> task)
    {
        return testing_support::runTask(std::move(task));
    }
};

} // namespace nft_trade_test
