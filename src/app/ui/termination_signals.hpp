// Ending the desktop program from outside (SIGTERM, SIGINT).
#pragma once

#include <QObject>

class QWidget;

namespace quirana {

// The two signals are blocked in every thread from the start and taken by
// one thread of their own, which asks the window thread to close the main
// window as if the user had: a run in progress is cancelled and every file
// and connection is closed properly. Delivered to any thread, they would
// interrupt the embedded database engine's own waits, or its handler would
// shut the engine down under the program.
class TerminationSignals : public QObject {
  Q_OBJECT

 public:
  // Call first thing in main, before any thread starts.
  static void blockInEveryThread();
  explicit TerminationSignals(QWidget* window);

 signals:
  void received();
};

}  // namespace quirana
