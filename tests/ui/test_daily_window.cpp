/*
 * Exercises the daily commitments window: its opening state, a run over 1 to 15 March 2013 with
 * the procurement node unticked, and a cancel during a run. openWindow() fixes the size, shows the
 * window and waits for ready. firstHalfOfMarch() points the output at a fresh "diario" folder,
 * sets both dates, and returns that folder for the file checks. Boxes records each message box so
 * the tests can read the last one.
 */
#include <QApplication>
#include <QMessageBox>
#include <QTabBar>
#include <QTimer>
#include <QtTest>

#include <filesystem>
#include <functional>
#include <memory>

#include "daily/ui/empenhos_web.hpp"
#include "generator/ui/state_pictures.hpp"
#include "support/installation.hpp"
#include "support/window_test.hpp"

using namespace quirana;

namespace {

using testing::Boxes;
using testing::shot;

std::unique_ptr<TFrmEmpenhosWeb> openWindow(TDM& dm) {
  auto w = std::make_unique<TFrmEmpenhosWeb>(dm);
  QSignalSpy ready(w.get(), &TFrmEmpenhosWeb::ready);
  w->resize(1000, 680);
  w->show();
  if (!ready.count()) ready.wait(20000);
  return w;
}

// The first half of March into a folder of the installation.
std::filesystem::path firstHalfOfMarch(TFrmEmpenhosWeb& w, testing::Installation& inst) {
  const std::filesystem::path folder = inst.folder() / "diario";
  std::filesystem::create_directories(folder);
  w.EdPasta->setText(QString::fromStdString(folder.string()));
  // These dates fall in 2013, the year the demo installation holds.
  w.INI->setDate(QDate(2013, 3, 1));
  w.FIM->setDate(QDate(2013, 3, 15));
  return folder;
}

}  // namespace

class TestDailyWindow : public QObject {
  Q_OBJECT
 private slots:
  void openingAndRun() {
    testing::Installation inst(true);
    Boxes boxes;
    auto w = openWindow(inst.dm());
    QCOMPARE(w->cbent->itemText(0), QString("001 - PREFEITURA MUNICIPAL DE VILA QUIRANA"));
    // The start date defaults to today.
    QCOMPARE(w->INI->date(), QDate::currentDate());
    QVERIFY(w->PgcGerador->tabBar()->isHidden());
    QCOMPARE(w->CkXML->topLevelItemCount(), 4);
    QCOMPARE(w->treeItem(20)->text(0), QString("EMPENHOS"));
    // Every file is ticked at start, 22 in all.
    QCOMPARE(w->tickedFiles().size(), size_t(22));
    QCOMPARE(w->CbTipo->currentText(), QString("ENVIO NORMAL"));

    // Without the procurement module: its row says so and no file is written.
    w->treeItem(22)->setCheckState(0, Qt::Unchecked);
    // Unticking node 22 removed three files, taking the count from 22 down to 19.
    QCOMPARE(w->tickedFiles().size(), size_t(19));
    const std::filesystem::path folder = firstHalfOfMarch(*w, inst);
    QSignalSpy finished(w.get(), &TFrmEmpenhosWeb::finished);
    // Cleared so that last() below is the box the run itself shows.
    boxes.texts.clear();
    QTest::mouseClick(w->BtnOk, Qt::LeftButton);
    QVERIFY(finished.wait(60000));
    QVERIFY(boxes.texts.last().startsWith("Atenção|Arquivo gerado com erro!"));
    // There is one row per module; the unticked one still gets a row, marked "Não Gerado".
    QCOMPARE(w->Lista->count(), 4);
    QCOMPARE(w->Lista->item(0)->text(), QString("Tabelas Cadastrais"));
    QCOMPARE(w->Lista->item(3)->text(), QString("Módulo Licitação"));
    QCOMPARE(w->Lista->item(3)->toolTip(), QString("Não Gerado"));
    QCOMPARE(w->Lista->item(2)->toolTip(), QString("Erros Encontrados"));
    // Errors found in a module do not stop its file from being written.
    QVERIFY(std::filesystem::exists(folder / "Empenho.txt"));
    QVERIFY(!std::filesystem::exists(folder / "Licitacao.txt"));
    QVERIFY(w->BtnOk->isEnabled());
    shot(w.get(), "gerador_diario.png");
  }

  void cancelStopsTheRun() {
    testing::Installation inst(true);
    Boxes boxes;
    auto w = openWindow(inst.dm());
    const std::filesystem::path folder = firstHalfOfMarch(*w, inst);
    QSignalSpy finished(w.get(), &TFrmEmpenhosWeb::finished);
    boxes.texts.clear();
    QTest::mouseClick(w->BtnOk, Qt::LeftButton);
    QVERIFY(w->running());
    QVERIFY(!w->BtnOk->isEnabled());
    // Pressed while running, Cancel stops the run but leaves the window open; the second press
    // below, when the window is idle, closes it.
    QTest::mouseClick(w->BtnCancel, Qt::LeftButton);
    QVERIFY(finished.wait(60000));
    QVERIFY(w->isVisible());
    QVERIFY(boxes.texts.contains(QString("Atenção|Progresso Cancelado")));
    // At least one module was never reached.
    QVERIFY(w->Lista->count() < 4);
    QVERIFY(!std::filesystem::exists(folder / "DescarteLicitacao.txt"));
    QTest::mouseClick(w->BtnCancel, Qt::LeftButton);
    QVERIFY(!w->isVisible());
  }
};

QTEST_MAIN(TestDailyWindow)
#include "test_daily_window.moc"
