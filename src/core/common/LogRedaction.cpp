/*
 * Replaces secret values in urls and JSON with the marker. body() parses its text first, while
 * decodedBody() starts from a value that is already parsed; both hand objects and arrays to
 * compact(), which walks them recursively and prints the outcome. The walk answers none for a
 * subtree without secrets, so containers are copied only along the path to a replaced value.
 */
#include "core/common/LogRedaction.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace log_redaction {

namespace {

bool isSecretMember(const QString &name)
{
    // This compares whole names, so "tokenId" is not a secret member here, while the text search
    // in body() would match it.
    return secretMembers().contains(name, Qt::CaseInsensitive);
}

// The value with every secret member's value replaced by the marker, or none
// when it holds no secret member: a long list without secrets is neither
// copied nor rebuilt.
std::optional<QJsonValue> redacted(const QJsonValue &value);

std::optional<QJsonObject> redactedObject(const QJsonObject &object)
{
    std::optional<QJsonObject> out;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        // A secret name hides its whole value without walking into it: {"otp":{"a":1}} becomes
        // {"otp":"<hidden>"}.
        const std::optional<QJsonValue> changed = isSecretMember(it.key()) ? QJsonValue(marker()) : redacted(it.value());
        if (!changed)
            continue;
        if (!out)
            out = object;
        // The insert goes into the copy, so the iterator over `object` stays valid and earlier
        // replacements are kept.
        out->insert(it.key(), *changed);
    }
    return out;
}

std::optional<QJsonArray> redactedArray(const QJsonArray &array)
{
    std::optional<QJsonArray> out;
    for (qsizetype i = 0; i < array.size(); ++i) {
        const std::optional<QJsonValue> changed = redacted(array.at(i));
        if (!changed)
            continue;
        if (!out)
            out = array;
        out->replace(i, *changed);
    }
    return out;
}

// Scalars end the recursion with none, because only the name of a member makes a value secret.
std::optional<QJsonValue> redacted(const QJsonValue &value)
{
    if (value.isObject()) {
        if (auto object = redactedObject(value.toObject()))
            return QJsonValue(*object);
    } else if (value.isArray()) {
        if (auto array = redactedArray(value.toArray()))
            return QJsonValue(*array);
    }
    return std::nullopt;
}

QString compact(const QJsonObject &object)
{
    // None from the walk means nothing had to be hidden, so the original is printed.
    return QString::fromUtf8(QJsonDocument(redactedObject(object).value_or(object)).toJson(QJsonDocument::Compact));
}

QString compact(const QJsonArray &array)
{
    return QString::fromUtf8(QJsonDocument(redactedArray(array).value_or(array)).toJson(QJsonDocument::Compact));
}

} // namespace

const QStringList &secretMembers()
{
    static const QStringList names{
        QStringLiteral("password"),     QStringLiteral("walletPass"),   QStringLiteral("otp"),
        QStringLiteral("token"),        QStringLiteral("refreshToken"), QStringLiteral("walletNodeKey"),
        QStringLiteral("walletBuyKey"), QStringLiteral("licenceKey"),   QStringLiteral("captchaValue"),
    };
    return names;
}

QString url(const QString &url)
{
    const qsizetype queryStart = url.indexOf(QLatin1Char('?'));
    if (queryStart < 0)
        return url;
    qsizetype queryEnd = url.indexOf(QLatin1Char('#'), queryStart);
    if (queryEnd < 0)
        queryEnd = url.size();

    // split() keeps empty parts, so "a=1&&b=2" comes back from join() with both ampersands.
    QStringList pairs = url.mid(queryStart + 1, queryEnd - queryStart - 1).split(QLatin1Char('&'));
    for (QString &pair : pairs) {
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        const QString key = eq < 0 ? pair : pair.left(eq);
        // The name is decoded for the comparison only: "api%4Bey=1" matches and becomes
        // "api%4Bey=<hidden>", its spelling kept.
        const QString plainKey = QUrl::fromPercentEncoding(key.toUtf8());
        if (plainKey.compare(QLatin1String("apikey"), Qt::CaseInsensitive) == 0 && eq >= 0)
            pair = key + QLatin1Char('=') + marker();
    }
    return url.left(queryStart + 1) + pairs.join(QLatin1Char('&')) + url.mid(queryEnd);
}

QString body(const QString &body)
{
    if (body.isEmpty())
        return body;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body.toUtf8(), &error);
    // JSON cut short, such as {"otp":"12, fails to parse; the name search below then hides the
    // whole text.
    if (error.error == QJsonParseError::NoError) {
        if (doc.isObject())
            return compact(doc.object());
        if (doc.isArray())
            return compact(doc.array());
    }
    // Not a document we can walk: keep it only when it cannot hold a secret
    // member.
    for (const QString &name : secretMembers())
        if (body.contains(name, Qt::CaseInsensitive))
            return marker();
    return body;
}

QString decodedBody(const std::optional<QJsonValue> &body)
{
    // An undefined value has no JSON form, so it is printed like a missing body.
    if (!body || body->isUndefined())
        return QStringLiteral("null");
    // A string may itself hold JSON text, so body() parses and redacts it.
    if (body->isString())
        return log_redaction::body(body->toString());
    if (body->isObject())
        return compact(body->toObject());
    if (body->isArray())
        return compact(body->toArray());
    // A bare scalar is printed as the only element of a list.
    const QByteArray wrapped = QJsonDocument(QJsonArray{*body}).toJson(QJsonDocument::Compact);
    // Dropping the first and last byte removes the brackets: [42] becomes 42.
    return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
}

} // namespace log_redaction
