// The transaction detail dialog: what it shows for a stored transaction
// (status texts and colours, the amount's and the fee's dollar values, the
// short forms, the explorer link only for a transaction hash and on the
// transaction's own network), and, through the widgets on the local network
// profile, a pending send opened from the home screen, copied, looked up on
// the explorer and then sped up with the PIN typed on the pad. A token row
// offers Speed UP and Cancel too.
#include <QClipboard>
#include <QGuiApplication>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTime>

#include <algorithm>

#include "HomeAssets.h"
#include "ReplaceFixture.h"
#include "app/modules/home/AssetItem.h"
#include "app/modules/home/AssetView.h"
#include "app/modules/home/TransactionView.h"
#include "app/modules/home/detail/OffChainWord.h"
#include "app/modules/home/detail/TransactionDetail.h"
#include "app/modules/home/detail/TransactionDetailView.h"
#include "core/eth/FollowWord.h"
#include "core/eth/MinedNonces.h"
#include "core/eth/Units.h"
#include "core/utils/CUtil.h"
#include "core/utils/Web3Utils.h"
#include "store/api/ApiService.h"
#include "ui/pin/PinSheets.h"
#include "ui/theme/AppColors.h"
#include "ui/toast/BrevaneToast.h"
#include "ui/widgets/Header.h"

using app_test::flush;
using app_test::saveRender;
using app_test::spinUntil;
using home_detail::OpenPrices;
using home_detail::transactionDetail;

namespace {

const QString kDetailHash = QStringLiteral("0x") + QString(64, QLatin1Char('a'));
const QString kFrom = QStringLiteral("0x00000000000000000000000000000000000000a1");
const QString kTo = QStringLiteral("0x00000000000000000000000000000000000000b2");
const QString kExplorer = QStringLiteral("http://explorer.test");

TransactionModel stored(int status, const QString &hash = kDetailHash)
{
    TransactionModel t;
    t.id = 4;
    t.hash = hash;
    t.from = kFrom;
    t.to = kTo;
    t.value = QStringLiteral("2");
    t.fee = QStringLiteral("0.5");
    t.nonce = QStringLiteral("17");
    t.status = status;
    t.dateTime = QStringLiteral("0");
    return t;
}

AssetsModel asset(AssetType type)
{
    AssetsModel a;
    a.ticker = type == AssetType::normal ? QStringLiteral("BRV") : QStringLiteral("BRVN");
    a.assetType = type;
    a.usdValue = QStringLiteral("999"); // the price now; the dialog uses the one it opened with
    return a;
}

Chain chain(const QString &ticker)
{
    Chain c;
    c.chainTicker = ticker;
    return c;
}

} // namespace

TEST(TransactionDetail, StatusTexts)
{
    const struct
    {
        int code;
        QString text;
        QColor color;
    } cases[] = {
        {0, "Pending", AppColors::appGolden}, {1, "Confirmed", AppColors::green},   {2, "Cancel", AppColors::red},
        {3, "Failed", AppColors::red},        {7, "Pending", AppColors::appGolden},
    };
    for (const auto &c : cases) {
        const auto detail = transactionDetail(stored(c.code), TrXType::Send, asset(AssetType::normal), chain("BRV"), {},
                                              kExplorer);
        EXPECT_EQ(detail.row.statusText(), c.text) << c.code;
        EXPECT_EQ(detail.row.statusColor(), c.color) << c.code;
    }
    EXPECT_EQ(AppColors::appGolden, QColor(0xFFBD9208));
    EXPECT_EQ(AppColors::green, QColor(0xFF0ECB81));
    EXPECT_EQ(AppColors::red, QColor(0xFFF6465D));
}

