// Database operations on the tables wallet, chain and token.
#include "store/database/Database.h"

#include <QRegularExpression>

#include "core/common/Log.h"

namespace {
// The chain reads below all carry this condition, so rows flagged as debug are never returned;
// updatePrice leaves it out and changes those rows too.
const QString kNotDebug = QStringLiteral("\"isDebug\" = 0");

// The ON CONFLICT clause of an upsert: the present columns among `names`
// take the proposed row's values ("excluded", SQLite's name for it).
QString conflictUpdate(const TableDescriptor &table, const ColumnMap &values, const QStringList &names,
                       const QString &target)
{
    // Under this alias a qualified column name points at the row that was proposed, not at the
    // stored one.
    const TableDescriptor excluded = table.aliased(QStringLiteral("excluded"));
    ColumnMap sets;
    // A column missing from `values` is left out of the update and keeps its stored value. With
    // names {tokenName, tokenIcon} and values holding tokenName and tokenContract, only tokenName
    // is set.
    for (const auto &entry : values)
        if (names.contains(entry.first))
            sets.append({entry.first, SqlValue::sql(excluded.qualified(entry.first))});
    // The update half is checked as a write of its own. Callers build this clause as an argument
    // of insertRow, so a refusal throws before any statement runs.
    const QList<WriteRefusal> refused = table.checkWrite(sets, WriteKind::Update);
    if (!refused.isEmpty())
        throw StoreError(TableDescriptor::refusalText(refused));
    QStringList parts;
    for (const auto &[name, value] : sets)
        parts << QLatin1Char('"') + name + QStringLiteral("\" = ") + value.expression;
    const QString head = QStringLiteral("ON CONFLICT(\"") + target + QStringLiteral("\") DO ");
    // An empty SET list would be invalid SQL, so with no column to update the clause becomes DO
    // NOTHING: the stored row stays as it is and the conflict raises no error.
    return parts.isEmpty() ? head + QStringLiteral("NOTHING")
                           : head + QStringLiteral("UPDATE SET ") + parts.join(QStringLiteral(", "));
}
} // namespace

// ---- wallet ----

QCoro::Task<QList<Wallet>> Database::getAllWallets()
{
    return operation([this] {
        ensureOpen();
        return selectRows(wallet());
    });
}

QCoro::Task<std::optional<Wallet>> Database::getFirstWallet()
{
    return operation([this] {
        ensureOpen();
        // Reads the whole table and passes no order, so "first" rests on the order selectRows
        // gives. An empty table yields nullopt, not an error.
        const QList<Wallet> rows = selectRows(wallet());
        return rows.isEmpty() ? std::nullopt : std::optional<Wallet>(rows.first());
    });
}

WatchHandle<QList<Wallet>> Database::getWalletsStream(Watch<QList<Wallet>>::Listener listener)
{
    return watchRows(wallet(), {}, {}, QStringLiteral("\"id\""), std::move(listener));
}

QCoro::Task<QList<Wallet>> Database::checkWalletIsExist(QString address)
{
    return operation([this, address] {
        ensureOpen();
        // The answer is the matching rows themselves, not a flag: an empty list means that no
        // wallet has this address.
        return selectRows(wallet(), QStringLiteral("\"walletAddress\" = ?"), {address});
    });
}

// Upsert keyed on id, shared by the single and the list insert. It neither opens the database nor
// starts a transaction, so callers do that first.
qint64 Database::writeWallet(const WalletCompanion &row)
{
    const ColumnMap values = row.toColumns();
    // When the id is already stored, only the required columns take new values; other columns
    // present in `row` count for a fresh insert alone.
    const QStringList updatable = wallet().requiredColumns();
    const qint64 inserted = insertRow(wallet(), values, conflictUpdate(wallet(), values, updatable, QStringLiteral("id")));
    // A conflict that ends in an update gives SQLite no new last-insert rowid, so a caller's own
    // id is returned as given; the insert's result is used only when the id was left to the
    // database.
    return row.id.present() ? row.id.value() : inserted;
}

QCoro::Task<qint64> Database::insertNewWallet(WalletCompanion row)
{
    return operation([this, row] {
        ensureOpen();
        return writeWallet(row);
    });
}

QCoro::Task<void> Database::insertNewWallets(QList<WalletCompanion> rows)
{
    return operation([this, rows] {
        ensureOpen();
        // One transaction around the loop, so that a row that throws partway does not leave the
        // earlier ones written alone.
        inTransaction([this, &rows] {
            for (const WalletCompanion &row : rows)
                writeWallet(row);
        });
    });
}

QCoro::Task<void> Database::removeWalletFromWalletID(qint64 id)
{
    return operation([this, id] {
        ensureOpen();
        // This statement names the wallet table only; removeWalletWithBalances also deletes the
        // balance rows.
        deleteRows(wallet(), QStringLiteral("\"id\" = ?"), {QVariant::fromValue<qlonglong>(id)});
    });
}

QCoro::Task<void> Database::removeAllWallet()
{
    return operation([this] {
        ensureOpen();
        deleteRows(wallet());
    });
}

QCoro::Task<void> Database::removeWalletWithBalances(qint64 id)
{
    return operation([this, id] {
        ensureOpen();
        // Both deletes share a transaction, so a failure of the second does not leave balances
        // whose wallet is gone.
        inTransaction([this, id] {
            deleteRows(wallet(), QStringLiteral("\"id\" = ?"), {QVariant::fromValue<qlonglong>(id)});
            // The wallet's id is bound as an integer above but as text here: wallet 7 is matched
            // in balance as "7".
            deleteRows(balance(), QStringLiteral("\"walletId\" = ?"), {QString::number(id)});
        });
    });
}

