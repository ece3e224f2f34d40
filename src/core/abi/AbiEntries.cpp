/*
 * Turns JSON ABI entries into functions, errors and events, and uses them to encode and decode
 * call data, answers, revert data and logs. Each entry's name and canonical input types form a
 * signature text, whose Keccak-256 hash gives the selector or topic0 that ties raw bytes to the
 * entry. The byte layout itself is left to encode(), decode() and topicFor(), which receive the
 * types in declaration order. Codec failures are caught and thrown again with the signature in
 * front, so a message tells which entry it concerns. Nothing derived is cached: signatures and
 * hashes are computed anew from the fields on each call.
 */
#include "core/abi/AbiEntries.h"

#include "core/abi/AbiCodec.h"
#include "core/abi/AbiError.h"
#include "core/crypto/Digest.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QStringList>

namespace ethabi {

namespace {

std::vector<Param> paramsOf(const QJsonObject &json, const QString &key)
{
    // A missing or null list counts as an empty one, so an entry may leave out "outputs"; a value
    // of another kind is refused.
    const QJsonValue list = json.value(key);
    if (list.isUndefined() || list.isNull())
        return {};
    if (!list.isArray())
        throw AbiError(QStringLiteral("ABI \"%1\" is not a list").arg(key));
    std::vector<Param> params;
    for (const QJsonValue &p : list.toArray()) {
        if (!p.isObject())
            throw AbiError(QStringLiteral("ABI parameter is not an object"));
        params.push_back(Param::fromJson(p.toObject()));
    }
    return params;
}

QString nameOf(const QJsonObject &json)
{
    // toString() yields an empty text for a missing or non-string name too, so these cases share
    // one refusal. The name goes into the hashed signature and cannot be left blank.
    const QString name = json.value(QStringLiteral("name")).toString();
    if (name.isEmpty())
        throw AbiError(QStringLiteral("ABI %1 entry without a name").arg(json.value(QStringLiteral("type")).toString()));
    return name;
}

// Older ABIs give "constant" and "payable" instead of "stateMutability".
QString mutabilityOf(const QJsonObject &json)
{
    const QString given = json.value(QStringLiteral("stateMutability")).toString();
    if (!given.isEmpty())
        return given;
    // "constant" is looked at before "payable", so an entry with both set counts as "view". With
    // neither, the strictest reading for value transfers applies: "nonpayable".
    if (json.value(QStringLiteral("constant")).toBool())
        return QStringLiteral("view");
    if (json.value(QStringLiteral("payable")).toBool())
        return QStringLiteral("payable");
    return QStringLiteral("nonpayable");
}

// The first 4 of the 32 hash bytes: "transfer(address,uint256)" gives a9059cbb.
QByteArray selectorOf(const QString &signature)
{
    return crypto::keccak256(signature.toUtf8()).left(4);
}

// Shared by call data and revert data, which have the same layout. The signature serves both to
// compute the expected selector and to label the errors.
Value::List decodeAfterSelector(const QString &signature, const std::vector<Param> &params, const QByteArray &data)
{
    // Exactly 4 bytes pass: that is the whole data of an entry without inputs.
    if (data.size() < 4)
        throw AbiError(QStringLiteral("%1: data shorter than a selector").arg(signature));
    if (data.left(4) != selectorOf(signature))
        throw AbiError(
            QStringLiteral("%1: selector 0x%2 does not match").arg(signature, QString::fromLatin1(data.left(4).toHex())));
    try {
        // Offsets inside the encoding count from the start of the tuple, so the selector has to be
        // cut off first; left in place, it would shift every word by 4 bytes.
        return decode(typesOf(params), data.mid(4));
    } catch (const AbiError &e) {
        throw AbiError(signature + QStringLiteral(": ") + e.message());
    }
}

QByteArray hexField(const QJsonValue &value, const char *what)
{
    // Whole bytes are required: "0x" passes and gives an empty array, "0xabc" is refused. The
    // check comes before fromHex(), which skips invalid characters silently instead of failing.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral("0x([0-9a-fA-F]{2})*")));
    const QString text = value.toString();
    if (!value.isString() || !pattern.match(text).hasMatch())
        throw AbiError(QStringLiteral("log %1 is not a \"0x\" hex text").arg(QLatin1String(what)));
    return QByteArray::fromHex(text.mid(2).toLatin1());
}

// Tells whether a topic holds a hash instead of the value, and has to agree with topicFor().
// isDynamic() would not do here: a static tuple such as (uint256,bool) is hashed as well.
bool hashedWhenIndexed(const Type &type)
{
    switch (type.kind()) {
    case Type::Kind::Bytes:
    case Type::Kind::String:
    case Type::Kind::Array:
    case Type::Kind::FixedArray:
    case Type::Kind::Tuple:
        return true;
    default:
        return false;
    }
}

} // namespace

Param Param::fromJson(const QJsonObject &json)
{
    // The type is read from the same object, since "components" stands beside "name". A missing
    // name becomes empty and a missing "indexed" false.
    return Param{json.value(QStringLiteral("name")).toString(), Type::fromJson(json),
                 json.value(QStringLiteral("indexed")).toBool()};
}

std::vector<Type> typesOf(const std::vector<Param> &params)
{
    std::vector<Type> types;
    types.reserve(params.size());
    for (const Param &p : params)
        types.push_back(p.type);
    return types;
}

// Parameter names stay out and no spaces are added, as either would change the hash. Inputs of
// uint and a tuple list give "f(uint256,(address,bool)[])".
QString signatureOf(const QString &name, const std::vector<Param> &params)
{
    QStringList types;
    for (const Param &p : params)
        types << p.type.canonical();
    return name + u'(' + types.join(u',') + u')';
}

// ---------------------------------------------------------------- Function

Function Function::fromJson(const QJsonObject &json)
{
    // A constructor has no name in the ABI, so nameOf() would refuse it; its name stays empty.
    // Other nameless entries, such as "receive", are refused.
    const bool isConstructor = json.value(QStringLiteral("type")).toString() == u"constructor";
    return Function{isConstructor ? QString() : nameOf(json), paramsOf(json, QStringLiteral("inputs")),
                    paramsOf(json, QStringLiteral("outputs")), mutabilityOf(json)};
}

QString Function::signature() const
{
    return signatureOf(name, inputs);
}

QByteArray Function::selector() const
{
    return selectorOf(signature());
}

bool Function::isReadOnly() const
{
    return stateMutability == u"view" || stateMutability == u"pure";
}

QByteArray Function::encodeArguments(const Value::List &args) const
{
    try {
        return encode(typesOf(inputs), args);
    } catch (const AbiError &e) {
        throw AbiError(signature() + QStringLiteral(": ") + e.message());
    }
}

QByteArray Function::encodeCall(const Value::List &args) const
{
    return selector() + encodeArguments(args);
}

Value::List Function::decodeCall(const QByteArray &callData) const
{
    return decodeAfterSelector(signature(), inputs, callData);
}

Value::List Function::decodeOutput(const QByteArray &data) const
{
    // A call to an address without code succeeds with no data, so this case gets its own message
    // before decode() sees it. A function without outputs may well answer with nothing.
    if (data.isEmpty() && !outputs.empty())
        throw AbiError(signature() + QStringLiteral(": empty answer (no contract at the address, or no such function)"));
    try {
        return decode(typesOf(outputs), data);
    } catch (const AbiError &e) {
        throw AbiError(signature() + QStringLiteral(" output: ") + e.message());
    }
}

// ---------------------------------------------------------------- ErrorDef

ErrorDef ErrorDef::fromJson(const QJsonObject &json)
{
    return ErrorDef{nameOf(json), paramsOf(json, QStringLiteral("inputs"))};
}

QString ErrorDef::signature() const
{
    return signatureOf(name, inputs);
}

QByteArray ErrorDef::selector() const
{
    return selectorOf(signature());
}

Value::List ErrorDef::decodeRevert(const QByteArray &revertData) const
{
    // Throws when the selector is that of another error, so a caller with several candidates has
    // to compare selector() first or catch the AbiError.
    return decodeAfterSelector(signature(), inputs, revertData);
}

// ---------------------------------------------------------------- Log, Event

Log Log::fromJson(const QJsonObject &json)
{
    Log log;
    const QJsonValue topics = json.value(QStringLiteral("topics"));
    if (!topics.isArray())
        throw AbiError(QStringLiteral("log without a topics list"));
    for (const QJsonValue &t : topics.toArray()) {
        QByteArray topic = hexField(t, "topic");
        // A topic is a full word; one with its leading zeros trimmed is refused, not padded.
        if (topic.size() != 32)
            throw AbiError(QStringLiteral("log topic is not 32 bytes"));
        log.topics << topic;
    }
    // The field must be present even when the event has no plain inputs; a node then reports "0x".
    log.data = hexField(json.value(QStringLiteral("data")), "data");
    return log;
}

Event Event::fromJson(const QJsonObject &json)
{
    return Event{nameOf(json), paramsOf(json, QStringLiteral("inputs")), json.value(QStringLiteral("anonymous")).toBool()};
}

QString Event::signature() const
{
    return signatureOf(name, inputs);
}

// All 32 bytes of the hash are kept, where a selector takes 4.
QByteArray Event::topic0() const
{
    return crypto::keccak256(signature().toUtf8());
}

QList<QByteArray> Event::topics(const Value::List &indexedValues) const
{
    QList<QByteArray> out;
    if (!anonymous)
        out << topic0();
    size_t next = 0;
    for (const Param &p : inputs) {
        // Tested before the indexed check, so running out of values ends the list and leaves later
        // indexed inputs unfiltered. For Transfer(address indexed,address indexed,uint256), one
        // value gives two topics: topic0 and the first address.
        if (next == indexedValues.size())
            break;
        if (!p.indexed)
            continue;
        try {
            out << topicFor(p.type, indexedValues[next]);
        } catch (const AbiError &e) {
            // out.size() is the position the failed topic would have had: 1 for the first value of
            // an event that is not anonymous.
            throw AbiError(QStringLiteral("%1: topic %2: %3").arg(signature()).arg(out.size()).arg(e.message()));
        }
        ++next;
    }
    // Values left after the last input have no indexed input to belong to.
    if (next < indexedValues.size())
        throw AbiError(QStringLiteral("%1: more indexed values than indexed inputs").arg(signature()));
    return out;
}

Value::List Event::decodeLog(const Log &log) const
{
    // Indexed inputs travel as topics and the others together as one tuple in the data, so the two
    // groups are separated before anything is decoded.
    int indexedCount = 0;
    std::vector<Type> dataTypes;
    for (const Param &p : inputs) {
        if (p.indexed)
            ++indexedCount;
        else
            dataTypes.push_back(p.type);
    }
    // An anonymous event's log has no signature hash, so its first indexed input is at topic 0.
    const int first = anonymous ? 0 : 1;
    // This exact count keeps front() and the topic reads below within the list.
    if (log.topics.size() != first + indexedCount)
        throw AbiError(QStringLiteral("%1: log has %2 topics, expected %3")
                           .arg(signature())
                           .arg(log.topics.size())
                           .arg(first + indexedCount));
    if (!anonymous && log.topics.front() != topic0())
        throw AbiError(QStringLiteral("%1: log is of another event").arg(signature()));

    Value::List fromData;
    try {
        fromData = decode(dataTypes, log.data);
    } catch (const AbiError &e) {
        throw AbiError(signature() + QStringLiteral(" data: ") + e.message());
    }

    // Merges both groups back into declaration order with one cursor each. Inputs that are
    // indexed, plain, indexed take topic 1, data value 0 and topic 2.
    Value::List out;
    int topic = first;
    size_t data = 0;
    for (const Param &p : inputs) {
        if (!p.indexed) {
            out.push_back(fromData[data++]);
            continue;
        }
        const QByteArray &word = log.topics[topic++];
        // Checked here as well because a Log can be filled in without fromJson(). The cursor has
        // already moved on, hence topic - 1 in the messages.
        if (word.size() != 32)
            throw AbiError(QStringLiteral("%1: topic %2 is not 32 bytes").arg(signature()).arg(topic - 1));
        if (hashedWhenIndexed(p.type)) {
            out.push_back(word);
            continue;
        }
        try {
            // A static elementary value is encoded as a single word, so the topic reads as a tuple
            // of one member.
            out.push_back(decode({p.type}, word).front());
        } catch (const AbiError &e) {
            throw AbiError(QStringLiteral("%1: topic %2: %3").arg(signature()).arg(topic - 1).arg(e.message()));
        }
    }
    return out;
}

} // namespace ethabi
