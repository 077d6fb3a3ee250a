/*
 * Tests the monthly file generator window on a demo installation. It covers entity, month and
 * folder choices with their presets, an entity lacking its court code, a run followed by a
 * cancelled run, files whose writer is missing, and closing during a run. openWindow() builds the
 * window over a writer table, the real one unless a test passes a trimmed copy, and waits for
 * ready. checkedFiles() lists the selected names and rowOf() finds a result row by file name. Long
 * runs are held at their first row by a direct connection to the observer's rowProgress plus a
 * semaphore, so a test can act while the worker waits.
 */
#include <QApplication>
#include <QDesktopServices>
#include <QScrollBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QSemaphore>
#include <QTabBar>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "generator/ui/gera_arquivos.hpp"
#include "generator/ui/state_pictures.hpp"
#include "records/writers.hpp"
#include "support/installation.hpp"
#include "support/message_boxes.hpp"

using namespace quirana;

namespace {

using testing::Boxes;
using testing::shot;

std::unique_ptr<TFrmGeraArquivos> openWindow(TDM& dm,
                                             const generator::WriterTable& writers = records::writerTable()) {
  auto w = std::make_unique<TFrmGeraArquivos>(dm, writers);
  QSignalSpy ready(w.get(), &TFrmGeraArquivos::ready);
  w->resize(1100, 700);
  w->show();
  if (!ready.count()) ready.wait(20000);
  return w;
}

QStringList checkedFiles(TFrmGeraArquivos& w) {
  QStringList out;
  for (const auto& [name, checked] : w.selection().table())
    if (checked) out << QString::fromStdString(name);
  return out;
}

int rowOf(TFrmGeraArquivos& w, const QString& arq) {
  for (int r = 0; r < w.ILst->rowCount(); ++r)
    if (w.ILst->item(r, 0)->text() == arq) return r;
  return -1;
}

}  // namespace

// Stands in for the desktop's default application.
class UrlCatcher : public QObject {
  Q_OBJECT
 public:
  QList<QUrl> urls;
 public slots:
  // This is a slot because QDesktopServices::setUrlHandler invokes it by the name "open".
  void open(const QUrl& url) { urls << url; }
};

class TestGeneratorWindow : public QObject {
  Q_OBJECT
 private slots:
  void choicesFolderAndPresets() {
    testing::Installation inst(true);
    Boxes boxes;
    auto w = openWindow(inst.dm());
    QVERIFY(boxes.texts.isEmpty());
    QCOMPARE(w->CbEntidade->count(), 3);
    QCOMPARE(w->CbEntidade->itemText(0), QString("001 - PREFEITURA MUNICIPAL DE VILA QUIRANA"));
    QCOMPARE(w->CbMes->count(), 12);
    // There are twelve months here, with no opening entry as the checker window has.
    QCOMPARE(w->CbMes->currentText(), QString("01 - Janeiro "));
    QVERIFY(w->PgcGerador->tabBar()->isHidden());
    const char sep = inst.dm().config().separator();
    const QString root = QString::fromStdString(inst.dm().VarLocalServidor);
    // The folder is the root, the entity code and the year-month, each closed by the separator, so
    // January 2013 gives root + "001" + sep + "201301" + sep.
    QCOMPARE(w->EdPasta->text(), root + "001" + sep + "201301" + sep);
    // Index 9 is October, so the folder becomes 201310 and is created on disk.
    w->CbMes->setCurrentIndex(9);
    QCOMPARE(w->EdPasta->text(), root + "001" + sep + "201310" + sep);
    QVERIFY(std::filesystem::is_directory(w->EdPasta->text().toStdString()));

    QCOMPARE(w->CkArquivos->topLevelItemCount(), 11);
    QCOMPARE(w->CkArquivos->topLevelItem(0)->text(0), QString("TABELAS CADASTRAIS"));
    QVERIFY(w->fileNode("PessoaAM")->text(0).startsWith("PessoaAM | "));
    QCOMPARE(w->fileNode("Acao")->checkState(0), Qt::Checked);

    // The chamber does not send the plan's programs and actions.
    w->CbEntidade->setCurrentIndex(1);
    // With the chamber chosen (index 1), unticking and reticking all applies its preset, in which
    // Acao stays unticked.
    w->CkTodos->setChecked(false);
    QVERIFY(checkedFiles(*w).isEmpty());
    w->CkTodos->setChecked(true);
    QCOMPARE(w->fileNode("Acao")->checkState(0), Qt::Unchecked);
    QCOMPARE(w->fileNode("PessoaAM")->checkState(0), Qt::Checked);
    // Closing (Encerramento) narrows the selection to just two files.
    w->CkEncerramento->setChecked(true);
    QCOMPARE(checkedFiles(*w), QStringList({"DiarioContabilidade", "MovimentoContabilMensal"}));
    // A single node follows the user.
    w->fileNode("LeiAto")->setCheckState(0, Qt::Checked);
    QVERIFY(w->selection().checked("LeiAto"));

    // Package type 1 locks the all box, presets 18 files and shows the procurement button
    // disabled; returning to type 0 clears the selection.
    w->CbTipoPacote->setCurrentIndex(1);
    QVERIFY(!w->BtnLicitacoes->isHidden());
    QVERIFY(!w->BtnLicitacoes->isEnabled());
    QVERIFY(w->BtnLicitacoes->toolTip().contains("Ainda não disponível"));
    QVERIFY(!w->CkTodos->isChecked());
    QVERIFY(!w->CkTodos->isEnabled());
    QCOMPARE(checkedFiles(*w).size(), 18);
    QVERIFY(w->selection().checked("SituacaoLicitacao"));
    w->CbTipoPacote->setCurrentIndex(0);
    QVERIFY(w->BtnLicitacoes->isHidden());
    QVERIFY(w->CkTodos->isEnabled());
    QVERIFY(checkedFiles(*w).isEmpty());

    // Closing keeps the folder settings.
    w->CkPastaAutomatica->setChecked(false);
    w->EdPasta->setText("/tmp/remessa/");
    // Escape closes the window, and closing saves PASTAAUTOMATICA as "N" and PASTACAMINHO, which a
    // new window reads back.
    QTest::keyClick(w->BtnGerar, Qt::Key_Escape);
    QVERIFY(!w->isVisible());
    QCOMPARE(inst.dm().config().setting("PASTAAUTOMATICA"), std::string("N"));
    QCOMPARE(inst.dm().config().setting("PASTACAMINHO"), std::string("/tmp/remessa/"));
    auto again = openWindow(inst.dm());
    QVERIFY(!again->CkPastaAutomatica->isChecked());
    QCOMPARE(again->EdPasta->text(), QString("/tmp/remessa/"));
  }

