/*
 * Routes termination requests to one replaceable action: on Windows through a console handler,
 * elsewhere through a detached thread that waits in sigwait on the blocked signals. Both paths
 * call terminate, which copies the action under the mutex so that onTerminationSignal can replace
 * it meanwhile.
 */
#include "common/termination.hpp"

#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>

#include <csignal>
#include <thread>
#endif

#include <cstdlib>
#include <mutex>

namespace quirana {
namespace {

std::mutex actionMutex;
std::function<void()> currentAction;

void terminate() {
  std::function<void()> action;
  {
    std::lock_guard lock(actionMutex);
    action = currentAction;
  }
  if (!action) std::_Exit(130);
  action();
}

#ifdef _WIN32
// The system calls the handler on a thread of its own for Ctrl+C, Ctrl+Break
// and the console window being closed.
BOOL WINAPI consoleControl(DWORD event) {
  // Returning FALSE passes other console events on to the next handler.
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
  terminate();
  return TRUE;
}
#else
sigset_t terminationSet() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  return set;
}
#endif

}  // namespace

void takeTerminationSignals() {
#ifdef _WIN32
  ::SetConsoleCtrlHandler(consoleControl, TRUE);
#else
  const sigset_t set = terminationSet();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  std::thread([set] {
    for (;;) {
      int signal = 0;
      // A failed wait is retried rather than ending the thread, so later signals are still taken.
      if (sigwait(&set, &signal) != 0) continue;
      terminate();
    }
  }).detach();
#endif
}

void onTerminationSignal(std::function<void()> action) {
  std::lock_guard lock(actionMutex);
  currentAction = std::move(action);
}

}  // namespace quirana
