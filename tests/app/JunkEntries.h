#pragma once
// Damaged or forged entries of a list the wallet stored for itself (pending
// top-ups, pending mints), for tables that check each is dropped, holds no
// button and reaches no request.
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

namespace junk_entries {

struct Junk
{
    const char *name;
    QJsonValue stored; // the whole stored value
    QString mention;   // what a request made with it would hold
};

// The stored value: a list of `good` with `field` set to `value`.
inline QJsonValue withField(const QJsonObject &good, const char *field, const QString &value)
{
    QJsonObject entry = good;
    entry.insert(QLatin1String(field), value);
    return QJsonValue(QJsonArray{entry});
}

// The junk every such list is read against, around `good` (a readable entry
// whose hash is under `hashField` and whose nonce is under "nonce"): not
// JSON, a 31-byte hash, a 10 MB hash, a 40-digit nonce, the cancel that
// replaced it named by no transaction hash.
inline QList<Junk> common(const QJsonObject &good, const char *hashField)
{
    const QString hash = good.value(QLatin1String(hashField)).toString();
    const QString huge(10 * 1024 * 1024, u'a');
    return {
        {"not JSON", QJsonValue(QStringLiteral("[{\"") + QLatin1String(hashField) + QStringLiteral("\": \"") + hash), hash},
        {"a 31-byte hash", withField(good, hashField, hash.left(64)), hash.mid(2, 62)},
        {"a 10 MB hash", withField(good, hashField, QStringLiteral("0x") + huge), huge.left(64)},
        {"a 40-digit nonce", withField(good, "nonce", QString(40, u'9')), hash},
        {"a cancel that is no hash", withField(good, "cancel", hash.left(40)), hash},
    };
}

} // namespace junk_entries