  void entityWithoutCourtCodeStopsTheListAndTheMarkerShowsSql() {
    testing::Installation inst(true);
    // The second entity loses its court code, and an empty tce_debug.config in the installation
    // folder makes the SQL tab appear.
    inst.db().execute("UPDATE TABEMPRESA SET CODAUDESP = NULL WHERE EMPRESA = 2");
    std::ofstream(inst.folder() / "tce_debug.config") << "";
    Boxes boxes;
    auto w = openWindow(inst.dm());
    QCOMPARE(boxes.texts, QStringList({"Atenção|A entidade CÂMARA MUNICIPAL DE VILA QUIRANA não possui código do TCE "
                                       "informado em seu cadastro. \n Verifique em Parâmetros, Config. da Entidade!"}));
    // Loading stops at that entity, so only the first is listed and none is selected.
    QCOMPARE(w->CbEntidade->count(), 1);
    QCOMPARE(w->CbEntidade->currentIndex(), -1);
    QVERIFY(!w->PgcGerador->tabBar()->isHidden());
    QCOMPARE(w->PgcGerador->tabText(1), QString("SQL"));
  }

  void generateThenCancel() {
    testing::Installation inst(true);
    Boxes boxes;
    auto w = openWindow(inst.dm());
    shot(w.get(), "generator-before.png");
    QSignalSpy running(w.get(), &TFrmGeraArquivos::runningChanged);

    w->CbMes->setCurrentIndex(2);
    w->CkTodos->setChecked(false);
    w->fileNode("PessoaAM")->setCheckState(0, Qt::Checked);
    w->fileNode("LeiAto")->setCheckState(0, Qt::Checked);
    w->BtnGerar->click();
    // There is exactly one change, to true, right after the click, because the run goes on in the
    // background.
    QCOMPARE(running.count(), 1);
    QCOMPARE(running.at(0).at(0).toBool(), true);
    QVERIFY(!w->CbEntidade->isEnabled());
    QVERIFY(!w->BtnGerar->isEnabled());
    QVERIFY(w->BtnCancelar->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(!w->running(), 60000);
    QCOMPARE(running.last().at(0).toBool(), false);
    QVERIFY(w->CbEntidade->isEnabled());
    QVERIFY(boxes.texts.last().startsWith("Atenção|Arquivo"));
    const int pessoa = rowOf(*w, "PessoaAM.txt");
    QVERIFY(pessoa >= 0);
    // The result columns are 1 for status, 2 for module, 3 for line count and 5 for size in Kb.
    QCOMPARE(w->ILst->item(pessoa, 1)->text(), QString("Concluído!"));
    QCOMPARE(w->ILst->item(pessoa, 2)->text(), QString("Cadastros"));
    QVERIFY(w->ILst->item(pessoa, 3)->text().toInt() > 0);
    QVERIFY(w->ILst->item(pessoa, 5)->text().endsWith(" Kb"));
    // An unselected file still gets a row, but with no count and no file on disk.
    QVERIFY(rowOf(*w, "Orgao.txt") >= 0);  // not selected: "Não Gerado"
    QVERIFY(w->ILst->item(rowOf(*w, "Orgao.txt"), 3)->text().isEmpty());
    const QString folder = w->EdPasta->text();
    // Index 2 is March, so the folder ends in 201303.
    QVERIFY(folder.endsWith("201303" + QString(inst.dm().config().separator())));
    QVERIFY(QFileInfo::exists(folder + "PessoaAM.txt"));
    QVERIFY(!QFileInfo::exists(folder + "Orgao.txt"));
    shot(w.get(), "generator-after.png");

    // The "SQL" tab holds each file's query; a double click opens the file
    // in the configured editor, with the path as a single argument.
    QVERIFY(w->MemoSQL->toPlainText().contains("--############ (PessoaAM.txt) ############"));
    testing::TempFolder editorFolder;
    const std::filesystem::path editor = editorFolder / "editor";
    const std::filesystem::path seen = editorFolder / "seen";
    // The script writes its argument count and first argument as "$#|$1", so "1|<path>" proves the
    // path arrived as one argument.
    std::ofstream(editor) << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" << seen.string() << "'\n";
    // owner_all makes the script executable.
    std::filesystem::permissions(editor, std::filesystem::perms::owner_all);
    inst.dm().config().setSetting("BLOCO_NOTAS", editor.string());
    emit w->ILst->cellDoubleClicked(pessoa, 0);
    // The editor starts asynchronously, so the test waits until it has written its file.
    QTRY_VERIFY_WITH_TIMEOUT(std::filesystem::exists(seen) && std::filesystem::file_size(seen) > 0, 10000);
    std::ifstream in(seen);
    std::string args((std::istreambuf_iterator<char>(in)), {});
    QCOMPARE(QString::fromStdString(args), "1|" + folder + "PessoaAM.txt");

    // Everything, held at its first file until "Cancela&r" has been pressed.
    w->CkTodos->setChecked(true);
    auto* observer = w->findChild<QueuedRunObserver*>();
    QSemaphore release;
    std::atomic<bool> held{false};
    // A direct connection runs this on the worker thread that emits rowProgress. exchange() lets
    // only the first call block on the semaphore, so the run stops at its first row until
    // release().
    auto hold = connect(
        observer, &QueuedRunObserver::rowProgress, observer,
        [&](int) {
          if (held.exchange(true)) return;
          release.acquire();
        },
        Qt::DirectConnection);
    boxes.texts.clear();
    w->BtnGerar->click();
    QTRY_VERIFY_WITH_TIMEOUT(held.load(), 30000);
    QTRY_VERIFY(w->ILst->rowCount() > 0);
    QTRY_VERIFY(w->ILst->findChild<QProgressBar*>("PB") != nullptr);
    shot(w.get(), "generator-during.png");
    QVERIFY(!w->CkTodos->isEnabled());
    QTest::keyClick(w->ILst, Qt::Key_Escape);  // "Cancela&r" answers Escape
    // The cancel is only noted while the worker is held, and takes effect once release() lets the
    // worker go.
    QVERIFY(w->running());
    release.release();
    QTRY_VERIFY_WITH_TIMEOUT(!w->running(), 60000);
    // The lambda refers to this test's locals by reference, so it is disconnected before they go
    // out of scope.
    disconnect(hold);
    QVERIFY(boxes.texts.contains("Atenção|Progresso Cancelado"));
    QVERIFY(boxes.texts.last().startsWith("Atenção|Arquivo(s) gerado(s) com erro(s)!"));
    // There are fewer rows than a full list because the run stopped early.
    QVERIFY(w->ILst->rowCount() < 20);
    QVERIFY(w->CbEntidade->isEnabled());
    QVERIFY(w->isVisible());  // a cancel never closes the window
    shot(w.get(), "generator-cancelled.png");
  }

  // The generator's column in the main window is about 820 pixels wide on
  // every screen: the whole result row shows there without scrolling. The
  // table of writers here lacks two that the catalogue lists.
  void filesWithoutWriterGetNotGeneratedRowsAndTheRowFitsTheColumn() {
    testing::Installation inst(true);
    Boxes boxes;
    generator::WriterTable writers = records::writerTable();
    // Both files stay in the catalogue but now have no writer.
    writers.erase("FolhaXEmpenho");
    writers.erase("FolhaXPagamento");
    auto w = openWindow(inst.dm(), writers);
    // This width is just under the main window's 820-pixel column.
    w->resize(819, 640);
    w->CbMes->setCurrentIndex(2);
    w->CkTodos->setChecked(false);
    w->fileNode("Orgao")->setCheckState(0, Qt::Checked);
    w->fileNode("FolhaXEmpenho")->setCheckState(0, Qt::Checked);
    w->fileNode("FolhaXPagamento")->setCheckState(0, Qt::Checked);
    w->BtnGerar->click();
    QTRY_VERIFY_WITH_TIMEOUT(!w->running(), 60000);
    // The closing box must report the two files left out, not success.
    QVERIFY(!boxes.texts.last().contains("sucesso"));
    QVERIFY2(boxes.texts.last().contains("2 arquivos selecionados não foram gerados"), qPrintable(boxes.texts.last()));
    for (const QString arq : {"FolhaXEmpenho.txt", "FolhaXPagamento.txt"}) {
      const int row = rowOf(*w, arq);
      QVERIFY2(row >= 0, qPrintable(arq));
      QCOMPARE(w->ILst->item(row, 1)->text(), QString("Sem gerador"));
      QCOMPARE(w->ILst->item(row, 2)->text(), QString("Folha de Pagamento"));
      QVERIFY(w->ILst->item(row, 3)->text().isEmpty());
      // The icon is compared as an image against the not-generated picture.
      QCOMPARE(w->ILst->item(row, 0)->icon().pixmap(16, 16).toImage(),
               filePicture(generator::FilePicture::NotGenerated).pixmap(16, 16).toImage());
    }
    const int orgao = rowOf(*w, "Orgao.txt");
    QCOMPARE(w->ILst->item(orgao, 1)->text(), QString("Concluído!"));
    QVERIFY(w->ILst->item(orgao, 3)->textAlignment() & Qt::AlignRight);
    QVERIFY(w->ILst->item(orgao, 5)->textAlignment() & Qt::AlignRight);
    // Lets the layout settle before the scroll bar's range is read; a maximum of 0 means no
    // horizontal scrolling.
    QTest::qWait(50);
    QCOMPARE(w->ILst->horizontalScrollBar()->maximum(), 0);
    // The list below the selection.
    QVERIFY(w->ILst->mapTo(w.get(), QPoint()).y() > w->CkArquivos->mapTo(w.get(), QPoint(0, w->CkArquivos->height())).y());
    shot(w.get(), "generator-not-generated-819.png");

    // Without an editor chosen, a double click hands the file to the
    // system's default application.
    UrlCatcher opened;
    QDesktopServices::setUrlHandler("file", &opened, "open");
    // An empty BLOCO_NOTAS means no editor is set, so the file URL goes to QDesktopServices, where
    // opened catches it.
    inst.dm().config().setSetting("BLOCO_NOTAS", "");
    emit w->ILst->cellDoubleClicked(orgao, 0);
    // Removed before opened is destroyed.
    QDesktopServices::unsetUrlHandler("file");
    QCOMPARE(opened.urls, QList<QUrl>({QUrl::fromLocalFile(QDir(w->EdPasta->text()).filePath("Orgao.txt"))}));
  }

  void closingDuringARunCancelsItFirst() {
    testing::Installation inst(true);
    Boxes boxes;
    auto w = openWindow(inst.dm());
    auto* observer = w->findChild<QueuedRunObserver*>();
    QSemaphore release;
    std::atomic<bool> held{false};
    connect(
        observer, &QueuedRunObserver::rowProgress, observer,
        [&](int) {
          if (held.exchange(true)) return;
          release.acquire();
        },
        Qt::DirectConnection);
    // Uses the default selection, and the run is held at its first row by the connection above.
    w->BtnGerar->click();
    QTRY_VERIFY_WITH_TIMEOUT(held.load(), 30000);
    // close() is refused while running: it returns false, cancels the run and keeps the window
    // open; once the worker is released the run ends and the window closes itself.
    QVERIFY(!w->close());
    QVERIFY(w->isVisible());
    release.release();
    QTRY_VERIFY_WITH_TIMEOUT(!w->running(), 60000);
    QTRY_VERIFY(!w->isVisible());
    QVERIFY(boxes.texts.contains("Atenção|Progresso Cancelado"));
  }
};

QTEST_MAIN(TestGeneratorWindow)
#include "test_generator_window.moc"
