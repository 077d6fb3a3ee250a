/*
 * Drives the main window through Qt Test against a demo installation, checking which command
 * groups and commands show for each year, what the exit button asks, how child and modal windows
 * open and close, and how the error-log report pages and searches. Message boxes are answered by a
 * timer poll started by answerBoxes, which records each box into a Seen and keeps running while
 * the returned token lives. Each test therefore holds that token in a scope around the action that
 * may raise a box. Shown builds the window, hands it the data module and waits for firstShowDone
 * before anything touches it. Tests that open a blocking modal dialog start their own polling
 * lambda before the click, because the click only returns once the poll has closed the dialog.
 */
#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSemaphore>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>

#include "registers/ui/caminho_notas.hpp"
#include "app/ui/main_window.hpp"
#include "common/ui/portuguese.hpp"
#include "generator/ui/gera_arquivos.hpp"
#include "generator/ui/inconsistencia.hpp"
#include "support/installation.hpp"
#include "support/window_test.hpp"
#include "validation/ui/log_report.hpp"

using namespace quirana;

namespace {

// Record of the boxes answered by answerBoxes. The text fields keep only the last box seen and
// count says how many were answered, so after several boxes a test sees the final one's texts.
struct Seen {
  QString title, text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QStringList buttons;
  QString defaultButton;
  int count = 0;
};

// Answers every message box that appears, pressing `press` (or the default
// button when empty), until `stop` is destroyed.
std::shared_ptr<bool> answerBoxes(Seen& seen, const QString& press = {}) {
  // The token handed back to the caller. The poll holds it only through a weak pointer, so
  // dropping the returned shared_ptr stops the polling at its next tick.
  auto alive = std::make_shared<bool>(true);
  // The poll lives in a shared std::function that captures its own shared_ptr, so each singleShot
  // can rearm a copy of it. The self-reference is broken by assigning nullptr once the token has
  // expired.
  auto poll = std::make_shared<std::function<void()>>();
  *poll = [&seen, press, poll, weak = std::weak_ptr<bool>(alive)] {
    if (weak.expired()) {
      *poll = nullptr;
      return;
    }
    // Only a visible QMessageBox that is the active modal widget is answered. Any other modal
    // dialog is left alone and the poll just rearms.
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); box && box->isVisible()) {
      seen.title = box->windowTitle();
      seen.text = box->text();
      seen.icon = box->icon();
      seen.buttons.clear();
      for (QAbstractButton* b : box->buttons()) seen.buttons.append(b->text());
      seen.defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
      ++seen.count;
      // The default button is the starting choice, and any button whose text equals press replaces
      // it. If there is neither a match nor a default, the first button is used.
      QAbstractButton* target = box->defaultButton();
      for (QAbstractButton* b : box->buttons())
        if (b->text() == press) target = b;
      if (!target) target = box->buttons().value(0);
      target->click();
    }
    // Rearms every 5 ms while the token lives, so boxes raised by later clicks in the same scope
    // are answered too.
    QTimer::singleShot(5, *poll);
  };
  // The first tick runs from the event loop. A box's own exec loop keeps that loop spinning, so a
  // box opened inside a synchronous click is still reached and answered.
  QTimer::singleShot(0, *poll);
  return alive;
}

// Sets the year on every CADCLI row. The tests call this before opening a window, and the window
// opened afterwards shows that year, e.g. EXERC:2015.
void setYear(testing::Installation& inst, int year) {
  inst.db().execute("UPDATE CADCLI SET MEXER = " + std::to_string(year));
}

// Owns the main window under test. The unique_ptr lets a test end a block to destroy one window
// before opening the next with another year.
struct Shown {
  std::unique_ptr<TFrmPrincipalRORUV> window;
  void open(TDM& dm, QSize size = {1280, 800}) {
    window = std::make_unique<TFrmPrincipalRORUV>();
    window->setDataModule(&dm);
    // The spy is attached before show() so the signal cannot be missed. The check passes if the
    // signal arrives within 20 s or was already caught during show().
    QSignalSpy done(window.get(), &TFrmPrincipalRORUV::firstShowDone);
    window->resize(size);
    window->show();
    QVERIFY(done.wait(20000) || done.count() == 1);
  }
};

