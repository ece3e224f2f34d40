#pragma once
// What the store's own rows tell eth::MinedNonces: the receipts the wallet
// read of its own transactions (minedBlock) and the rows the chain no longer
// holds (leftChain), whatever an import wrote over them. Read once per
// opening, on the work pool with a read-only connection of its own (a store
// of tens of thousands of rows would hold the window's thread); a write of
// the wallet's that chooses its nonce waits for it (MinedNonces::loaded).
#include <QFuture>
#include <QString>

#include "core/eth/MinedNonces.h"

namespace own_receipts {

// The statement of the read: chain id, sender, nonce, hash, minedBlock and
// leftChain of every own row a receipt ended or the chain left, of both
// tables (a coin row's chain is its chain row's; a token row's, its token's).
QString readSql();

// What the store at `path` tells; throws StoreError when it cannot be read.
// A row whose chain id, nonce or hash does not read tells nothing.
eth::MinedNonces::Known read(const QString &path);

// read() on the work pool, handed to MinedNonces when it ends (a failure
// is logged and hands nothing). The future ends with the read: the store
// waits for it before it closes, so that no connection of it outlives it.
[[nodiscard]] QFuture<void> loadInBackground(QString path);

} // namespace own_receipts
