/*
 * Keeps the installation's settings in one JSON object in memory, shared through a single
 * instance, and brings it in line with the file on disk. The object starts from the shipped
 * defaults, so reads work before loading, though without what only the file holds. Loading picks
 * the file or its backup, lays it over the defaults, creates missing secrets only if no encrypted
 * data is found, writes the file and then the backup where needed, and last replaces the values in
 * memory.
 */
#include "core/settings/InstallSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

#include <exception>

#include "core/common/Log.h"
#include "core/crypto/Random.h"
#include "core/settings/AppPaths.h"
#include "core/storage/DataFolder.h"
#include "core/storage/DurableFile.h"
#include "core/storage/KeyValueStore.h"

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

QString InstallSettings::backupFile()
{
    return app_paths::settingsFile() + QStringLiteral(".bak");
}

namespace {

using durable_file::Found;

// Either secret missing, empty or not a string makes this false, so half a pair counts as lost.
bool holdsSecrets(const QJsonObject &object)
{
    for (const QString &key : InstallSettings::generatedSecretKeys())
        if (object.value(key).toString().isEmpty())
            return false;
    return true;
}

QString lostSecretsText(const QString &path, const QStringList &data)
{
    const QString backup = QDir::toNativeSeparators(InstallSettings::backupFile());
    // The multi-argument arg() fills all places in one pass, so a percent sign and digit inside a
    // path are not taken for another placeholder.
    return QStringLiteral("The installation settings file %1 is missing or has lost its secret keys "
                          "(\"installationSecretKey\" and \"pinPassPhrase\"), but the data folder %2 holds %3, "
                          "encrypted with those keys. New keys would leave it unreadable for good, so nothing was "
                          "changed.\n\nRestore %1 from your backup (a copy kept beside it is named %4) and start "
                          "Brevane Wallet again.")
        .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(app_paths::dataFolder()),
             data.join(QStringLiteral(" and ")), backup);
}

} // namespace

QString InstallSettings::load()
{
    return loadChecked(&KeyValueStore::encryptedDataIn).error;
}

InstallSettings::LoadOutcome InstallSettings::loadChecked(const EncryptedDataProbe &encryptedData)
{
    const QString path = app_paths::settingsFile();
    const QString backupPath = backupFile();
    Found source = durable_file::readObject(path);
    // A file that cannot be read stops the load: treating it as missing could lead to new secrets
    // written over good ones.
    if (source.state == Found::State::Unreadable)
        return {LoadStatus::Failed, source.error};

    // A damaged, emptied or missing file, or one that lost its secrets, is
    // taken from its backup when that holds them.
    bool restored = false;
    if (source.state != Found::State::Readable || !holdsSecrets(source.object)) {
        Found backup = durable_file::readObject(backupPath);
        // The same holds for the backup: the secrets may be in it, so an unreadable one is not
        // passed over.
        if (backup.state == Found::State::Unreadable)
            return {LoadStatus::Failed, backup.error};
        if (backup.state == Found::State::Readable && holdsSecrets(backup.object)) {
            Log::write(QStringLiteral("Settings file damaged, missing or without its secrets; restored from its backup"));
            source = std::move(backup);
            restored = true;
        }
    }
    // Still damaged here means the backup could not help. The file is left as it is, while a
    // missing one goes on as a first start.
    if (source.state == Found::State::Damaged)
        return {LoadStatus::Failed, QStringLiteral("The settings file is not a JSON object: ") + path};

    QJsonObject merged = shippedDefaults();
    // Inserted over the defaults, so the file's values win and a key it lacks keeps its default.
    for (auto it = source.object.begin(); it != source.object.end(); ++it)
        merged.insert(it.key(), it.value());

    // Defaults filled in by the merge do not count as a change: the file then keeps its bytes and
    // the additions live in memory only.
    bool changed = restored || source.state != Found::State::Readable;
    if (!holdsSecrets(merged)) {
        // New secrets would orphan everything encrypted with the old ones.
        const QStringList data = encryptedData ? encryptedData(app_paths::dataFolder()) : QStringList();
        if (!data.isEmpty())
            return {LoadStatus::SecretsLost, lostSecretsText(path, data)};
        for (const QString &key : generatedSecretKeys()) {
            // A secret that is still there is kept; only an absent one is generated.
            if (!merged.value(key).toString().isEmpty())
                continue;
            const QString secret = randomHex32();
            if (secret.isEmpty())
                return {LoadStatus::Failed, QStringLiteral("No secure random source for the installation secrets")};
            merged.insert(key, secret);
        }
        changed = true;
    }

    // The folder holds the secrets' file: owner-only, as the data folder, so
    // no other user can replace or delete it, whatever the umask.
    const QString folderError = data_folder::ownerOnlyFolder(QFileInfo(path).absolutePath());
    if (!folderError.isEmpty())
        return {LoadStatus::Failed, QStringLiteral("Cannot protect the settings folder: ") + folderError};
    const QByteArray bytes = changed ? QJsonDocument(merged).toJson(QJsonDocument::Indented) : source.bytes;
    if (changed) {
        // Written before the backup, so a failure here leaves the older backup untouched.
        const QString error = durable_file::write(path, bytes);
        if (!error.isEmpty())
            return {LoadStatus::Failed, QStringLiteral("Cannot write the settings file: ") + error};
    }
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The backup follows the file; failing to refresh it costs only the backup.
    const Found backup = durable_file::readObject(backupPath);
    if (backup.bytes != bytes) {
        const QString error = durable_file::write(backupPath, bytes);
        if (!error.isEmpty())
            Log::write(QStringLiteral("Settings backup not written: ") + error);
    }
    QFile::setPermissions(backupPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Set last, so every failed outcome above leaves the settings in memory as they were.
    m_values = merged;
    return {LoadStatus::Loaded, {}};
}

QString InstallSettings::value(const QString &key) const
{
    // An absent key or a value that is not a string gives an empty string, so a number in the file
    // must be written in quotes.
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
