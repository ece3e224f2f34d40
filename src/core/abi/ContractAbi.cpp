/*
 * Turns a JSON ABI into typed entries and looks them up by name or signature. Loading runs from
 * file to text to array, and each array element is sorted by its "type" into a vector, the
 * constructor slot or a flag. Lookups share one path: the wanted text is normalised, compared with
 * the entries in turn, and the matches are then either counted or required to be exactly one. The
 * references handed out point into the object's own vectors, so they last only as long as those
 * stay alive and unchanged.
 */
#include "core/abi/ContractAbi.h"

#include "core/abi/AbiError.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QStringList>

namespace ethabi {

namespace {

// "transfer( address , uint )" -> "transfer(address,uint256)"; a plain name
// stays as it is.
QString normalised(const QString &nameOrSignature)
{
    const QString text = nameOrSignature.trimmed();
    const int open = text.indexOf(u'(');
    if (open < 0)
        return text;
    // The closing parenthesis must be the last character, so "transfer(address" and
    // "f(uint256)[2]" are refused before any type is parsed.
    if (!text.endsWith(u')'))
        throw AbiError(QStringLiteral("malformed signature \"%1\"").arg(text));
    // The text from the first parenthesis on reads as a tuple type, so the type parser checks the
    // arguments and its canonical form supplies the spelling to compare.
    const Type args = Type::parse(text.mid(open));
    if (args.kind() != Type::Kind::Tuple)
        throw AbiError(QStringLiteral("malformed signature \"%1\"").arg(text));
    return text.left(open).trimmed() + args.canonical();
}

// The entries with the signature, or with the name.
template <typename Entry>
std::vector<const Entry *> matches(const std::vector<Entry> &entries, const QString &nameOrSignature)
{
    const QString wanted = normalised(nameOrSignature);
    // A parenthesis survives normalising only in a signature, so it decides which of the two
    // comparisons applies to the entries.
    const bool bySignature = wanted.contains(u'(');
    std::vector<const Entry *> found;
    for (const Entry &e : entries) {
        if (bySignature ? e.signature() == wanted : e.name == wanted)
            found.push_back(&e);
    }
    return found;
}

// An overloaded name counts as present here, although requireEntry would throw for the same text.
template <typename Entry>
bool hasEntry(const std::vector<Entry> &entries, const QString &nameOrSignature)
{
    try {
        return !matches(entries, nameOrSignature).empty();
    } catch (const AbiError &) {
        return false; // a malformed signature names nothing
    }
}

// Returns the single match by reference into `entries`. No match and several matches are separate
// errors, and `kind` only words the message.
template <typename Entry>
const Entry &requireEntry(const std::vector<Entry> &entries, const QString &nameOrSignature, const char *kind)
{
    const auto found = matches(entries, nameOrSignature);
    if (found.empty())
        throw AbiError(QStringLiteral("the ABI has no %1 \"%2\"").arg(QLatin1String(kind), nameOrSignature.trimmed()));
    // Usually a plain name shared by overloads. The message lists their full signatures, any of
    // which can be passed back to pick one.
    if (found.size() > 1) {
        QStringList candidates;
        for (const Entry *e : found)
            candidates << e->signature();
        throw AbiError(QStringLiteral("%1 \"%2\" is overloaded; choose one of %3")
                           .arg(QLatin1String(kind), nameOrSignature.trimmed(), candidates.join(QStringLiteral(", "))));
    }
    return *found.front();
}

} // namespace

ContractAbi ContractAbi::fromJson(const QByteArray &jsonText)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(jsonText, &error);
    if (error.error != QJsonParseError::NoError)
        throw AbiError(QStringLiteral("ABI is not valid JSON: %1").arg(error.errorString()));
    // Only a bare array is accepted. An object that holds the array under a key is refused, so the
    // caller has to take the array out first.
    if (!doc.isArray())
        throw AbiError(QStringLiteral("ABI is not a JSON array"));
    return fromJson(doc.array());
}

// One bad entry throws and abandons the whole load, so a caller never receives a partly filled
// ABI.
ContractAbi ContractAbi::fromJson(const QJsonArray &entries)
{
    ContractAbi abi;
    for (const QJsonValue &value : entries) {
        if (!value.isObject())
            throw AbiError(QStringLiteral("ABI entry is not an object"));
        const QJsonObject json = value.toObject();
        // An entry whose "type" is absent or not a string is read as a function.
        const QString type = json.value(QStringLiteral("type")).toString(QStringLiteral("function"));
        if (type == u"function")
            abi.m_functions.push_back(Function::fromJson(json));
        else if (type == u"event")
            abi.m_events.push_back(Event::fromJson(json));
        else if (type == u"error")
            abi.m_errors.push_back(ErrorDef::fromJson(json));
        else if (type == u"constructor")
            abi.m_constructor = Function::fromJson(json);
        else if (type == u"fallback")
            abi.m_hasFallback = true;
        else if (type == u"receive")
            abi.m_hasReceive = true;
        else
            throw AbiError(QStringLiteral("unknown ABI entry type \"%1\"").arg(type));
    }
    return abi;
}

// Failing to open the file is reported with its path; errors in the content come from the JSON
// overloads and do not name the file.
ContractAbi ContractAbi::fromFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AbiError(QStringLiteral("cannot read the ABI file %1").arg(path));
    return fromJson(file.readAll());
}

const Function &ContractAbi::function(const QString &nameOrSignature) const
{
    return requireEntry(m_functions, nameOrSignature, "function");
}

bool ContractAbi::hasFunction(const QString &nameOrSignature) const
{
    return hasEntry(m_functions, nameOrSignature);
}

const Event &ContractAbi::event(const QString &nameOrSignature) const
{
    return requireEntry(m_events, nameOrSignature, "event");
}

bool ContractAbi::hasEvent(const QString &nameOrSignature) const
{
    return hasEntry(m_events, nameOrSignature);
}

const ErrorDef &ContractAbi::error(const QString &nameOrSignature) const
{
    return requireEntry(m_errors, nameOrSignature, "error");
}

bool ContractAbi::hasError(const QString &nameOrSignature) const
{
    return hasEntry(m_errors, nameOrSignature);
}

} // namespace ethabi
