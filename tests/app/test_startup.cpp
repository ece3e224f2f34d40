// Start-up as the program runs it, on the platform's standard locations
// pointed at a temporary folder: the data folder and its files, the window,
// the splash whatever the update feed answers, the background work on a
// local chain, and the problems shown before the splash.
#include <QApplication>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>

#include "AppFixture.h"
#include "app/modules/splash/SplashController.h"
#include "app/modules/splash/SplashView.h"
#include "app/startup/AppStartup.h"
#include "app/update/UpdateCheck.h"
#include "core/common/Registry.h"
#include "core/settings/AppPaths.h"
#include "core/settings/InstallSettings.h"
#include "core/storage/DataFolder.h"
#include "core/storage/KeyValueStore.h"
#include "support/Ganache.h"
#include "support/HttpFake.h"
#include "support/OtherCopy.h"
#include "support/ScratchFolder.h"

using app_test::flush;
using app_test::spinUntil;
using testing_support::HttpFake;

namespace {

// Runs the program's start-up inside the test process, with its data and settings folders moved to
// a temporary place, outside services answered by a fake HTTP server and one network by a local
// chain. A test writes the settings first, then starts, which turns the event loop until the
// splash or a problem's dialog is up, and reads the outcome from `finished`. One AppStartup lives
// at a time: it is reset and the loop flushed before the next start. The Feed value given to
// writeSettings decides what the update check meets: a higher version, the same one, no feed, or
// no connection.
enum class Feed { Newer, Same, Missing, Unreachable };

// The raw strings are cut around the version so that the attribute's quotes close correctly: for
// 1.4.0 the middle reads sparkle:version="1.4.0". The version goes in unescaped, so it must hold
// no XML special characters.
QByteArray feedOf(const QString &version)
{
    return R"(<rss version="2.0" xmlns:sparkle="http://www.andymatuschak.org/xml-namespaces/sparkle"><channel>)"
           R"(<link>https://brevane.example/download</link><item><enclosure url="https://brevane.example/Setup.exe" )"
           R"(sparkle:version=")"
           + version.toUtf8() + R"("/></item></channel></rss>)";
}

// Looks among the top-level widgets because a message box is a window of its own, even when it has
// a parent. A closed notice that still exists is not counted, as it must also be visible.
QMessageBox *updateNotice()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("updateNotice") && w->isVisible())
            return qobject_cast<QMessageBox *>(w);
    return nullptr;
}

// Every file below `folder`: its bytes' hash and its modification time.
QMap<QString, QString> snapshot(const QString &folder)
{
    QMap<QString, QString> files;
    // Hidden files and subfolders are included, so a stray file anywhere below shows up as an
    // extra key when two snapshots are compared.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        // The time is kept beside the hash so that a file rewritten with the same bytes counts as
        // changed too.
        files.insert(path, QString::fromLatin1(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex())
                               + QLatin1Char(' ') + QString::number(it.fileInfo().lastModified().toMSecsSinceEpoch()));
    }
    return files;
}

