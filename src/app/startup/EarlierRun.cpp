#include "app/startup/EarlierRun.h"

#include <QPointer>

#include "app/flows/SignedWriteFlow.h"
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
    try {
        const int settled = co_await store->settleInterruptedReplacements();
        if (settled > 0)
            Log::write(QStringLiteral("Interrupted Replacements == %1 rows settled").arg(settled));
    } catch (const std::exception &e) {
        Log::write(QStringLiteral("Interrupted Replacements Error == ") + errorText(e));
    }
    co_await flows::followPendingSends();
}

} // namespace earlier_run
