/*
 * Checks the wait window, the indicator that drives it, and FormBackShowModal, which shows a
 * dialog over a backdrop window. Level dialogs nest from their showEvent, each opening the next
 * one over another backdrop, to show that five backdrops stack and a sixth request answers 0.
 * Rejecting records the single backdrop it sees and its opacity. init checks before each test that
 * no override cursor was left behind.
 */
#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <QtTest>

#include <thread>

#include "common/ui/backdrop.hpp"
#include "common/ui/wait_window.hpp"

using namespace quirana;

namespace {

// Collects the visible top-level TFrmFundo windows, i.e. the backdrops currently shown.
QList<TFrmFundo*> visibleBackdrops() {
  QList<TFrmFundo*> found;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* b = qobject_cast<TFrmFundo*>(w); b && b->isVisible()) found.append(b);
  return found;
}

// A target that, once shown, opens the next level over another backdrop and
// then closes with its own code (10 + level). The chain ends when no backdrop
// is left.
class Level : public QDialog {
 public:
  // One Trace is shared by reference across every level of a chain.
  struct Trace {
    QList<int> results;  // what each nested FormBackShowModal answered, deepest first
    QStringList backdropsWhenRefused;
    QRect backdropGeometry;
  };
  Level(int level, Trace& trace) : level_(level), trace_(trace) {}

 protected:
  void showEvent(QShowEvent* event) override {
    QDialog::showEvent(event);
    // Deferred so that this dialog is shown and its modal loop is running before the next level
    // opens.
    QTimer::singleShot(0, this, [this] {
      Level next(level_ + 1, trace_);
      const int result = FormBackShowModal(&next);
      // A 0 here means no backdrop level was free, so the backdrops then visible and their
      // geometry are recorded.
      if (result == 0) {
        for (TFrmFundo* b : visibleBackdrops()) trace_.backdropsWhenRefused.append(b->objectName());
        trace_.backdropsWhenRefused.sort();
        trace_.backdropGeometry = visibleBackdrops().value(0)->geometry();
      }
      trace_.results.append(result);
      // Closing with 10 + level lets the caller see, for example, 12 from level 2.
      done(10 + level_);
    });
  }

 private:
  int level_;
  Trace& trace_;
};

// Notes what it sees when shown, then closes with a zero result.
class Rejecting : public QDialog {
 public:
  int backdrops = -1;
  qreal opacity = 1.0;

 protected:
  void showEvent(QShowEvent* event) override {
    QDialog::showEvent(event);
    // Deferred until shown, then rejected so that FormBackShowModal returns 0.
    QTimer::singleShot(0, this, [this] {
      backdrops = visibleBackdrops().size();
      opacity = visibleBackdrops().value(0)->windowOpacity();
      reject();
    });
  }
};

}  // namespace

class TestWaitWindow : public QObject {
  Q_OBJECT
 private slots:
  void init() { QCOMPARE(QGuiApplication::overrideCursor(), nullptr); }

  void captionsAndDefaults() {
    TFrmAguarde w;
    QCOMPARE(w.windowTitle(), QString("Aguarde...."));
    QCOMPARE(w.findChild<QLabel*>("lblTitulo")->text(), QString("  Aguarde..."));
    QCOMPARE(w.findChild<QLabel*>("LblAviso")->text(), QString());
    QCOMPARE(w.findChild<QProgressBar*>("progresso"), w.progresso);
    QVERIFY(w.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(w.windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(w.windowOpacity() < 1.0);
  }

  void waitCursorOnlyWhileShown() {
    {
      TFrmAguarde w;
      QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
      w.show();
      QVERIFY(QGuiApplication::overrideCursor());
      QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
      // One hide after two shows clears the cursor, which shows the second show did not push it
      // again.
      w.show();  // showing twice does not stack the cursor
      w.hide();
      QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
      w.show();
      QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    // Freed while shown.
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
  }

  void centredOnTheScreen() {
    TFrmAguarde w;
    w.show();
    QCOMPARE(w.geometry().center(), w.screen()->geometry().center());
  }

  void indicatorDrivesTheWindow() {
    WaitWindowIndicator wait;
    QCOMPARE(wait.window(), nullptr);
    wait.open("Aguarde: Verificando Inconsistências.", "Movimento de Indicador.", 3);
    QVERIFY(wait.window() && wait.window()->isVisible());
    QCOMPARE(wait.window()->lblTitulo->text(), QString("Aguarde: Verificando Inconsistências."));
    QCOMPARE(wait.window()->LblAviso->text(), QString("Movimento de Indicador."));
    QCOMPARE(wait.window()->progresso->maximum(), 3);
    QCOMPARE(wait.window()->progresso->value(), 0);
    wait.advance();
    wait.advance();
    QCOMPARE(wait.window()->progresso->value(), 2);
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    wait.close();
    QCOMPARE(wait.window(), nullptr);
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    wait.advance();  // nothing open: ignored
  }

  void indicatorFromAWorkerThread() {
    WaitWindowIndicator wait;
    std::thread worker([&] {
      wait.open("Aguarde: Verificando Inconsistências.", "Consolidação LOA.", 5);
      for (int i = 0; i < 4; ++i) wait.advance();
    });
    worker.join();
    // QTRY is needed because changes made from the worker reach the window only once the GUI
    // thread's event loop runs.
    QTRY_VERIFY(wait.window() && wait.window()->progresso->value() == 4);
    QCOMPARE(wait.window()->LblAviso->text(), QString("Consolidação LOA."));
    std::thread closer([&] { wait.close(); });
    closer.join();
    QTRY_COMPARE(wait.window(), nullptr);
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
  }

  void backdropsNestFiveDeepAndTheSixthAnswersZero() {
    // A second round shows that all five levels were released after the first.
    for (int round = 0; round < 2; ++round) {  // the levels are free again afterwards
      Level::Trace trace;
      Level first(1, trace);
      QCOMPARE(FormBackShowModal(&first), 11);
      // Deepest first: level 6 got 0, levels 5 to 2 got 15 to 12, and level 1 returns 11 to the
      // test.
      QCOMPARE(trace.results, (QList<int>{0, 15, 14, 13, 12}));
      QCOMPARE(trace.backdropsWhenRefused,
               (QStringList{"FrmFundo", "FrmFundo2", "FrmFundo3", "FrmFundo4", "FrmFundo5"}));
      // The backdrop covers the primary screen's available geometry, not its full geometry.
      QCOMPARE(trace.backdropGeometry, QGuiApplication::primaryScreen()->availableGeometry());
      QVERIFY(visibleBackdrops().isEmpty());
    }
  }

  void aRejectedTargetClosesItsBackdrop() {
    Rejecting target;
    QCOMPARE(FormBackShowModal(&target), 0);
    QCOMPARE(target.backdrops, 1);
    QVERIFY(target.opacity < 0.8 && target.opacity > 0.7);
    QVERIFY(visibleBackdrops().isEmpty());
    // A null target returns 0.
    QCOMPARE(FormBackShowModal(nullptr), 0);
  }
};

QTEST_MAIN(TestWaitWindow)
#include "test_wait_window.moc"
