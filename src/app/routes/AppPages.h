#pragma once
// The route table of the application: every module's binding and view under
// its name from app_routes.
#include <QList>

#include "app/routing/AppRoutes.h"
#include "app/routing/Navigator.h"

namespace AppPages {
// The nine routes, built once on first use.
const QList<RouteDef> &routes();
} // namespace AppPages
