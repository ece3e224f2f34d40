// A coin send on the profile's chain, in a second process of this program
// that is killed (SIGKILL) at each step of the write: after signing, after
// its row was stored and before the broadcast, and after the broadcast's
// answer. What it leaves is exactly one row per transaction that may have
// reached the chain, and a restart follows each pending row to its end,
// sending one that never left (its signed bytes are in its row): paid once.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <cstdio>

#include "SendFixture.h"
#include "app/flows/SignedWriteFlow.h"
#include "core/common/Registry.h"
#include "core/eth/SentFollow.h"
#include "core/settings/AppPaths.h"
#include "core/settings/InstallSettings.h"
#include "core/utils/Web3Utils.h"
#include "core/wallet/WalletUtil.h"
#include "store/database/Database.h"
#include "support/RawDb.h"
#include "support/ScratchFolder.h"
#include "support/TaskRunner.h"
#include "support/TempRoot.h"
#include "ui/pin/PasswordManager.h"
#include "ui/pin/PinSheets.h"

namespace test_send_kill {

using app_test::flush;
using app_test::spinUntil;

const char *const kRoot = "BREVANE_TEST_KILL_ROOT";
const char *const kWalletId = "BREVANE_TEST_KILL_WALLET";
const char *const kRecipient = "BREVANE_TEST_KILL_TO";
const char *const kStopAt = "BREVANE_TEST_KILL_STEP";

QString stepName(flows::WriteStep step)
{
    switch (step) {
    case flows::WriteStep::Signed:
        return QStringLiteral("signed");
    case flows::WriteStep::Recorded:
        return QStringLiteral("recorded");
    case flows::WriteStep::Answered:
        return QStringLiteral("answered");
    }
    return {};
}

QCoro::Task<std::optional<QString>> childPin()
{
    co_return send_test::kPin;
}

// The second process: the parent's data folder and store, one coin send of
// 0.5 through the signed-write pipeline, the PIN typed as soon as it is
// asked. At the step named in its environment it says so and waits for the
// kill.
TEST(SendKillChild, DISABLED_SendsUntilStopped)
{
    const QString root = qEnvironmentVariable(kRoot);
    if (root.isEmpty())
        GTEST_SKIP() << "started by SendKillTest only";
    app_paths::setRootForTests(root);
    InstallSettings::instance().resetToDefaults();
    InstallSettings::instance().setValue(QStringLiteral("installationSecretKey"),
                                         QString::fromLatin1(testing_support::TempRoot::kSecretKey));
    InstallSettings::instance().setValue(QStringLiteral("pinPassPhrase"),
                                         QString::fromLatin1(testing_support::TempRoot::kPinPassPhrase));
    // (The parent holds the data folder's lock: the key-value store, which
    // claims it, is not opened; the PIN comes from childPin.)
    DBController store(constructDb());
    Registry::put<DBController>(&store);
    PasswordManager::instance().setStoredPinSource(&childPin);
    MainWindow window({});
    window.show();

    const qint64 walletId = qEnvironmentVariable(kWalletId).toLongLong();
    std::optional<Wallet> wallet;
    for (const Wallet &w : testing_support::runTask(store.getAllWallets()))
        if (w.id == walletId)
            wallet = w;
    ASSERT_TRUE(wallet);
    const Chain chain = testing_support::runTask(store.getNetworkByChainID());
    const QString stopAt = qEnvironmentVariable(kStopAt);
    flows::setStepProbe([stopAt](flows::WriteStep step) {
        std::printf("step:%s\n", qPrintable(stepName(step)));
        std::fflush(stdout);
        if (stepName(step) == stopAt)
            for (;;)
                (void)std::getchar(); // until killed
    });

    QObject owner;
    flows::SignedWrite w;
    w.owner = &owner;
    w.context = &window;
    w.wallet = *wallet;
    w.chain = chain;
    const QString to = qEnvironmentVariable(kRecipient);
    const QString from = wallet->walletAddress;
    const QString rpcUrl = chain.primaryRPCUrl;
    w.recordedWrite = [from, to, rpcUrl](QString key, BigInt chainId, eth::BroadcastHooks hooks) {
        return WalletUtil::transferCoin(from, to, key, QStringLiteral("0.5"), rpcUrl, chainId, std::move(hooks));
    };
    w.record = flows::TrxRecord{QString::number(chain.id), false, from, to, QStringLiteral("0.5")};
    std::optional<flows::WriteOutcome> outcome;
    auto running = [](flows::SignedWrite w, std::optional<flows::WriteOutcome> &out) -> QCoro::Task<void> {
        out = co_await flows::runSignedWrite(std::move(w));
    };
    auto task = running(std::move(w), outcome);
    while (!outcome) {
        spinUntil([&] { return outcome || window.overlay()->top(); });
        if (ui::OverlayEntry *top = window.overlay()->top())
            if (auto *sheet = qobject_cast<ui::PinSheet *>(top->content()))
                for (QChar digit : send_test::kPin)
                    sheet->typeDigit(QString(digit));
        flush();
    }
    std::printf("step:ended\n");
    std::fflush(stdout);
}

class SendKillTest : public send_test::SendTest
{
protected:
    // The wallet the child runs: the store as it is now, copied into a data
    // folder of its own (this process holds its own folder's lock, as a
    // running wallet does, and the lock of each child's folder it opened
    // again).
    QString childFolder() const { return QDir(m_childRoot->path()).filePath(QStringLiteral("Brevane/wallet")); }
    QString childFile() const { return QDir(childFolder()).filePath(Database::fileName()); }
    void prepareChildFolder()
    {
        m_childRoot = std::make_unique<testing_support::ScratchFolder>();
        exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        QDir().mkpath(childFolder());
        ASSERT_TRUE(QFile::copy(QDir(app_paths::dataFolder()).filePath(Database::fileName()), childFile()));
    }

