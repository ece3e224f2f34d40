#include "store/startup/DataFolderStartup.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

#include "core/settings/AppPaths.h"
#include "core/settings/InstallSettings.h"
#include "core/storage/DataFolder.h"
#include "core/storage/KeyValueStore.h"
#include "core/storage/Storage.h"
#include "store/database/Database.h"

namespace startup {

namespace {

using Outcome = DataFolderReport::Outcome;

QStringList encryptedDataIn(const QString &folder)
{
    QStringList what = KeyValueStore::encryptedDataIn(folder);
    if (databaseHoldsWallets(QDir(folder).filePath(Database::fileName())))
        what << QStringLiteral("the wallets' recovery phrases and keys");
    return what;
}

QString movedAsideText(const QStringList &moved)
{
    QStringList shown;
    for (const QString &path : moved)
        shown << QDir::toNativeSeparators(path);
    return QStringLiteral("The wallet's settings store and its backup were damaged and could not be read. They were "
                          "moved aside, not deleted:\n%1\n\nThe wallet starts with an empty store. Keep these files: "
                          "they may hold your encrypted PIN.")
        .arg(shown.join(u'\n'));
}

} // namespace

bool databaseHoldsWallets(const QString &path)
{
    const QFileInfo file(path);
    if (!file.exists())
        return false;
    if (file.isFile() && file.size() == 0)
        return false; // made, never written: no schema, no rows
    // Fails closed: a file that cannot be opened or queried (a damaged
    // header, an I/O error, no permission) may hold wallets all the same.
    const QString name = QStringLiteral("brevane-startup-probe");
    bool found = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        // The file keeps a write-ahead log while the wallet runs. Without one
        // beside it every row is in the file, which is then read as immutable
        // so that no log or shared-memory file is made beside it; a log left
        // by a run that stopped abruptly is read with the file.
        if (QFileInfo::exists(path + QStringLiteral("-wal"))) {
            db.setDatabaseName(path);
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        } else {
            db.setDatabaseName(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) + QStringLiteral("?immutable=1"));
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"));
        }
        if (db.open()) {
            QSqlQuery query(db);
            // A readable file without the wallet table (a creation cut off
            // before its schema) holds none.
            if (query.exec(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'wallet'"))
                && query.next()) {
                const bool hasTable = query.value(0).toInt() > 0;
                query.finish();
                if (!hasTable)
                    found = false;
                else if (query.exec(QStringLiteral("SELECT 1 FROM wallet LIMIT 1")))
                    found = query.next() || query.lastError().isValid();
            }
            query.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return found;
}

DataFolderReport openDataFolder()
{
    const data_folder::Claim claim = data_folder::claim(app_paths::dataFolder());
    if (claim.result == data_folder::ClaimResult::HeldByAnother)
        return {Outcome::AlreadyRunning, claim.error, {}};
    if (claim.result != data_folder::ClaimResult::Claimed)
        return {Outcome::Failed, claim.error, {}};

    const InstallSettings::LoadOutcome settings = InstallSettings::instance().loadChecked(&encryptedDataIn);
    if (settings.status == InstallSettings::LoadStatus::SecretsLost)
        return {Outcome::SettingsLost, settings.error, {}};
    if (settings.status != InstallSettings::LoadStatus::Loaded)
        return {Outcome::Failed, settings.error, {}};

    const QString storageError = openStorage();
    if (!storageError.isEmpty())
        return {Outcome::Failed, storageError, {}};
    const QStringList moved = storage().movedAside();
    return {Outcome::Ready, moved.isEmpty() ? QString() : movedAsideText(moved), moved};
}

} // namespace startup
