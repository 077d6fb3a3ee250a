/*
 * Checks DialogUserInterface's show() and ask(): the caption, the icon mapped to QMessageBox's
 * icon, plain text with line breaks, the Sim/Não buttons and the answer. It also checks that ask()
 * from a worker thread waits for the answer given on the GUI thread. answerNextBox() is armed
 * before each call and polls from whatever event loop is spinning, either the box's modal run or
 * QTRY_VERIFY. It copies what it sees into Seen and presses one button.
 */
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <functional>
#include <thread>

#include "common/ui/dialog_user_interface.hpp"

using namespace quirana;

namespace {

struct Seen {
  QString title, text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  Qt::TextFormat format = Qt::AutoText;
  QStringList buttons;
};

// Waits for the next message box, notes it and presses the named button.
void answerNextBox(Seen& seen, const QString& press) {
  auto poll = std::make_shared<std::function<void()>>();
  *poll = [&seen, press, poll] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) {
      QTimer::singleShot(5, *poll);
      return;
    }
    seen.title = box->windowTitle();
    seen.text = box->text();
    seen.icon = box->icon();
    seen.format = box->textFormat();
    for (QAbstractButton* b : box->buttons()) {
      seen.buttons.append(b->text());
      // Every button is noted, but only the one whose text equals press is clicked, so an unknown
      // name leaves the box open.
      if (b->text() == press) b->click();
    }
    *poll = nullptr;
  };
  QTimer::singleShot(0, *poll);
}

}  // namespace

class TestDialogUserInterface : public QObject {
  Q_OBJECT
 private slots:
  void showUsesCaptionIconAndPlainTextWithLineBreaks() {
    DialogUserInterface ui;
    Seen seen;
    answerNextBox(seen, "OK");
    ui.show({"Erro", "Atenção!!! \r\rViolação <b>PK_X</b>\r\nfim", Icon::Error});
    QCOMPARE(seen.title, QString("Erro"));
    // "\r\r" becomes two line breaks and "\r\n" becomes one, and <b> stays literal because the
    // format is plain text.
    QCOMPARE(seen.text, QString("Atenção!!! \n\nViolação <b>PK_X</b>\nfim"));
    QCOMPARE(seen.icon, QMessageBox::Critical);
    QCOMPARE(seen.format, Qt::PlainText);
    QCOMPARE(seen.buttons, QStringList{"OK"});
  }

  void askAnswersWithSimAndNao_data() {
    QTest::addColumn<QString>("press");
    QTest::addColumn<bool>("answer");
    QTest::newRow("Sim") << "Sim" << true;
    QTest::newRow("Não") << "Não" << false;
  }
  void askAnswersWithSimAndNao() {
    QFETCH(QString, press);
    QFETCH(bool, answer);
    DialogUserInterface ui;
    Seen seen;
    answerNextBox(seen, press);
    QCOMPARE(ui.ask({"Confirmação", "Deseja continuar?", Icon::Question}), answer);
    QCOMPARE(seen.icon, QMessageBox::Question);
    QCOMPARE(seen.buttons.size(), 2);
    QVERIFY(seen.buttons.contains("Sim") && seen.buttons.contains("Não"));
  }

  void aWorkerThreadWaitsForTheAnswer() {
    DialogUserInterface ui;
    Seen seen;
    answerNextBox(seen, "Sim");
    std::atomic<bool> answered{false};
    bool answer = false;
    std::thread worker([&] {
      answer = ui.ask({"Atenção", "Gerar de novo?", Icon::Warning});
      answered = true;
    });
    // QTRY_VERIFY spins the GUI event loop, which lets the box appear and the poll answer it;
    // until then the worker stays blocked inside ask().
    QTRY_VERIFY(answered);
    worker.join();
    QVERIFY(answer);
    QCOMPARE(seen.icon, QMessageBox::Warning);
  }
};

QTEST_MAIN(TestDialogUserInterface)
#include "test_dialog_user_interface.moc"