TEST(TransactionDetail, Values)
{
    const OpenPrices prices{QStringLiteral("3"), QStringLiteral("0.25")};
    // A token: the amount in its price, the fee in the network coin's.
    auto detail = transactionDetail(stored(0), TrXType::Receive, asset(AssetType::token), chain("MATIC"), prices, kExplorer);
    EXPECT_EQ(detail.row.type, TrXType::Receive) << "the direction the dialog was opened with";
    EXPECT_EQ(detail.row.ticker, QStringLiteral("BRVN"));
    EXPECT_EQ(detail.row.fiatValue, QStringLiteral("6.000000000000000000"));
    EXPECT_EQ(detail.feeFiat, QStringLiteral("0.125000000000000000"));
    EXPECT_EQ(detail.feeTicker, QStringLiteral("MATIC"));
    EXPECT_EQ(detail.fromShort, QStringLiteral("0x00000...00000a1"));
    EXPECT_EQ(detail.toShort, QStringLiteral("0x00000...00000b2"));
    EXPECT_EQ(detail.hashShort, QStringLiteral("0xaaaaaa...aaaaaaaa"));
    EXPECT_EQ(detail.row.explorerUrl, kExplorer + QStringLiteral("/tx/") + kDetailHash);
    EXPECT_FALSE(detail.row.showPills());

    // Nothing selected, prices unknown or no number: zeros and the own coin.
    detail = transactionDetail(stored(0), TrXType::Send, std::nullopt, std::nullopt, {std::nullopt, QStringLiteral("n/a")},
                               kExplorer);
    EXPECT_EQ(detail.feeTicker, QStringLiteral("BRV"));
    EXPECT_EQ(detail.row.fiatValue, QStringLiteral("0.000000000000000000"));
    EXPECT_EQ(detail.feeFiat, QStringLiteral("0.000000000000000000"));
}

TEST(TransactionDetail, ExplorerLinkOnlyForATransactionHash)
{
    const struct
    {
        QString hash;
        QString shortForm;
        bool linked;
    } cases[] = {
        {kDetailHash, "0xaaaaaa...aaaaaaaa", true},
        {"0x" + QString(63, QLatin1Char('a')), "0xaaaaaa...aaaaaaaa", false},
        {"0x12", "", false},
    };
    for (const auto &c : cases) {
        const auto detail = transactionDetail(stored(0, c.hash), TrXType::Send, asset(AssetType::normal), chain("BRV"), {},
                                              kExplorer);
        EXPECT_EQ(detail.hashShort, c.shortForm) << c.hash.toStdString();
        EXPECT_EQ(!detail.row.explorerUrl.isEmpty(), c.linked) << c.hash.toStdString();
    }
}

