#pragma once
// The one error type of the local store: a failed statement, a write refused
// by the write check, a failed opening, or a read that matched the wrong
// number of rows. Its text never holds a stored value.
#include <QString>

#include <stdexcept>

class StoreError : public std::runtime_error
{
public:
    explicit StoreError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};
