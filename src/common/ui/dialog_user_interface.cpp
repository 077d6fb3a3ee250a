/*
 * Turns the engine's messages into QMessageBox dialogs. run builds and executes the box. On the
 * object's own thread it is called directly; from any other thread it goes there through a
 * blocking queued call, so the caller gets the answer only after the box is closed. displayText
 * and centreOverParent serve other windows too.
 */
#include "common/ui/dialog_user_interface.hpp"

#include <QMessageBox>
#include <QScreen>
#include <QPushButton>
#include <QThread>

#include <algorithm>

namespace quirana {
namespace {

QMessageBox::Icon boxIcon(Icon icon) {
  switch (icon) {
    case Icon::Warning: return QMessageBox::Warning;
    case Icon::Error: return QMessageBox::Critical;
    case Icon::Question: return QMessageBox::Question;
    case Icon::Information: break;
  }
  return QMessageBox::Information;
}

}  // namespace

QString displayText(const std::string& text) {
  QString shown = QString::fromStdString(text);
  // Pairs are replaced before lone CRs; the other order would turn each CR LF into two line
  // breaks.
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return shown;
}

void centreOverParent(QWidget* window) {
  const QWidget* parent = window->parentWidget();
  if (!parent) return;
  const QWidget* over = parent->window();
  // A window with no size of its own yet is first sized to its content, so the frame centred below
  // has its final size.
  if (!window->testAttribute(Qt::WA_Resized)) window->adjustSize();
  QRect frame = window->frameGeometry();
  frame.moveCenter(over->frameGeometry().center());
  // A window larger than its parent keeps its title bar reachable.
  if (const QScreen* screen = over->screen()) {
    const QRect area = screen->availableGeometry();
    // Only the top and left edges are clamped to the available area, so the title bar stays
    // reachable while the right and bottom may still run off.
    frame.moveTopLeft(QPoint(std::max(frame.left(), area.left()), std::max(frame.top(), area.top())));
  }
  window->move(frame.topLeft());
}

DialogUserInterface::DialogUserInterface(QWidget* parent) : QObject(parent), parent_(parent) {}

void DialogUserInterface::show(const Message& message) { run(message, false); }

bool DialogUserInterface::ask(const Message& question) { return run(question, true); }

bool DialogUserInterface::run(const Message& message, bool question) {
  bool yes = false;
  auto work = [&] {
    QMessageBox box(boxIcon(message.icon), QString::fromStdString(message.caption), displayText(message.text),
                    QMessageBox::NoButton, parent_);
    // Database texts may hold '<'; never read them as markup.
    box.setTextFormat(Qt::PlainText);
    QPushButton* yesButton = nullptr;
    if (question) {
      yesButton = box.addButton(QStringLiteral("Sim"), QMessageBox::YesRole);
      box.setDefaultButton(yesButton);
      // With "Não" as escape button, Esc or closing the box counts as no.
      box.setEscapeButton(box.addButton(QStringLiteral("Não"), QMessageBox::NoRole));
    } else {
      box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    }
    box.exec();
    yes = question && box.clickedButton() == yesButton;
  };
  // A blocking queued call to the object's own thread would wait forever, hence the direct call
  // there; the blocking wait is also what keeps the lambda's references to yes and message valid.
  if (QThread::currentThread() == thread())
    work();
  else
    QMetaObject::invokeMethod(this, work, Qt::BlockingQueuedConnection);
  return yes;
}

}  // namespace quirana
