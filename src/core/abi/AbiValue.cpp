/*
 * Gives checked access to the one alternative a value holds and renders it as text. A getter tests
 * the kind first and leaves through wrongKind on a mismatch, so the std::get after it always finds
 * its type. Nothing is converted: an integer 1 is refused by toBool. The references returned point
 * into the value and must not outlive it.
 */
#include "core/abi/AbiValue.h"

#include "core/abi/AbiError.h"

#include <QStringList>

namespace ethabi {

namespace {

[[noreturn]] void wrongKind(const Value &v, const char *wanted)
{
    throw AbiError(QStringLiteral("expected %1 but the value is %2").arg(QLatin1String(wanted), v.kindName()));
}

} // namespace

const BigInt &Value::toInteger() const
{
    if (!isInteger())
        wrongKind(*this, "an integer");
    return std::get<BigInt>(m_data);
}

bool Value::toBool() const
{
    if (!isBool())
        wrongKind(*this, "a bool");
    return std::get<bool>(m_data);
}

const QByteArray &Value::toBytes() const
{
    if (!isBytes())
        wrongKind(*this, "bytes");
    return std::get<QByteArray>(m_data);
}

const QString &Value::toString() const
{
    if (!isString())
        wrongKind(*this, "text");
    return std::get<QString>(m_data);
}

const Value::List &Value::toList() const
{
    if (!isList())
        wrongKind(*this, "a list");
    return std::get<List>(m_data);
}

QString Value::kindName() const
{
    // The numbers are positions in the variant declared for m_data, so reordering its types means
    // reordering these cases.
    switch (m_data.index()) {
    case 0:
        return QStringLiteral("an integer");
    case 1:
        return QStringLiteral("a bool");
    case 2:
        return QStringLiteral("bytes");
    case 3:
        return QStringLiteral("text");
    default:
        return QStringLiteral("a list");
    }
}

QString Value::debugText() const
{
    if (isInteger())
        return QString::fromStdString(toInteger().str());
    if (isBool())
        return toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (isBytes())
        return QStringLiteral("0x") + QString::fromLatin1(toBytes().toHex());
    if (isString())
        return u'"' + toString() + u'"';
    // Only a list is left here. Nested lists recurse: 1, true and an empty list give [1, true,
    // []].
    QStringList parts;
    for (const Value &v : toList())
        parts << v.debugText();
    return u'[' + parts.join(QStringLiteral(", ")) + u']';
}

} // namespace ethabi
