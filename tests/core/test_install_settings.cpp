#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/settings/AppPaths.h"
#include "core/settings/InstallSettings.h"
#include "support/TempRoot.h"

using testing_support::TempRoot;

namespace {
QJsonObject readJson(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QJsonDocument::fromJson(f.readAll()).object();
}
} // namespace

TEST(InstallSettings, FirstLoadWritesOwnerOnlyFileWithGeneratedSecrets)
{
    TempRoot root;
    auto &s = InstallSettings::instance();
    s.resetToDefaults();
    ASSERT_EQ(s.load(), QString());

    const QString path = AppPaths::settingsFile();
    EXPECT_FALSE(path.startsWith(AppPaths::dataFolder()));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    const QJsonObject stored = readJson(path);
    for (const QString &key : InstallSettings::generatedSecretKeys()) {
        EXPECT_EQ(stored.value(key).toString().size(), 64) << key.toStdString();
        EXPECT_EQ(stored.value(key).toString(), s.value(key));
    }
    EXPECT_NE(s.installationSecretKey(), s.pinPassPhrase());
    EXPECT_EQ(stored.value("explorerOrigin").toString(), s.explorerOrigin());

    // A second load keeps the secrets it wrote.
    const QString key = s.installationSecretKey();
    s.resetToDefaults();
    ASSERT_EQ(s.load(), QString());
    EXPECT_EQ(s.installationSecretKey(), key);
}

TEST(InstallSettings, FileValuesWinAndBadFileIsAnError)
{
    TempRoot root;
    auto &s = InstallSettings::instance();
    QDir().mkpath(QFileInfo(AppPaths::settingsFile()).absolutePath());
    {
        QFile f(AppPaths::settingsFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(R"({"makerApiOrigin":"http://127.0.0.1:1","pinPassPhrase":"given_phrase_000001"})");
    }
    s.resetToDefaults();
    ASSERT_EQ(s.load(), QString());
    EXPECT_EQ(s.makerApiOrigin(), QStringLiteral("http://127.0.0.1:1"));
    EXPECT_EQ(s.pinPassPhrase(), QStringLiteral("given_phrase_000001"));
    EXPECT_EQ(s.installationSecretKey().size(), 64);

    {
        QFile f(AppPaths::settingsFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("not json");
    }
    EXPECT_FALSE(s.load().isEmpty());
}

TEST(AppPaths, DataFolderIsTwoLevelsAboveTheSupportFolderWhetherOrNotItExists)
{
    QTemporaryDir home;
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
    const QString support = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    ASSERT_TRUE(support.startsWith(home.path()));
    ASSERT_FALSE(QDir(support).exists());

    const QString before = AppPaths::dataFolder();
    ASSERT_TRUE(QDir().mkpath(support));
    EXPECT_EQ(AppPaths::dataFolder(), before) << "the folder must not move once the support folder exists";
    EXPECT_EQ(before, QDir::cleanPath(support + QStringLiteral("/../../Brevane/wallet")));
    EXPECT_FALSE(before.startsWith(support));

    if (saved.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", saved);
}
