/*
 * Finds the compiled test contracts in a folder fixed at build time and loads one artifact's ABI
 * and creation code, checking both before use.
 */
#include "Contracts.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <stdexcept>

namespace testing_support {

QString contractsFolder()
{
    return QStringLiteral(WALLET_CONTRACTS_DIR);
}

ContractArtifact contractArtifact(const QString &name)
{
    QFile file(QDir(contractsFolder()).filePath(name + QStringLiteral(".json")));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("no compiled test contract " + name.toStdString() + " in "
                                 + contractsFolder().toStdString());
    const QJsonObject json = QJsonDocument::fromJson(file.readAll()).object();
    const QString code = json.value(QStringLiteral("bytecode")).toString();
    // Text that is not JSON parses to an empty object and fails here too, as does a bare "0x",
    // which an interface or abstract contract has for bytecode.
    if (!json.value(QStringLiteral("abi")).isArray() || !code.startsWith(QStringLiteral("0x")) || code.size() <= 2)
        throw std::runtime_error("malformed artifact of test contract " + name.toStdString());
    return {json.value(QStringLiteral("abi")).toArray(), QByteArray::fromHex(code.mid(2).toLatin1())};
}

QStringList contractNames()
{
    QStringList names;
    // Cuts ".json", so TestToken.json gives TestToken.
    for (const QString &f : QDir(contractsFolder()).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name))
        names << f.chopped(5);
    return names;
}

} // namespace testing_support
