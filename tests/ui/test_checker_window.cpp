/*
 * Drives the inconsistency-check window over a demo installation: its opening choices, a full
 * check of March, and a cancel pressed between two checks. openWindow() shows the window and waits
 * for its ready signal, and rows() turns the result tree into "caption | tooltip" strings.
 * logFile() names a module's saved log in the year folder. A Boxes created before each window
 * records and answers every message box, so the tests can assert exactly which boxes appeared and
 * in what order.
 */
#include <QtTest>

#include <filesystem>
#include <memory>

#include "generator/ui/inconsistencia.hpp"
#include "support/installation.hpp"
#include "support/window_test.hpp"
#include "validation/error_log.hpp"

using namespace quirana;

namespace {

using testing::Boxes;
using testing::shot;

std::unique_ptr<TFrmInconsistencia> openWindow(TDM& dm) {
  auto w = std::make_unique<TFrmInconsistencia>(dm);
  // The spy exists before show(), so a ready emitted during show() is counted and the wait below
  // is skipped.
  QSignalSpy ready(w.get(), &TFrmInconsistencia::ready);
  w->show();
  if (!ready.count()) ready.wait(20000);
  return w;
}

QStringList rows(TFrmInconsistencia& w) {
  QStringList out;
  for (int i = 0; i < w.Lista->topLevelItemCount(); ++i)
    out << w.Lista->topLevelItem(i)->text(0) + " | " + w.Lista->topLevelItem(i)->toolTip(0);
  return out;
}

std::filesystem::path logFile(TDM& dm, const std::string& code) {
  // For code "CON" this is ERROLOG_CON.XML inside the folder that CaminhoDB("D") returns.
  return std::filesystem::path(dm.config().CaminhoDB("D")) / ("ERROLOG_" + code + ".XML");
}

}  // namespace

class TestCheckerWindow : public QObject {
  Q_OBJECT
 private slots:
  void checksTheDemosMarch() {
    testing::Installation inst(true);
    Boxes boxes;
    auto w = openWindow(inst.dm());
    // Nothing may pop up while the window loads.
    QVERIFY(boxes.texts.isEmpty());
    QCOMPARE(w->windowTitle(), QString("Verificar Inconsistências"));
    QCOMPARE(w->cbent->count(), 3);
    QCOMPARE(w->cbent->currentText(), QString("001 - PREFEITURA MUNICIPAL DE VILA QUIRANA"));
    QCOMPARE(w->CbMes->count(), 13);
    // Index 0 is the opening of the exercise, so index n is month n and the list holds 13 entries.
    QCOMPARE(w->CbMes->currentText(), QString("00 - Abertura de Exercício"));
    QCOMPARE(w->CbMes->itemText(12), QString("12 - Dezembro"));
    QStringList boxTexts;
    for (const char* name : {"CkCad", "CkPla", "CkCon", "CkPat", "CkObr", "CkLic", "CkTes"}) {
      auto* box = w->findChild<QCheckBox*>(name);
      QVERIFY2(box, name);
      QVERIFY2(box->isChecked(), name);
      boxTexts << box->text();
    }
    QCOMPARE(boxTexts, QStringList({"Cadastrais", "Planejamento", "Contábil", "Patrimônio", "Obras", "Licitação",
                                    "Tesouraria"}));
    QVERIFY(!w->BtnCancel->isEnabled());
    shot(w.get(), "checker-before.png");

    // Index 3 is "03", which is March.
    w->CbMes->setCurrentIndex(3);
    QSignalSpy finished(w.get(), &TFrmInconsistencia::finished);
    QTest::mouseClick(w->BtnOk, Qt::LeftButton);
    // These states must hold right after the click, so the check is still running in the
    // background when BtnOk's handler returns.
    QVERIFY(w->running());
    QVERIFY(!w->BtnOk->isEnabled());
    QVERIFY(!w->BtnSair->isEnabled());
    QVERIFY(w->BtnCancel->isEnabled());
    QVERIFY(finished.wait(60000));
    // There is one row per checked module, and all seven boxes are checked at start.
    QCOMPARE(rows(*w), QStringList({"Módulo Planejamento | Erros Encontrados", "Módulo Cadastro | Sem Erros",
                                    "Módulo Licitação | Sem Erros", "Módulo Patrimônio | Sem Erros",
                                    "Módulo Contábil | Erros Encontrados", "Módulo Obras | Erros Encontrados",
                                    "Módulo Tesouraria | Erros Encontrados"}));
    QCOMPARE(boxes.texts,
             QStringList({"Atenção|Inconsistências encontradas!\nVerifique o relatório de Log de erros."}));
    QVERIFY(w->BtnOk->isEnabled());
    QVERIFY(!w->BtnCancel->isEnabled());
    shot(w.get(), "checker-after.png");
  }

  // The cancel pressed while a check runs takes effect before the next one:
  // the module under way adds no row and keeps its earlier log file.
  void cancelBetweenChecks() {
    testing::Installation inst(true);
    // The year folder may not exist yet, and the earlier log has to be saved into it.
    std::filesystem::create_directories(inst.dm().config().CaminhoDB("D"));
    ErrorLog earlier;
    // This is one entry with a known text; if the cancelled module rewrote its log, the entry
    // would be gone.
    earlier.Log("Empenho", "de antes", "", 1);
    earlier.save(logFile(inst.dm(), "CON"));
    Boxes boxes;
    auto w = openWindow(inst.dm());
    w->CbMes->setCurrentIndex(3);
    auto* observer = w->findChild<QueuedCheckObserver*>();
    QVERIFY(observer);
    // The worker waits while the window's thread presses the button.
    connect(
        observer, &QueuedCheckObserver::checkBegan, w.get(),
        [&](const QString& name) {
          if (name == "Convenio") {
            shot(w.get(), "checker-during.png");
            QTest::mouseClick(w->BtnCancel, Qt::LeftButton);
          }
        },
        Qt::BlockingQueuedConnection);
    QSignalSpy finished(w.get(), &TFrmInconsistencia::finished);
    QTest::mouseClick(w->BtnOk, Qt::LeftButton);
    QVERIFY(finished.wait(60000));
    // Only the four modules that finished before the cancel have rows.
    QCOMPARE(rows(*w), QStringList({"Módulo Planejamento | Erros Encontrados", "Módulo Cadastro | Sem Erros",
                                    "Módulo Licitação | Sem Erros", "Módulo Patrimônio | Sem Erros"}));
    // The cancel notice comes first, followed by the summary of the modules that did run.
    QCOMPARE(boxes.texts, QStringList({"Atenção|Análise cancelada pelo usuário!",
                                       "Atenção|Inconsistências encontradas!\nVerifique o relatório de Log de erros."}));
    ErrorLog kept;
    kept.load(logFile(inst.dm(), "CON"));
    QCOMPARE(kept.entries().size(), size_t{1});
    QCOMPARE(QString::fromStdString(kept.entries()[0].DESCRICAO), QString("de antes"));
    // There is no Tesouraria log at all, because that module never started.
    QVERIFY(!std::filesystem::exists(logFile(inst.dm(), "TES")));
  }
};

QTEST_MAIN(TestCheckerWindow)
#include "test_checker_window.moc"
