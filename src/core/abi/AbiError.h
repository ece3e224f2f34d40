#pragma once
// The one failure of the ABI codec: a malformed ABI, a value that does not fit
// its type, or data that cannot be decoded. what() says which and where.
#include <stdexcept>
#include <string>

#include <QString>

namespace ethabi {

class AbiError : public std::runtime_error
{
public:
    explicit AbiError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

} // namespace ethabi
