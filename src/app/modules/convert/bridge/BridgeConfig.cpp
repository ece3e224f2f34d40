/*
 * Turns the downloaded JSON into checked entries and answers lookups over them. parse() sends each
 * list item through entryOf(), which collects the tokens through tokensOf(); a bad item is dropped
 * and the rest kept, and only an answer that is no list fails as a whole. One Skips object is
 * handed down through the reading, so entries and tokens share one log limit. The lookups scan
 * from the front and return copies, which stay valid when the list is replaced.
 */
#include "app/modules/convert/bridge/BridgeConfig.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/common/Log.h"
#include "core/common/OutsideText.h"
#include "core/net/WebAddress.h"
#include "core/utils/Web3Utils.h"

namespace bridge_config {

namespace {

const QString kMainnet = QStringLiteral("Mainnet");
const QString kBrevane = QStringLiteral("Brevane");
// Texts longer than these are no name, address, node or resource id.
constexpr qsizetype kMaxName = 64;
// The limits are compared with QString::size(), so they count UTF-16 units, not bytes.
constexpr qsizetype kMaxText = 2048;
// How much of a name a log line quotes, and how many skips are logged one by one.
constexpr qsizetype kLoggedName = 40;
constexpr int kLoggedSkips = 10;

// The skips of one reading: the first few logged, the rest counted in one line.
class Skips
{
public:
    void add(const QString &what, const QString &reason)
    {
        // Counts silent skips too: 25 skips give 10 lines here and one line from the destructor
        // naming the other 15.
        if (++m_count <= kLoggedSkips)
            Log::write(QStringLiteral("Bridge Config Error = %1 skipped: %2").arg(what, reason));
    }
    // Runs when parse() returns, so the rest is summed up once, after the last entry.
    ~Skips()
    {
        if (m_count > kLoggedSkips)
            Log::write(QStringLiteral("Bridge Config Error = %1 more items skipped").arg(m_count - kLoggedSkips));
    }

private:
    int m_count = 0;
};

// The text of `key`, none when it is no string or longer than `max`.
std::optional<QString> textOf(const QJsonObject &o, const char *key, qsizetype max = kMaxText)
{
    // A missing key reads as Undefined and is refused like any other non-string. An empty string
    // passes, so a caller that needs content tests for it.
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isString())
        return std::nullopt;
    QString text = v.toString();
    if (text.size() > max)
        return std::nullopt;
    return text;
}

// Plain scans, not shared regular expressions: a configuration is read on a worker thread.
bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isHexDigit(QChar c)
{
    return isDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// True for an empty text, as std::all_of is, so callers check the length first.
bool allOf(QStringView text, bool (*test)(QChar))
{
    return std::all_of(text.begin(), text.end(), test);
}

// A whole number given as a JSON number or a decimal text, at most `max`.
// A number is range-checked before it is cast (1e308 fits no integer).
std::optional<BigInt> wholeNumber(const QJsonValue &value, const BigInt &max)
{
    if (value.isDouble()) {
        const double d = value.toDouble();
        // The range is tested in negated form so that NaN, which fails both comparisons, is
        // refused too; only then is the cast below defined. 7.5 fails the second test.
        if (!(d >= 0 && d <= 9007199254740992.0) || d != std::floor(d)) // 2^53: exact in a double
            return std::nullopt;
        const BigInt n = BigInt(static_cast<qint64>(d));
        return n <= max ? std::optional<BigInt>(n) : std::nullopt;
    }
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString();
    if (text.size() > 64)
        return std::nullopt;
    const QString trimmed = text.trimmed();
    // Digits only: "-1", "1.5" and "0x10" are refused, while " 42 " passes as 42.
    if (trimmed.isEmpty() || trimmed.size() > 40 || !allOf(trimmed, isDigit))
        return std::nullopt;
    const BigInt n(trimmed.toStdString());
    return n <= max ? std::optional<BigInt>(n) : std::nullopt;
}

bool isResourceId(const QString &text)
{
    // The prefix is optional but must be lower case: "0x" with 64 digits passes, as do 64 digits
    // alone, while "0X" stays in the text and makes it 66 long.
    const QStringView digits = text.startsWith(QLatin1String("0x")) ? QStringView(text).mid(2) : QStringView(text);
    return digits.size() == 64 && allOf(digits, isHexDigit);
}

QList<BridgeConfigToken> tokensOf(const QJsonValue &value, const QString &entryName, Skips &skips)
{
    QList<BridgeConfigToken> tokens;
    // A value that is no array gives an empty list, so an entry without tokens is still accepted.
    const QJsonArray list = value.toArray();
    for (qsizetype i = 0; i < list.size(); ++i) {
        // Only accepted tokens count, so refused ones do not use up the limit. A list of exactly
        // 256 good tokens ends without a skip.
        if (tokens.size() == kMaxTokens) {
            skips.add(QStringLiteral("the tokens of %1").arg(entryName),
                      QStringLiteral("more than %1 tokens").arg(kMaxTokens));
            break;
        }
        const QJsonObject o = list.at(i).toObject();
        const std::optional<QString> symbol = textOf(o, "symbol", kMaxName);
        // 66 is the longer accepted form, "0x" and 64 digits.
        const std::optional<QString> resource = textOf(o, "resourceId", 66);
        if (!symbol || symbol->isEmpty() || !resource || !isResourceId(*resource)) {
            skips.add(QStringLiteral("a token of %1").arg(entryName), QStringLiteral("no symbol or no 32-byte resource id"));
            continue;
        }
        tokens.append({*symbol, *resource});
    }
    return tokens;
}

std::optional<BridgeConfigEntry> entryOf(const QJsonValue &item, int index, Skips &skips)
{
    // An item that is no object becomes an empty one, fails the name check and is logged by its
    // index.
    const QJsonObject o = item.toObject();
    BridgeConfigEntry e;
    const QJsonValue name = o.value(QLatin1String("name"));
    // A name is quoted in the log only in part.
    const QString what = name.isString() && !name.toString().isEmpty() ? outside_text::bounded(name.toString(), kLoggedName)
                                                                       : QStringLiteral("entry %1").arg(index);
    if (!name.isString() || name.toString().isEmpty() || name.toString().size() > kMaxName) {
        skips.add(what, QStringLiteral("no name of at most %1 characters").arg(kMaxName));
        return std::nullopt;
    }
    e.name = name.toString();
    // A JSON number and a text are both accepted, so 7 and "7" give the same id; the limit also
    // makes the cast to int below exact.
    const std::optional<BigInt> id = wholeNumber(o.value(QLatin1String("id")), BigInt(255));
    if (!id) {
        skips.add(what, QStringLiteral("the id is not a number from 0 to 255"));
        return std::nullopt;
    }
    e.id = int(*id);
    // The pointers lead into the local entry, which is handed out only when all checks have
    // passed. The first bad field ends the reading, so only one reason is logged.
    for (const auto &[key, field] :
         {std::pair{"bridge", &e.bridge}, std::pair{"erc20Handler", &e.erc20Handler}, std::pair{"relay", &e.relay}}) {
        const std::optional<QString> text = textOf(o, key, 100);
        if (!text || !addressIsValid(*text)) {
            skips.add(what, QStringLiteral("\"%1\" is not an address").arg(QLatin1String(key)));
            return std::nullopt;
        }
        *field = text->trimmed();
    }
    const std::optional<QString> endpoint = textOf(o, "endpoint");
    if (!endpoint || !net::isWebUrl(endpoint->trimmed())) {
        skips.add(what, QStringLiteral("the endpoint is not an http(s) address"));
        return std::nullopt;
    }
    e.endpoint = endpoint->trimmed();
    const QJsonValue gasNeed = o.value(QLatin1String("gasNeed"));
    // A missing or null gas need leaves the default 0, but one that is present and unreadable
    // drops the whole entry.
    if (!gasNeed.isUndefined() && !gasNeed.isNull()) {
        // A gas need beyond 2^64 is no gas any network has.
        const std::optional<BigInt> gas = wholeNumber(gasNeed, BigInt(std::numeric_limits<quint64>::max()));
        if (!gas) {
            skips.add(what, QStringLiteral("the gas need is not a whole number"));
            return std::nullopt;
        }
        e.gasNeed = *gas;
    }
    // Read last, so an entry refused above logs nothing about its tokens.
    e.tokens = tokensOf(o.value(QLatin1String("tokens")), what, skips);
    return e;
}

} // namespace

std::optional<QList<BridgeConfigEntry>> parse(const QJsonValue &answer)
{
    // None means the answer was no list. A list whose entries were all refused gives an empty
    // result instead, and the caller has to tell the two apart.
    if (!answer.isArray())
        return std::nullopt;
    Skips skips;
    QList<BridgeConfigEntry> entries;
    const QJsonArray list = answer.toArray();
    // Counts positions, unlike the token limit: entries refused among the first 256 are not made
    // up for by later ones.
    const qsizetype read = std::min<qsizetype>(list.size(), kMaxEntries);
    if (list.size() > kMaxEntries)
        Log::write(QStringLiteral("Bridge Config Error = %1 entries: only the first %2 are read")
                       .arg(list.size())
                       .arg(kMaxEntries));
    for (qsizetype i = 0; i < read; ++i)
        if (std::optional<BridgeConfigEntry> e = entryOf(list.at(i), int(i), skips))
            entries.append(*e);
    return entries;
}

QString chainName(const Chain &chain)
{
    return chain.chainName == kMainnet ? kBrevane : chain.chainName;
}

// Names are compared exactly, capitals included. Duplicates are not removed on reading, so the
// earlier entry wins.
std::optional<BridgeConfigEntry> entryNamed(const QList<BridgeConfigEntry> &config, const QString &name)
{
    for (const BridgeConfigEntry &e : config)
        if (e.name == name)
            return e;
    return std::nullopt;
}

std::optional<BridgeConfigEntry> entryWithId(const QList<BridgeConfigEntry> &config, const QString &id)
{
    // The id is compared as text, so 5 is found by "5" but not by "05".
    for (const BridgeConfigEntry &e : config)
        if (QString::number(e.id) == id)
            return e;
    return std::nullopt;
}

std::optional<Chain> chainNamed(const QList<Chain> &chains, const QString &name)
{
    // Compares the name after chainName(), so a row stored as "Mainnet" is found by "Brevane" and
    // not by "Mainnet".
    for (const Chain &c : chains)
        if (chainName(c) == name)
            return c;
    return std::nullopt;
}

std::optional<BridgeConfigToken> tokenWithSymbol(const BridgeConfigEntry &entry, const QString &symbol)
{
    for (const BridgeConfigToken &t : entry.tokens)
        if (t.symbol == symbol)
            return t;
    return std::nullopt;
}

} // namespace bridge_config
