// The shared signed-write pipeline with a module's own callables (a counted
// estimate, a recording write) and a scripted receipt: the fee step's two
// failure modes and a retry's known fee, a key that does not decrypt, and how
// the receipt's end reaches the stored row, the user and the module.
#include <QCoroTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QPushButton>
#include <QThread>

#include <atomic>
#include <future>

#include "AppFixture.h"
#include "app/flows/SentFollows.h"
#include "app/flows/SignedWriteFlow.h"
#include "app/modules/nft/NftPendingMints.h"
#include "app/modules/node/keys/PendingTopUps.h"
#include "app/startup/EarlierRun.h"
#include "core/common/Async.h"
#include "core/common/OutsideText.h"
#include "core/crypto/Digest.h"
#include "core/crypto/Encryption.h"
#include "core/eth/Hex.h"
#include "core/eth/JsonRpcClient.h"
#include "core/eth/LegacyTransaction.h"
#include "core/eth/PrivateKey.h"
#include "core/eth/SentFollow.h"
#include "core/eth/SignedTransaction.h"
#include "core/settings/InstallSettings.h"
#include "core/storage/Storage.h"
#include "core/wallet/WalletUtil.h"
#include "support/FileSizeLimit.h"
#include "support/LogCapture.h"
#include "support/LossyNode.h"
#include "support/NestedLists.h"
#include "support/RpcFake.h"
#include "ui/dialogs/SendConfirmationView.h"
#include "ui/overlay/OverlayHost.h"
#include "ui/pin/PasswordManager.h"
#include "ui/pin/PinSheets.h"
#include "ui/toast/BrevaneToast.h"
#include "ui/utils/CUtilWidgets.h"

using app_test::flush;
using app_test::spinUntil;
using eth::ReceiptOutcome;
using flows::WriteOutcome;

namespace {

const QString kWritePin = QStringLiteral("135790");
const QString kKey = QStringLiteral("0x4c0883a69102937d6231471b5dbb6204fe5129617082792ae468d01a3f362318");
const QString kWriteAddress = QStringLiteral("0x2c7536e3605d9c16a7a3d7b1898e529396a65c23");
const QString kWriteHash = QStringLiteral("0x") + QString(64, QLatin1Char('c'));

QCoro::Task<std::optional<QString>> writeStoredPin()
{
    co_return kWritePin;
}
QCoro::Task<QString> answerText(QString text)
{
    co_return text;
}
QCoro::Task<double> feeOf(double fee)
{
    co_return fee;
}
QCoro::Task<double> failingEstimate()
{
    throw std::runtime_error("execution reverted: paused");
    co_return 0.0;
}
QCoro::Task<int> receiptStatus(int status)
{
    co_return status;
}
// A step that ends only after the event loop ran a while.
QCoro::Task<void> markLater(QStringList &steps)
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(20));
    steps << QStringLiteral("mark");
}

class SignedWriteFlowTest : public app_test::StoreAppTest
{
protected:
    SignedWriteFlowTest()
    {
        PasswordManager::instance().setStoredPinSource(&writeStoredPin);
        eth::ReceiptPoller::shared().setTimings({std::chrono::milliseconds(1), std::chrono::minutes(10)});
        openWindow();
        const Encryption encryption(InstallSettings::instance().installationSecretKey());
        const QString encrypted = run(encryption.encrypt(kKey, kWriteAddress));
        const qint64 id = run(
            db->addNewWallet(QStringLiteral("W"), kWriteAddress, QStringLiteral("p"), encrypted, QStringLiteral("x")));
        wallet = run(db->getAllWallets()).value(0);
        EXPECT_EQ(wallet.id, id);
    }
    ~SignedWriteFlowTest() override
    {
        eth::ReceiptPoller::shared().setTimings({});
        eth::ReceiptPoller::shared().setStatusQuery({});
        eth::ReceiptPoller::shared().setClock({});
    }

    // A write whose confirmation is the shared send dialog, the right PIN
    // typed as soon as it is asked.
    flows::SignedWrite write()
    {
        flows::SignedWrite w;
        w.owner = &owner;
        w.context = window.get();
        w.wallet = wallet;
        w.chain.primaryRPCUrl = app_test::closedOrigin(); // nothing answers there: a sent row's nonce stays "0"
        w.chain.chainId = QStringLiteral("9898");
        w.estimateFee = [this] {
            ++estimates;
            return feeOf(0.000021);
        };
        w.confirmation = [this](double fee, std::function<void()> confirm) {
            shownFees << fee;
            auto *view = new ui::SendConfirmationView({QStringLiteral("1"), QString::number(fee), kWriteAddress,
                                                       kWriteAddress, QStringLiteral("BRV"), QStringLiteral("BRV")},
                                                      std::move(confirm), {});
            return window->overlay()->push(view, {});
        };
        w.write = [this](QString key, BigInt chainId) {
            keys << key;
            chainIds << chainId;
            return answerText(kWriteHash);
        };
        w.record = flows::TrxRecord{QStringLiteral("1"), false, kWriteAddress, kWriteAddress, QStringLiteral("1")};
        return w;
    }

