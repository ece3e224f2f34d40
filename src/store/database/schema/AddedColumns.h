#pragma once
// Columns of coinTrx and tokenTrx that the fixed schema does not list, added
// on every opening where missing: a file of an earlier version opens as it is
// and gains them, its version staying 2 (SchemaBuilder::addMissingColumns).
// The row types do not read them; the operations that need them do.
#include <QList>
#include <QString>

namespace added_columns {

// The signed bytes of an own send (hex text; NULL for every other row),
// stored with its row before its broadcast, so that a later run can send
// them again while no node knows the transaction.
inline const QString kSignedBytes = QStringLiteral("rawTx");
// The block the receipt the wallet read of an own row names (decimal text),
// "" where the receipt named none or the row ended by its receipt before
// this column was kept; NULL for a row no receipt of the wallet's ended (an
// imported one, a pending one, one whose nonce another transaction took).
// What the wallet saw mined (eth::MinedNonces) is read from it as the store
// opens, whatever an import wrote over the row.
inline const QString kMinedBlock = QStringLiteral("minedBlock");
// 1 for an own row the chain no longer holds (it went back past its block:
// a reorg, a local network started afresh); NULL otherwise.
inline const QString kLeftChain = QStringLiteral("leftChain");

struct AddedColumn
{
    QString name;
    QString declaration; // type and default
    // Run once on a table that gains the column (its rows are of an earlier
    // version); "" for none. "%1" is the quoted table name.
    QString backfill;
};

// In the order they are added.
const QList<AddedColumn> &trxColumns();

} // namespace added_columns
