#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

// Answers every message box that opens while it lives: notes "caption: text"
// and presses the button with the next planned caption ("Sim", "Não"), or
// the first button when no answer is planned.
class MessageBoxes : public QObject {
 public:
  MessageBoxes() {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
    timer_.start();
  }
  QStringList seen;
  QStringList answers;

 private:
  void poll() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return;
    seen << box->windowTitle() + ": " + box->text();
    const QString press = answers.isEmpty() ? QString() : answers.takeFirst();
    for (QAbstractButton* b : box->buttons())
      if (press.isEmpty() || b->text() == press) {
        b->click();
        return;
      }
  }
  QTimer timer_;
};