using testing::shot;

}  // namespace

// Each slot builds its own installation and window, so no state carries from one test to the next.
class TestMainWindow : public QObject {
  Q_OBJECT
 private slots:
  // With the demo at year 2013, checks the open group, the seven visible groups, the hidden
  // payroll group, command captions, tooltips and enabled state, how registers open, the status
  // labels, and how the side panel width follows the window size.
  void commandGroupsAndCaptionsOf2013() {
    testing::Installation inst(true);
    Seen seen;
    auto answering = answerBoxes(seen);
    Shown s;
    s.open(inst.dm());
    TFrmPrincipalRORUV& w = *s.window;
    QCOMPARE(seen.count, 0);  // the demo has nothing to warn about or repair
    QCOMPARE(w.openGroup(), QString("Gerador - SIMAM"));
    for (const char* g : {"Gerador - SIMAM", "Configurações", "Módulo Cadastros", "Módulo Planejamento",
                          "Módulo Patrimônio", "Módulo Licitações", "Módulo Contábil"})
      QVERIFY2(w.groupVisible(QString::fromUtf8(g)), g);
    QVERIFY(!w.groupVisible("Módulo Folha"));

    // Captions without the blanks around them, line by line.
    QCOMPARE(w.command("SmGeraArquivos")->text(), QString("Gerador  Mensal"));
    QCOMPARE(w.command("SmLogErros")->text(), QString("Log de Erros"));
    QCOMPARE(w.command("SmAtualizaViewliq")->text(), QString("Atualizar Seq.\nArquivos"));
    QCOMPARE(w.command("SmRelacionarFonte")->text(), QString("Relacionar\nFontes"));
    QCOMPARE(w.command("SmTransferencia")->text(), QString("&Transferência"));
    // Only the text before the first blank line of the tooltip is compared, so whatever follows it
    // is not checked.
    QCOMPARE(w.command("SmSeqGerencia")->toolTip().section("\n\n", 0, 0),
             QString("Gerencie o último número sequencial de um determinado arquivo armazenado no SIM-AM.\nCaso o "
                     "último número de sequência da base seja diferente do SIM-AM, informe o número do site para o mês "
                     "correspondente."));
    QCOMPARE(w.command("SmGeraArquivos")->toolTip(),
             QString("Gerar os arquivos de remessa \"Abertura de Exercício\" e \"Movimento Mensal\""));
    QCOMPARE(w.command("SmLogErros")->toolTip(), QString("Relatório de erros."));

    // Only the windows that exist are enabled; the others say so.
    QVERIFY(w.command("SmGeraArquivos")->isEnabled());
    QVERIFY(w.command("SmLogErros")->isEnabled());
    QVERIFY(w.command("SmAtualizaViewliq")->isEnabled());
    QVERIFY(w.command("SmTrava")->isEnabled());
    QVERIFY(w.command("SmCaminhoNotas")->isEnabled());
    QVERIFY(w.command("SmInconsistencia")->isEnabled());
    QVERIFY(w.command("SmEmpenhosWeb")->isEnabled());
    for (const char* name : {"SmLeisDiversas", "SmEntidades", "SmReceitas"}) {
      QVERIFY2(!w.command(name)->isEnabled(), name);
      QVERIFY2(w.command(name)->toolTip().contains("Ainda não disponível nesta versão."), name);
    }
    // Commands tied to 2013 are shown here; commandsOfOtherYears checks that 2014 and 2015 hide
    // them.
    for (const char* name : {"SmAcao2012", "SmIndicadorExercicioAnterior", "SmLicitacaoSitua", "SmLiqRP"})
      QVERIFY2(!w.command(name)->isHidden(), name);
    QVERIFY(w.command("SmFolhaEmpenho")->isHidden());

    // The registers: the people register as a child window, the relations as modal windows.
    // "Fechar" closes the child, never the main window.
    for (const char* name : {"SmPessoaAM", "SmOrgaoOficial"}) {
      w.command(name)->click();
      QVERIFY2(w.activeChild(), name);
      // The child's object name is the command name with Sm replaced by TFrm, e.g. SmPessoaAM
      // gives TFrmPessoaAM.
      QCOMPARE(w.activeChild()->objectName(), QString(name).replace("Sm", "TFrm"));
      w.activeChild()->findChild<QPushButton*>("BtnFechar")->click();
      // QTRY is used because the child may disappear only after pending events have run.
      QTRY_VERIFY2(!w.activeChild(), name);
      QVERIFY(w.isVisible());
    }
    for (const char* name : {"SmRelacMedida", "SmRelacionarFonte", "SmLeiAto"}) {
      w.command(name)->click();
      // The modal widget is read right after click() returns, so these windows are shown modally
      // without blocking the click.
      QWidget* modal = QApplication::activeModalWidget();
      QVERIFY2(modal && modal->isVisible(), name);
      modal->close();
    }

    // The year follows EXERC: with no space between them, and the layout label keeps its three
    // leading spaces.
    QCOMPARE(w.findChild<QLabel*>("Exercicio")->text(), QString("EXERC:2013"));
    QCOMPARE(w.findChild<QLabel*>("Cliente")->text(), QString("MUNICÍPIO DE VILA QUIRANA"));
    QVERIFY(w.findChild<QLabel*>("Versao")->text().startsWith("VRS: "));
    QCOMPARE(w.findChild<QLabel*>("Layout")->text(), QString("   Layout Versão 2013"));
    // The side panel is 128 wide at 1280x800 and 448 at 1920x1080. The processEvents call lets the
    // resize reach the layout before the width is read again.
    QCOMPARE(w.sidePanelWidth(), 128);
    shot(&w, "main-2013-1280x800.png");
    w.resize(1920, 1080);
    QCoreApplication::processEvents();
    QCOMPARE(w.sidePanelWidth(), 448);
    shot(&w, "main-2013-1920x1080.png");
  }