    // Runs the pipeline, confirming with the PIN whenever a dialog asks.
    WriteOutcome runConfirmed(flows::SignedWrite w)
    {
        std::optional<WriteOutcome> outcome;
        auto running = [](flows::SignedWrite w, std::optional<WriteOutcome> &out) -> QCoro::Task<void> {
            out = co_await flows::runSignedWrite(std::move(w));
        };
        auto task = running(std::move(w), outcome);
        while (!outcome) {
            spinUntil([&] { return outcome || top<ui::SendConfirmationView>() || top<ui::PinSheet>(); });
            if (auto *view = top<ui::SendConfirmationView>())
                view->confirmButton()->click();
            if (auto *sheet = top<ui::PinSheet>())
                for (QChar digit : kWritePin)
                    sheet->typeDigit(QString(digit));
            flush();
        }
        return *outcome;
    }

    template <typename T>
    T *top() const
    {
        ui::OverlayEntry *entry = window->overlay()->top();
        return entry ? qobject_cast<T *>(entry->content()) : nullptr;
    }
    QList<QStringList> stored() { return rows(QStringLiteral("SELECT hash, fee, status FROM coinTrx ORDER BY id")); }

    Wallet wallet;
    QObject owner;
    int estimates = 0;
    QList<double> shownFees;
    QStringList keys;
    QList<BigInt> chainIds;
};

} // namespace

TEST_F(SignedWriteFlowTest, FeeStep)
{
    // A retry shows the earlier fee: no new estimate.
    flows::SignedWrite retry = write();
    retry.knownFee = 0.5;
    WriteOutcome outcome = runConfirmed(retry);
    EXPECT_EQ(estimates, 0);
    EXPECT_EQ(shownFees, QList<double>{0.5});
    EXPECT_EQ(outcome.end, WriteOutcome::End::Sent);
    EXPECT_EQ(keys, QStringList{kKey}) << "the write gets the decrypted key";
    EXPECT_EQ(chainIds, QList<BigInt>{9898}) << "and the chain row's chain id";

    // A failed estimate shows 0, or refuses with its text before any dialog.
    flows::SignedWrite zero = write();
    zero.estimateFee = [] { return failingEstimate(); };
    outcome = runConfirmed(zero);
    EXPECT_EQ(shownFees.last(), 0.0);
    EXPECT_EQ(outcome.end, WriteOutcome::End::Sent);

    flows::SignedWrite refuse = write();
    refuse.estimateFee = [] { return failingEstimate(); };
    refuse.feeFailure = flows::FeeFailure::Refuse;
    outcome = runConfirmed(refuse);
    EXPECT_EQ(outcome.end, WriteOutcome::End::FeeRefused);
    EXPECT_EQ(shownFees.size(), 2) << "no confirmation";
    EXPECT_EQ(BrevaneToast::current()->message(), QStringLiteral("execution reverted: paused"));
    EXPECT_EQ(BrevaneToast::current()->color(), BrevaneToast::kErrorColor);
    EXPECT_EQ(keys.size(), 2);
    EXPECT_EQ(window->overlay()->top(), nullptr) << "the loading dialog is gone";
}

TEST_F(SignedWriteFlowTest, KeyThatDoesNotDecryptIsAFailedWrite)
{
    exec(QStringLiteral("UPDATE wallet SET walletPrivateKey = 'damaged'"));
    flows::SignedWrite w = write();
    w.wallet.walletPrivateKey = QStringLiteral("damaged");
    const WriteOutcome outcome = runConfirmed(w);
    EXPECT_EQ(outcome.end, WriteOutcome::End::Failed);
    EXPECT_TRUE(keys.isEmpty()) << "nothing is signed";
    EXPECT_FALSE(outcome.result.isEmpty());
    EXPECT_EQ(BrevaneToast::current()->message(), outcome.result);
    const QList<QStringList> rows = stored();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0], (QStringList{outcome.result.toLower(), "0.000021", "3"}));
    EXPECT_FALSE(rows[0][0].contains(kKey.mid(2)));
}