// What each kind of stored row shows, decided from the row as stored: a
// send the node refused (Failed, the node's message in the hash's column)
// gives that message whole as the reason, and no fee or hash; a transaction
// the chain never saw (a replaced member, Cancel; a member not mined, Failed
// with the fee "" the settling stores) shows no fee and no explorer link;
// one mined and reverted, confirmed or imported shows both. Only a pending
// one says why it waits, in the waiting screens' words: the node's word on
// its own re-send, and the write below it that the node has not taken; one
// stopped before it was signed has no nonce to show.
TEST(TransactionDetail, WhatEachStoredRowShows)
{
    const QString message = QStringLiteral("transfer error: insufficient funds for gas * price + value");
    const auto now = std::chrono::steady_clock::now();
    const eth::FollowWord underpriced{QStringLiteral("transaction underpriced"), now + std::chrono::minutes(2)};
    const QString said = QStringLiteral("Not yet taken by the node: transaction underpriced; sent again in 2 min");
    const eth::WaitedBehind below{QStringLiteral("0x1234ab") + QString(50, u'0') + QStringLiteral("9f8e7d6c"), BigInt(3),
                                  QStringLiteral("transaction underpriced")};
    const QString behind = QStringLiteral(
        "Waits behind 0x1234ab...9f8e7d6c (nonce 3), which the node has not taken: transaction underpriced");
    const QList<eth::NonceSpan> empty{{BigInt(10), BigInt(14)}, {BigInt(16), BigInt(16)}};
    const QString waitsFor = QStringLiteral("Waits for nonce 10-14, 16 below it, which no transaction of this account "
                                            "holds yet: the account's next writes fill it");
    const struct
    {
        const char *name;
        int status;
        QString hash;
        QString fee;
        bool refused;
        bool paid; // shows its fee and the explorer link
        std::optional<eth::FollowWord> word = std::nullopt;
        QString lastWord = QString();
        TrXType type = TrXType::Send;
        std::optional<eth::WaitedBehind> behind = std::nullopt;
        QString nonce = QStringLiteral("17"); // as stored; the detail shows it unless ""
        QList<eth::NonceSpan> empty = {};     // below it, that no transaction holds
    } cases[] = {
        {"pending replacement, its own fee", 0, kDetailHash, "0.000168", false, true},
        {"pending, a re-send refused", 0, kDetailHash, "0.000168", false, true, underpriced, said},
        {"pending, the node took the re-send", 0, kDetailHash, "0.5", false, true,
         eth::FollowWord{QString(), now + std::chrono::minutes(2)}},
        {"replaced member", 2, kDetailHash, "", false, false},
        {"replaced member settled at a start", 2, kDetailHash, "0.5", false, false},
        {"never mined, failed", 3, kDetailHash, "", false, false},
        {"mined, failed on chain", 3, kDetailHash, "0.000021", false, true},
        {"pending behind a refused one", 0, kDetailHash, "0.5", false, true, std::nullopt, behind, TrXType::Send, below},
        {"pending, refused itself and behind a refused one", 0, kDetailHash, "0.5", false, true, underpriced,
         said + u'\n' + behind, TrXType::Send, below},
        {"pending above empty nonces", 0, kDetailHash, "0.5", false, true, std::nullopt, waitsFor, TrXType::Send,
         std::nullopt, QStringLiteral("17"), empty},
        {"pending, refused itself, above empty nonces and behind a refused one", 0, kDetailHash, "0.5", false, true,
         underpriced, said + u'\n' + waitsFor + u'\n' + behind, TrXType::Send, below, QStringLiteral("17"), empty},
        {"confirmed, empty nonces below it not yet read again", 1, kDetailHash, "0.5", false, true, std::nullopt, QString(),
         TrXType::Send, std::nullopt, QStringLiteral("17"), empty},
        {"confirmed, a word not yet gone", 1, kDetailHash, "0.5", false, true, underpriced},
        {"confirmed, a group below not yet gone", 1, kDetailHash, "0.5", false, true, std::nullopt, QString(), TrXType::Send,
         below},
        {"refused at its first broadcast", 3, message, "0.5", true, false, underpriced},
        {"refused without a message", 3, QString(), "0.5", true, false},
        {"refused before it was signed", 3, "The node kept asking to wait (HTTP status 429); nothing was sent", "0.5", true,
         false, std::nullopt, QString(), TrXType::Send, std::nullopt, QString()},
        {"imported, failed", 3, kDetailHash, "0.000021000000000000", false, true, std::nullopt, QString(), TrXType::Receive},
        {"imported, confirmed", 1, kDetailHash, "0.000021000000000000", false, true, std::nullopt, QString(),
         TrXType::Receive},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TransactionModel trx = stored(c.status, c.hash);
        trx.fee = c.fee;
        trx.nonce = c.nonce;
        auto detail = transactionDetail(trx, c.type, asset(AssetType::normal), chain("BRV"),
                                        {QStringLiteral("3"), QStringLiteral("2")}, kExplorer);
        home_detail::addLastWord(detail, flows::Waits{c.word, c.empty, c.behind}, now);
        EXPECT_EQ(detail.refused, c.refused);
        EXPECT_EQ(detail.reason, c.refused ? c.hash : QString());
        EXPECT_EQ(detail.fee, c.paid ? c.fee : QString());
        EXPECT_EQ(detail.feeFiat.isEmpty(), !c.paid);
        EXPECT_EQ(detail.row.explorerUrl, c.paid ? kExplorer + QStringLiteral("/tx/") + kDetailHash : QString());
        EXPECT_EQ(detail.hashShort.isEmpty(), c.refused);
        EXPECT_EQ(detail.lastWord, c.lastWord);
        EXPECT_EQ(detail.nonce, c.nonce) << "a nonce line only for a row that was signed";
        EXPECT_EQ(detail.row.amount, QStringLiteral("2")) << "what was to be sent stays";
    }
}

namespace {

class TransactionDetailScreen : public replace_test::ReplaceTest
{
protected:
    TransactionDetailView *detailView() const
    {
        ui::OverlayEntry *top = window->overlay()->top();
        return top ? qobject_cast<TransactionDetailView *>(top->content()) : nullptr;
    }
    QString text(const QString &name) const
    {
        auto *label = detailView()->findChild<QLabel *>(name);
        return label ? label->text() : QStringLiteral("<none>");
    }
};

} // namespace

