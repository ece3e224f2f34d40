#pragma once
// Small helpers shared by the background runs.
#include <QString>

#include <exception>

namespace sync_support {

inline QString errorText(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

} // namespace sync_support
