#pragma once
// What the last run left unfinished, taken up at start: the lists of
// transactions modules remembered, their damaged entries dropped on the work
// pool; the marks that a cancel or speed-up it was stopped in left on its
// rows (DBController::settleInterruptedReplacements), then its own sends still
// pending, followed to their receipts (flows::followPendingSends), then the
// node top-ups and mints it remembered before their broadcast
// (node_keys::PendingTopUps::followAll, NftController::followStoredMints).
// Each of them stored with its signed bytes is sent again while no node
// knows it.
#include <QCoroTask>

namespace earlier_run {

// On the registered DBController; nothing without one. Completes once the
// marks are settled and the follows have started.
[[nodiscard]] QCoro::Task<void> resume();

} // namespace earlier_run