class StartupTest : public ::testing::Test
{
protected:
    StartupTest() : chain(testing_support::Ganache::shared())
    {
        // Set before a start-up is made, as the standard locations on Linux are taken from these
        // variables. Version 1.0.0 below is what the feed's 1.0.0 and 1.4.0 are measured against.
        qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toUtf8());
        qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());
        QApplication::setApplicationVersion(QStringLiteral("1.0.0"));
        SplashController::setDelay(std::chrono::hours(1)); // the splash stays to be looked at
        ui::OverlayHost::setTimings({0, 0});
    }
    ~StartupTest() override
    {
        // The program goes first and the flush runs its deferred deletions, while the folders and
        // variables it used still stand; only then are the process-wide settings put back for
        // other tests.
        startup.reset();
        flush();
        qunsetenv("XDG_DATA_HOME");
        qunsetenv("XDG_CONFIG_HOME");
        QApplication::setApplicationVersion(QString());
        SplashController::setDelay(std::chrono::milliseconds(3000));
        ui::OverlayHost::setTimings({});
        InstallSettings::instance().resetToDefaults();
    }

    QString dataFolder() const { return dir.filePath(QStringLiteral("data/Brevane/wallet")); }
    QString settingsFile() const { return dir.filePath(QStringLiteral("config/Brevane/installation.json")); }

    // The installation: every outside service on the HTTP fake, the own
    // network on ganache, nothing else reachable.
    void writeSettings(Feed feed)
    {
        QFile defaults(QStringLiteral(":/config/installation.default.json"));
        defaults.open(QIODevice::ReadOnly);
        QJsonObject settings = QJsonDocument::fromJson(defaults.readAll()).object();
        // Every value that is a web address is redirected, so a service added to the defaults is
        // caught as well. The prefix test also takes https and wss. Web sockets get a closed
        // address, turned from http to ws.
        for (auto it = settings.begin(); it != settings.end(); ++it) {
            if (it.value().toString().startsWith(QLatin1String("http")))
                it.value() = http.origin();
            else if (it.value().toString().startsWith(QLatin1String("ws")))
                it.value() = app_test::closedOrigin().replace(QStringLiteral("http"), QStringLiteral("ws"));
        }
        // These come after the loop, which would otherwise turn the chain's own http address into
        // the fake's.
        settings.insert(QStringLiteral("mainnetRpcUrl"), chain.rpcUrl());
        settings.insert(QStringLiteral("testnetRpcUrl"), app_test::closedOrigin());
        settings.insert(QStringLiteral("polygonRpcUrl"), app_test::closedOrigin());
        settings.insert(QStringLiteral("installationSecretKey"), QString(64, QLatin1Char('1')));
        settings.insert(QStringLiteral("pinPassPhrase"), QStringLiteral("pass phrase of the test installation"));
        settings.insert(QStringLiteral("makerWebHost"),
                        feed == Feed::Unreachable ? app_test::closedOrigin() : http.origin());
        QDir().mkpath(QFileInfo(settingsFile()).absolutePath());
        QFile out(settingsFile());
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QJsonDocument(settings).toJson());

        // Old routes go first, since the fake is shared by all rounds of a test and an earlier
        // feed would still answer. Missing and Unreachable add no route.
        http.clearRoutes();
        if (feed == Feed::Newer)
            http.route(UpdateCheck::kFeedPath, HttpFake::Reply::text(feedOf(QStringLiteral("1.4.0")), "application/xml"));
        else if (feed == Feed::Same)
            http.route(UpdateCheck::kFeedPath, HttpFake::Reply::text(feedOf(QStringLiteral("1.0.0")), "application/xml"));
    }

    // Starts the program's start-up and runs until it has shown the splash
    // or is waiting on a problem's dialog.
    void start(QList<StartupProblem> problems = {})
    {
        StartupOptions options;
        options.problems = [problems] { return problems; };
        options.refresh = {50, 60000};
        // The assignment would destroy an old AppStartup only after the new one was built, so
        // callers reset `startup` first.
        startup = std::make_unique<AppStartup>(options);
        finished.reset();
        // The task is not awaited: it runs on as the event loop turns and may stay suspended at a
        // dialog, which leaves `finished` empty.
        runInto(startup.get(), &finished);
        spinUntil([this] { return finished.has_value() || (startup->window() && startup->window()->overlay()->top()); });
    }
    // A static function with pointer parameters, as a coroutine's frame keeps copies of its
    // parameters; a capturing lambda would leave the coroutine pointing into a lambda already
    // gone.
    static QCoro::Task<void> runInto(AppStartup *s, std::optional<bool> *out) { *out = co_await s->run(); }

    Navigator &nav() const { return *startup->window()->navigator(); }

    QList<QStringList> query(const QString &sql)
    {
        QList<QStringList> out;
        {
            // A second, named connection reads the file past the program's own one. The inner
            // block ends the query and the database handle before removeDatabase, which needs the
            // connection to be unused.
            QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("startup-raw"));
            raw.setDatabaseName(QDir(dataFolder()).filePath(QStringLiteral("Brevane_Wallet_DB")));
            EXPECT_TRUE(raw.open());
            QSqlQuery q(raw);
            EXPECT_TRUE(q.exec(sql));
            while (q.next()) {
                QStringList row;
                for (int i = 0; i < q.record().count(); ++i)
                    row << q.value(i).toString();
                out << row;
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("startup-raw"));
        return out;
    }

    testing_support::ScratchFolder dir;
    HttpFake http;
    testing_support::Ganache &chain;
    std::unique_ptr<AppStartup> startup;
    // Empty while the run is going or waits on a dialog, true once it has gone on to the splash,
    // false when it ended early.
    std::optional<bool> finished;
};

} // namespace

