#pragma once
// The one key-value store of the run, held globally as `storage`.
#include <QString>

#include "core/storage/KeyValueStore.h"

// The open store; throws std::logic_error when none is open.
KeyValueStore &storage();
bool storageIsOpen();

// Opens the store in `folder` (the data folder when empty; see
// KeyValueStore::open, which also claims the folder for this process) and
// makes it the global one, replacing any open store. Returns an error text
// for the user, "" on success.
[[nodiscard]] QString openStorage(const QString &folder = QString());
// Writes pending changes and drops the global store.
void closeStorage();
