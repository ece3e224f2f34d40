// The stake tab's panes on the local network profile: the product cards, the
// two forms with their calculator, typing and picking through the widgets,
// and renders for a person to look at (build/renders/stake_*.png).
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>

#include "StakeFixture.h"
#include "app/modules/convert/stake/StakeItem.h"
#include "app/modules/convert/stake/StakeView.h"

using app_test::flush;
using app_test::spinUntil;
using stake_test::StakeTest;

namespace {

class StakeViewTest : public StakeTest
{
protected:
    QWidget *openStakeTab(const Wallet &wallet)
    {
        openConvert(wallet);
        QWidget *page = nav().currentPage();
        auto *tabs = page->findChild<QTabBar *>("convertTabs");
        tabs->setCurrentIndex(2);
        flush();
        return page;
    }
    template <typename T> T *find(const char *name) { return nav().currentPage()->template findChild<T *>(QString::fromLatin1(name)); }
    // The text of every label below `w`, in order.
    static QString textsOf(QWidget *w)
    {
        QStringList texts;
        for (QLabel *l : w->findChildren<QLabel *>())
            if (l->isVisibleTo(w) && !l->text().isEmpty())
                texts << l->text();
        return texts.join('|');
    }
};

} // namespace

TEST_F(StakeViewTest, CardsSwitchTheFormAndTheProgrammeFormCalculates)
{
    const send_test::TestWallet w = fundedWallet("Viewer", "1200");
    QWidget *page = openStakeTab(w.row);
    StakeController *c = stake();

    auto *native = find<StakeItem>("BRVStakeItem");
    auto *token = find<StakeItem>("BRVNStakeItem");
    ASSERT_NE(native, nullptr);
    ASSERT_NE(token, nullptr);
    EXPECT_TRUE(textsOf(native).contains("BRV Stake|Payout reward every month|✓"));
    EXPECT_TRUE(textsOf(native).contains("Total Locked Amount"));
    EXPECT_TRUE(find<QWidget>("nativeForm")->isVisibleTo(page));
    EXPECT_EQ(find<QLineEdit>("nativeAmountField")->text(), "15.00");
    EXPECT_FALSE(find<QLineEdit>("nativeAmountField")->isEnabled());
    EXPECT_TRUE(find<QPushButton>("nativeStakeButton")->isEnabled()); // 100 BRV > 15
    app_test::saveRender(*page, "stake_native");

    click(token);
    flush();
    EXPECT_FALSE(c->isNativeSelected());
    EXPECT_TRUE(find<QWidget>("programmeForm")->isVisibleTo(page));
    EXPECT_TRUE(textsOf(find<StakeItem>("BRVNStakeItem")).contains("BRVN Stake|Payout reward every month|✓"));
    EXPECT_FALSE(textsOf(find<StakeItem>("BRVStakeItem")).contains("✓"));
    EXPECT_EQ(find<QLabel>("returnNote")->text(), "(Principle + interest)");

    auto *field = find<QLineEdit>("stakeAmountField");
    field->setFocus();
    QTest::keyClicks(field, "12.5a");
    EXPECT_EQ(field->text(), "12.5");
    field->clear();
    QTest::keyClicks(field, "600");
    auto *plans = find<QComboBox>("planPicker");
    ASSERT_EQ(plans->count(), 3);
    EXPECT_EQ(plans->itemText(0), "30 Days   ·   1.5 % p.m");
    EXPECT_EQ(plans->currentIndex(), -1);
    EXPECT_FALSE(find<QPushButton>("stakeButton")->isEnabled());
    plans->setCurrentIndex(1);
    emit plans->activated(1);
    flush();
    EXPECT_EQ(c->selectedPlanIndex(), 1);
    EXPECT_EQ(find<QLabel>("bonusQualified")->text(), "Yes");
    EXPECT_EQ(find<QLabel>("returnNote")->text(), "(Principle + interest + Bonus Reward)");
    c->fireStakeCheckNow();
    ASSERT_TRUE(spinUntil([c] { return !c->isCheckingStake(); }));
    flush();
    EXPECT_TRUE(find<QPushButton>("stakeButton")->isEnabled());
    // 600 at 2.5 % for 3 months and a 1 % bonus: 51 over 90 days.
    EXPECT_EQ(c->calculation().totalReward.toString(), "51");
    EXPECT_TRUE(find<QLabel>("aprValue")->text().startsWith("34.47"));
    app_test::saveRender(*page, "stake_programme");

    click(find<QWidget>("stakeMaxButton"));
    flush();
    EXPECT_EQ(field->text(), "1200.0000");
    field->clear();
    QTest::keyClicks(field, "100");
    flush();
    EXPECT_EQ(find<QLabel>("bonusQualified")->text(), "No");
    app_test::saveRender(*page, "stake_programme_short_of_bonus");
}
