#include "core/common/LogRedaction.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace log_redaction {

namespace {

bool isSecretMember(const QString &name)
{
    return secretMembers().contains(name, Qt::CaseInsensitive);
}

QJsonValue redactValue(const QJsonValue &value);

QJsonObject redactObject(const QJsonObject &object)
{
    QJsonObject out;
    for (auto it = object.begin(); it != object.end(); ++it)
        out.insert(it.key(), isSecretMember(it.key()) ? QJsonValue(marker()) : redactValue(it.value()));
    return out;
}

QJsonArray redactArray(const QJsonArray &array)
{
    QJsonArray out;
    for (const QJsonValue &v : array)
        out.append(redactValue(v));
    return out;
}

QJsonValue redactValue(const QJsonValue &value)
{
    if (value.isObject())
        return redactObject(value.toObject());
    if (value.isArray())
        return redactArray(value.toArray());
    return value;
}

} // namespace

const QStringList &secretMembers()
{
    static const QStringList names{
        QStringLiteral("password"),      QStringLiteral("walletPass"),    QStringLiteral("otp"),
        QStringLiteral("token"),         QStringLiteral("refreshToken"),  QStringLiteral("walletNodeKey"),
        QStringLiteral("walletBuyKey"),  QStringLiteral("licenceKey"),    QStringLiteral("captchaValue"),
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

    QStringList pairs = url.mid(queryStart + 1, queryEnd - queryStart - 1).split(QLatin1Char('&'));
    for (QString &pair : pairs) {
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        const QString key = eq < 0 ? pair : pair.left(eq);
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
    if (error.error == QJsonParseError::NoError) {
        if (doc.isObject())
            return QString::fromUtf8(QJsonDocument(redactObject(doc.object())).toJson(QJsonDocument::Compact));
        if (doc.isArray())
            return QString::fromUtf8(QJsonDocument(redactArray(doc.array())).toJson(QJsonDocument::Compact));
    }
    // Not a document we can walk: keep it only when it cannot hold a secret
    // member.
    for (const QString &name : secretMembers())
        if (body.contains(name, Qt::CaseInsensitive))
            return marker();
    return body;
}

} // namespace log_redaction