  // In 2014 the payroll group and its command show while the 2013-only commands hide. In 2015 both
  // the payroll group and those commands are hidden. The first window sits in an inner block so it
  // is destroyed before the year changes again.
  void commandsOfOtherYears() {
    testing::Installation inst(true);
    Seen seen;
    auto answering = answerBoxes(seen);
    setYear(inst, 2014);
    {
      Shown s;
      s.open(inst.dm());
      QVERIFY(s.window->groupVisible("Módulo Folha"));
      QVERIFY(!s.window->command("SmFolhaEmpenho")->isHidden());
      QVERIFY(s.window->command("SmAcao2012")->isHidden());
      QVERIFY(s.window->command("SmLiqRP")->isHidden());
    }
    setYear(inst, 2015);
    Shown s;
    s.open(inst.dm(), {1920, 1080});
    QVERIFY(!s.window->groupVisible("Módulo Folha"));
    for (const char* name : {"SmAcao2012", "SmIndicadorExercicioAnterior", "SmLicitacaoSitua", "SmLiqRP"})
      QVERIFY2(s.window->command(name)->isHidden(), name);
    QCOMPARE(s.window->findChild<QLabel*>("Exercicio")->text(), QString("EXERC:2015"));
    shot(s.window.get(), "main-2015-1920x1080.png");
    s.window->resize(1280, 800);
    QCoreApplication::processEvents();
    shot(s.window.get(), "main-2015-1280x800.png");
  }

