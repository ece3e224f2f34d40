/*
 * Passes the exit code to the installed handler, or to the Qt event loop when there is none.
 */
#include "app/shell/AppExit.h"

#include <QCoreApplication>

namespace {
std::function<void(int)> &handler()
{
    static std::function<void(int)> current;
    return current;
}
} // namespace

void exitApplication(int code)
{
    if (handler())
        handler()(code);
    else
        QCoreApplication::exit(code);
}

void setExitHandler(std::function<void(int)> handler)
{
    ::handler() = std::move(handler);
}
