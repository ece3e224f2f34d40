#pragma once
// The run as the program has it (main calls it once its application object
// exists): start-up inside the event loop, the event loop until the run is
// ended (the last window closed, "Exit", a start-up problem), then the end
// in order (run_end): the screens and background work stop, outside
// requests and follows stop, the work pool drains, the threads with event
// loops of their own are joined, and only then do the services and the
// store go. Answers the exit code.
#include "app/startup/AppStartup.h"

int runApplication(StartupOptions options = {});