  // Checks the exit confirmation, that the exit button closes an open child instead of asking,
  // that the start page returns afterwards, and that the sequences window opens centred and
  // application-modal. Finally, answering Sim hides the main window.
  void exitAsksWithNoAsDefault() {
    testing::Installation inst(true);
    Shown s;
    {
      // The opening gets its own answering scope, so any box it raises is dismissed without
      // touching the counts checked later.
      Seen none;
      auto answering = answerBoxes(none);
      s.open(inst.dm());
    }
    auto* exit = s.window->findChild<QToolButton*>("SbSair");
    {
      Seen seen;
      // Answering Não must leave the main window visible.
      auto answering = answerBoxes(seen, "Não");
      exit->click();
      QCOMPARE(seen.count, 1);
      QCOMPARE(seen.title, QString("Atenção"));
      QCOMPARE(seen.text, QString("Deseja sair do Sistema?"));
      QCOMPARE(seen.icon, QMessageBox::Question);
      QCOMPARE(seen.defaultButton, QString("Não"));
      QVERIFY(seen.buttons.contains("Sim"));
      QVERIFY(s.window->isVisible());
    }
    // With a child window open the button closes the child and asks nothing;
    // the start page shows again, whichever way the child closed.
    auto* startPage = s.window->findChild<QWidget*>("AreaCentral");
    QVERIFY(startPage->isVisible());
    // Way 0 closes the generator with the exit button and way 1 with its own cancel button. Both
    // must bring back the start page without raising a box.
    for (int way = 0; way < 2; ++way) {
      s.window->command("SmGeraArquivos")->click();
      QTRY_VERIFY(s.window->activeChild() != nullptr);
      auto* generator = qobject_cast<TFrmGeraArquivos*>(s.window->activeChild());
      QSignalSpy ready(generator, &TFrmGeraArquivos::ready);
      // The ready signal may have fired during the click, before the spy existed, so an already
      // recorded emission is accepted without waiting.
      QVERIFY(ready.count() || ready.wait(20000));
      QVERIFY(!startPage->isVisible());
      QVERIFY(generator->isVisible());
      if (way == 0) shot(s.window.get(), "main-with-generator.png");
      Seen seen;
      auto answering = answerBoxes(seen);
      if (way == 0)
        exit->click();
      else
        generator->BtnCancelar->click();
      QTRY_VERIFY(s.window->activeChild() == nullptr);
      QTRY_VERIFY(startPage->isVisible());
      QCOMPARE(seen.count, 0);
      // Besides isVisible, the centre point must actually be covered by the start page or one of
      // its children, so a leftover widget lying over it makes the test fail.
      const QPoint middle = startPage->rect().center();
      QVERIFY(startPage->visibleRegion().contains(middle));
      QWidget* seenThere = s.window->childAt(startPage->mapTo(s.window.get(), middle));
      QVERIFY(seenThere == startPage || startPage->isAncestorOf(seenThere));
    }
    shot(s.window.get(), "main-after-generator.png");
    // "Atu. Sequências" opens its window modally above the main window.
    {
      Seen seen;
      auto answering = answerBoxes(seen);
      s.window->command("SmAtualizaViewliq")->click();
      QWidget* sequences = nullptr;
      QTRY_VERIFY((sequences = s.window->findChild<QWidget*>("TFrmAtualizaViewliq")) && sequences->isVisible());
      QVERIFY(sequences->isWindow());
      QCOMPARE(sequences->windowModality(), Qt::ApplicationModal);
      // Centred over the main window, not in its corner.
      QVERIFY((sequences->frameGeometry().center() - s.window->frameGeometry().center()).manhattanLength() < 40);
      sequences->close();
      // Closing must also delete the window, since findChild must stop finding it.
      QTRY_VERIFY(!s.window->findChild<QWidget*>("TFrmAtualizaViewliq"));
    }
    Seen seen;
    auto answering = answerBoxes(seen, "Sim");
    exit->click();
    QVERIFY(!s.window->isVisible());
  }

