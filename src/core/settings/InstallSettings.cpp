#include "core/settings/InstallSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>

#include <exception>

#include "core/crypto/Random.h"
#include "core/settings/AppPaths.h"

namespace {

QJsonObject shippedDefaults()
{
    QFile f(QStringLiteral(":/config/installation.default.json"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

// 32 secure random bytes as hex; "" when the source fails.
QString randomHex32()
{
    try {
        return QString::fromLatin1(crypto::randomBytes(32).toHex());
    } catch (const std::exception &) {
        return {};
    }
}

} // namespace

InstallSettings &InstallSettings::instance()
{
    static InstallSettings settings;
    return settings;
}

InstallSettings::InstallSettings() : m_values(shippedDefaults()) {}

QStringList InstallSettings::generatedSecretKeys()
{
    return {QStringLiteral("installationSecretKey"), QStringLiteral("pinPassPhrase")};
}

QString InstallSettings::load()
{
    const QString path = AppPaths::settingsFile();
    QJsonObject stored;
    QFile in(path);
    if (in.exists()) {
        if (!in.open(QIODevice::ReadOnly))
            return QStringLiteral("Cannot read the settings file: ") + in.errorString();
        QJsonParseError err{};
        const QJsonDocument doc = QJsonDocument::fromJson(in.readAll(), &err);
        if (err.error != QJsonParseError::NoError || !doc.isObject())
            return QStringLiteral("The settings file is not a JSON object: ") + path;
        stored = doc.object();
    }

    QJsonObject merged = shippedDefaults();
    for (auto it = stored.begin(); it != stored.end(); ++it)
        merged.insert(it.key(), it.value());

    bool changed = !in.exists();
    for (const QString &key : generatedSecretKeys()) {
        if (merged.value(key).toString().isEmpty()) {
            const QString secret = randomHex32();
            if (secret.isEmpty())
                return QStringLiteral("No secure random source for the installation secrets");
            merged.insert(key, secret);
            changed = true;
        }
    }

    if (changed) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QSaveFile out(path);
        if (!out.open(QIODevice::WriteOnly))
            return QStringLiteral("Cannot write the settings file: ") + out.errorString();
        // Owner-only before the secrets go in: the temporary file starts out
        // readable by others and becomes the settings file as it is.
        if (!out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            return QStringLiteral("Cannot protect the settings file: ") + out.errorString();
        out.write(QJsonDocument(merged).toJson(QJsonDocument::Indented));
        if (!out.commit())
            return QStringLiteral("Cannot write the settings file: ") + out.errorString();
    }
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    m_values = merged;
    return {};
}

QString InstallSettings::value(const QString &key) const
{
    return m_values.value(key).toString();
}

void InstallSettings::setValue(const QString &key, const QString &value)
{
    m_values.insert(key, value);
}

void InstallSettings::resetToDefaults()
{
    m_values = shippedDefaults();
}
