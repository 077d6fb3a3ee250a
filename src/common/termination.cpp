#include "common/termination.hpp"

#include <pthread.h>

#include <csignal>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace quirana {
namespace {

std::mutex actionMutex;
std::function<void()> currentAction;

sigset_t terminationSet() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  return set;
}

}  // namespace

void takeTerminationSignals() {
  const sigset_t set = terminationSet();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  std::thread([set] {
    for (;;) {
      int signal = 0;
      if (sigwait(&set, &signal) != 0) continue;
      std::function<void()> action;
      {
        std::lock_guard lock(actionMutex);
        action = currentAction;
      }
      if (!action) std::_Exit(130);
      action();
    }
  }).detach();
}

void onTerminationSignal(std::function<void()> action) {
  std::lock_guard lock(actionMutex);
  currentAction = std::move(action);
}

}  // namespace quirana