QCoro::Task<void> Database::removeAllWalletsWithBalances()
{
    return operation([this] {
        ensureOpen();
        inTransaction([this] {
            deleteRows(wallet());
            deleteRows(balance());
        });
    });
}

// ---- chain ----

QCoro::Task<QList<Chain>> Database::getAllChain()
{
    return operation([this] {
        ensureOpen();
        return selectRows(chain(), kNotDebug);
    });
}

QCoro::Task<Chain> Database::getSingleChainByID(QString id)
{
    return operation([this, id] {
        // The pattern must match the whole text. "12a" fails it and leaves `ok` false;
        // "9223372036854775808" passes it but overflows toLongLong, which also leaves `ok` false.
        // Both throw before the database is opened, so the 0 is never used as an id.
        static const QRegularExpression digits(QRegularExpression::anchoredPattern(QStringLiteral("[+-]?[0-9]+")));
        bool ok = false;
        const qlonglong rowId = digits.match(id).hasMatch() ? id.toLongLong(&ok) : 0;
        if (!ok)
            throw StoreError(QStringLiteral("Not a chain row id"));
        ensureOpen();
        const QList<Chain> rows = selectRows(chain(), kNotDebug + QStringLiteral(" AND \"id\" = ?"), {rowId});
        // An unknown id and the id of a debug row both give zero rows, and so both throw.
        if (rows.size() != 1)
            throw StoreError(QStringLiteral("Expected exactly one chain row, found %1").arg(rows.size()));
        return rows.first();
    });
}

QCoro::Task<Chain> Database::getNetworkByChainID()
{
    return operation([this] {
        ensureOpen();
        // The chain id is fixed here and bound as text. chainId is not the row id, so several rows
        // could match; none or more than one throws below.
        const QList<Chain> rows = selectRows(chain(), kNotDebug + QStringLiteral(" AND \"chainId\" = ?"),
                                             {QStringLiteral("9898")});
        if (rows.size() != 1)
            throw StoreError(QStringLiteral("Expected exactly one chain row, found %1").arg(rows.size()));
        return rows.first();
    });
}

WatchHandle<QList<Chain>> Database::getChainByID(QString chainId, Watch<QList<Chain>>::Listener listener)
{
    // Filters on the chainId column, unlike getSingleChainByID, which takes the row id. The
    // listener gets a list, so no match is an empty list and not an error.
    return watchRows(chain(), kNotDebug + QStringLiteral(" AND \"chainId\" = ?"), {chainId}, QStringLiteral("\"id\""),
                     std::move(listener));
}

QCoro::Task<void> Database::updatePrice(QString ticker, QString price)
{
    return operation([this, ticker, price] {
        try {
            ensureOpen();
            ChainCompanion c;
            // Only the price is set on the companion, so the update leaves the other columns of
            // the matching rows alone.
            c.fiatValue = price;
            updateRows(chain(), c.toColumns(), QStringLiteral("\"chainTicker\" = ?"), {ticker});
        } catch (const StoreError &e) {
            // The try covers the opening as well as the update: a StoreError from either is logged
            // and the task then ends normally, so the caller cannot tell that the price was not
            // stored. Other exception types still pass through.
            Log::write(QStringLiteral("Error in update ") + ticker + QStringLiteral(" price == ") + e.message());
        }
    });
}

// ---- token ----

QCoro::Task<QList<Token>> Database::getTokensByChainID(QString chainId)
{
    return operation([this, chainId] {
        ensureOpen();
        return selectRows(token(), QStringLiteral("\"tokenChainId\" = ?"), {chainId});
    });
}

WatchHandle<QList<Token>> Database::getAllToken(QString chainId, Watch<QList<Token>>::Listener listener)
{
    return watchRows(token(), QStringLiteral("\"tokenChainId\" = ?"), {chainId}, QStringLiteral("\"id\""),
                     std::move(listener));
}

WatchHandle<QList<Token>> Database::getTokenStreamByChainID(QString chainId, Watch<QList<Token>>::Listener listener)
{
    return getAllToken(std::move(chainId), std::move(listener));
}

QCoro::Task<std::optional<Token>> Database::getTokenByTicker(QString ticker, QString chainId)
{
    return operation([this, ticker, chainId] {
        ensureOpen();
        // The ticker is paired with the chain id because the same ticker may stand on several
        // chains.
        return selectAtMostOne(token(), QStringLiteral("\"tokenTicker\" = ? AND \"tokenChainId\" = ?"), {ticker, chainId});
    });
}

QCoro::Task<void> Database::updateTokenPrice(QString ticker, QString price)
{
    return operation([this, ticker, price] {
        try {
            ensureOpen();
            TokenCompanion c;
            c.tokenPriceUSD = price;
            // No chain id in the condition: the price goes to each token row with this ticker,
            // whatever its chain.
            updateRows(token(), c.toColumns(), QStringLiteral("\"tokenTicker\" = ?"), {ticker});
        } catch (const StoreError &e) {
            Log::write(QStringLiteral("Error in update ") + ticker + QStringLiteral(" price == ") + e.message());
        }
    });
}

QCoro::Task<void> Database::insertToken(TokenCompanion row)
{
    return operation([this, row] {
        ensureOpen();
        // A known contract keeps its id, chain, activation and price; only
        // these four follow the new data.
        static const QStringList kUpdated{QStringLiteral("tokenName"), QStringLiteral("tokenTicker"),
                                          QStringLiteral("tokenIcon"), QStringLiteral("tokenDecimal")};
        const ColumnMap values = row.toColumns();
        // SQLite accepts this conflict target only while tokenContract has a unique index or
        // constraint. A companion without, say, tokenIcon leaves the stored icon in place.
        insertRow(token(), values, conflictUpdate(token(), values, kUpdated, QStringLiteral("tokenContract")));
    });
}
