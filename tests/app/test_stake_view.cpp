// The stake tab's panes on the local network profile: the product cards, the
// two forms with their calculator, typing and picking through the widgets,
// and renders for a person to look at (build/renders/stake_*.png).
#include <QAbstractItemView>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabBar>

#include "StakeFixture.h"
#include "app/modules/convert/stake/RewardHistoryView.h"
#include "app/modules/convert/stake/StakeItem.h"
#include "app/modules/convert/stake/StakeView.h"

using app_test::flush;
using app_test::spinUntil;
using stake_test::StakeTest;

namespace {

// Drives the convert page's third tab through its real widgets and checks what they show against
// the stake controller and the local chain. Each test funds a wallet, opens the tab, then finds
// widgets by object name; since a redraw can replace them, cards are looked up again after a
// product is picked, while the amount field and the plan picker are kept as pointers once the
// programme form is open. Typed amounts and picked plans reach the controller, whose check has to
// finish before the stake button's final state is read. Reward data is set on the test network
// before the tab opens.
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
    template <typename T>
    T *find(const char *name)
    {
        // The shown one: a rebuild of the cards leaves the old ones until their deletion runs.
        QWidget *page = nav().currentPage();
        // Falls back to a hidden widget of that name, so a test can also reach a form that is not
        // on show; the result is null only when the page has none at all.
        T *shown = app_test::shownChild<T>(page, QString::fromLatin1(name));
        return shown ? shown : page->template findChild<T *>(QString::fromLatin1(name));
    }
    // The one widget of that name in sight (a redrawn form may still hold the old one).
    QWidget *shown(const char *name)
    {
        flush(); // a redrawn part shows on the next turn
        QWidget *page = nav().currentPage();
        for (QWidget *w : page->findChildren<QWidget *>(QString::fromLatin1(name)))
            if (w->isVisibleTo(page))
                return w;
        // ADD_FAILURE marks the test failed without ending it, and the page is returned instead of
        // null so that a caller can go on to read the result.
        ADD_FAILURE() << "no " << name << " in sight";
        return page;
    }
    // The text of every label below `w`, in order.
    static QString textsOf(QWidget *w)
    {
        QStringList texts;
        // Visibility is judged relative to `w`, so a label hidden inside it is left out even
        // though the walk goes through all descendants. A caption and its value come out side by
        // side, as in "Stake Term|90 Days".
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

    pickProduct(false);
    EXPECT_TRUE(find<QWidget>("programmeForm")->isVisibleTo(page));
    EXPECT_TRUE(textsOf(find<StakeItem>("BRVNStakeItem")).contains("BRVN Stake|Payout reward every month|✓"));
    EXPECT_FALSE(textsOf(find<StakeItem>("BRVStakeItem")).contains("✓"));
    EXPECT_EQ(find<QLabel>("returnNote")->text(), "(Principal + interest)");

    auto *field = find<QLineEdit>("stakeAmountField");
    field->setFocus();
    // The letter is refused while the digits and the point typed before it stay, so 12.5 is left.
    QTest::keyClicks(field, "12.5a");
    EXPECT_EQ(field->text(), "12.5");
    field->clear();
    QTest::keyClicks(field, "600");
    auto *plans = find<QComboBox>("planPicker");
    ASSERT_EQ(plans->count(), 3);
    EXPECT_EQ(plans->itemText(0), "30 Days   ·   1.5 % p.m");
    // Index -1 means no plan is picked yet; an amount alone, even one within the balance of 1200,
    // leaves the stake button disabled.
    EXPECT_EQ(plans->currentIndex(), -1);
    EXPECT_FALSE(find<QPushButton>("stakeButton")->isEnabled());
    plans->setCurrentIndex(1);
    // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so the test
    // emits it by hand to stand in for a pick from the list.
    emit plans->activated(1);
    flush();
    EXPECT_EQ(c->selectedPlanIndex(), 1);
    // The list open, for a look at its padding.
    plans->showPopup();
    flush();
    app_test::saveRender(*plans->view()->window(), "stake_duration_list_open");
    plans->hidePopup();
    EXPECT_EQ(find<QLabel>("bonusQualified")->text(), "Yes");
    EXPECT_EQ(find<QLabel>("returnNote")->text(), "(Principal + interest + Bonus Reward)");
    // The check runs asynchronously: it is started at once here and waited for, and only then is
    // the button expected to be enabled.
    c->fireStakeCheckNow();
    ASSERT_TRUE(spinUntil([c] { return !c->isCheckingStake(); }));
    flush();
    EXPECT_TRUE(find<QPushButton>("stakeButton")->isEnabled());
    // 600 at 2.5 % for 3 months and a 1 % bonus: 51 over 90 days.
    EXPECT_EQ(c->calculation().totalReward.toString(), "51");
    // 51 on 600 is 8.5 % over 90 days; scaled to 365 days that is 8.5 × 365 / 90 = 34.47.
    EXPECT_TRUE(find<QLabel>("aprValue")->text().startsWith("34.47"));
    app_test::saveRender(*page, "stake_programme");

    // The 180-day plan, whose calculator is the tallest, in the window at its
    // one size: "Stake Now" and every calculator line stand whole in sight,
    // the lines above the button, with nothing to scroll.
    ASSERT_EQ(window->size(), QSize(1000, 600));
    plans->setCurrentIndex(2);
    emit plans->activated(2);
    field->clear();
    QTest::keyClicks(field, "1200");
    c->fireStakeCheckNow();
    ASSERT_TRUE(spinUntil([c] { return !c->isCheckingStake(); }));
    flush();
    const auto inWindow = [this](const QWidget *w) { return QRect(w->mapTo(window.get(), QPoint(0, 0)), w->size()); };
    auto *stakeNow = find<QPushButton>("stakeButton");
    EXPECT_TRUE(stakeNow->isVisible());
    EXPECT_TRUE(stakeNow->isEnabled());
    EXPECT_TRUE(window->rect().contains(inWindow(stakeNow)))
        << inWindow(stakeNow).y() << " + " << inWindow(stakeNow).height();
    // A QScrollArea puts its widget inside a viewport, and the viewport inside itself: one parent
    // up from the form is the visible area, two up is the scroll area whose bar is read below.
    QWidget *fields = find<QWidget>("programmeForm")->parentWidget(); // the scroll's viewport
    const QRect room = inWindow(fields);
    for (const char *line : {"monthlyRow", "bonusQualified", "totalRewardRow", "totalReturnRow", "returnNote"}) {
        SCOPED_TRACE(line);
        const QRect shown = inWindow(find<QWidget>(line));
        EXPECT_TRUE(room.contains(shown)) << shown.bottom() << " below " << room.bottom();
        // Lying inside the viewport is not enough: the line also has to end above the button, or
        // the two would overlap.
        EXPECT_LT(shown.bottom(), inWindow(stakeNow).top());
    }
    EXPECT_EQ(qobject_cast<QScrollArea *>(fields->parentWidget())->verticalScrollBar()->maximum(), 0);
    app_test::saveRender(*page, "stake_tab_180_days");

    click(find<QWidget>("stakeMaxButton"));
    flush();
    EXPECT_EQ(field->text(), "1200.0000");
    field->clear();
    QTest::keyClicks(field, "100");
    flush();
    EXPECT_EQ(find<QLabel>("bonusQualified")->text(), "No");
    app_test::saveRender(*page, "stake_programme_short_of_bonus");
}

TEST_F(StakeViewTest, OwnStakesOfBothProductsAndTheRewardHistory)
{
    const send_test::TestWallet w = fundedWallet("Lister", "500");
    stakeOnChain(w, "100", 1);
    const qint64 id = nativeStakeOnChain(w);
    const QString paid = "0x" + QString(64, u'b');
    // Four entries, each for one case: status 1 with a hash, status 0 with the same hash, status 1
    // without a usable hash, and status 2 with neither a number nor a hash.
    net.staking().setRewards(
        id, QJsonObject{
                {"status", true},
                {"data",
                 QJsonArray{
                     QJsonObject{
                         {"rewardStatus", "1"}, {"rewardAmt", "1.5"}, {"rewardDate", "2025-03-01"}, {"rewardTrxHash", paid}},
                     QJsonObject{
                         {"rewardStatus", "0"}, {"rewardAmt", "9"}, {"rewardDate", "2025-03-08"}, {"rewardTrxHash", paid}},
                     QJsonObject{{"rewardStatus", "1"},
                                 {"rewardAmt", "0.25"},
                                 {"rewardDate", "2025-03-15"},
                                 {"rewardTrxHash", "UNDEFINED"}},
                     QJsonObject{{"rewardStatus", "2"},
                                 {"rewardAmt", "not a number"},
                                 {"rewardDate", "2025-03-22"},
                                 {"rewardTrxHash", "null"}}}}});
    QWidget *page = openStakeTab(w.row);
    StakeController *c = stake();
    c->setStakeContext(window.get());

    QWidget *card = find<QWidget>(qPrintable(QStringLiteral("nativeStake%1").arg(id)));
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(textsOf(card).contains("Stake " + QString::number(id)));
    auto *history = card->findChild<QPushButton *>("rewardHistoryButton");
    ASSERT_TRUE(history->isEnabled());
    app_test::saveRender(*page, "stake_native_list");
    click(history);
    flush();
    auto *dialog = inTopLayer<QWidget>("rewardHistory");
    ASSERT_NE(dialog, nullptr);
    // 1.5 + 0.25 + 0 (no number); the status "0" entry is listed but not counted.
    EXPECT_EQ(textsOf(dialog->findChild<QWidget *>("totalReward")), "1.7500| BRV");
    QList<bool> viewable;
    for (QPushButton *b : dialog->findChildren<QPushButton *>("viewButton"))
        viewable << b->isEnabled();
    // View is enabled for the first entry alone. The second has the same hash but status 0; the
    // third and fourth hold the words UNDEFINED and null where a hash would be.
    EXPECT_EQ(viewable, (QList<bool>{true, false, false, false}));
    // The sheet stands within the window, its bottom edge clear of the window's.
    EXPECT_TRUE(window->rect().contains(QRect(dialog->mapTo(window.get(), QPoint(0, 0)), dialog->size())));
    app_test::saveRender(*window, "stake_reward_history");
    // The recorder has to exist before the click, so that the opened link is caught. value(0)
    // gives an empty value when nothing was opened, and the comparison then fails without an
    // out-of-range access.
    app_test::LinkRecorder links;
    click(dialog->findChildren<QPushButton *>("viewButton").first());
    EXPECT_EQ(links.opened.value(0).toString(), net.explorer().origin() + "/tx/" + paid);
    pressEsc();

    pickProduct(false);
    QWidget *panel = find<QWidget>("programStake0");
    ASSERT_NE(panel, nullptr);
    auto *claim = panel->findChild<QPushButton *>("claimButton");
    ASSERT_NE(claim, nullptr);
    EXPECT_EQ(claim->text(), "Claim 0.0000 BRVN");
    EXPECT_FALSE(claim->isEnabled()); // running, nothing due
    EXPECT_TRUE(textsOf(panel).contains("Stake Term|90 Days"));
    app_test::saveRender(*page, "stake_programme_list");
}

TEST_F(StakeViewTest, AProgrammeStakePlacedThroughTheWidgets)
{
    const send_test::TestWallet w = fundedWallet("Clicker", "250");
    QWidget *page = openStakeTab(w.row);
    StakeController *c = stake();
    pickProduct(false);
    auto *field = find<QLineEdit>("stakeAmountField");
    field->setFocus();
    QTest::keyClicks(field, "120");
    auto *plans = find<QComboBox>("planPicker");
    plans->setCurrentIndex(0);
    emit plans->activated(0);
    c->fireStakeCheckNow();
    ASSERT_TRUE(spinUntil([this] { return find<QPushButton>("stakeButton")->isEnabled(); }));
    // What the form promises under that name: 120 and 1.5 % for one month.
    const Big promised = c->calculation().totalReturn;
    // `promised` is read before the stake is sent, because the form is cleared once the stake is
    // placed. The interest is 120 × 1.5 % = 1.8, so 121.8 comes back.
    EXPECT_EQ(promised.toString(), "121.8");
    EXPECT_TRUE(textsOf(shown("totalReturnRow")).startsWith(stake_rules::kTotalReturn + "|121.8"))
        << textsOf(shown("totalReturnRow")).toStdString();
    click(find<QPushButton>("stakeButton"));
    // The stake passes two confirmations, each ending in the PIN: first the approval dialog, then
    // the confirm button. Each wait is needed, since the next sheet opens asynchronously.
    ASSERT_TRUE(spinUntil([this] { return topDialogTitle() == "Approve for Stake"; }));
    clickInTopLayer("rightButton");
    ASSERT_TRUE(spinUntil([this] { return pinSheet() != nullptr; }));
    typePin(send_test::kPin);
    ASSERT_TRUE(spinUntil([this] { return inTopLayer<QPushButton>("confirmButton") != nullptr; }));
    clickInTopLayer("confirmButton");
    ASSERT_TRUE(spinUntil([this] { return pinSheet() != nullptr; }));
    typePin(send_test::kPin);
    ASSERT_TRUE(spinUntil([this] { return topDialogTitle() == StakeController::kStakePlaced; }));
    pressEsc();
    ASSERT_TRUE(spinUntil([this] { return find<QWidget>("programStake0") != nullptr; }));
    flush();
    // 250 less the 120 staked leaves 130 on the chain itself, so the stake really moved the tokens
    // and is not merely listed.
    EXPECT_EQ(tokenBalance(net.token("BRVN").address, w.row.walletAddress), send_test::units("130"));
    EXPECT_EQ(field->text(), "");
    // The stake's card names that figure as the form did, and shows it.
    QWidget *panel = find<QWidget>("programStake0");
    EXPECT_EQ(textsOf(panel->findChild<QWidget *>("totalReturnLine")),
              stake_rules::kTotalReturn + "|" + promised.toStringAsFixed(4) + "| BRVN");
    EXPECT_FALSE(textsOf(panel).contains(stake_rules::kTotalReward));
    // The cleared form still follows the plan it shows: 1.5 % a month is 18.25 % a year.
    EXPECT_EQ(c->selectedPlanIndex(), 0);
    EXPECT_EQ(plans->currentIndex(), 0);
    EXPECT_TRUE(find<QLabel>("aprValue")->text().startsWith("18.25")) << find<QLabel>("aprValue")->text().toStdString();
    app_test::saveRender(*page, "stake_programme_placed");
}

TEST_F(StakeViewTest, TypingRedrawsTheFormAloneAndHostileRewardAmountsCountAsZero)
{
    const send_test::TestWallet w = fundedWallet("Typist", "300");
    const qint64 id = nativeStakeOnChain(w);
    const QString long_ = QString(100000, u'7');
    // Four amounts that have to count as zero: an exponent far out of range, a negative number,
    // plain text, and 100000 digits. Only the last entry's 2 is left in the total. The first
    // entry's date is 100000 characters long too.
    net.staking().setRewards(
        id, QJsonObject{
                {"status", true},
                {"data", QJsonArray{QJsonObject{{"rewardStatus", "1"}, {"rewardAmt", "1e999999999"}, {"rewardDate", long_}},
                                    QJsonObject{{"rewardStatus", "1"}, {"rewardAmt", "-5e30"}, {"rewardDate", "d2"}},
                                    QJsonObject{{"rewardStatus", "1"}, {"rewardAmt", "abc"}, {"rewardDate", "d3"}},
                                    QJsonObject{{"rewardStatus", "1"}, {"rewardAmt", long_}, {"rewardDate", "d4"}},
                                    QJsonObject{{"rewardStatus", "1"}, {"rewardAmt", "2"}, {"rewardDate", "d5"}}}}});
    QWidget *page = openStakeTab(w.row);
    StakeController *c = stake();
    c->setStakeContext(window.get());

    // The reward history: every unreadable amount counts as 0, no text is long.
    QWidget *card = find<QWidget>(qPrintable(QStringLiteral("nativeStake%1").arg(id)));
    ASSERT_NE(card, nullptr);
    click(card->findChild<QPushButton *>("rewardHistoryButton"));
    auto *history = qobject_cast<RewardHistoryView *>(inTopLayer<QWidget>("rewardHistory"));
    ASSERT_NE(history, nullptr);
    // The history loads its entries asynchronously, so neither the total nor the row count is read
    // before it is ready.
    ASSERT_TRUE(spinUntil([history] { return history->isReady(); }));
    flush();
    EXPECT_EQ(textsOf(history->findChild<QWidget *>("totalReward")), "2.00| BRV");
    ASSERT_EQ(history->rows().rowCount(), 5);
    for (int row = 0; row < 5; ++row)
        history->showRow(row);
    flush();
    // 300 characters leaves room for ordinary text but is far below the 100000 of the long date
    // and amount, so uncut text fails here; the message prints just the first 40.
    for (QLabel *label : history->findChildren<QLabel *>())
        EXPECT_LT(label->text().size(), 300) << label->text().left(40).toStdString();
    pressEsc();

    // Typing in the programme form touches neither the cards nor the lists.
    pickProduct(false);
    StakeItem *tokenCard = find<StakeItem>("BRVNStakeItem");
    // The spy is made after the product switch, so it counts just the signals sent while typing
    // and pressing Max.
    QSignalSpy lists(c, &StakeController::stakesChanged);
    auto *field = find<QLineEdit>("stakeAmountField");
    field->setFocus();
    QTest::keyClicks(field, "123.45");
    click(find<QWidget>("stakeMaxButton"));
    flush();
    EXPECT_EQ(lists.count(), 0);
    // The same pointer proves the card survived: had the cards been rebuilt, find would prefer the
    // new one in sight.
    EXPECT_EQ(find<StakeItem>("BRVNStakeItem"), tokenCard) << "the product cards were made again";
    EXPECT_EQ(c->amountText(), "300.0000");
    (void)page;
}
