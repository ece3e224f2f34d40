// The shared signed-write pipeline with a module's own callables (a counted
// estimate, a recording write) and a scripted receipt: the fee step's two
// failure modes and a retry's known fee, a key that does not decrypt, and how
// the receipt's end reaches the stored row, the user and the module.
#include <QCoroTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QThread>

#include <atomic>
#include <future>

#include "AppFixture.h"
#include "ToastLog.h"
#include "app/flows/FollowedWait.h"
#include "app/flows/FollowedWrites.h"
#include "app/flows/HeldCancel.h"
#include "app/flows/HeldForm.h"
#include "app/flows/SentFollows.h"
#include "app/flows/SignedWriteFlow.h"
#include "app/modules/nft/NftPendingMints.h"
#include "app/modules/node/keys/PendingTopUps.h"
#include "app/startup/EarlierRun.h"
#include "core/common/Async.h"
#include "core/common/Completion.h"
#include "core/common/OutsideText.h"
#include "core/crypto/Digest.h"
#include "core/crypto/Encryption.h"
#include "core/eth/FollowWord.h"
#include "core/eth/Hex.h"
#include "core/eth/JsonRpcClient.h"
#include "core/eth/LegacyTransaction.h"
#include "core/eth/PrivateKey.h"
#include "core/eth/ReceiptPoller.h"
#include "core/eth/SentBytes.h"
#include "core/eth/SentFollow.h"
#include "core/eth/SignedTransaction.h"
#include "core/eth/TxSender.h"
#include "core/settings/InstallSettings.h"
#include "core/storage/Storage.h"
#include "core/wallet/WalletUtil.h"
#include "support/FileSizeLimit.h"
#include "support/LogCapture.h"
#include "support/LossyNode.h"
#include "support/NestedLists.h"
#include "support/RpcFake.h"
#include "support/ShortRateLimitWaits.h"
#include "ui/dialogs/LoadingUtils.h"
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
// An estimate that answers nothing until `release`, then fails.
QCoro::Task<double> heldEstimate(async::Completion<bool> release)
{
    co_await release.wait();
    throw std::runtime_error("answered too late");
    co_return 0.0;
}
QCoro::Task<int> receiptStatus(int status)
{
    co_return status;
}
// A legacy transfer of 1 wei to the write's own address, signed.
QByteArray signedRaw(const BigInt &nonce, const BigInt &gasPrice, const BigInt &chainId = BigInt(9898),
                     const QString &key = kKey)
{
    eth::LegacyTransaction tx;
    tx.nonce = nonce;
    tx.gasPrice = gasPrice;
    tx.gasLimit = 21000;
    tx.to = eth::Address::parse(kWriteAddress);
    tx.value = 1;
    return tx.sign(eth::PrivateKey::fromHex(key), chainId);
}
QString hashOf(const QByteArray &raw)
{
    return eth::toHex(crypto::keccak256(raw));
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
        w.estimateFee = [this](eth::Deadline) {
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
    // A pending own send of an earlier run on the chain row 1 (chain 9898),
    // stored with `raw` as its signed bytes.
    void storePending(const QString &hash, const QString &nonce, const QByteArray &raw, const QString &created = "1")
    {
        run(db->addTransaction(QStringLiteral("1"), false, hash, kWriteAddress, kWriteAddress, QStringLiteral("1"),
                               QStringLiteral("0.000021"), nonce, Status::Pending, false, created, eth::toHex(raw)));
    }
    // (hash, status, userAction, rawTx) of the row `hash`.
    QList<QStringList> rowOf(const QString &hash)
    {
        return rows(QStringLiteral("SELECT hash, status, userAction, rawTx FROM coinTrx WHERE hash = '%1'").arg(hash));
    }
    // A node of chain 9898 that knows none of them, with their nonce 3 open.
    static void answerAsAnOpenNonce(testing_support::RpcFake &node)
    {
        using Reply = testing_support::RpcFake::Reply;
        node.on("eth_chainId", Reply::result("0x26aa"));
        node.on("eth_getTransactionByHash", Reply::result(QJsonValue()));
        node.on("eth_getTransactionCount", Reply::result("0x3"));
        node.on("eth_getTransactionReceipt", Reply::result(QJsonValue()));
    }
    // The receipts of `hash` say it was mined.
    static void mine(testing_support::RpcFake &node, const QString &hash)
    {
        using Reply = testing_support::RpcFake::Reply;
        node.on("eth_getTransactionReceipt", [hash](const QJsonArray &params) {
            return Reply::result(params.at(0).toString().compare(hash, Qt::CaseInsensitive) == 0 ? QJsonValue(QJsonObject{
                                     {"status", "0x1"}, {"gasUsed", "0x5208"}, {"effectiveGasPrice", "0x3b9aca00"}})
                                                                                                 : QJsonValue());
        });
    }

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

    // A fee that could not be estimated is told, naming it, before any
    // dialog: never offered as a fee of 0.
    flows::SignedWrite refuse = write();
    refuse.estimateFee = [](eth::Deadline) { return failingEstimate(); };
    outcome = runConfirmed(refuse);
    EXPECT_EQ(outcome.end, WriteOutcome::End::FeeRefused);
    EXPECT_EQ(shownFees.size(), 1) << "no confirmation";
    EXPECT_EQ(BrevaneToast::current()->message(),
              QStringLiteral("The network fee could not be read. Execution reverted: paused."));
    EXPECT_EQ(BrevaneToast::current()->color(), BrevaneToast::kErrorColor);
    EXPECT_EQ(keys.size(), 1);
    EXPECT_EQ(window->overlay()->top(), nullptr) << "the wait is gone";
}

// The estimate waits in words, a wait the user may leave: Esc ends the flow
// at once, nothing signed and no confirmation. One that never answers ends
// a little after the wait's bound, told, whatever keeps it.
TEST_F(SignedWriteFlowTest, TheEstimatesWaitCanBeLeftAndEndsWithinItsBound)
{
    const std::chrono::milliseconds usualBound = eth::TxSender::waitBound();
    const auto restoreBound = qScopeGuard([usualBound] { eth::TxSender::setWaitBound(usualBound); });
    async::Completion<bool> release; // the estimate's answer, held until the end
    const auto answer = qScopeGuard([release]() mutable { release.resolve(true); });
    for (const bool leave : {true, false}) {
        SCOPED_TRACE(leave ? "left" : "not left");
        eth::TxSender::setWaitBound(leave ? usualBound : std::chrono::milliseconds(500));
        flows::SignedWrite w = write();
        w.estimateFee = [release](eth::Deadline) { return heldEstimate(release); };
        std::optional<WriteOutcome> outcome;
        auto running = [](flows::SignedWrite w, std::optional<WriteOutcome> &out) -> QCoro::Task<void> {
            out = co_await flows::runSignedWrite(std::move(w));
        };
        auto task = running(std::move(w), outcome);
        ui::NoticeLoadingDialog *wait = nullptr;
        ASSERT_TRUE(spinUntil([&] { return (wait = top<ui::NoticeLoadingDialog>()) != nullptr; }));
        EXPECT_EQ(wait->notice()->text(), QStringLiteral("Estimating the network fee."));
        EXPECT_EQ(wait->hint()->text(), flows::ReadWait::leaveHint());
        if (leave)
            QTest::keyClick(window->overlay()->top(), Qt::Key_Escape);
        ASSERT_TRUE(spinUntil([&] { return outcome.has_value(); }));
        EXPECT_EQ(outcome->end, leave ? WriteOutcome::End::Declined : WriteOutcome::End::FeeRefused);
        EXPECT_EQ(window->overlay()->top(), nullptr);
        if (!leave)
            EXPECT_EQ(BrevaneToast::current()->message(),
                      QStringLiteral("The network fee could not be read. No answer from the node within 1 s."));
    }
    EXPECT_TRUE(shownFees.isEmpty()) << "no confirmation";
    EXPECT_TRUE(keys.isEmpty()) << "nothing signed";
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
    EXPECT_EQ(rows[0], (QStringList{outcome.result.toLower(), QString(), "3"})) << "nothing paid: no fee";
    EXPECT_FALSE(rows[0][0].contains(kKey.mid(2)));
    EXPECT_EQ(this->rows(QStringLiteral("SELECT nonce FROM coinTrx")), QList<QStringList>{{QString()}})
        << "never signed: no nonce";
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

// A write without a stored row is followed for the run, whatever becomes of
// its screen: its form is held while it is followed; its end goes to the
// screen that waits for it, or, once that is gone, a toast names it; a write
// that fails after its screen went is told by a toast too.
TEST_F(SignedWriteFlowTest, AWriteWithoutARowIsFollowedForTheRunAndToldOnceItsScreenIsGone)
{
    const flows::WriteLabel label{QStringLiteral("swap"), QStringLiteral("Swap")};
    const QString refusal = QStringLiteral("insufficient funds for gas * price + value");
    const struct
    {
        const char *name;
        QString answer;
        int status; // the receipt's, once mined
        bool screenStays;
        QString toast; // "" for none
    } cases[] = {
        {"mined, the screen gone", kWriteHash, 1, false, flows::writeEndText(label, kWriteHash, eth::SentEnd::Success)},
        {"failed on chain, the screen gone", kWriteHash, 2, false,
         flows::writeEndText(label, kWriteHash, eth::SentEnd::Failed)},
        {"mined, the screen waits", kWriteHash, 1, true, ""},
        {"refused, the screen gone", refusal, 0, false, flows::notSentText(label, refusal)},
    };
    Chain chain;
    chain.primaryRPCUrl = app_test::closedOrigin();
    chain.chainId = QStringLiteral("9898");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        delete BrevaneToast::current(); // the last case's
        app_test::ToastLog toasts;
        bool mined = false;
        eth::ReceiptPoller::shared().setStatusQuery(
            [&mined, status = c.status](QString, QString) { return receiptStatus(mined ? status : 0); });
        auto screen = std::make_unique<QObject>();
        // The screen goes inside the write, before it answers: the key's
        // decryption may end before it is awaited, and then the whole send
        // runs at once.
        flows::Write write = [&screen, &c](QString, BigInt) {
            if (!c.screenStays)
                screen.reset();
            return answerText(c.answer);
        };
        const flows::WriteAnswer answer = run(
            flows::sendFollowed(label, wallet, chain, std::move(write), window.get(), screen.get()));
        EXPECT_EQ(answer.result, c.answer);
        const auto held = [&] {
            return flows::FollowedWrites::instance().heldBy("swap", kWriteAddress.toUpper(), {"9898"});
        };
        if (!isTransactionHash(c.answer)) {
            EXPECT_FALSE(held());
        } else {
            ASSERT_TRUE(held());
            EXPECT_EQ(held()->hash, kWriteHash);
            EXPECT_FALSE(flows::FollowedWrites::instance().heldBy("swap", kWriteAddress, {"137"})) << "another chain";
            EXPECT_FALSE(flows::FollowedWrites::instance().heldBy("bridge", kWriteAddress, {"9898"})) << "another form";
            auto told = std::make_shared<std::optional<ReceiptOutcome>>();
            auto hear = [](QString hash, QPointer<QObject> owner,
                           std::shared_ptr<std::optional<ReceiptOutcome>> out) -> QCoro::Task<void> {
                *out = (co_await flows::awaitFollowed(std::move(hash), owner, QString())).outcome;
            };
            async::startDetached(hear(kWriteHash, screen.get(), told), QStringLiteral("Test"));
            flush();
            EXPECT_TRUE(held()) << "followed until the chain ends it";
            mined = true;
            ASSERT_TRUE(spinUntil([&] { return !held(); }));
            flush();
            if (c.screenStays)
                EXPECT_EQ(*told, ReceiptOutcome::Success);
        }
        flush();
        if (c.toast.isEmpty())
            EXPECT_TRUE(toasts.messages.isEmpty()) << toasts.joined().toStdString();
        else
            EXPECT_EQ(toasts.messages, QStringList{c.toast});
    }
    EXPECT_TRUE(flows::writeEndText(label, kWriteHash, eth::SentEnd::Success).startsWith("Swap 0xcccccc...cccccccc"));
}

// A held form whose kind goes with its selection (an NFT's token) holds while
// a write of the kind it is given now is followed; "" holds nothing. It says
// which write freed it, when its selection moves off the write and when the
// chain ends it.
TEST_F(SignedWriteFlowTest, AHeldFormHoldsForTheKindItIsGivenAndSaysWhichWriteFreedIt)
{
    const QString kind = QStringLiteral("nft token 7");
    Chain chain;
    chain.primaryRPCUrl = app_test::closedOrigin();
    chain.chainId = QStringLiteral("9898");
    bool mined = false;
    eth::ReceiptPoller::shared().setStatusQuery([&mined](QString, QString) { return receiptStatus(mined ? 1 : 0); });
    QObject screen;
    flows::HeldForm form(QString(), &screen);
    QStringList freed;
    QObject::connect(&form, &flows::HeldForm::freed, &screen, [&freed](const QString &hash) { freed << hash; });
    flows::Write write = [](QString, BigInt) { return answerText(kWriteHash); };
    run(flows::sendFollowed({kind, QStringLiteral("Purchase")}, wallet, chain, std::move(write), window.get(), &screen));

    form.setScope(kind, kWriteAddress, {chain.chainId});
    ASSERT_TRUE(form.isHeld());
    EXPECT_EQ(form.held()->hash, kWriteHash);
    EXPECT_EQ(form.notice(), flows::heldNote(*form.held()));
    form.setScope(QStringLiteral("nft token 8"), kWriteAddress, {chain.chainId});
    EXPECT_FALSE(form.isHeld()) << "another token";
    form.setScope(QString(), kWriteAddress, {chain.chainId});
    EXPECT_FALSE(form.isHeld()) << "no token";
    EXPECT_EQ(freed, QStringList{kWriteHash}) << "freed once, by the first move";
    form.setScope(kind, kWriteAddress, {chain.chainId});
    EXPECT_TRUE(form.isHeld());

    mined = true;
    ASSERT_TRUE(spinUntil([&] { return !form.isHeld(); }));
    EXPECT_EQ(freed, (QStringList{kWriteHash, kWriteHash}));
    EXPECT_TRUE(form.notice().isEmpty());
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
        node.on("eth_getBlockByNumber", Reply::result(QJsonObject{{"gasLimit", "0x1c9c380"}}));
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
// failed row with no fee, since nothing was paid (or removes it), no answer
// follows it as sent.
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
        eth::SentBytes::clear(); // a new chain each time: nothing on it followed or seen mined
        RpcFake node;
        node.on("eth_chainId", Reply::result("0x26aa"));
        node.on("eth_gasPrice", Reply::result("0x3b9aca00"));
        node.on("eth_getTransactionCount", Reply::result("0x5"));
        node.on("eth_estimateGas", Reply::result("0x5208"));
        node.on("eth_getBlockByNumber", Reply::result(QJsonObject{{"gasLimit", "0x1c9c380"}}));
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
            eth::JsonRpcClient::setDefaultTimeout(std::chrono::seconds(1)); // the write's other calls meet it too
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
        const QList<QStringList> after = rows(QStringLiteral("SELECT hash, status, nonce, fee FROM coinTrx"));
        if (c.finalStatus.isEmpty()) {
            EXPECT_TRUE(after.isEmpty());
        } else {
            ASSERT_EQ(after.size(), 1);
            EXPECT_EQ(after[0][1], c.finalStatus);
            EXPECT_EQ(after[0][0], c.end == WriteOutcome::End::Sent ? own : outcome.result.toLower());
            EXPECT_EQ(after[0][2], "5") << "signed: the nonce it was signed with, refused or not";
            EXPECT_EQ(after[0][3].isEmpty(), c.end == WriteOutcome::End::Failed) << "a fee only where one may be paid";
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
// transaction on reads some time apart (never mined: no fee).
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
        QString fee;             // ... and its fee
    };
    const QJsonObject mined{{"status", "0x1"}, {"blockNumber", "0x9"}};
    const Case cases[] = {
        {"mined after all", "0x4", mined, "1", "0.000021"},
        {"its nonce taken by another", "0x4", QJsonValue(), "3", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM coinTrx"));
        RpcFake node;
        node.on("eth_chainId", Reply::result("0x26aa"));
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
        EXPECT_TRUE(spinUntil([&] { return stored().value(0).value(1) == c.fee; }))
            << stored().value(0).join(',').toStdString();
        if (c.status == QLatin1String("3"))
            EXPECT_GE(node.count("eth_getTransactionReceipt") - readsBefore, 3) << "never on one read";
        EXPECT_EQ(node.count("eth_sendRawTransaction"), 0) << "a row of an earlier version has no bytes to send";
    }
    eth::sentFollowTimings() = usual;
}

// A send and its speed-up stored with their signed bytes, which no node
// knows at start: only the newest of their nonce group is ever sent again.
// The node refuses it again and again: that ends nothing (the rows keep
// their hashes, bytes and marks, and the original, which the user asked to
// replace, is never sent); once the speed-up is taken and mined, it decides
// both rows.
TEST_F(SignedWriteFlowTest, OfANonceGroupOnlyTheNewestIsSentAgainWhateverTheNodeAnswers)
{
    using testing_support::RpcFake;
    using Reply = RpcFake::Reply;
    ASSERT_EQ(rows(QStringLiteral("SELECT chainId FROM chain WHERE id = 1")), QList<QStringList>{{"9898"}});
    const testing_support::ShortResendGap gap(std::chrono::milliseconds(50));
    const QByteArray original = signedRaw(3, BigInt(1000000000));
    const QByteArray speedUp = signedRaw(3, BigInt(4000000000));
    const QString originalHash = hashOf(original);
    const QString speedUpHash = hashOf(speedUp);
    RpcFake node;
    answerAsAnOpenNonce(node);
    int refusals = 0;
    node.on("eth_sendRawTransaction", [&](const QJsonArray &) {
        return ++refusals <= 3 ? Reply::nodeError(-32000, "replacement transaction underpriced") : Reply::rawHash();
    });
    const auto sent = [&] {
        QStringList raws;
        for (const RpcFake::Request &request : node.requests())
            if (request.method == QLatin1String("eth_sendRawTransaction"))
                raws << request.params.at(0).toString();
        return raws;
    };
    exec(QStringLiteral("UPDATE chain SET primaryRPCUrl = '%1'").arg(node.url()));
    storePending(originalHash, "3", original, "1");
    storePending(speedUpHash, "3", speedUp, "2");
    run(db->changeTrxUserAction(originalHash, ActionType::SpeedUp));

    run(flows::followPendingSends());
    // Refused: its word, for both rows, and still followed.
    ASSERT_TRUE(spinUntil([&] {
        const std::optional<eth::FollowWord> word = eth::FollowWords::instance().of(originalHash);
        return word && word->answer == QLatin1String("replacement transaction underpriced");
    }));
    EXPECT_EQ(eth::FollowWords::instance().of(speedUpHash)->answer, "replacement transaction underpriced");
    EXPECT_EQ(rowOf(originalHash), (QList<QStringList>{{originalHash, "0", "1", eth::toHex(original)}}));
    EXPECT_EQ(rowOf(speedUpHash), (QList<QStringList>{{speedUpHash, "0", "0", eth::toHex(speedUp)}}));
    ASSERT_TRUE(spinUntil([&] { return sent().size() >= 4; })) << "sent again after each refusal";
    EXPECT_EQ(sent().count(eth::toHex(speedUp)), sent().size()) << "the original is never sent";

    // Taken, then mined: the speed-up decides both rows, and their words go.
    mine(node, speedUpHash);
    ASSERT_TRUE(spinUntil([&] {
        return rows(QStringLiteral("SELECT status, fee FROM coinTrx WHERE hash = '%1'").arg(speedUpHash))
               == QList<QStringList>{{"1", "0.000021"}};
    })) << "confirmed, with the fee the chain charged";
    EXPECT_TRUE(spinUntil([&] { return rowOf(originalHash).value(0).value(1) == "2"; })) << "the original cancelled";
    EXPECT_FALSE(eth::FollowWords::instance().of(originalHash));
    EXPECT_FALSE(eth::FollowWords::instance().of(speedUpHash));
    EXPECT_EQ(sent().count(eth::toHex(original)), 0);
}

// Whatever a node answers when a followed write is sent again (each named
// rejection, a rate limit, an HTTP error, a wrong chain id, a time-out) ends
// nothing: the answer is its last word, its row stays Pending under its own
// hash with its bytes, and its group is sent again after the gap. A rate
// limit or an HTTP error on a read before the sending sends nothing and is
// its last word all the same. What its row's detail and a held form's
// notice say (flows::followedWords) tells a refusal the node gave from a try
// that never reached the node, and only a refusal offers a held form's
// Cancel. A rate limit that would hold the re-send at the node's gate past
// the wait bound is its word at once, not after the client's tries there.
// Only the chain ends it.
TEST_F(SignedWriteFlowTest, AReSendsAnswerEndsNothing)
{
    using testing_support::RpcFake;
    using Reply = RpcFake::Reply;
    using Clock = std::chrono::steady_clock;
    using Heard = eth::FollowWord::Heard;
    const std::chrono::milliseconds gapLength(50);
    const testing_support::ShortResendGap gap(gapLength);
    const testing_support::ShortRateLimitWaits shortWaits; // a rate-limited re-send is waited out first
    struct Case
    {
        const char *name;
        Reply answer;
        QString word;                                  // its last word
        Heard heard = Heard::Refusal;                  // how it was heard
        const char *method = "eth_sendRawTransaction"; // what answers `answer` (a read before the sending: nothing sent)
        bool lasting = false;                          // the gate's wait after the limit outlasts the wait bound
    };
    const Case cases[] = {
        {"insufficient funds", Reply::nodeError(-32000, "insufficient funds for gas * price + value"),
         "insufficient funds for gas * price + value"},
        {"InsufficientFunds", Reply::nodeError(-32010, "InsufficientFunds"), "InsufficientFunds"},
        {"intrinsic gas too low", Reply::nodeError(-32000, "intrinsic gas too low"), "intrinsic gas too low"},
        {"exceeds block gas limit", Reply::nodeError(-32000, "exceeds block gas limit"), "exceeds block gas limit"},
        {"underpriced", Reply::nodeError(-32000, "transaction underpriced"), "transaction underpriced"},
        {"fee cap below the base fee", Reply::nodeError(-32000, "max fee per gas less than block base fee"),
         "max fee per gas less than block base fee"},
        {"fee too low", Reply::nodeError(-32010, "FeeTooLow"), "FeeTooLow"},
        {"upfront cost", Reply::nodeError(-32000, "Upfront cost exceeds account balance"),
         "Upfront cost exceeds account balance"},
        {"below the minimum", Reply::nodeError(-32000, "Gas price below configured minimum gas price"),
         "Gas price below configured minimum gas price"},
        {"invalid sender", Reply::nodeError(-32000, "invalid sender"), "invalid sender"},
        {"no replay protection", Reply::nodeError(-32000, "only replay-protected (EIP-155) transactions allowed over RPC"),
         "only replay-protected (EIP-155) transactions allowed over RPC"},
        {"oversized data", Reply::nodeError(-32000, "oversized data"), "oversized data"},
        {"over the fee cap", Reply::nodeError(-32000, "tx fee (1.50 ether) exceeds the configured cap (1.00 ether)"),
         "tx fee (1.50 ether) exceeds the configured cap (1.00 ether)"},
        {"a wrong chain id", Reply::nodeError(-32000, "invalid chain id for signer"), "invalid chain id for signer"},
        {"a rate limit", Reply::nodeError(-32005, "request limit reached"), "rate limited (request limit reached)",
         Heard::Unreached},
        {"a rate limit over HTTP", Reply::httpStatus(429, "Too Many Requests"), "rate limited (HTTP status 429)",
         Heard::Unreached},
        {"a lasting rate limit", Reply::httpStatus(429, "Too Many Requests"), "rate limited (HTTP status 429)",
         Heard::Unreached, "eth_sendRawTransaction", true},
        {"a rate limit on its lookup", Reply::httpStatus(429, "Too Many Requests"), "rate limited (HTTP status 429)",
         Heard::Unreached, "eth_getTransactionByHash"},
        {"a rate limit on its count", Reply::nodeError(-32005, "request limit reached"),
         "rate limited (request limit reached)", Heard::Unreached, "eth_getTransactionCount"},
        {"a gateway's HTTP 502", Reply::httpStatus(502, "Bad Gateway"), "HTTP status 502", Heard::Unreached},
        {"an HTTP 502 on its lookup", Reply::httpStatus(502, "Bad Gateway"), "HTTP status 502", Heard::Unreached,
         "eth_getTransactionByHash"},
        {"a time-out", Reply::silent(), "no answer in time", Heard::Unreached},
        {"a gateway's time-out", Reply::nodeError(-32603, "upstream request timed out"), "upstream request timed out",
         Heard::Answer},
    };
    // Each case's own bytes (its own gas price, the same nonce): an earlier
    // case's node, whose chain mined its bytes, may still answer a read asked
    // before that case ended, and that receipt ends the group of its own hash
    // only, never this case's.
    int gasPriceStep = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray raw = signedRaw(3, BigInt(1000000000 + ++gasPriceStep));
        const QString hash = hashOf(raw);
        exec(QStringLiteral("DELETE FROM coinTrx"));
        eth::SentBytes::clear(); // a new node each time: what the case before kept in memory goes
        std::optional<testing_support::ShortRpcTimeout> shortTimeout;
        if (c.answer.kind == Reply::Kind::Silent)
            shortTimeout.emplace(std::chrono::seconds(1)); // the follow's other calls meet it too
        // A gate closed for a second after the limit, past a bound of half
        // of one: the client would wait there, up to its tries, without one.
        std::optional<testing_support::ShortRateLimitWaits> realSeconds;
        const std::chrono::milliseconds usualBound = eth::TxSender::waitBound();
        const auto restoreBound = qScopeGuard([usualBound] { eth::TxSender::setWaitBound(usualBound); });
        if (c.lasting) {
            realSeconds.emplace(std::chrono::seconds(1));
            eth::TxSender::setWaitBound(std::chrono::milliseconds(500));
        }
        RpcFake node;
        answerAsAnOpenNonce(node);
        node.on("eth_sendRawTransaction", Reply::rawHash());
        QList<Clock::time_point> sentAt; // of `method`
        // The first of each turn's sendings: the first after a word was said
        // (a rate limit's own retries within a turn come milliseconds apart).
        QList<Clock::time_point> turns;
        bool wordSaid = true;
        const QMetaObject::Connection heard = QObject::connect(&eth::FollowWords::instance(), &eth::FollowWords::changed,
                                                               [&wordSaid] { wordSaid = true; });
        const auto unheard = qScopeGuard([heard] { QObject::disconnect(heard); });
        node.on(c.method, [&](const QJsonArray &) {
            sentAt << Clock::now();
            if (std::exchange(wordSaid, false))
                turns << sentAt.last();
            return c.answer;
        });
        exec(QStringLiteral("UPDATE chain SET primaryRPCUrl = '%1'").arg(node.url()));
        storePending(hash, "3", raw);
        run(flows::followPendingSends());

        ASSERT_TRUE(spinUntil([&] {
            const std::optional<eth::FollowWord> word = eth::FollowWords::instance().of(hash);
            return word && word->answer == c.word;
        })) << eth::FollowWords::instance().of(hash).value_or(eth::FollowWord{}).answer.toStdString();
        const qsizetype sentBeforeWord = sentAt.size();
        const qsizetype turnsBeforeWord = turns.size();
        EXPECT_EQ(rowOf(hash), (QList<QStringList>{{hash, "0", "0", eth::toHex(raw)}}))
            << "still followed, under its own hash, its bytes kept";
        EXPECT_EQ(eth::FollowWords::instance().of(hash)->heard, c.heard);
        // What its row's detail and a held form's notice say, and whether
        // that notice offers Cancel.
        const QString shown = flows::followedWords(hash);
        const QString said =
            c.heard == Heard::Unreached
                ? QStringLiteral("Its last re-send could not reach the node: %1; sent again at ").arg(c.word)
                : QStringLiteral("Not yet taken by the node: %1; sent again in ").arg(c.word);
        EXPECT_TRUE(shown.startsWith(said)) << shown.toStdString();
        EXPECT_EQ(flows::cancelOffered(hash), c.heard == Heard::Refusal) << "Cancel for a refusal the node gave";
        if (c.lasting) {
            EXPECT_LT(sentBeforeWord, eth::JsonRpcClient::kRateLimitTries) << "its word at once, not after its tries";
            answerAsAnOpenNonce(node);
            node.on("eth_sendRawTransaction", Reply::rawHash());
            mine(node, hash);
            ASSERT_TRUE(spinUntil([&] { return rowOf(hash).value(0).value(1) == "1"; })) << "only the chain ends it";
            ASSERT_TRUE(spinUntil([] { return eth::ReceiptPoller::shared().openCount() == 0; }));
            continue;
        }
        // (At the start its follow's first read and the poller's first round
        // may each send it, a twelfth of the gap apart: a start's turn.)
        ASSERT_TRUE(spinUntil([&] { return sentAt.size() > std::max<qsizetype>(sentBeforeWord, 2); }))
            << "sent (or asked) again";
        const bool sends = QLatin1String(c.method) == QLatin1String("eth_sendRawTransaction");
        if (sends) { // (a read is also asked by the poller's rounds, at their own pace)
            ASSERT_TRUE(spinUntil([&] { return turns.size() > std::max<qsizetype>(turnsBeforeWord, 2); }));
            EXPECT_GE(turns.last() - turns.at(turns.size() - 2), gapLength) << "after the gap";
        }
        EXPECT_EQ(rowOf(hash).value(0).value(1), "0");

        if (!sends)
            answerAsAnOpenNonce(node); // its reads answered again, so the chain can end it
        mine(node, hash);
        ASSERT_TRUE(spinUntil([&] { return rowOf(hash).value(0).value(1) == "1"; })) << "only the chain ends it";
        EXPECT_FALSE(eth::FollowWords::instance().of(hash));
        // Its follow over before the next case follows the same bytes.
        ASSERT_TRUE(spinUntil([] { return eth::ReceiptPoller::shared().openCount() == 0; }));
    }
}

// Stored bytes are read against the row they belong to: bytes of another
// chain, sender, nonce or hash are dropped with a log line that says so and
// never sent; the row is followed without them.
TEST_F(SignedWriteFlowTest, StoredBytesThatAreNotTheirRowsTransactionAreNeverSent)
{
    using testing_support::RpcFake;
    using Reply = RpcFake::Reply;
    const testing_support::ShortResendGap gap(std::chrono::milliseconds(20));
    const QString otherKey = QStringLiteral("0x") + QString(64, u'5');
    struct Case
    {
        const char *name;
        QByteArray raw;
        QString rowHash;
        QString log;
    };
    const QByteArray ofChain1 = signedRaw(3, BigInt(1000000000), BigInt(1));
    const QByteArray ofAnother = signedRaw(3, BigInt(1000000000), BigInt(9898), otherKey);
    const QByteArray atNonce4 = signedRaw(4, BigInt(1000000000));
    const QByteArray own = signedRaw(3, BigInt(1000000000));
    const Case cases[] = {
        {"another chain id", ofChain1, hashOf(ofChain1), "they are for chain 1, not 9898"},
        {"another sender", ofAnother, hashOf(ofAnother),
         "they are signed by " + eth::PrivateKey::fromHex(otherKey).address().toHex() + ", not " + kWriteAddress},
        {"another nonce", atNonce4, hashOf(atNonce4), "they are at nonce 4, not 3"},
        {"another hash", own, kWriteHash, "they are no signed transaction of that hash"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM coinTrx"));
        RpcFake node;
        answerAsAnOpenNonce(node);
        node.on("eth_sendRawTransaction", Reply::rawHash());
        exec(QStringLiteral("UPDATE chain SET primaryRPCUrl = '%1'").arg(node.url()));
        testing_support::LogCapture log;
        storePending(c.rowHash, "3", c.raw);
        run(flows::followPendingSends());
        ASSERT_TRUE(spinUntil([&] { return node.count("eth_getTransactionCount") >= 4; })) << "followed";
        EXPECT_EQ(node.count("eth_sendRawTransaction"), 0);
        EXPECT_TRUE(log.contains(c.rowHash + ": its stored bytes dropped (" + c.log)) << log.joined().toStdString();
        EXPECT_EQ(rowOf(c.rowHash).value(0).value(1), "0");
        mine(node, c.rowHash);
        ASSERT_TRUE(spinUntil([&] { return rowOf(c.rowHash).value(0).value(1) == "1"; }));
    }
}

// A followed send whose chain row's node now serves another chain: nothing
// is sent there, and its reads tell nothing (its nonce is another chain's);
// it stays followed, and once the node serves its chain again it is sent
// there and settled by its receipt.
TEST_F(SignedWriteFlowTest, ANodeOfAnotherChainIsSentNothingAndTheWriteStaysFollowed)
{
    using testing_support::RpcFake;
    using Reply = RpcFake::Reply;
    const testing_support::ShortResendGap gap(std::chrono::milliseconds(20));
    const QByteArray raw = signedRaw(3, BigInt(1000000000));
    const QString hash = hashOf(raw);
    RpcFake node;
    answerAsAnOpenNonce(node);
    node.on("eth_chainId", Reply::result("0x89"));
    node.on("eth_getTransactionCount", Reply::result("0x9")); // chain 137's count of the account
    node.on("eth_sendRawTransaction", Reply::rawHash());
    exec(QStringLiteral("UPDATE chain SET primaryRPCUrl = '%1'").arg(node.url()));
    testing_support::LogCapture log;
    storePending(hash, "3", raw);
    run(flows::followPendingSends());
    ASSERT_TRUE(spinUntil([&] { return node.count("eth_chainId") >= 5; }));
    EXPECT_EQ(node.count("eth_sendRawTransaction"), 0);
    EXPECT_EQ(node.count("eth_getTransactionCount"), 0) << "another chain's count never takes its nonce";
    EXPECT_EQ(rowOf(hash).value(0).value(1), "0");
    EXPECT_TRUE(log.contains("the node serves chain 137, not chain 9898")) << log.joined().toStdString();

    node.on("eth_chainId", Reply::result("0x26aa"));
    node.on("eth_getTransactionCount", Reply::result("0x3"));
    ASSERT_TRUE(spinUntil([&] { return node.count("eth_sendRawTransaction") >= 1; })) << "sent on its own chain";
    mine(node, hash);
    ASSERT_TRUE(spinUntil([&] { return rowOf(hash).value(0).value(1) == "1"; }));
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