  // Starts a generator run and holds its worker at the first rowProgress. It checks that the
  // command bar and exit button are disabled and that close() is refused meanwhile. It then
  // releases the run and waits up to 60 s for the window to become hidden.
  void aRunDisablesTheCommandBarAndClosingWaitsForIt() {
    testing::Installation inst(true);
    Seen seen;
    auto answering = answerBoxes(seen);
    Shown s;
    s.open(inst.dm());
    s.window->command("SmGeraArquivos")->click();
    auto* generator = qobject_cast<TFrmGeraArquivos*>(s.window->activeChild());
    QVERIFY(generator);
    QSignalSpy ready(generator, &TFrmGeraArquivos::ready);
    QVERIFY(ready.count() || ready.wait(20000));
    auto* observer = generator->findChild<QueuedRunObserver*>();
    // The semaphore starts at zero, so acquire blocks until the test calls release().
    QSemaphore release;
    std::atomic<bool> held{false};
    connect(
        observer, &QueuedRunObserver::rowProgress, observer,
        [&](int) {
          // Only the first rowProgress blocks: exchange returns false just once, so later rows
          // pass straight through after the release. The held flag also lets the QTRY see that the
          // run has reached a row.
          if (held.exchange(true)) return;
          // With the direct connection this runs in the thread that emits rowProgress, which waits
          // here while the GUI thread keeps running the checks.
          release.acquire();
        },
        Qt::DirectConnection);
    generator->BtnGerar->click();
    QTRY_VERIFY_WITH_TIMEOUT(held.load(), 30000);
    QVERIFY(!s.window->findChild<QWidget*>("BarraComandos")->isEnabled());
    QVERIFY(!s.window->findChild<QToolButton*>("SbSair")->isEnabled());
    QVERIFY(!s.window->close());  // the run is cancelled first
    release.release();
    QTRY_VERIFY_WITH_TIMEOUT(!s.window->isVisible(), 60000);
  }

  // The log menu lists nine entries. With no log file, the Módulo Contábil entry shows a critical
  // box. Once an ErrorLog is saved as ERROLOG_CAD.XML and a logo is stored, the Cadastros entry
  // opens a print preview offering PDF export, and exportLogReportPdf writes a PDF of some size.
  void missingLogIsReportedAndAnExistingOneIsPreviewed() {
    testing::Installation inst(true);
    Shown s;
    {
      Seen none;
      auto answering = answerBoxes(none);
      s.open(inst.dm());
    }
    QMenu* menu = s.window->logMenu();
    QStringList captions;
    for (QAction* a : menu->actions()) captions << a->text();
    QCOMPARE(captions, QStringList({"Tabelas Cadastrais", "Módulo Planejamento e Orçamento", "Módulo Contábil",
                                    "Módulo Licitações", "Módulo Tesouraria", "Módulo Patrimônio",
                                    "Módulo Obras Públicas", "Módulo Contratos", "Módulo Controle Interno"}));
    {
      Seen seen;
      auto answering = answerBoxes(seen);
      menu->findChild<QAction*>("MduloContbil1")->trigger();
      QCOMPARE(seen.count, 1);
      QCOMPARE(seen.title, QString("Atenção"));
      QCOMPARE(seen.text, QString("Arquivo de Log não Econtrado!"));
      QCOMPARE(seen.icon, QMessageBox::Critical);
    }

    // The clock given to ErrorLog always returns the same moment, 9*3600+30*60 = 34200 seconds
    // into the day, so the saved log and the preview do not vary between runs.
    ErrorLog log([] { return LocalMoment{std::chrono::year_month_day{std::chrono::year(2013), std::chrono::month(4),
                                                                       std::chrono::day(2)},
                                         std::chrono::seconds(9 * 3600 + 30 * 60)}; });
    log.Log("PessoaAM", "ERRO 12: Documento da pessoa JOÃO inválido.", "Corrija o CPF em Cadastros > Pessoas.", 3);
    // Repeats the previous source and description with another hint; the report prints a repeated
    // description only once.
    log.Log("PessoaAM", "ERRO 12: Documento da pessoa JOÃO inválido.", "repetida: não aparece", 3);
    log.Log("PessoaAM", "REGRA 40: Endereço não informado.", "Informe o endereço no cadastro da pessoa.", 3);
    log.Log("LeiAto", "ERRO 7: Lei sem data de publicação.", "Informe a data em Leis e Atos.", 1);
    log.save(inst.dm().config().CaminhoDB("D") + "ERROLOG_CAD.XML");
    // The installation's logo heads the report.
    QImage logo(120, 80, QImage::Format_RGB32);
    logo.fill(QColor(20, 90, 160));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    logo.save(&buffer, "PNG");
    // The PNG bytes go into LOGO as a hex blob literal built with toHex.
    inst.db().execute("INSERT INTO LOGO (LOGO) VALUES (x'" + png.toHex().toStdString() + "')");
    bool previewed = false;
    // The poll is started before the trigger, because the preview's exec blocks the trigger call
    // until the poll rejects the dialog. The previewed flag is read only after the trigger
    // returns.
    QTimer::singleShot(0, [&] {
      auto poll = std::make_shared<std::function<void()>>();
      *poll = [&, poll] {
        auto* preview = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        if (!preview) {
          QTimer::singleShot(10, *poll);
          return;
        }
        // qWait spins the event loop inside the poll so the preview can render before it is
        // resized and grabbed.
        QTest::qWait(300);
        preview->resize(1100, 800);
        QTest::qWait(200);
        shot(preview, "log-preview.png");
        previewed = preview->findChild<QAction*>("ExportarPDF") != nullptr;
        preview->reject();
        *poll = nullptr;
      };
      (*poll)();
    });
    menu->findChild<QAction*>("Cadastros1")->trigger();
    QVERIFY(previewed);

    testing::TempFolder out;
    const QString pdf = QString::fromStdString((out / "log.pdf").string());
    // Exports the same log straight to PDF with three header lines. A file above 1000 bytes shows
    // that content was written.
    exportLogReportPdf(log, {"MUNICÍPIO DE VILA QUIRANA", "PRAÇA DA MATRIZ, 100", "76.123.456/0001-00"}, pdf);
    QVERIFY(QFileInfo(pdf).size() > 1000);
  }

