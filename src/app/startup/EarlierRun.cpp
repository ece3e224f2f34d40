#include "app/startup/EarlierRun.h"

#include <QPointer>

#include "app/flows/SignedWriteFlow.h"
#include "app/modules/nft/NftController.h"
#include "app/modules/node/keys/PendingTopUps.h"
#include "core/common/ErrorText.h"
#include "core/common/Log.h"
#include "core/common/Registry.h"
#include "store/DBController.h"

namespace earlier_run {

QCoro::Task<void> resume()
{
    QPointer<DBController> store = Registry::find<DBController>();
    if (!store)
        co_return;
    // The lists modules remembered before a broadcast are measured first, on
    // the work pool: a damaged store may hold megabytes in them, which would
    // otherwise be read on the window's thread.
    co_await node_keys::PendingTopUps::dropUnreadable();
    co_await NftController::dropUnreadableMintsOnWorkPool();
    try {
        const int settled = co_await store->settleInterruptedReplacements();
        if (settled > 0)
            Log::write(QStringLiteral("Interrupted Replacements == %1 rows settled").arg(settled));
    } catch (const std::exception &e) {
        Log::write(QStringLiteral("Interrupted Replacements Error == ") + errorText(e));
    }
    co_await flows::followPendingSends();
    // What modules remembered before a broadcast: the node top-ups and mints.
    node_keys::PendingTopUps::followAll();
    co_await NftController::followStoredMints();
}

} // namespace earlier_run