TEST_F(TransactionDetailScreen, PendingSendOpenedThenSpedUpAfterThePinOnThePad)
{
    app_test::LinkRecorder links;
    const send_test::TestWallet wallet = readyWallet();
    {
        ApiService api{std::chrono::milliseconds(30000)};
        db->setApiService(&api);
        run(db->updateFiat()); // the coin's price from the profile
    }
    ASSERT_TRUE(spinUntil([this] { return CUtil::parseDouble(home()->assets().value(0).usdValue.value_or("")) == 2.5; }));
    const qint64 nonce = nextNonce(wallet);
    net.chain().minerStop();
    const replace_test::Sent pending = sendAt(wallet, QStringLiteral("1.25"), nonce);
    TransactionItem *item = listed(pending.hash);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->row().status, Status::Pending);

    // The detail, from a tap on the row.
    click(item);
    ASSERT_TRUE(spinUntil([this] { return detailView() != nullptr; }));
    EXPECT_EQ(detailView()->width(), qRound(window->width() * 0.6));
    EXPECT_EQ(text(QStringLiteral("title")), QStringLiteral("Transaction Detail"));
    EXPECT_EQ(text(QStringLiteral("trxType")), QStringLiteral("Send"));
    EXPECT_EQ(text(QStringLiteral("statusValue")), QStringLiteral("Pending"));
    EXPECT_EQ(text(QStringLiteral("amountTicker")), QStringLiteral("BRV"));
    EXPECT_EQ(text(QStringLiteral("feeTicker")), QStringLiteral("BRV"));
    EXPECT_EQ(text(QStringLiteral("fromValue")), web3_wallet_backend::Utils::shortForm(wallet.row.walletAddress, 7));
    EXPECT_EQ(text(QStringLiteral("hashValue")), web3_wallet_backend::Utils::shortForm(pending.hash, 8));
    EXPECT_EQ(text(QStringLiteral("nonceValue")), QString::number(nonce));
    // 1.25 BRV and a fee of 0.000042 at the profile's 2.5 $.
    EXPECT_EQ(detailView()->detail().row.fiatValue, QStringLiteral("3.125000000000000000"));
    EXPECT_EQ(detailView()->detail().feeFiat, QStringLiteral("0.000105000000000000"));
    flush();
    saveRender(*window, QStringLiteral("transaction_detail"));

    QGuiApplication::clipboard()->clear();
    click(detailView()->findChild<QWidget *>(QStringLiteral("copyHash")));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), pending.hash);
    EXPECT_EQ(BrevaneToast::current()->message(), QStringLiteral("Transaction hash copied to clipboard"));
    click(detailView()->findChild<QWidget *>(QStringLiteral("copyTo")));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), pending.to);
    EXPECT_EQ(BrevaneToast::current()->message(), QStringLiteral("Address copied to clipboard"));
    click(detailView()->findChild<QWidget *>(QStringLiteral("explorerRow")));
    EXPECT_EQ(links.opened, QList<QUrl>{QUrl(*ownChain().blockExplorerUrl + QStringLiteral("/tx/") + pending.hash)});
    click(detailView()->findChild<ui::Header *>()->backButton());
    flush();
    EXPECT_EQ(window->overlay()->top(), nullptr);

    // Speed UP clicked twice (a double click): one PIN sheet; then the PIN on the pad.
    item = listed(pending.hash);
    auto *speedUp = item->findChild<QPushButton *>(QStringLiteral("speedUpPill"));
    ASSERT_NE(speedUp, nullptr);
    speedUp->click();
    speedUp->click();
    ASSERT_TRUE(spinUntil([this] { return pinSheet() != nullptr; }));
    flush();
    const auto entries = window->overlay()->entries();
    EXPECT_EQ(std::count_if(entries.begin(), entries.end(),
                            [](ui::OverlayEntry *e) { return e && qobject_cast<ui::PinSheet *>(e->content()); }),
              1);
    answerPin(send_test::kPin);
    // The replacement's row is stored before it is sent, the toast once it was.
    ASSERT_TRUE(spinUntil([&] {
        return coinRows().size() == 2 && BrevaneToast::current()
               && BrevaneToast::current()->message() == QStringLiteral("Transaction speed up successful");
    }));
    // Sped up, not yet replaced: pending, marked, until one of the two is mined.
    ASSERT_TRUE(spinUntil([&] { return state(pending.hash) == QList<QStringList>{{"0", "1"}}; }));
    const QStringList added = coinRows().last();
    const QString replacement = added.value(0);
    ASSERT_TRUE(isTransactionHash(replacement));
    EXPECT_EQ(added.mid(1), (QStringList{wallet.row.walletAddress, pending.to, "1.25", ownFee(replacement),
                                         QString::number(nonce), "0", "0"}));
    const QJsonObject onChain = net.chain().transaction(replacement);
    EXPECT_EQ(onChain.value("nonce").toString(), QStringLiteral("0x%1").arg(nonce, 0, 16));
    EXPECT_EQ(onChain.value("value").toString(),
              QStringLiteral("0x") + QString::number(eth::parseEther("1.25").convert_to<qulonglong>(), 16));
    EXPECT_EQ(onChain.value("to").toString(), pending.to);

    // The list: the replacement on top, pending; the sped-up send waiting, without pills.
    ASSERT_TRUE(spinUntil(
        [&] { return listed(replacement) && listed(pending.hash)->findChild<QWidget *>(QStringLiteral("waitingDots")); }));
    EXPECT_EQ(homeView()->transactionView()->items().first()->row().trx.hash, replacement);
    EXPECT_EQ(listed(pending.hash)->findChild<QPushButton *>(QStringLiteral("speedUpPill")), nullptr);
    // The speed-up's detail: its own fee, not the 0.000042 of the send it replaces.
    click(listed(replacement));
    ASSERT_TRUE(spinUntil([this] { return detailView() != nullptr; }));
    EXPECT_EQ(detailView()->detail().row.trx.hash, replacement);
    EXPECT_EQ(detailView()->detail().fee, ownFee(replacement));
    EXPECT_NE(detailView()->detail().fee, QStringLiteral("0.000042"));
    click(detailView()->findChild<ui::Header *>()->backButton());
    ASSERT_TRUE(spinUntil([this] { return window->overlay()->top() == nullptr; }));

    // The replacement is mined: it is confirmed, the sped-up send cancelled.
    net.chain().minerStart();
    ASSERT_TRUE(spinUntil([&] { return listed(replacement)->row().status == Status::Confirm; }))
        << "the replacement's receipt confirms its row";
    ASSERT_TRUE(spinUntil([&] { return listed(pending.hash)->row().status == Status::Cancel; }));
    EXPECT_EQ(listed(pending.hash)->findChild<QWidget *>(QStringLiteral("waitingDots")), nullptr);
    EXPECT_TRUE(net.chain().receipt(pending.hash).isEmpty()) << "the original was replaced";
}