TEST_F(StartupTest, SmokeOnEveryFeedAnswer)
{
    const QString wallet = chain.address(0);
    const struct
    {
        const char *name;
        Feed feed;
    } cases[] = {
        {"newer", Feed::Newer}, {"same", Feed::Same}, {"missing", Feed::Missing}, {"unreachable", Feed::Unreachable}};
    // The rounds share one data folder, so the wallet added in the first round is already stored
    // when the later ones start.
    bool first = true;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        writeSettings(c.feed);
        start();
        ASSERT_EQ(finished, std::optional<bool>(true));

        MainWindow *window = startup->window();
        EXPECT_EQ(window->size(), QSize(1000, 600));
        EXPECT_EQ(window->minimumSize(), window->maximumSize());
        EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        EXPECT_EQ(nav().routeStack(), QStringList{QStringLiteral("/splash")});
        auto *splash = qobject_cast<SplashView *>(nav().currentPage());
        ASSERT_NE(splash, nullptr);
        EXPECT_TRUE(splash->isVisible());

        // A failed check counts as finished as well, so the wait also ends for the missing and
        // unreachable feeds, where no notice may appear.
        ASSERT_TRUE(spinUntil([this] { return startup->updateCheck()->finishedChecks() == 1; }));
        flush();
        EXPECT_EQ(updateNotice() != nullptr, c.feed == Feed::Newer);
        EXPECT_TRUE(splash->isVisible()) << "the notice holds nothing back";
        if (QMessageBox *notice = updateNotice())
            notice->close();

        // The data folder and its files.
        EXPECT_TRUE(QFileInfo(QDir(dataFolder()).filePath(QStringLiteral("brevane_store.json"))).isFile());
        QFile icon(QDir(dataFolder()).filePath(QStringLiteral("app_icon.ico")));
        QFile asset(QStringLiteral(":/assets/imgs/app_icon.ico"));
        ASSERT_TRUE(spinUntil([&icon] { return icon.exists(); }));
        ASSERT_TRUE(icon.open(QIODevice::ReadOnly) && asset.open(QIODevice::ReadOnly));
        EXPECT_EQ(icon.readAll(), asset.readAll());
        EXPECT_EQ(query(QStringLiteral("SELECT chainId FROM chain ORDER BY id")),
                  (QList<QStringList>{{"9898"}, {"98098"}, {"137"}}));

        if (first) {
            // The background refresh writes the balance of a stored wallet.
            testing_support::runTask(startup->dbController()->addNewWallet(
                QStringLiteral("Main"), wallet, QStringLiteral("m"), QStringLiteral("k"), QStringLiteral("p")));
            EXPECT_TRUE(spinUntil([this] {
                return !query(QStringLiteral("SELECT walletBalance FROM balance WHERE chainId = '9898'")).isEmpty();
            }));
            const auto balance = query(QStringLiteral("SELECT walletBalance FROM balance WHERE chainId = '9898'"));
            ASSERT_FALSE(balance.isEmpty());
            EXPECT_GT(balance.first().first().toDouble(), 0.0);
        } else {
            // With a wallet stored, start-up's history import asks the explorer.
            const QString list = QStringLiteral("/api/v2/addresses/%1/transactions").arg(wallet);
            EXPECT_TRUE(spinUntil([&] { return !http.requests(list).isEmpty(); }));
        }
        first = false;
        startup.reset();
        flush();
        // Destroying the start-up also has to take its controller out of the registry, or the next
        // round would find a dangling one.
        EXPECT_EQ(Registry::find<DBController>(), nullptr);
    }
}

