// What the window tests share: the message boxes a window shows, noted and
// answered, and its picture for the eye.
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace quirana::testing {

// Every message box is noted and answered with its first button.
struct Boxes {
  QStringList texts;
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);
  Boxes() {
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [this, poll, weak = std::weak_ptr<bool>(alive)] {
      if (weak.expired()) {
        *poll = nullptr;
        return;
      }
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); box && box->isVisible()) {
        texts << box->windowTitle() + "|" + box->text();
        box->buttons().value(0)->click();
      }
      QTimer::singleShot(5, *poll);
    };
    QTimer::singleShot(0, *poll);
  }
};

inline void shot(QWidget* w, const QString& name) {
  const QByteArray folder = qgetenv("QUIRANA_SHOTS");
  if (folder.isEmpty()) return;
  QTest::qWait(150);  // pending layouts first
  w->grab().save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + name);
}

}  // namespace quirana::testing
