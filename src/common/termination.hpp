// SIGINT and SIGTERM (on Windows the console's Ctrl+C, Ctrl+Break and close),
// taken by one thread of their own. Delivered to any
// thread they would interrupt the embedded database engine's own waits, or
// the engine's handler would shut it down under the program, which then
// hangs when it closes its connections.
#pragma once

#include <functional>

namespace quirana {

// Blocks the two signals in the calling thread and so in every thread it
// starts later, and starts the thread that waits for them. Call first thing
// in main, before any other thread exists.
void takeTerminationSignals();

// What a signal does from now on; it runs on the signal thread. Without an
// action the process ends at once with status 130.
void onTerminationSignal(std::function<void()> action);

}  // namespace quirana