// A refused send opened from the list: its reason whole and wrapped in the
// dialog's width, no fee, no hash and no explorer link.
TEST_F(TransactionDetailScreen, ARefusedSendNamesItsReason)
{
    const send_test::TestWallet wallet = readyWallet();
    // As the send flow stores a refused send: the node's message, lower-cased, as its hash.
    const QString message =
        QStringLiteral("transfer error: insufficient funds for gas * price + value: address %1 have 9958000000000000 "
                       "want 10000000000000000")
            .arg(wallet.row.walletAddress.toLower());
    run(db->addTransaction(QString::number(ownChain().id), false, message, wallet.row.walletAddress,
                           send_test::freshAddress(), QStringLiteral("0.01"), QStringLiteral("0.000042"),
                           QStringLiteral("0"), Status::Failed, false,
                           QString::number(QDateTime::currentMSecsSinceEpoch())));
    TransactionItem *item = listed(message);
    ASSERT_NE(item, nullptr);
    click(item);
    ASSERT_TRUE(spinUntil([this] { return detailView() != nullptr; }));
    flush();
    EXPECT_EQ(text(QStringLiteral("statusValue")), QStringLiteral("Failed"));
    EXPECT_EQ(text(QStringLiteral("failureReason")), message);
    auto *reason = detailView()->findChild<QLabel *>(QStringLiteral("failureReason"));
    ASSERT_NE(reason, nullptr);
    EXPECT_TRUE(reason->wordWrap());
    EXPECT_GT(reason->height(), 2 * reason->fontMetrics().height()) << "the message runs over several lines";
    EXPECT_LE(reason->mapTo(detailView(), reason->rect().topRight()).x(), detailView()->width());
    QStringList labels;
    for (QLabel *label : detailView()->findChildren<QLabel *>())
        labels << label->text();
    EXPECT_TRUE(labels.contains(TransactionDetailView::kFailureReason));
    EXPECT_FALSE(labels.contains(QStringLiteral("Network Fee")));
    EXPECT_FALSE(labels.contains(QStringLiteral("Trx Hash")));
    for (const char *gone : {"feeValue", "hashValue", "copyHash", "explorerRow"})
        EXPECT_EQ(detailView()->findChild<QWidget *>(QString::fromLatin1(gone)), nullptr) << gone;
    saveRender(*window, QStringLiteral("transaction_detail_refused"));
}

