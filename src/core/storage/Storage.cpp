/*
 * Keeps the process-wide store in one function-local pointer, which openStorage fills only after a
 * successful open, so a failed open leaves the earlier store in place.
 */
#include "core/storage/Storage.h"

#include <memory>
#include <stdexcept>

#include "core/settings/AppPaths.h"

namespace {
std::unique_ptr<KeyValueStore> &globalStore()
{
    static std::unique_ptr<KeyValueStore> store;
    return store;
}
} // namespace

KeyValueStore &storage()
{
    auto &store = globalStore();
    if (!store)
        throw std::logic_error("The key-value store is not open");
    return *store;
}

bool storageIsOpen()
{
    return globalStore() != nullptr;
}

QString openStorage(const QString &folder)
{
    auto store = std::make_unique<KeyValueStore>(folder.isEmpty() ? app_paths::dataFolder() : folder);
    const QString error = store->open();
    if (!error.isEmpty())
        return error;
    // The earlier store is destroyed here, so a reference taken from storage() before this must
    // not be used afterwards.
    globalStore() = std::move(store);
    return {};
}

void closeStorage()
{
    globalStore().reset();
}
