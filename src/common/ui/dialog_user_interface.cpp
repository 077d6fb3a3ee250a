#include "common/ui/dialog_user_interface.hpp"

#include <QMessageBox>
#include <QPushButton>
#include <QThread>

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
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return shown;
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
      box.setEscapeButton(box.addButton(QStringLiteral("Não"), QMessageBox::NoRole));
    } else {
      box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    }
    box.exec();
    yes = question && box.clickedButton() == yesButton;
  };
  if (QThread::currentThread() == thread())
    work();
  else
    QMetaObject::invokeMethod(this, work, Qt::BlockingQueuedConnection);
  return yes;
}

}  // namespace quirana