// A confirmed send whose transaction the chain no longer holds (it went back
// past its block): its detail says so, in words of its own under its status.
TEST_F(TransactionDetailScreen, AMinedRowTheChainNoLongerHoldsSaysSo)
{
    const send_test::TestWallet wallet = readyWallet();
    const QString hash = QStringLiteral("0x") + QString(64, QLatin1Char('e'));
    run(db->addTransaction(QString::number(ownChain().id), false, hash, wallet.row.walletAddress, send_test::freshAddress(),
                           QStringLiteral("0.01"), QStringLiteral("0.000042"), QStringLiteral("0"), Status::Confirm, false,
                           QString::number(QDateTime::currentMSecsSinceEpoch())));
    eth::MinedNonces::sawReceipt({9898, wallet.row.walletAddress, 0, hash, BigInt(7)});
    (void)eth::MinedNonces::wentBack(9898, wallet.row.walletAddress, 0);
    ASSERT_TRUE(spinUntil([&] { return state(hash) == QList<QStringList>{{"1", "0"}} && listed(hash); }));
    EXPECT_EQ(rows(QStringLiteral("SELECT leftChain FROM coinTrx WHERE hash = '%1'").arg(hash)), QList<QStringList>{{"1"}});
    click(listed(hash));
    ASSERT_TRUE(spinUntil([this] { return detailView() != nullptr; }));
    flush();
    EXPECT_EQ(text(QStringLiteral("statusValue")), QStringLiteral("Confirmed"));
    EXPECT_EQ(text(QStringLiteral("offChain")), home_detail::kOffChainWord);
    auto *word = detailView()->findChild<QLabel *>(QStringLiteral("offChain"));
    ASSERT_NE(word, nullptr);
    EXPECT_TRUE(word->wordWrap());
    EXPECT_LE(word->mapTo(detailView(), word->rect().topRight()).x(), detailView()->width());
    saveRender(*window, QStringLiteral("transaction_detail_off_chain"));
}

