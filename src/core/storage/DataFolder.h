#pragma once
// Guards of the data folder (database, key-value store, picture cache):
//  - owner-only modes: the folder 0700, its files 0600, and wider modes left
//    by earlier versions narrowed when the folder is opened;
//  - one running wallet per folder: a lock file inside it, taken by whatever
//    opens the folder first and held until the process ends. A second copy
//    would overwrite the first one's key-value store and hold SQLite locks
//    that freeze its screens.
#include <QString>

namespace data_folder {

inline const QString kLockFileName = QStringLiteral("brevane.lock");

enum class ClaimResult {
    Claimed,       // the folder exists, is owner-only and this process holds its lock
    HeldByAnother, // another running copy holds the lock; nothing was changed
    Failed,        // the folder cannot be made or locked
};

struct Claim
{
    ClaimResult result = ClaimResult::Failed;
    QString error; // a text for the user unless Claimed
};

// Creates `folder` owner-only when missing, narrows its mode, and takes its
// lock for the rest of the process. Claiming a folder this process already
// holds succeeds at once.
Claim claim(const QString &folder);

// Releases the locks this process holds on `root` and on the folders below
// it. For scratch folders (tests, benchmarks) that are removed before the
// process ends: a lock file whose folder went first cannot be removed.
void releaseWithin(const QString &root);

// Makes `folder` an owner-only folder (0700, whatever the umask): creates it
// and the folders above it when missing, narrows its mode otherwise. Returns
// an error text, "" on success. (The settings file's folder, too.)
[[nodiscard]] QString ownerOnlyFolder(const QString &folder);

// Why nothing can be written into `folder`, in words a user can act on (a
// full disk, a read-only disk, no permission, a file in its place), or ""
// when nothing is found.
[[nodiscard]] QString writeFailureCause(const QString &folder);

// What writeFailureCause() learns of the nearest existing folder.
struct WriteProbe
{
    QString folder;
    bool readOnlyDisk = false;
    bool diskFull = false;
    int accessError = 0; // errno of access(W_OK), 0 when allowed
    int createError = 0; // errno of making a file there, 0 when it could
};
[[nodiscard]] QString describeWriteFailure(const WriteProbe &probe);

// Makes `path` an owner-only file: creates it empty (0600) when missing,
// narrows its mode otherwise. Returns an error text, "" on success.
[[nodiscard]] QString ownerOnlyFile(const QString &path);

// Narrows an existing file to 0600; does nothing when it is missing.
// Returns an error text, "" on success.
[[nodiscard]] QString narrowFile(const QString &path);

} // namespace data_folder
