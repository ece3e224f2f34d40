#pragma once
// A contract's JSON ABI, parsed. Functions, events and errors are found by
// name, or by canonical signature ("transfer(address,uint256)") when a name
// is overloaded; never by position.
#include "core/abi/AbiEntries.h"

#include <QByteArray>
#include <QJsonArray>
#include <QString>

#include <optional>
#include <vector>

namespace ethabi {

class ContractAbi
{
public:
    // The JSON text of an array of entries (the "abi" of a compiler artifact).
    static ContractAbi fromJson(const QByteArray &jsonText);
    static ContractAbi fromJson(const QJsonArray &entries);
    // Reads the JSON from a file or a resource path (":/...").
    static ContractAbi fromFile(const QString &path);

    // By name when it is not overloaded, else by signature; spaces and the
    // "uint"/"int" aliases in a signature are accepted. The getters throw
    // AbiError for a missing or ambiguous entry; has*() is true when at least
    // one entry matches.
    const Function &function(const QString &nameOrSignature) const;
    bool hasFunction(const QString &nameOrSignature) const;
    const Event &event(const QString &nameOrSignature) const;
    bool hasEvent(const QString &nameOrSignature) const;
    const ErrorDef &error(const QString &nameOrSignature) const;
    bool hasError(const QString &nameOrSignature) const;

    const std::vector<Function> &functions() const { return m_functions; }
    const std::vector<Event> &events() const { return m_events; }
    const std::vector<ErrorDef> &errors() const { return m_errors; }
    // Only the inputs and the mutability of the constructor are meaningful.
    const std::optional<Function> &constructor() const { return m_constructor; }
    bool hasFallback() const { return m_hasFallback; }
    bool hasReceive() const { return m_hasReceive; }

private:
    std::vector<Function> m_functions;
    std::vector<Event> m_events;
    std::vector<ErrorDef> m_errors;
    std::optional<Function> m_constructor;
    bool m_hasFallback = false;
    bool m_hasReceive = false;
};

} // namespace ethabi