// A send sped up, the speed-up cancelled, the cancel mined: the two members
// that were not mined are Cancel rows with no fee stored, and their detail
// shows no fee line (never ".00 BRV" and "$0.00") and no explorer link for a
// hash the chain never saw; the mined cancel shows what the chain charged
// it, and its link.
TEST_F(TransactionDetailScreen, AReplacedMemberShowsNoFeeAndNoExplorerLink)
{
    const send_test::TestWallet wallet = readyWallet();
    net.chain().minerStop();
    const replace_test::Sent original = sendAt(wallet, QStringLiteral("2.5"), nextNonce(wallet));
    replace(original.hash, ActionType::SpeedUp);
    const QString speedUp = coinRows().last().value(0);
    ASSERT_TRUE(spinUntil([&] { return listed(speedUp) && listed(speedUp)->row().showPills(); }));
    replace(speedUp, ActionType::Cancel);
    const QString cancel = coinRows().last().value(0);
    ASSERT_TRUE(isTransactionHash(cancel));
    net.chain().minerStart();
    ASSERT_TRUE(spinUntil([&] { return state(cancel) == QList<QStringList>{{"1", "0"}}; }));
    ASSERT_TRUE(spinUntil([&] {
        return state(original.hash) == QList<QStringList>{{"2", "0"}} && state(speedUp) == QList<QStringList>{{"2", "0"}};
    }));

    for (const QString &replaced : {original.hash, speedUp}) {
        SCOPED_TRACE(replaced == speedUp ? "the speed-up" : "the original");
        ASSERT_TRUE(spinUntil([&] { return listed(replaced) && listed(replaced)->row().status == Status::Cancel; }));
        click(listed(replaced));
        ASSERT_TRUE(spinUntil([this] { return detailView() != nullptr; }));
        flush();
        EXPECT_EQ(text(QStringLiteral("statusValue")), QStringLiteral("Cancel"));
        QStringList labels;
        for (QLabel *label : detailView()->findChildren<QLabel *>())
            labels << label->text();
        EXPECT_FALSE(labels.contains(QStringLiteral("Network Fee"))) << labels.join(" | ").toStdString();
        for (const char *gone : {"feeValue", "feeTicker", "feeFiat", "explorerRow"})
            EXPECT_EQ(detailView()->findChild<QWidget *>(QString::fromLatin1(gone)), nullptr) << gone;
        EXPECT_EQ(listed(replaced)->findChild<QWidget *>(QStringLiteral("explorerLink")), nullptr) << "nor its list row";
        EXPECT_EQ(text(QStringLiteral("hashValue")), web3_wallet_backend::Utils::shortForm(replaced, 8));
        if (replaced == speedUp)
            saveRender(*window, QStringLiteral("transaction_detail_replaced"));
        click(detailView()->findChild<ui::Header *>()->backButton());
        ASSERT_TRUE(spinUntil([this] { return window->overlay()->top() == nullptr; }));
    }

    // The mined one paid: its fee line stays.
    ASSERT_TRUE(spinUntil([&] { return listed(cancel) != nullptr; }));
    click(listed(cancel));
    ASSERT_TRUE(spinUntil([this] { return detailView() != nullptr; }));
    EXPECT_NE(detailView()->findChild<QWidget *>(QStringLiteral("feeValue")), nullptr);
    EXPECT_FALSE(detailView()->detail().fee.isEmpty());
    EXPECT_NE(detailView()->findChild<QWidget *>(QStringLiteral("explorerRow")), nullptr);
}