  // print returns the page count: an empty log still gives one page, and 120 entries give more
  // than three.
  void reportPages() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    testing::TempFolder out;
    printer.setOutputFileName(QString::fromStdString((out / "r.pdf").string()));
    printer.setPageMargins(QMarginsF(6.35, 6.35, 6.35, 6.35), QPageLayout::Millimeter);
    ErrorLog empty;
    QCOMPARE(RelLogErros(empty, {}).print(&printer), 1);

    QPrinter again(QPrinter::HighResolution);
    again.setOutputFormat(QPrinter::PdfFormat);
    again.setOutputFileName(QString::fromStdString((out / "s.pdf").string()));
    ErrorLog many;
    // Odd i go to Orgao and even i to Unidade, so the entries alternate between two sources.
    for (int i = 1; i <= 120; ++i)
      many.Log(i % 2 ? "Orgao" : "Unidade", "ERRO " + std::to_string(i) + ": descrição longa do problema encontrado.",
               "Como resolver: corrija no cadastro.", i);
    QVERIFY(RelLogErros(many, {}).print(&again) > 3);
  }

  // Uses pageOf to show three things. A source's block of messages moves whole to the next page
  // when it would be split. A block longer than a page runs on in order. find wraps round and
  // skips repeats.
  void reportKeepsAFileTogetherAndRepeatsItsNameWhenItContinues() {
    // Builds a fresh high-resolution PDF printer with the same margins as reportPages, so each
    // report gets its own output file.
    auto pdf = [](testing::TempFolder& out, const char* name) {
      auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
      printer->setOutputFormat(QPrinter::PdfFormat);
      printer->setOutputFileName(QString::fromStdString((out / name).string()));
      printer->setPageMargins(QMarginsF(6.35, 6.35, 6.35, 6.35), QPageLayout::Millimeter);
      return printer;
    };
    testing::TempFolder out;
    // A first file that fills most of page 1, then a block of five messages
    // that would fit on page 1 only in part: it starts on page 2 whole.
    ErrorLog log;
    for (int i = 1; i <= 9; ++i) log.Log("Orgao", "ERRO " + std::to_string(i) + ": órgão sem código.", "Corrija.", i);
    for (int i = 1; i <= 5; ++i) log.Log("Unidade", "ERRO " + std::to_string(i) + ": unidade.", "Corrija.", i);
    RelLogErros report(log, {});
    auto printer = pdf(out, "a.pdf");
    QCOMPARE(report.print(printer.get()), 2);
    // pageOf takes a message's index in the log: indices 0–8 are the nine Orgao messages and 9–13
    // the five Unidade ones.
    for (int i = 0; i < 9; ++i) QCOMPARE(report.pageOf(i), 1);
    for (int i = 9; i < 14; ++i) QCOMPARE(report.pageOf(i), 2);

    // A block longer than a page runs on: it starts where it is and its
    // messages keep their order across the pages.
    ErrorLog longer;
    longer.Log("Orgao", "ERRO 1: órgão.", "Corrija.", 1);
    for (int i = 1; i <= 60; ++i) longer.Log("Unidade", "ERRO " + std::to_string(i) + ": unidade.", "Corrija.", i);
    RelLogErros continued(longer, {});
    auto again = pdf(out, "b.pdf");
    QVERIFY(continued.print(again.get()) >= 3);
    // Index 0 is the single Orgao message and 1–60 are the Unidade ones. Their pages never
    // decrease along the block, and the last one lies past page 2.
    QCOMPARE(continued.pageOf(1), 1);
    for (int i = 2; i <= 60; ++i) QVERIFY(continued.pageOf(i) >= continued.pageOf(i - 1));
    QVERIFY(continued.pageOf(60) > 2);

    // Search: the next message holding the text, wrapping round; a repeated
    // description does not print, so it is not found.
    ErrorLog search;
    search.Log("PessoaAM", "ERRO 12: CPF inválido.", "Corrija o CPF.", 3);
    search.Log("PessoaAM", "ERRO 12: CPF inválido.", "Corrija o CPF.", 3);
    search.Log("LeiAto", "ERRO 7: Lei sem data.", "Informe a data.", 1);
    search.Log("LeiAto", "ERRO 8: cpf do responsável.", "Informe.", 2);
    RelLogErros finder(search, {});
    // find(text, from) returns the next matching index after from, ignoring case and wrapping
    // round. For "cpf" from -1 the hit is 0. From 0 it skips 1, the repeat, and 2, which lacks
    // cpf, and returns 3. From 3 it wraps back to 0. The source name LeiAto matches at 2, and no
    // hit returns -1.
    QCOMPARE(finder.find("cpf", -1), 0);
    QCOMPARE(finder.find("cpf", 0), 3);
    QCOMPARE(finder.find("cpf", 3), 0);
    QCOMPARE(finder.find("LeiAto", -1), 2);
    QCOMPARE(finder.find("nada disso", -1), -1);
  }

  // Qt's own texts are in Portuguese: standard buttons and dialogs.
  void standardTextsInPortuguese() {
    // usePortugueseBrazil must succeed before the texts are checked. The locale writes 1234.5 as
    // 1.234,50, with a dot for thousands and a comma for decimals.
    QVERIFY(usePortugueseBrazil());
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Save);
    QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), QString("Cancelar"));
    QCOMPARE(buttons.button(QDialogButtonBox::Save)->text(), QString("Salvar"));
    QCOMPARE(QLocale().toString(1234.5, 'f', 2), QString("1.234,50"));
    QFileDialog files(nullptr, "Pasta onde os arquivos serão salvos");
    // The Qt dialog rather than the native one, so its buttons are Qt widgets that findChildren
    // can reach.
    files.setOption(QFileDialog::DontUseNativeDialog);
    files.setFileMode(QFileDialog::Directory);
    files.resize(700, 450);
    files.show();
    QVERIFY(QTest::qWaitForWindowExposed(&files));
    QStringList texts;
    for (QAbstractButton* b : files.findChildren<QAbstractButton*>()) texts << b->text();
    // On failure the message lists every button text, joined by |.
    QVERIFY2(texts.contains("Cancelar"), qPrintable(texts.join('|')));
    shot(&files, "file-dialog-pt_BR.png");
    files.reject();
  }

  // The poll types a new path into the dialog and saves. It records the title, the earlier path,
  // the last box text and whether the dialog is still visible, then rejects it. The checks after
  // the click compare those and the stored BLOCO_NOTAS setting.
  void editorPathIsSavedFromItsDialog() {
    testing::Installation inst(true);
    Shown s;
    {
      Seen none;
      auto answering = answerBoxes(none);
      s.open(inst.dm());
    }
    Seen seen;
    auto answering = answerBoxes(seen);
    QString title, before, saidAfterSave;
    bool openAfterSave = false;
    QTimer::singleShot(0, [&] {
      auto poll = std::make_shared<std::function<void()>>();
      *poll = [&, poll] {
        auto* dialog = qobject_cast<TfrmCaminhoNotas*>(QApplication::activeModalWidget());
        if (!dialog) {
          QTimer::singleShot(10, *poll);
          return;
        }
        title = dialog->windowTitle();
        before = dialog->edCaminho->text();
        dialog->edCaminho->setText("/usr/bin/editor de teste");
        dialog->BtnSalvar->click();
        // answerBoxes fills seen.text while the save box is answered inside click(), so it holds
        // the save message at this point.
        saidAfterSave = seen.text;
        openAfterSave = dialog->isVisible();
        shot(dialog, "caminho-notas.png");
        dialog->reject();
        *poll = nullptr;
      };
      (*poll)();
    });
    s.window->command("SmCaminhoNotas")->click();
    QCOMPARE(title, QString("Selecione o Aplicativo de Edição de Texto para Visualizar os Arquivos"));
    QVERIFY(before.isEmpty());
    QCOMPARE(saidAfterSave, QString("Parâmetro Salvo Com Sucesso!"));
    QVERIFY(openAfterSave);  // the dialog stays open after saving
    QCOMPARE(inst.dm().config().setting("BLOCO_NOTAS"), std::string("/usr/bin/editor de teste"));
  }

  // The poll waits until the checker's entity box is filled, so the modal flag and the count of
  // three are not read too early.
  void inconsistenciesOpensTheCheckerModally() {
    testing::Installation inst(true);
    Shown s;
    {
      Seen none;
      auto answering = answerBoxes(none);
      s.open(inst.dm());
    }
    bool modal = false;
    int entities = 0;
    QTimer::singleShot(0, [&] {
      auto poll = std::make_shared<std::function<void()>>();
      *poll = [&, poll] {
        auto* dialog = qobject_cast<TFrmInconsistencia*>(QApplication::activeModalWidget());
        if (!dialog || dialog->cbent->count() == 0) {
          QTimer::singleShot(10, *poll);
          return;
        }
        modal = dialog->isModal();
        entities = dialog->cbent->count();
        dialog->BtnSair->click();
        *poll = nullptr;
      };
      (*poll)();
    });
    s.window->command("SmInconsistencia")->click();
    QVERIFY(modal);
    QCOMPARE(entities, 3);
  }

  void databaseThatCannotOpenLeavesTheWindowUsable() {
    testing::Installation inst(false);
    const std::string database = inst.dm().accountingDatabasePath();
    // A second TDM is built on the same installation folder before the rename, and the window is
    // given this one.
    TDM dm{Configuration(inst.folder())};
    std::filesystem::rename(database, database + ".fora");
    Seen seen;
    auto answering = answerBoxes(seen);
    Shown s;
    s.open(dm);
    QCOMPARE(seen.count, 1);
    QCOMPARE(seen.title, QString("Erro"));
    QVERIFY(seen.text.startsWith("Ocorreram Problemas..."));
    QVERIFY(s.window->isVisible());
    // Even after the failed open the generator command stays enabled, and the year label shows
    // EXERC: with nothing after it.
    QVERIFY(s.window->command("SmGeraArquivos")->isEnabled());
    QCOMPARE(s.window->findChild<QLabel*>("Exercicio")->text(), QString("EXERC:"));
    QVERIFY(!s.window->groupVisible("Módulo Folha"));  // the year is not known
    std::filesystem::rename(database + ".fora", database);
  }
};

// Creates the QApplication the widgets need and runs each private slot as a test.
QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
