#pragma once
// The text of a caught exception, as log lines and error messages show it.
#include <QString>

#include <exception>

[[nodiscard]] inline QString errorText(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}
