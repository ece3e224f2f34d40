#pragma once
// The end of a run, in an order that lets no thread run into what is gone.
// The app's main, every test main and every benchmark main end this way,
// before their application object goes:
//  1. Outside work stops: every part that reaches outside is told (Ending):
//     network managers abort what is in flight and refuse new requests,
//     node sockets close and open no other, the receipt poller and the
//     follows of sent transactions stop, pauses end. The work pool drains,
//     and what all this woke runs to its end on turns of the event loop,
//     until no detached task is left (or kSettleBound has passed: what is
//     left is logged by tag).
//  2. The threads that run an event loop of their own are stopped and
//     joined (Threads): each network manager's (Qt runs a manager's HTTP on
//     a thread of its own) and each node socket's.
//  3. Only then does the caller destroy the objects they used (services,
//     store, window), and after them the application object.
// A thread still handling an event while the application object was being
// destroyed crashed the process in QCoreApplication::notifyInternal2.
#include <QCoroTask>
#include <QObject>

#include <chrono>
#include <functional>

namespace run_end {

// How long step 1 waits at most for the tasks it woke.
inline constexpr std::chrono::milliseconds kSettleBound{5000};

// True once the run has begun to end: new outside requests fail at once.
bool isEnding();

enum class Stage {
    Ending,  // step 1: stop reaching outside
    Threads, // step 2: stop and join an own thread
};

// Calls `stop` at `stage` (on the UI thread), as long as `context` lives.
void at(Stage stage, QObject *context, std::function<void()> stop);

// Waits `duration` (true), or until the run ends (false; at once when it
// has begun to end).
[[nodiscard]] QCoro::Task<bool> pause(std::chrono::milliseconds duration);

// Runs steps 1 and 2; the caller does step 3. Later calls only settle what
// is left.
void finish(std::chrono::milliseconds settleBound = kSettleBound);

} // namespace run_end
