#pragma once
// Small helpers shared by the background runs.
#include <QPointer>
#include <QString>

#include <stdexcept>

#include "core/common/Registry.h"
#include "store/api/ApiService.h"

namespace sync_support {

// The registered HTTP client; a run cannot go on without it.
inline QPointer<ApiService> api()
{
    ApiService *service = Registry::find<ApiService>();
    if (!service)
        throw std::runtime_error("ApiService is not registered");
    return QPointer<ApiService>(service);
}

inline QString errorText(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

} // namespace sync_support