TEST_F(SignedWriteFlowTest, ReceiptEnds)
{
    const struct
    {
        int status; // what the node says from the first question on
        bool owned; // the module's controller still lives
        QString rowStatus;
        std::optional<ReceiptOutcome> told;
        bool pendingToast;
        bool replaced = false; // a cancel or speed-up replaced it once sent
    } cases[] = {
        {1, true, "1", ReceiptOutcome::Success, false},
        {2, true, "3", ReceiptOutcome::Failed, false},
        {0, true, "0", ReceiptOutcome::StillPending, true},
        {1, false, "1", std::nullopt, false},                 // the row is still followed
        {0, true, "0", ReceiptOutcome::Stopped, false, true}, // no longer followed, nothing said
    };
    for (const auto &c : cases) {
        exec(QStringLiteral("DELETE FROM coinTrx"));
        delete BrevaneToast::current(); // the last case's toast
        std::chrono::milliseconds now{0};
        eth::ReceiptPoller::shared().setClock([&now] { return now; });
        // A replaced write's poll never gives up by itself here: only its
        // stop can end it, however many rounds run before the stop.
        eth::ReceiptPoller::shared().setStatusQuery([&now, status = c.status, replaced = c.replaced](QString, QString) {
            if (!replaced)
                now += std::chrono::minutes(4);
            return receiptStatus(status);
        });
        auto module = std::make_unique<QObject>();
        std::optional<ReceiptOutcome> told;
        flows::SignedWrite w = write();
        w.owner = module.get();
        w.onReceipt = [&told](ReceiptOutcome outcome) { told = outcome; };
        w.confirmation = {}; // the PIN alone
        if (!c.owned)
            w.onResult = [&module](const flows::WriteAnswer &) { module.reset(); };
        const WriteOutcome outcome = runConfirmed(w);
        EXPECT_EQ(outcome.end, WriteOutcome::End::Sent);
        if (c.replaced)
            flows::stopReceiptPoll(kWriteHash.toUpper().replace(QStringLiteral("0X"), QStringLiteral("0x")));
        ASSERT_TRUE(spinUntil([&] { return eth::ReceiptPoller::shared().openCount() == 0; }));
        flush();
        EXPECT_EQ(stored(), (QList<QStringList>{{kWriteHash, "0.000021", c.rowStatus}})) << c.status;
        EXPECT_EQ(told, c.told) << c.status;
        const ui::ToastWidget *toast = BrevaneToast::current();
        EXPECT_EQ(toast && toast->message() == flows::stillPendingText(kWriteHash), c.pendingToast) << c.status;
        if (c.pendingToast && toast)
            EXPECT_TRUE(toast->message().contains(QStringLiteral("0xcccccc...cccccccc")))
                << "the toast names its transaction: " << toast->message().toStdString();
    }
}

TEST_F(SignedWriteFlowTest, ReplacementStepsBeforeTheKeyAndItsOwnRow)
{
    // A replacement (PIN alone) marks its original before the key is
    // decrypted, stores the fee and nonce it was given, and no row when the
    // write fails.
    for (const QString &answer : {kWriteHash, QStringLiteral("Cancel Error: nonce too low")}) {
        exec(QStringLiteral("DELETE FROM coinTrx"));
        QStringList steps;
        flows::SignedWrite w = write();
        w.confirmation = {};
        w.estimateFee = {};
        w.beforeWrite = [&steps] { return markLater(steps); };
        w.write = [&steps, answer](QString, BigInt) {
            steps << QStringLiteral("write");
            return answerText(answer);
        };
        w.pollReceipt = false;
        w.record->fee = QStringLiteral("0.000042");
        w.record->nonce = QStringLiteral("7");
        w.record->storeFailure = false;
        const WriteOutcome outcome = runConfirmed(w);
        EXPECT_EQ(steps, (QStringList{"mark", "write"}));
        EXPECT_EQ(outcome.result, answer);
        const QList<QStringList> rows = this->rows(QStringLiteral("SELECT hash, fee, nonce, status FROM coinTrx"));
        if (answer == kWriteHash)
            EXPECT_EQ(rows, (QList<QStringList>{{kWriteHash, "0.000042", "7", "0"}}));
        else
            EXPECT_TRUE(rows.isEmpty()) << rows.value(0).join(',').toStdString();
    }
}

