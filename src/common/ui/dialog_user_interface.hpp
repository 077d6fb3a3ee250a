// The engine's messages and questions as message boxes.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include "common/user_interface.hpp"

namespace quirana {

// Lives on the user-interface thread; a worker thread's call waits there
// until the user has closed the box.
class DialogUserInterface : public QObject, public UserInterface {
  Q_OBJECT
 public:
  explicit DialogUserInterface(QWidget* parent = nullptr);

  void show(const Message& message) override;
  // Buttons "Sim" and "Não"; answers true for "Sim".
  bool ask(const Message& question) override;

 private:
  bool run(const Message& message, bool question);
  QPointer<QWidget> parent_;
};

// Places a window that is about to show in the middle of its parent's
// window, with its title bar on the screen.
void centreOverParent(QWidget* window);

// A stored text with its single-CR line breaks as the toolkit shows them.
QString displayText(const std::string& text);

}  // namespace quirana
