#pragma once
// The compiled Solidity test contracts (tests/contracts/*.sol), read from the
// artifacts the build writes before the test programs.
#include <QByteArray>
#include <QJsonArray>
#include <QString>
#include <QStringList>

namespace testing_support {

struct ContractArtifact
{
    QJsonArray abi;
    QByteArray bytecode; // creation code as raw bytes; constructor arguments follow it
};

// The folder holding <Name>.json for each contract.
QString contractsFolder();

// The artifact of the contract with this name ("TestToken", "WrappedCoin",
// ...). Throws std::runtime_error when it is missing or unreadable.
ContractArtifact contractArtifact(const QString &name);

// The names of every compiled contract, sorted.
QStringList contractNames();

} // namespace testing_support