TEST_F(StartupTest, ProblemsAreShownBeforeTheSplash)
{
    writeSettings(Feed::Missing);
    start();
    ASSERT_EQ(finished, std::optional<bool>(true));
    startup.reset();
    flush();

    // A second start while another copy holds the data folder: its message,
    // then the run ends cleanly, and nothing in the folder changes.
    // (This process keeps its claim on the folder it opened until it ends, so
    // the other copy holds a copy of that folder.)
    {
        const QString data2 = dir.filePath(QStringLiteral("data2"));
        const QString folder2 = data2 + QStringLiteral("/Brevane/wallet");
        ASSERT_TRUE(QDir().mkpath(folder2));
        for (const QString &name : QDir(dataFolder()).entryList(QDir::Files))
            if (name != data_folder::kLockFileName)
                ASSERT_TRUE(QFile::copy(QDir(dataFolder()).filePath(name), QDir(folder2).filePath(name)));
        qputenv("XDG_DATA_HOME", data2.toUtf8());
        testing_support::OtherCopy other(folder2);
        ASSERT_TRUE(other.holds());
        // Taken after `other` has made its claim, so that what the claim itself writes is not
        // counted as a change by start-up.
        const QMap<QString, QString> before = snapshot(data2);
        start();
        ASSERT_FALSE(finished.has_value());
        ui::OverlayEntry *dialog = startup->window()->overlay()->top();
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->findChild<QLabel *>(QStringLiteral("message"))
                        ->text()
                        .startsWith(QStringLiteral("Brevane Wallet is already open")));
        EXPECT_TRUE(nav().routeStack().isEmpty());
        QTest::keyClick(startup->window()->windowHandle(), Qt::Key_Escape);
        flush();
        EXPECT_EQ(startup->window()->overlay()->top(), dialog) << "only its button closes it";
        dialog->findChild<QPushButton *>(QStringLiteral("rightButton"))->click();
        ASSERT_TRUE(spinUntil([this] { return finished.has_value(); }));
        EXPECT_EQ(finished, std::optional<bool>(false));
        // Exit code 0 with `finished` false: another open copy is an ordinary end, unlike the lost
        // settings below, which give 1.
        EXPECT_EQ(startup->exitCode(), 0);
        EXPECT_TRUE(nav().routeStack().isEmpty());
        EXPECT_EQ(startup->dbController(), nullptr);
        startup.reset();
        flush();
        EXPECT_EQ(snapshot(data2), before);
        qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toUtf8());
    }

    // Settings lost while the folder holds encrypted data: no new secrets,
    // the file named, and the run ends with an error code.
    {
        QFile store(QDir(dataFolder()).filePath(KeyValueStore::kFileName));
        ASSERT_TRUE(store.open(QIODevice::WriteOnly | QIODevice::Truncate));
        store.write(R"({"password": "an encrypted PIN"})");
    }
    // The .bak copy is removed too, so that no settings are left to be read from it.
    QFile::remove(settingsFile());
    QFile::remove(settingsFile() + QStringLiteral(".bak"));
    // Covers the settings folder as well as the data, so a settings file made anew with fresh
    // secrets would show as a difference.
    const QMap<QString, QString> withoutSettings = snapshot(dir.path());
    start();
    ASSERT_FALSE(finished.has_value());
    ui::OverlayEntry *lost = startup->window()->overlay()->top();
    ASSERT_NE(lost, nullptr);
    EXPECT_TRUE(lost->findChild<QLabel *>(QStringLiteral("message"))->text().contains(settingsFile()));
    lost->findChild<QPushButton *>(QStringLiteral("rightButton"))->click();
    ASSERT_TRUE(spinUntil([this] { return finished.has_value(); }));
    EXPECT_EQ(finished, std::optional<bool>(false));
    EXPECT_EQ(startup->exitCode(), 1);
    startup.reset();
    flush();
    EXPECT_EQ(snapshot(dir.path()), withoutSettings);
    writeSettings(Feed::Missing);

    // A problem that lets start-up go on: after "Continue", the splash.
    start({{QStringLiteral("Store Repaired"), QStringLiteral("A damaged store was moved aside."), true}});
    ASSERT_FALSE(finished.has_value());
    // The problem's last value, true, marks it as one start-up may continue from, so the button
    // reads Continue and the run then ends with true.
    auto *go = startup->window()->overlay()->top()->findChild<QPushButton *>(QStringLiteral("rightButton"));
    EXPECT_EQ(go->text(), QStringLiteral("Continue"));
    go->click();
    ASSERT_TRUE(spinUntil([this] { return finished.has_value(); }));
    EXPECT_EQ(finished, std::optional<bool>(true));
    EXPECT_EQ(nav().currentRoute(), QStringLiteral("/splash"));
}