    // Runs the child until it reports `step`, then kills it.
    void sendAndKillAt(const send_test::TestWallet &wallet, const QString &to, const QString &step)
    {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kRoot), m_childRoot->path());
        env.insert(QString::fromLatin1(kWalletId), QString::number(wallet.row.id));
        env.insert(QString::fromLatin1(kRecipient), to);
        env.insert(QString::fromLatin1(kStopAt), step);
        // The child runs its one test whichever ctest shard this one is.
        env.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
        env.remove(QStringLiteral("GTEST_SHARD_INDEX"));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=SendKillChild.*"), QStringLiteral("--gtest_also_run_disabled_tests")});
        QByteArray said;
        const QByteArray mark = "step:" + step.toLatin1() + '\n';
        while (!said.contains(mark) && !said.contains("step:ended") && child.waitForReadyRead(testing_support::kHangGuardMs))
            said += child.readAllStandardOutput();
        ASSERT_TRUE(said.contains(mark)) << said.toStdString() << child.readAllStandardError().toStdString();
        child.kill();
        ASSERT_TRUE(child.waitForFinished(testing_support::kHangGuardMs));
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    }
    QList<QStringList> childRows(const QString &from)
    {
        testing_support::RawDb raw(childFile());
        return raw.textRows(QStringLiteral("SELECT hash, nonce, status FROM coinTrx WHERE fromAddress = ? ORDER BY id"),
                            {from});
    }
    qint64 sentCount(const QString &address)
    {
        return net.chain()
            .rpc(QStringLiteral("eth_getTransactionCount"), {address, QStringLiteral("latest")})
            .toString()
            .toLongLong(nullptr, 16);
    }
    // The next run on the child's folder: its store opened and its pending
    // sends followed, until `done`.
    bool restartUntil(const std::function<bool()> &done)
    {
        app_paths::setRootForTests(m_childRoot->path());
        auto restarted = std::make_unique<DBController>(constructDb());
        Registry::put<DBController>(restarted.get());
        const eth::SentFollowTimings usual = eth::sentFollowTimings();
        eth::sentFollowTimings() = {std::chrono::milliseconds(50), std::chrono::milliseconds(200), 2,
                                    std::chrono::milliseconds(0)};
        run(flows::followPendingSends());
        const bool reached = spinUntil(done);
        eth::sentFollowTimings() = usual;
        Registry::put<DBController>(db.get());
        restarted.reset();
        app_paths::setRootForTests(root.path());
        return reached;
    }

    std::unique_ptr<testing_support::ScratchFolder> m_childRoot;
};

TEST_F(SendKillTest, KilledAtEachStepLeavesOneRowPerSentTransactionThatARestartFollows)
{
    struct Case
    {
        QString step;
        bool broadcast;             // the transaction reached the chain
        QString statusAfterRestart; // "" for no row
    };
    const QList<Case> cases{
        {QStringLiteral("signed"), false, QString()},
        // Never left: its row holds its signed bytes, which the next start
        // sends; mined once, confirmed.
        {QStringLiteral("recorded"), false, QStringLiteral("1")},
        {QStringLiteral("answered"), true, QStringLiteral("1")}, // mined: confirmed
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.step.toStdString());
        const send_test::TestWallet wallet = addWallet();
        const QString from = wallet.row.walletAddress.toLower();
        fundCoin(from, QStringLiteral("2"));
        prepareChildFolder();
        sendAndKillAt(wallet, send_test::freshAddress(), c.step);
        ASSERT_FALSE(HasFatalFailure());

        const QList<QStringList> left = childRows(from);
        EXPECT_EQ(sentCount(from), c.broadcast ? 1 : 0);
        ASSERT_EQ(left.size(), c.statusAfterRestart.isEmpty() ? 0 : 1);
        if (left.isEmpty())
            continue;
        const QString hash = left[0][0];
        EXPECT_EQ(left[0][1], QStringLiteral("0")) << "signed at the wallet's first nonce";
        EXPECT_EQ(left[0][2], QStringLiteral("0")) << "pending when the process died";
        EXPECT_EQ(net.chain().rpc(QStringLiteral("eth_getTransactionByHash"), {hash}).isObject(), c.broadcast);

        // The next run finds the row and follows it to its end; one that
        // never left is sent at the start, the same bytes.
        EXPECT_TRUE(restartUntil([&] { return childRows(from).value(0).value(2) == c.statusAfterRestart; }))
            << childRows(from).value(0).join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(childRows(from).size(), 1);
        EXPECT_EQ(sentCount(from), 1) << "mined once";
    }
}

} // namespace test_send_kill
