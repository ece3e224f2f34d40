#pragma once
// The one call start-up makes before anything else touches the data folder
// or the installation settings (before the splash, the database and the
// key-value store). It replaces calling InstallSettings::load() and
// openStorage() one by one; what it found is answered for start-up to show.
//
//   const startup::DataFolderReport report = startup::openDataFolder();
//   switch (report.outcome) {
//   case Outcome::Ready:          if (!report.message.isEmpty()) tell the user, then go on; break;
//   case Outcome::AlreadyRunning: tell the user report.message, end with exit code 0;
//   case Outcome::SettingsLost:
//   case Outcome::Failed:         tell the user report.message, end with exit code 1;
//   }
#include <QString>
#include <QStringList>

namespace startup {

struct DataFolderReport
{
    enum class Outcome {
        // The folder is this process's (its lock is held until the process
        // ends), the installation settings are loaded and the key-value store
        // is open as the global `storage`.
        Ready,
        // Another running copy of the wallet holds the data folder. Nothing
        // was read or written; this copy must end.
        AlreadyRunning,
        // The installation settings file is missing or emptied (and has no
        // usable backup) while the data folder holds data encrypted with its
        // secrets. Nothing was written; the message names the file and what
        // to restore. This copy must end.
        SettingsLost,
        // A folder or file cannot be created, locked, read or written
        // (permissions, I/O). This copy must end.
        Failed,
    };

    Outcome outcome = Outcome::Failed;
    // For the user: why the wallet cannot start (all outcomes but Ready), or,
    // when Ready, where damaged key-value store copies were moved ("" when
    // none were).
    QString message;
    // Ready only: the damaged key-value store copies moved aside, full paths.
    QStringList movedAside;
};

// In this order: claims the data folder (created and narrowed to 0700, the
// one-copy lock taken), loads the installation settings guarding the secrets
// (encrypted data: the key-value store's PIN or legacy wallet list, or wallet
// rows in the database), opens the key-value store (files narrowed to 0600,
// damaged copies moved aside). Safe to call again in the same process.
DataFolderReport openDataFolder();

// Whether the database file at `path` may hold wallet rows: true when it
// holds one, and when it exists but cannot be opened or queried; read-only,
// nothing is created or changed.
[[nodiscard]] bool databaseHoldsWallets(const QString &path);

} // namespace startup
