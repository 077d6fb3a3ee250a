// What the window tests share: message boxes answered as they appear, and
// screenshots when QUIRANA_SHOTS names a folder.
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace quirana::testing {

// Every message box is noted ("caption|text") and answered with the button
// of the next planned answer ("Sim", "Não"), or its first button when none is
// planned.
struct Boxes {
  QStringList texts;
  QStringList answers;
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
        const QString press = answers.isEmpty() ? QString() : answers.takeFirst();
        QAbstractButton* chosen = box->buttons().value(0);
        for (QAbstractButton* b : box->buttons())
          if (b->text() == press) chosen = b;
        chosen->click();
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
