/*
 * Answers block explorer requests from a ChainIndex in two formats: a REST one under /api/v2 and a
 * query-string one at /api. Each serve function registers a handler that refreshes the index and
 * then builds the whole answer from its transactions and token transfers. The small helpers at the
 * top read the node's JSON for both formats, so fees, status and addresses agree between them.
 * Addresses are compared as plain text, which works because both sides are in lower case; the REST
 * format turns them into checksum form on output.
 */
#include "support/LocalExplorers.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTimeZone>
#include <QUrlQuery>

#include <algorithm>
#include <limits>
#include <variant>

#include "core/eth/Address.h"
#include "core/eth/Hex.h"
#include "support/LocalNftExplorer.h"

namespace testing_support {

namespace {

using Transaction = ChainIndex::Transaction;
using TokenTransfer = ChainIndex::TokenTransfer;
using Reply = HttpFake::Reply;

// Goes through BigInt because amounts in wei can exceed 64 bits.
BigInt big(const QJsonValue &quantity)
{
    return eth::fromQuantity(quantity.toString());
}

QString decimal(const BigInt &value)
{
    return QString::fromStdString(value.str());
}

// For values that fit in 64 bits, such as block numbers, nonces and positions; amounts and gas
// stay with big().
qint64 number(const QJsonValue &quantity)
{
    return big(quantity).convert_to<qint64>();
}

// A missing member and a JSON null both give an empty text, which the callers below use to mean
// "no address".
QString member(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toString();
}

// Checks the form only, 0x and 40 hex digits in either case; a wrong checksum still passes.
bool isAddress(const QString &text)
{
    static const QRegularExpression shape(QStringLiteral("^0x[0-9a-fA-F]{40}$"));
    return shape.match(text).hasMatch();
}

bool isHash(const QString &text)
{
    static const QRegularExpression shape(QStringLiteral("^0x[0-9a-fA-F]{64}$"));
    return shape.match(text).hasMatch();
}

// {"hash": checksum address}, or null for no address.
QJsonValue addressObject(const QString &address)
{
    if (address.isEmpty())
        return QJsonValue::Null;
    return QJsonObject{{QStringLiteral("hash"), eth::Address::parse(address.toLower()).toChecksumHex()}};
}

// The receipt's effective price is what was really paid per gas, which for a fee-market
// transaction can differ from the price in the transaction. Where the receipt has none, the
// transaction's own price is used.
BigInt gasPrice(const Transaction &t)
{
    const QJsonValue effective = t.receipt.value(QLatin1String("effectiveGasPrice"));
    return big(effective.isString() ? effective : t.tx.value(QLatin1String("gasPrice")));
}

// The gas used, not the gas limit, times the price: 21000 gas at 2 gwei is 42000000000000 wei.
BigInt fee(const Transaction &t)
{
    return big(t.receipt.value(QLatin1String("gasUsed"))) * gasPrice(t);
}

// Anything other than "0x1" counts as failed, including a receipt without a status.
bool succeeded(const Transaction &t)
{
    return member(t.receipt, "status") == QLatin1String("0x1");
}

QString from(const Transaction &t)
{
    return member(t.tx, "from").toLower();
}

QString to(const Transaction &t)
{
    return member(t.tx, "to").toLower(); // "" for a contract creation
}

// Empty unless the transaction created a contract, as the receipt then has null here.
QString createdContract(const Transaction &t)
{
    return member(t.receipt, "contractAddress").toLower();
}

qint64 blockOf(const Transaction &t)
{
    return number(t.tx.value(QLatin1String("blockNumber")));
}

// ---- own explorer ----

QString isoTime(qint64 seconds)
{
    // The index has whole seconds, but the format shows six decimals: zzz writes the milliseconds
    // and the quoted part adds three zeros, so second 0 gives "1970-01-01T00:00:00.000000Z".
    return QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc())
        .toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'000Z'"));
}

// Block number, position and nonce are JSON numbers; amounts, gas and prices are decimal text,
// because a double would round large ones. A contract creation has null in "to" and its address in
// "created_contract", and other transactions have it the other way round.
QJsonObject ownTransaction(const Transaction &t)
{
    return QJsonObject{
        {QStringLiteral("hash"), member(t.tx, "hash").toLower()},
        {QStringLiteral("block_number"), blockOf(t)},
        {QStringLiteral("position"), number(t.tx.value(QLatin1String("transactionIndex")))},
        {QStringLiteral("timestamp"), isoTime(t.timestamp)},
        {QStringLiteral("from"), addressObject(from(t))},
        {QStringLiteral("to"), addressObject(to(t))},
        {QStringLiteral("created_contract"), addressObject(createdContract(t))},
        {QStringLiteral("value"), decimal(big(t.tx.value(QLatin1String("value"))))},
        {QStringLiteral("fee"),
         QJsonObject{{QStringLiteral("type"), QStringLiteral("actual")}, {QStringLiteral("value"), decimal(fee(t))}}},
        {QStringLiteral("gas_limit"), decimal(big(t.tx.value(QLatin1String("gas"))))},
        {QStringLiteral("gas_used"), decimal(big(t.receipt.value(QLatin1String("gasUsed"))))},
        {QStringLiteral("gas_price"), decimal(gasPrice(t))},
        {QStringLiteral("nonce"), number(t.tx.value(QLatin1String("nonce")))},
        {QStringLiteral("status"), succeeded(t) ? QStringLiteral("ok") : QStringLiteral("error")},
        {QStringLiteral("result"), succeeded(t) ? QStringLiteral("success") : QStringLiteral("Reverted")},
    };
}

// Parties are objects with a "hash", as in ownTransaction, but the token's address is a plain
// text. Hash, block and time come from the transaction, while sender, recipient and value come
// from the transfer itself, which may involve other accounts than the transaction does.
QJsonObject ownTokenTransfer(const TokenTransfer &t)
{
    return QJsonObject{
        {QStringLiteral("tx_hash"), member(t.transaction.tx, "hash").toLower()},
        {QStringLiteral("block_number"), blockOf(t.transaction)},
        {QStringLiteral("log_index"), t.logIndex},
        {QStringLiteral("timestamp"), isoTime(t.transaction.timestamp)},
        {QStringLiteral("from"), addressObject(t.from)},
        {QStringLiteral("to"), addressObject(t.to)},
        {QStringLiteral("total"), QJsonObject{{QStringLiteral("value"), decimal(t.value)}}},
        {QStringLiteral("token"), QJsonObject{{QStringLiteral("address"), eth::Address::parse(t.contract).toChecksumHex()},
                                              {QStringLiteral("type"), QStringLiteral("ERC-20")}}},
        {QStringLiteral("type"), QStringLiteral("token_transfer")},
    };
}

// The explorer's "filter": "to", "from", or both ("to | from", or none).
bool passes(const QString &filter, const QString &address, const QString &sender, const QString &recipient)
{
    // The match is exact, so "to | from", an empty filter and any unknown text all fall through to
    // the last line and accept either side. The three addresses must already be in lower case.
    if (filter == QLatin1String("to"))
        return recipient == address;
    if (filter == QLatin1String("from"))
        return sender == address;
    return sender == address || recipient == address;
}

Reply ownError(int status, const char *message)
{
    return Reply::json(QJsonObject{{QStringLiteral("message"), QString::fromLatin1(message)}}, status);
}

// The null tells a client that no further page follows; all the items are in this one answer.
Reply ownPage(const QJsonArray &items)
{
    return Reply::json(
        QJsonObject{{QStringLiteral("items"), items}, {QStringLiteral("next_page_params"), QJsonValue::Null}});
}

Reply ownAnswer(const ChainIndex &index, const HttpFake::Request &request)
{
    static const QRegularExpression addressPath(
        QStringLiteral("^/api/v2/addresses/([^/]+)/(transactions|token-transfers)$"));
    static const QRegularExpression transactionPath(QStringLiteral("^/api/v2/transactions/([^/]+)$"));
    const QUrlQuery query(request.query);
    // Gives the decoded value without outer spaces, so "to%20%7C%20from" is read as "to | from". A
    // parameter that is not there gives an empty text.
    const auto param = [&query](const char *key) {
        return query.queryItemValue(QString::fromLatin1(key), QUrl::FullyDecoded).trimmed();
    };

    if (const auto match = transactionPath.match(request.path); match.hasMatch()) {
        // Malformed and unknown hashes are told apart: 422 for a text that cannot be a hash, 404
        // for a proper one the index does not have.
        if (!isHash(match.captured(1)))
            return ownError(422, "Invalid parameter(s)");
        const auto t = index.transaction(match.captured(1));
        return t ? Reply::json(ownTransaction(*t)) : ownError(404, "Not found");
    }
    const auto match = addressPath.match(request.path);
    if (!match.hasMatch())
        return ownError(404, "Not found");
    if (!isAddress(match.captured(1)))
        return ownError(422, "Invalid parameter(s)");
    const QString address = match.captured(1).toLower();
    const QString filter = param("filter");

    QJsonArray items;
    if (match.captured(2) == QLatin1String("transactions")) {
        const QList<Transaction> all = index.transactions();
        // The index lists the oldest first, so going backwards gives the newest first. For a
        // creation, the new contract stands in as the recipient, and so the transaction also shows
        // up in that contract's own list.
        for (auto it = all.crbegin(); it != all.crend(); ++it)
            if (passes(filter, address, from(*it), to(*it).isEmpty() ? createdContract(*it) : to(*it)))
                items.append(ownTransaction(*it));
        return ownPage(items);
    }
    const QString type = param("type");
    // Another token type is a valid question with no results, so it gets an empty page and not an
    // error.
    if (!type.isEmpty() && type != QLatin1String("ERC-20"))
        return ownPage(items); // only ERC-20 transfers are on this chain's index
    // Put in lower case for the comparison with the transfer's contract. A malformed token is
    // refused, while a well-formed one without transfers gives an empty page.
    const QString token = param("token").toLower();
    if (!token.isEmpty() && !isAddress(token))
        return ownError(422, "Invalid parameter(s)");
    const QList<TokenTransfer> all = index.tokenTransfers();
    for (auto it = all.crbegin(); it != all.crend(); ++it)
        if ((token.isEmpty() || it->contract == token) && passes(filter, address, it->from, it->to))
            items.append(ownTokenTransfer(*it));
    return ownPage(items);
}

QCoro::Task<Reply> ownExplorerAnswer(ChainIndex index, HttpFake::Request request)
{
    co_await index.refresh();
    // Has to be tried before ownAnswer, which answers 404 to each path it does not know.
    if (auto nftTransfers = nftInstanceTransfers(index, request.path))
        co_return *nftTransfers;
    co_return ownAnswer(index, request);
}

// ---- Polygon explorer ----

QJsonObject polygonCommon(const Transaction &t, qint64 blockCount)
{
    // The fields shared by transactions and token transfers, each of them a text, even the counts.
    // Confirmations include the transaction's own block: with 10 blocks, numbered 0 to 9, a
    // transaction in block 9 has 1 and one in block 7 has 3.
    return QJsonObject{
        {QStringLiteral("blockNumber"), QString::number(blockOf(t))},
        {QStringLiteral("timeStamp"), QString::number(t.timestamp)},
        {QStringLiteral("hash"), member(t.tx, "hash").toLower()},
        {QStringLiteral("nonce"), QString::number(number(t.tx.value(QLatin1String("nonce"))))},
        {QStringLiteral("blockHash"), member(t.tx, "blockHash").toLower()},
        {QStringLiteral("transactionIndex"), QString::number(number(t.tx.value(QLatin1String("transactionIndex"))))},
        {QStringLiteral("gas"), decimal(big(t.tx.value(QLatin1String("gas"))))},
        {QStringLiteral("gasPrice"), decimal(gasPrice(t))},
        {QStringLiteral("gasUsed"), decimal(big(t.receipt.value(QLatin1String("gasUsed"))))},
        {QStringLiteral("cumulativeGasUsed"), decimal(big(t.receipt.value(QLatin1String("cumulativeGasUsed"))))},
        {QStringLiteral("confirmations"), QString::number(blockCount - blockOf(t))},
    };
}

QJsonObject polygonTransaction(const Transaction &t, qint64 blockCount)
{
    QJsonObject item = polygonCommon(t, blockCount);
    item.insert(QStringLiteral("from"), from(t));
    item.insert(QStringLiteral("to"), to(t));
    item.insert(QStringLiteral("value"), decimal(big(t.tx.value(QLatin1String("value")))));
    // The two flags run opposite ways: a success has isError "0" and txreceipt_status "1", a
    // failure has "1" and "0".
    item.insert(QStringLiteral("isError"), succeeded(t) ? QStringLiteral("0") : QStringLiteral("1"));
    item.insert(QStringLiteral("txreceipt_status"), succeeded(t) ? QStringLiteral("1") : QStringLiteral("0"));
    item.insert(QStringLiteral("input"), member(t.tx, "input"));
    item.insert(QStringLiteral("contractAddress"), createdContract(t));
    return item;
}

// Gas and nonce describe the transaction that carried the transfer, so two transfers in one
// transaction repeat them. The parties, the contract and the value are the transfer's own.
QJsonObject polygonTokenTransfer(const TokenTransfer &t, qint64 blockCount)
{
    QJsonObject item = polygonCommon(t.transaction, blockCount);
    item.insert(QStringLiteral("from"), t.from);
    item.insert(QStringLiteral("to"), t.to);
    item.insert(QStringLiteral("contractAddress"), t.contract);
    item.insert(QStringLiteral("value"), decimal(t.value));
    item.insert(QStringLiteral("input"), QStringLiteral("deprecated"));
    return item;
}

Reply polygonReply(const QString &status, const QString &message, const QJsonValue &result)
{
    return Reply::json(QJsonObject{
        {QStringLiteral("status"), status}, {QStringLiteral("message"), message}, {QStringLiteral("result"), result}});
}

// A refusal is told by status "0" and "NOTOK" in the JSON, with the reason in "result"; no HTTP
// error status is set for it.
Reply polygonRefusal(const char *reason)
{
    return polygonReply(QStringLiteral("0"), QStringLiteral("NOTOK"), QString::fromLatin1(reason));
}

// Addresses are held in lower case, and both block bounds are inclusive. A page or offset of 0
// means that the list is not paged.
struct PolygonQuery
{
    QString action;
    QString address;
    QString contract;
    qint64 startBlock = 0;
    qint64 endBlock = 0;
    int page = 0;
    int offset = 0;
    bool descending = false;
};

// The checked query, or the refusal the real service gives.
std::variant<PolygonQuery, Reply> readPolygonQuery(const HttpFake::Request &request, const QString &apiKey)
{
    const QUrlQuery query(request.query);
    const auto param = [&query](const char *key) {
        return query.queryItemValue(QString::fromLatin1(key), QUrl::FullyDecoded).trimmed();
    };
    // Missing, malformed and negative numbers give the fallback instead of a refusal, so "abc" and
    // "-5" both count as not given.
    const auto whole = [&param](const char *key, qint64 fallback) {
        bool ok = false;
        const qint64 value = param(key).toLongLong(&ok);
        return ok && value >= 0 ? value : fallback;
    };
    // The checks run in a fixed order and the first one that fails decides the answer: path, key,
    // module, action, then addresses. A request with a wrong key and a wrong action is told about
    // the key.
    if (request.path != QLatin1String("/api"))
        return Reply::text("Not found", "text/plain", 404);
    if (param("apikey") != apiKey)
        return polygonRefusal("Invalid API Key");
    if (param("module") != QLatin1String("account"))
        return polygonRefusal("Error! Missing Or invalid Module name");
    PolygonQuery q;
    q.action = param("action");
    if (q.action != QLatin1String("txlist") && q.action != QLatin1String("tokentx"))
        return polygonRefusal("Error! Missing Or invalid Action name");
    q.address = param("address").toLower();
    q.contract = param("contractaddress").toLower();
    // The account address is required, while the contract may be left out and then does not narrow
    // the list.
    if (!isAddress(q.address) || (!q.contract.isEmpty() && !isAddress(q.contract)))
        return polygonRefusal("Error! Invalid address format");
    q.startBlock = whole("startblock", 0);
    // Without an end block the largest qint64 stands in, so the range check needs no special case.
    q.endBlock = whole("endblock", std::numeric_limits<qint64>::max());
    q.page = int(whole("page", 0));
    q.offset = int(whole("offset", 0));
    // Only the exact text "desc" turns the order round; anything else leaves the oldest first.
    q.descending = param("sort") == QLatin1String("desc");
    return q;
}

Reply polygonAnswer(const ChainIndex &index, const PolygonQuery &q)
{
    // Oldest first: (block, entry) of every matching entry.
    QList<QPair<qint64, QJsonObject>> entries;
    const qint64 blocks = index.blockCount();
    if (q.action == QLatin1String("txlist")) {
        // One condition covers all three roles, so a transaction an account sends to itself is
        // listed once.
        for (const Transaction &t : index.transactions())
            if (from(t) == q.address || to(t) == q.address || createdContract(t) == q.address)
                entries.append({blockOf(t), polygonTransaction(t, blocks)});
    } else {
        for (const TokenTransfer &t : index.tokenTransfers())
            if ((q.contract.isEmpty() || t.contract == q.contract) && (t.from == q.address || t.to == q.address))
                entries.append({blockOf(t.transaction), polygonTokenTransfer(t, blocks)});
    }
    QList<QJsonObject> listed;
    for (const auto &[block, entry] : std::as_const(entries))
        if (block >= q.startBlock && block <= q.endBlock)
            listed.append(entry);
    // Turned round before the page is cut, so that page 1 of a descending list holds the newest
    // entries.
    if (q.descending)
        std::reverse(listed.begin(), listed.end());
    // page and offset, when both are given, pick one page of that size.
    const bool paged = q.page > 0 && q.offset > 0;
    // Page 2 with an offset of 10 starts at index 10 and ends at 19. The cast comes before the
    // multiplication, which is then done in qsizetype and not in int.
    const qsizetype first = paged ? qsizetype(q.page - 1) * q.offset : 0;
    QJsonArray result;
    for (qsizetype i = first; i < listed.size() && (!paged || result.size() < q.offset); ++i)
        result.append(listed.at(i));
    // An empty result has status "0" as a refusal does, but the message differs and "result" is
    // still an array. A page past the end of the list gets this answer too.
    if (result.isEmpty())
        return polygonReply(QStringLiteral("0"), QStringLiteral("No transactions found"), result);
    return polygonReply(QStringLiteral("1"), QStringLiteral("OK"), result);
}

QCoro::Task<Reply> polygonExplorerAnswer(ChainIndex index, QString apiKey, HttpFake::Request request)
{
    const auto query = readPolygonQuery(request, apiKey);
    // A refused request ends here, before the index is refreshed, so it costs no work on the
    // chain. Past this point the variant can only hold the query, which is what std::get below
    // relies on.
    if (const Reply *refusal = std::get_if<Reply>(&query))
        co_return *refusal;
    co_await index.refresh();
    co_return polygonAnswer(index, std::get<PolygonQuery>(query));
}

} // namespace

void serveOwnExplorer(HttpFake &server, ChainIndex index)
{
    // The lambda is no coroutine itself; it passes copies on to one, whose frame keeps them while
    // it is suspended. The answer therefore does not depend on the lambda's captures staying
    // alive.
    server.routeUnmatchedAsync([index](HttpFake::Request request) { return ownExplorerAnswer(index, std::move(request)); });
}

void servePolygonExplorer(HttpFake &server, ChainIndex index, QString apiKey)
{
    // The key is fixed at registration, and each request's "apikey" has to equal it exactly.
    server.routeUnmatchedAsync(
        [index, apiKey](HttpFake::Request request) { return polygonExplorerAnswer(index, apiKey, std::move(request)); });
}

} // namespace testing_support