// A coin send through the pipeline against a scripted node that lies: what
// the user is told, what is stored and what is followed.
TEST_F(SignedWriteFlowTest, HostileNodeAnswers)
{
    using testing_support::RpcFake;
    using Reply = RpcFake::Reply;
    const QString huge(1 << 20, u'x');
    struct Case
    {
        const char *name;
        QString nodeChainId;
        Reply sendAnswer;
        QString toastHas;
        bool sentRow;   // a Pending row under the transaction's own hash, polled
        bool signedAny; // anything reached "eth_sendRawTransaction"
    };
    const Case cases[] = {
        {"another chain", "0x89", Reply::rawHash(), "The node serves chain 137, not chain 9898", false, false},
        {"another hash", "0x26aa", Reply::result(kWriteHash), "may have been sent", true, true},
        {"a gateway's error", "0x26aa", Reply::httpStatus(502, "Bad Gateway"), "may have been sent", true, true},
        // An error the list of rejections does not name: followed, its text cut.
        {"a megabyte of error", "0x26aa", Reply::nodeError(-32000, huge), "characters in all)", true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM coinTrx"));
        RpcFake node;
        node.on("eth_chainId", Reply::result(c.nodeChainId));
        node.on("eth_gasPrice", Reply::result("0x3b9aca00"));
        node.on("eth_getTransactionCount", Reply::result("0x5"));
        node.on("eth_estimateGas", Reply::result("0x5208"));
        node.on("eth_sendRawTransaction", c.sendAnswer);
        node.on("eth_getTransactionByHash", Reply::result(QJsonValue())); // it holds none
        QStringList polled;
        eth::ReceiptPoller::shared().setStatusQuery([&polled](QString, QString hash) {
            polled << hash;
            return receiptStatus(1);
        });
        flows::SignedWrite w = write();
        w.chain.primaryRPCUrl = node.url();
        w.confirmation = {};
        w.write = [url = node.url()](QString key, BigInt chainId) {
            return WalletUtil::transferCoin(kWriteAddress, kWriteAddress, key, QStringLiteral("1"), url, chainId);
        };
        testing_support::LogCapture log;
        const WriteOutcome outcome = runConfirmed(w);
        ASSERT_TRUE(spinUntil([&] { return eth::ReceiptPoller::shared().openCount() == 0; }));
        flush();

        const ui::ToastWidget *toast = BrevaneToast::current();
        ASSERT_NE(toast, nullptr);
        EXPECT_TRUE(toast->message().contains(c.toastHas)) << toast->message().left(400).toStdString();
        EXPECT_LE(toast->message().size(), outside_text::kMaxLength + 200);
        EXPECT_EQ(node.count("eth_sendRawTransaction"), c.signedAny ? 1 : 0);
        const QList<QStringList> rows = stored();
        ASSERT_EQ(rows.size(), 1);
        EXPECT_LE(rows[0][0].size(), outside_text::kMaxLength + 200);
        for (const QString &line : log.lines())
            EXPECT_LE(line.size(), outside_text::kMaxLength + 200);
        if (c.sentRow) {
            const QString raw = node.lastParams("eth_sendRawTransaction").at(0).toString();
            const QString own = eth::toHex(crypto::keccak256(eth::fromHex(raw)));
            EXPECT_EQ(outcome.end, WriteOutcome::End::Sent);
            EXPECT_EQ(outcome.result, own);
            EXPECT_EQ(rows[0], (QStringList{own, "0.000021", "1"})) << "stored, then confirmed by its receipt";
            EXPECT_EQ(polled, QStringList{own});
        } else {
            EXPECT_EQ(outcome.end, WriteOutcome::End::Failed);
            EXPECT_EQ(rows[0][2], "3");
            EXPECT_TRUE(polled.isEmpty());
        }
    }
}

// A recorded write stores its row between signing and sending: Pending under
// the transaction's own hash, with the nonce it was signed with. What the
// broadcast gets settles it: an answer keeps it, a refusal makes it the
// failed row (or removes it), no answer follows it as sent.
TEST_F(SignedWriteFlowTest, RecordedWriteStoresItsRowBeforeTheBroadcast)
{
    using testing_support::RpcFake;
    using Reply = RpcFake::Reply;
    struct Case
    {
        const char *name;
        Reply sendAnswer;
        bool storeFailure;
        WriteOutcome::End end;
        QString finalStatus; // "" for no row
        QString toastHas;
    };
    const Case cases[] = {
        {"answered", Reply::rawHash(), true, WriteOutcome::End::Sent, "1", "Transaction Successful"},
        {"refused", Reply::nodeError(-32000, "insufficient funds for gas * price + value"), true, WriteOutcome::End::Failed,
         "3", "insufficient funds"},
        {"refused, no failure row", Reply::nodeError(-32000, "insufficient funds for gas * price + value"), false,
         WriteOutcome::End::Failed, "", "insufficient funds"},
        {"no answer", Reply::silent(), true, WriteOutcome::End::Sent, "1", "may have been sent all the same"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM coinTrx"));
        RpcFake node;
        node.on("eth_chainId", Reply::result("0x26aa"));
        node.on("eth_gasPrice", Reply::result("0x3b9aca00"));
        node.on("eth_getTransactionCount", Reply::result("0x5"));
        node.on("eth_estimateGas", Reply::result("0x5208"));
        node.on("eth_sendRawTransaction", c.sendAnswer);
        node.on("eth_getTransactionByHash", Reply::result(QJsonValue())); // it holds none
        eth::ReceiptPoller::shared().setStatusQuery([](QString, QString) { return receiptStatus(1); });
        QList<QStringList> atRecorded;
        int sentAtRecorded = -1;
        flows::setStepProbe([&](flows::WriteStep step) {
            if (step != flows::WriteStep::Recorded)
                return;
            atRecorded = rows(QStringLiteral("SELECT hash, nonce, status FROM coinTrx"));
            sentAtRecorded = node.count("eth_sendRawTransaction");
        });
        flows::SignedWrite w = write();
        w.chain.primaryRPCUrl = node.url();
        w.confirmation = {};
        w.record->storeFailure = c.storeFailure;
        w.sentToast = QStringLiteral("Transaction Successful");
        w.recordedWrite = [url = node.url()](QString key, BigInt chainId, eth::BroadcastHooks hooks) {
            return WalletUtil::transferCoin(kWriteAddress, kWriteAddress, key, QStringLiteral("1"), url, chainId,
                                            std::move(hooks));
        };
        // A short time-out only where no answer comes.
        const std::chrono::milliseconds usual = eth::JsonRpcClient::defaultTimeout();
        const bool silent = c.sendAnswer.kind == Reply::Kind::Silent;
        if (silent)
            eth::JsonRpcClient::setDefaultTimeout(std::chrono::milliseconds(300));
        const WriteOutcome outcome = runConfirmed(w);
        eth::JsonRpcClient::setDefaultTimeout(usual);
        flows::setStepProbe({});
        ASSERT_TRUE(spinUntil([&] { return eth::ReceiptPoller::shared().openCount() == 0; }));
        flush();

        const QString raw = node.lastParams("eth_sendRawTransaction").at(0).toString();
        const QString own = eth::toHex(crypto::keccak256(eth::fromHex(raw)));
        EXPECT_EQ(sentAtRecorded, 0) << "stored before it was sent";
        EXPECT_EQ(atRecorded, (QList<QStringList>{{own, "5", "0"}}));
        EXPECT_EQ(outcome.end, c.end);
        EXPECT_TRUE(BrevaneToast::current()->message().contains(c.toastHas))
            << BrevaneToast::current()->message().toStdString();
        const QList<QStringList> after = rows(QStringLiteral("SELECT hash, status FROM coinTrx"));
        if (c.finalStatus.isEmpty()) {
            EXPECT_TRUE(after.isEmpty());
        } else {
            ASSERT_EQ(after.size(), 1);
            EXPECT_EQ(after[0][1], c.finalStatus);
            EXPECT_EQ(after[0][0], c.end == WriteOutcome::End::Sent ? own : outcome.result.toLower());
        }
    }
}

// Signed bytes that are RLP lists nested 38,000 deep (a damaged or edited
// store: they have the stored text's shape) in each place that keeps them:
// the wallet starts, and the entry is followed without them, nothing sent
// again while no node knows it, until its receipt ends it.
TEST_F(SignedWriteFlowTest, NestedStoredBytesAreFollowedWithoutThemAtAStart)
{
    using testing_support::RpcFake;
    using Reply = RpcFake::Reply;
    eth::sentFollowTimings() = {std::chrono::milliseconds(5), std::chrono::milliseconds(20), 3,
                                std::chrono::milliseconds(0)};
    const testing_support::ShortResendGap gap(std::chrono::milliseconds(20));
    const QString nested = testing_support::nestedListsText(38000);
    ASSERT_TRUE(eth::isSignedBytesText(nested));
    const QString chainId = rows(QStringLiteral("SELECT chainId FROM chain WHERE id = 1")).value(0).value(0);
    const QString nodeWallet = QStringLiteral("0x00000000000000000000000000000000000000b7");
    RpcFake node;
    node.on("eth_chainId", Reply::result(eth::toQuantity(BigInt(chainId.toStdString()))));
    node.on("eth_getTransactionByHash", Reply::result(QJsonValue())); // no node knows it
    node.on("eth_getTransactionCount", Reply::result("0x3"));         // its nonce still open
    exec(QStringLiteral("UPDATE chain SET primaryRPCUrl = '%1'").arg(node.url()));
    struct Place
    {
        const char *name;
        std::function<void()> store;
        std::function<bool()> ended;
    };
    const Place places[] = {
        {"a coin row",
         [&] {
             run(db->addTransaction(QStringLiteral("1"), false, kWriteHash, kWriteAddress, kWriteAddress,
                                    QStringLiteral("1"), QStringLiteral("0.000021"), QStringLiteral("3"), Status::Pending,
                                    false, QStringLiteral("1"), nested));
         },
         [&] { return stored().value(0).value(2) == QLatin1String("1"); }},
        {"a node top-up",
         [&] {
             storage().write(node_keys::pending_top_ups::kKey, QJsonArray{QJsonObject{{"nodeAddress", nodeWallet},
                                                                                      {"hash", kWriteHash},
                                                                                      {"rpcUrl", node.url()},
                                                                                      {"from", kWriteAddress},
                                                                                      {"nonce", "3"},
                                                                                      {"raw", nested}}});
         },
         [&] { return !node_keys::PendingTopUps::of(nodeWallet).has_value(); }},
        {"a mint",
         [&] {
             const MintPendingTrx mint{kWriteHash, 0, 0, kWriteAddress, QStringLiteral("3"), true, chainId, nested};
             storage().write(nft_pending::kKey, QJsonArray{mint.toJson()});
         },
         [&] { return !nft_pending::isHeld(storage().read(nft_pending::kKey), kWriteHash); }},
    };
    for (const Place &place : places) {
        SCOPED_TRACE(place.name);
        node.on("eth_getTransactionReceipt", Reply::result(QJsonValue()));
        node.clearRequests();
        place.store();
        ASSERT_EQ(run(storage().flush()), QString());
        restartStores();
        testing_support::LogCapture log;
        run(earlier_run::resume());
        // Followed: read again and again while nothing is mined.
        ASSERT_TRUE(spinUntil([&] { return node.count("eth_getTransactionReceipt") >= 3; }));
        EXPECT_FALSE(place.ended());
        node.on("eth_getTransactionReceipt",
                Reply::result(QJsonObject{
                    {"status", "0x1"}, {"blockNumber", "0x9"}, {"gasUsed", "0x5208"}, {"effectiveGasPrice", "0x3b9aca00"}}));
        ASSERT_TRUE(spinUntil(place.ended));
        EXPECT_TRUE(log.contains("followed without them")) << log.joined().left(600).toStdString();
        EXPECT_EQ(node.count("eth_sendRawTransaction"), 0) << "nothing to send again";
    }
}

// An own send an earlier run left pending, followed at start against a node
// that does not know it: its word is no proof, so the row waits, and the
// chain decides: a receipt that comes later, or its nonce taken by another
// transaction on reads some time apart.
TEST_F(SignedWriteFlowTest, APendingSendAtStartEndsAsTheChainShows)
{
    using testing_support::RpcFake;
    using Reply = RpcFake::Reply;
    const eth::SentFollowTimings usual = eth::sentFollowTimings();
    eth::sentFollowTimings() = {std::chrono::milliseconds(5), std::chrono::milliseconds(20), 3,
                                std::chrono::milliseconds(0)};
    struct Case
    {
        const char *name;
        QString countLater;      // the account's mined count once the chain moved on
        QJsonValue receiptLater; // the receipt then
        QString status;          // the row's end
    };
    const QJsonObject mined{{"status", "0x1"}, {"blockNumber", "0x9"}};
    const Case cases[] = {
        {"mined after all", "0x4", mined, "1"},
        {"its nonce taken by another", "0x4", QJsonValue(), "3"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM coinTrx"));
        RpcFake node;
        node.on("eth_getTransactionByHash", Reply::result(QJsonValue()));
        node.on("eth_getTransactionCount", Reply::result("0x3")); // the row's nonce 3 still free
        node.on("eth_getTransactionReceipt", Reply::result(QJsonValue()));
        exec(QStringLiteral("UPDATE chain SET primaryRPCUrl = '%1'").arg(node.url()));
        run(db->addTransaction(QStringLiteral("1"), false, kWriteHash, kWriteAddress, kWriteAddress, QStringLiteral("1"),
                               QStringLiteral("0.000021"), QStringLiteral("3"), Status::Pending, false,
                               QStringLiteral("1")));
        run(flows::followPendingSends());
        // Unknown to the node, its nonce free: read again and again, still pending.
        ASSERT_TRUE(spinUntil([&] { return node.count("eth_getTransactionReceipt") >= 4; }));
        flush();
        EXPECT_EQ(stored().value(0).value(2), QStringLiteral("0"));
        node.on("eth_getTransactionCount", Reply::result(c.countLater));
        node.on("eth_getTransactionReceipt", Reply::result(c.receiptLater));
        const int readsBefore = node.count("eth_getTransactionReceipt");
        ASSERT_TRUE(spinUntil([&] { return stored().value(0).value(2) == c.status; }))
            << stored().value(0).join(',').toStdString();
        if (c.status == QLatin1String("3"))
            EXPECT_GE(node.count("eth_getTransactionReceipt") - readsBefore, 3) << "never on one read";
        EXPECT_EQ(node.count("eth_sendRawTransaction"), 0) << "a row of an earlier version has no bytes to send";
    }
    eth::sentFollowTimings() = usual;
}

// A send and its replacement stored with their signed bytes, which no node
// knows at start: only the newest of them is sent again. The node refuses
// it: its row turns into the failed one with the node's message, the
// original's mark goes and it is followed on alone, sent again itself, and
// its receipt confirms it.
TEST_F(SignedWriteFlowTest, OfASharedNonceOnlyTheNewestIsSentAgainAndARefusalSettlesIt)
{
    using testing_support::RpcFake;
    using Reply = RpcFake::Reply;
    const eth::SentFollowTimings usual = eth::sentFollowTimings();
    eth::sentFollowTimings() = {std::chrono::milliseconds(5), std::chrono::milliseconds(20), 3,
                                std::chrono::milliseconds(0)};
    const testing_support::ShortResendGap gap(std::chrono::milliseconds(200));
    const auto signedAt = [](const BigInt &gasPrice) {
        eth::LegacyTransaction tx;
        tx.nonce = 3;
        tx.gasPrice = gasPrice;
        tx.gasLimit = 21000;
        tx.to = eth::Address::parse(kWriteAddress);
        tx.value = 1;
        return tx.sign(eth::PrivateKey::fromHex(kKey), BigInt(9898));
    };
    const QByteArray original = signedAt(BigInt(1000000000));
    const QByteArray replacement = signedAt(BigInt(4000000000));
    const QString originalHash = eth::toHex(crypto::keccak256(original));
    const QString replacementHash = eth::toHex(crypto::keccak256(replacement));
    RpcFake node;
    node.on("eth_getTransactionByHash", Reply::result(QJsonValue())); // no node knows them
    node.on("eth_getTransactionCount", Reply::result("0x3"));         // their nonce still open
    node.on("eth_getTransactionReceipt", Reply::result(QJsonValue()));
    // The node refuses the replacement and takes the original.
    node.on("eth_sendRawTransaction", [&](const QJsonArray &params) {
        return params.at(0).toString() == eth::toHex(replacement)
                   ? Reply::nodeError(-32000, "insufficient funds for gas * price + value")
                   : Reply::rawHash();
    });
    const auto sent = [&] {
        QStringList raws;
        for (const RpcFake::Request &request : node.requests())
            if (request.method == QLatin1String("eth_sendRawTransaction"))
                raws << request.params.at(0).toString();
        return raws;
    };
    exec(QStringLiteral("UPDATE chain SET primaryRPCUrl = '%1'").arg(node.url()));
    for (const auto &[hash, raw, created] : {std::tuple{originalHash, original, QStringLiteral("1")},
                                             std::tuple{replacementHash, replacement, QStringLiteral("2")}})
        run(db->addTransaction(QStringLiteral("1"), false, hash, kWriteAddress, kWriteAddress, QStringLiteral("0"),
                               QStringLiteral("0.000021"), QStringLiteral("3"), Status::Pending, false, created,
                               eth::toHex(raw)));
    run(db->changeTrxUserAction(originalHash, ActionType::SpeedUp));

    run(flows::followPendingSends());
    const QString refusal = QStringLiteral("rpc error -32000: insufficient funds for gas * price + value");
    ASSERT_TRUE(
        spinUntil([&] { return !rows(QStringLiteral("SELECT 1 FROM coinTrx WHERE hash = '%1'").arg(refusal)).isEmpty(); }));
    EXPECT_EQ(sent().value(0), eth::toHex(replacement)) << "the newest, never the original while it was the newest";
    ASSERT_TRUE(spinUntil([&] {
        return rows(QStringLiteral("SELECT status, userAction FROM coinTrx WHERE hash = '%1'").arg(originalHash))
               == QList<QStringList>{{"0", "0"}};
    })) << "its mark gone, still pending";

    // Followed on alone: the original is sent again, taken, and mined.
    ASSERT_TRUE(spinUntil([&] { return sent().size() >= 2; }));
    EXPECT_EQ(sent().mid(0, 2), (QStringList{eth::toHex(replacement), eth::toHex(original)}));
    EXPECT_EQ(sent().count(eth::toHex(replacement)), 1) << "the refused replacement is not sent again";
    node.on("eth_getTransactionReceipt",
            Reply::result(QJsonObject{{"status", "0x1"}, {"gasUsed", "0x5208"}, {"effectiveGasPrice", "0x3b9aca00"}}));
    ASSERT_TRUE(spinUntil([&] {
        return rows(QStringLiteral("SELECT status, fee FROM coinTrx WHERE hash = '%1'").arg(originalHash))
               == QList<QStringList>{{"1", "0.000021"}};
    })) << "confirmed, with the fee the chain charged";
    eth::sentFollowTimings() = usual;
}

// A remembered write that cannot reach the disk is not sent, and it does not
// stay in memory either, where the next write that reaches the disk would
// store it as if it had been sent (a payment then waited for for ever).
TEST_F(SignedWriteFlowTest, ARememberedWriteThatFailsToReachTheDiskIsForgotten)
{
    const QString key = QStringLiteral("REMEMBERED_TEST_SENDS");
    const QJsonArray kept{QStringLiteral("0xkept")};
    ASSERT_EQ(run(storage().writeAndFlush(key, kept)), QString());
    const QString file = storage().filePath();
    const auto grown = [](const QJsonValue &stored) {
        QJsonArray list = stored.toArray();
        list.append(QString(200000, u'f')); // well past the cap below
        return QJsonValue(list);
    };
    QString error;
    {
        testing_support::FileSizeLimit cap(
            rlim_t(std::max(QFileInfo(file).size(), QFileInfo(storage().backupFilePath()).size()) + 8192));
        if (!cap.active())
            GTEST_SKIP() << "the file-size limit cannot be set here";
        try {
            run(flows::rememberOnDisk(key, grown, QStringLiteral("payment"), 64));
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
        }
    }
    EXPECT_TRUE(error.startsWith(QStringLiteral("The payment was not sent: it could not be remembered")))
        << error.toStdString();
    EXPECT_EQ(storage().read(key).toArray().size(), 1) << "the failed entry stays in memory";

    // With room again, the next write to disk does not carry it.
    ASSERT_EQ(run(storage().writeAndFlush(QStringLiteral("OTHER_KEY"), true)), QString());
    restartStores();
    EXPECT_EQ(storage().read(key).toArray(), kept) << "the failed entry reached the disk later";
}

// A list that is full takes no more: the write is not sent, rather than
// remembered past the cap, where reading the list would drop it and offer it
// again while it may be mined.
TEST_F(SignedWriteFlowTest, ARememberedWritePastItsListsCapIsNotSent)
{
    const QString key = QStringLiteral("REMEMBERED_TEST_SENDS");
    const QJsonArray full{QStringLiteral("0x01"), QStringLiteral("0x02")};
    ASSERT_EQ(run(storage().writeAndFlush(key, full)), QString());
    const auto added = [](const QJsonValue &stored) {
        QJsonArray list = stored.toArray();
        list.append(QStringLiteral("0x03"));
        return QJsonValue(list);
    };
    QString error;
    try {
        run(flows::rememberOnDisk(key, added, QStringLiteral("payment"), 2));
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    EXPECT_EQ(error, QStringLiteral("The payment was not sent: 2 earlier ones are still waiting to be mined; try again "
                                    "once they are"));
    EXPECT_EQ(storage().read(key).toArray(), full);
    run(flows::rememberOnDisk(
        key, [](const QJsonValue &) { return QJsonValue(QJsonArray{}); }, QStringLiteral("payment"), 2));
    EXPECT_EQ(storage().read(key).toArray(), QJsonArray{}) << "a list within its cap is written";
}

// A remembered list read at a start: its entries are measured and read on
// the work pool, what does not read (or is past the cap) is dropped with a
// log line, and an entry remembered while the pool reads is not lost.
TEST_F(SignedWriteFlowTest, ARememberedListIsReadOnTheWorkPoolAtAStart)
{
    const QString key = QStringLiteral("REMEMBERED_TEST_SENDS");
    QThread *const ui = QThread::currentThread();
    std::atomic<int> readOnUi = 0;
    const auto readable = [ui, &readOnUi](const QJsonValue &entry) {
        if (QThread::currentThread() == ui)
            ++readOnUi;
        return entry.toString().size() == 4;
    };
    const QString junk = QStringLiteral("0x0001");
    storage().write(key, QJsonArray{"0x01", junk, "0x02", "0x03"});
    testing_support::LogCapture log;
    EXPECT_EQ(run(flows::keepReadableOnWorkPool(key, readable, 2, QStringLiteral("Test == "))),
              (QJsonArray{"0x01", "0x02"}));
    EXPECT_EQ(readOnUi, 0) << "read on the work pool";
    EXPECT_EQ(storage().read(key).toArray(), (QJsonArray{"0x01", "0x02"}));
    EXPECT_TRUE(log.contains("Test == dropped entry 2 of 4: it does not read")) << log.joined().toStdString();
    EXPECT_TRUE(log.contains("Test == dropped entry 4 of 4: too many entries")) << log.joined().toStdString();

    // The pool's read is held until the list changed, so the change always
    // falls inside it (a read already done by the await would not wait).
    std::promise<void> changedMeanwhile;
    std::shared_future<void> change = changedMeanwhile.get_future().share();
    const auto heldReadable = [readable, change](const QJsonValue &entry) {
        if (QThread::currentThread() != QCoreApplication::instance()->thread())
            change.wait();
        return readable(entry);
    };
    storage().write(key, QJsonArray{junk, "0x01"});
    QCoro::Task<QJsonArray> reading = flows::keepReadableOnWorkPool(key, heldReadable, 2, QStringLiteral("Test == "));
    storage().write(key, QJsonArray{junk, "0x01", "0x04"}); // remembered meanwhile
    changedMeanwhile.set_value();
    EXPECT_EQ(run(std::move(reading)), (QJsonArray{"0x01", "0x04"}));
    EXPECT_EQ(storage().read(key).toArray(), (QJsonArray{"0x01", "0x04"}));
}
