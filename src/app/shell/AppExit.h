#pragma once
// Ending the run on the user's request ("Exit"). Tests put a handler in
// place of the real ending, which would leave every running event loop.
#include <functional>

void exitApplication(int code);
// An empty handler restores the real ending.
void setExitHandler(std::function<void(int)> handler);
