#include "app/ui/termination_signals.hpp"

#include <QWidget>
#include <csignal>
#include <pthread.h>
#include <thread>

namespace quirana {
namespace {

sigset_t terminationSet() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  return set;
}

}  // namespace

void TerminationSignals::blockInEveryThread() {
  const sigset_t set = terminationSet();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

TerminationSignals::TerminationSignals(QWidget* window) : QObject(window) {
  connect(this, &TerminationSignals::received, window, &QWidget::close, Qt::QueuedConnection);
  std::thread([this] {
    const sigset_t set = terminationSet();
    for (;;) {
      int signal = 0;
      if (sigwait(&set, &signal) == 0) emit received();
    }
  }).detach();
}

}  // namespace quirana
