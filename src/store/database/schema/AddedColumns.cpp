#include "store/database/schema/AddedColumns.h"

namespace added_columns {

const QList<AddedColumn> &trxColumns()
{
    static const QList<AddedColumn> columns{
        {kSignedBytes, QStringLiteral("TEXT DEFAULT NULL"), QString()},
        // An own row of an earlier version that ended by its receipt: Confirm,
        // or Failed with the fee it kept (a nonce taken by another left "").
        // Own: stored by the wallet (0), or holding its signed bytes (an
        // import wrote 1 over it). Its block was not kept.
        {kMinedBlock, QStringLiteral("TEXT DEFAULT NULL"),
         QStringLiteral("UPDATE %1 SET \"minedBlock\" = '' WHERE (\"status\" = 1 OR (\"status\" = 3 AND "
                        "ifnull(\"fee\", '') <> '')) AND (\"isNotified\" = 0 OR ifnull(\"rawTx\", '') <> '') AND "
                        "length(\"hash\") = 66 AND substr(\"hash\", 1, 2) = '0x'")},
        {kLeftChain, QStringLiteral("INTEGER DEFAULT NULL"), QString()},
    };
    return columns;
}

} // namespace added_columns