// A pending send whose latest re-send a node did not take: its detail says
// so in the waiting screens' words, plain text, as soon as it opens, follows
// a new answer while it is open, and says nothing once the node took the
// bytes or the chain ended the group.
TEST_F(TransactionDetailScreen, APendingRowSaysWhyItWaits)
{
    const send_test::TestWallet wallet = readyWallet();
    const QString hash = QStringLiteral("0x") + QString(64, QLatin1Char('e'));
    run(db->addTransaction(QString::number(ownChain().id), false, hash, wallet.row.walletAddress, send_test::freshAddress(),
                           QStringLiteral("0.5"), QStringLiteral("0.000042"), QStringLiteral("3"), Status::Pending, false,
                           QString::number(QDateTime::currentMSecsSinceEpoch())));
    const auto later = [](std::chrono::seconds gap) { return std::chrono::steady_clock::now() + gap; };
    auto &words = eth::FollowWords::instance();
    // An answer whose words a page might dress as markup.
    words.say({hash}, {QStringLiteral("transaction <b>underpriced</b>"), later(std::chrono::seconds(150))});
    struct Forget
    {
        QString hash;
        ~Forget() { eth::FollowWords::instance().forget({hash}); }
    } forget{hash};

    TransactionItem *item = listed(hash);
    ASSERT_NE(item, nullptr);
    click(item);
    ASSERT_TRUE(spinUntil([this] { return detailView() != nullptr; }));
    flush();
    auto *word = detailView()->findChild<QLabel *>(QStringLiteral("lastWord"));
    ASSERT_NE(word, nullptr);
    EXPECT_EQ(word->text(),
              QStringLiteral("Not yet taken by the node: transaction <b>underpriced</b>; sent again in 2 min"));
    EXPECT_EQ(word->textFormat(), Qt::PlainText);
    EXPECT_TRUE(word->wordWrap());
    EXPECT_LE(word->mapTo(detailView(), word->rect().topRight()).x(), detailView()->width());
    words.say({hash}, {QStringLiteral("transaction underpriced"), later(std::chrono::seconds(150))});
    ASSERT_TRUE(spinUntil([this] {
        return text(QStringLiteral("lastWord"))
               == QStringLiteral("Not yet taken by the node: transaction underpriced; sent again in 2 min");
    }));
    flush();
    saveRender(*window, QStringLiteral("transaction_detail_last_word"));

    // The countdown moves on under a minute; a taken re-send, then the end, say nothing.
    const QString feeCap = QStringLiteral("Not yet taken by the node: fee cap below base fee; sent again in ");
    words.say({hash}, {QStringLiteral("fee cap below base fee"), later(std::chrono::seconds(40))});
    ASSERT_TRUE(spinUntil([&] { return text(QStringLiteral("lastWord")).startsWith(feeCap); }));
    const QString first = text(QStringLiteral("lastWord"));
    ASSERT_TRUE(spinUntil([&] {
        const QString now = text(QStringLiteral("lastWord"));
        return now.startsWith(feeCap) && now != first;
    })) << first.toStdString();
    // A re-send that never reached the node says so, and when it is tried again.
    words.say({hash}, {QStringLiteral("rate limited (HTTP status 429)"), later(std::chrono::seconds(90)),
                       eth::FollowWord::Heard::Unreached});
    const QString unreached = QStringLiteral(
        "Its last re-send could not reach the node: rate limited (HTTP status 429); sent again at ");
    ASSERT_TRUE(spinUntil([&] { return text(QStringLiteral("lastWord")).startsWith(unreached); }))
        << text(QStringLiteral("lastWord")).toStdString();
    EXPECT_TRUE(
        QTime::fromString(text(QStringLiteral("lastWord")).mid(unreached.size()), QStringLiteral("HH:mm:ss")).isValid());
    words.say({hash}, {QString(), later(std::chrono::seconds(60))});
    ASSERT_TRUE(spinUntil([this] { return detailView()->findChild<QLabel *>(QStringLiteral("lastWord")) == nullptr; }));
    words.say({hash}, {QStringLiteral("transaction underpriced"), later(std::chrono::seconds(60))});
    ASSERT_TRUE(spinUntil([this] { return detailView()->findChild<QLabel *>(QStringLiteral("lastWord")) != nullptr; }));
    words.forget({hash});
    ASSERT_TRUE(spinUntil([this] { return detailView()->findChild<QLabel *>(QStringLiteral("lastWord")) == nullptr; }));
    EXPECT_EQ(text(QStringLiteral("statusValue")), QStringLiteral("Pending"));
}

// A pending token payment holds its account's later nonces as a coin
// payment does: its row offers Speed UP and Cancel, and a tap asks for the
// PIN; a closed PIN sheet leaves the row as it was.
TEST_F(TransactionDetailScreen, TokenRowOffersSpeedUpAndCancel)
{
    const send_test::TestWallet wallet = readyWallet();
    run(db->addTransaction(brvnRowId, true, QStringLiteral("0x") + QString(64, QLatin1Char('d')), wallet.row.walletAddress,
                           send_test::freshAddress(), QStringLiteral("3"), QStringLiteral("0.0001"), QStringLiteral("0"),
                           Status::Pending, false, QStringLiteral("1")));
    ASSERT_TRUE(clickUntil([this] { return home_test::shownAsset(homeView(), QStringLiteral("BRVN")); },
                           [this] { return home_test::assetSelected(homeView(), QStringLiteral("BRVN")); }));
    TransactionItem *item = listed(QStringLiteral("0x") + QString(64, QLatin1Char('d')));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->row().type, TrXType::Send);
    EXPECT_EQ(item->row().status, Status::Pending);
    ASSERT_NE(item->findChild<QPushButton *>(QStringLiteral("speedUpPill")), nullptr);
    auto *cancel = item->findChild<QPushButton *>(QStringLiteral("cancelPill"));
    ASSERT_NE(cancel, nullptr);
    click(cancel);
    answerPin(QString()); // the sheet opens; closed, nothing is signed
    ASSERT_TRUE(spinUntil([this] { return window->overlay()->top() == nullptr; }));
    EXPECT_EQ(rows(QStringLiteral("SELECT status, userAction FROM tokenTrx")), (QList<QStringList>{{"0", "0"}}));
    EXPECT_EQ(rows(QStringLiteral("SELECT count(*) FROM coinTrx WHERE value = '0'")), (QList<QStringList>{{"0"}}));
}
