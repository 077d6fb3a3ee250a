/*
 * Runs the monthly package generator end to end against a demo installation and checks what each
 * run leaves behind. Each test gives MonthlyRun a table of writer functions keyed by file name and
 * runs it through runPackage or directly. It then checks the messages shown, the file rows the
 * observer recorded, the files in the package folder, the ADM marks in TABEMPRESA and the
 * per-module error logs. Every writer follows one path: Cria_Arquivo opens the file, query selects
 * rows, and eachRow writes lines by a RecordLayout and queues markSent updates. Some writers share
 * state with their test through globals, so those globals must be set before the run starts.
 */
#include "generator/monthly_run.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "generator/catalog.hpp"
#include "generator/selection.hpp"
#include "support/package_run.hpp"

namespace quirana::generator {
namespace {

using testing::Installation;
using testing::PackageRequest;
using testing::runPackage;

// Writers of the test world: they stand in the slots of real files.
const RecordLayout kEntities{"PessoaAM", {{"EMPRESA", "N", 3}, {"NOME", "S", 10}}};
// Writes only EMPRESA, so the expected file contents show the three-digit key alone, as in
// "001|\r\n".
const RecordLayout kEntity{"PessoaAM", {{"EMPRESA", "N", 3}}};
// Has the same single field as kEntity but names another file; WritesAnotherFilesLayout uses it on
// PessoaAM to reach the layout-mismatch fault.
const RecordLayout kEntityDocument{"DocumentoPessoaAM", {{"EMPRESA", "N", 3}}};

// Writes one line per TABEMPRESA row and marks each row with ADM = 'X'. For the three rows the
// tests expect three lines and three marks. The early return skips the query and every mark when
// Cria_Arquivo declines the file.
void WithRows(MonthlyRun& run) {
  if (!run.Cria_Arquivo("PessoaAM")) return;
  run.query("SELECT EMPRESA, NOME FROM TABEMPRESA ORDER BY EMPRESA");
  run.eachRow([&](db::Dataset& q) {
    run.line(kEntities, {q.str("EMPRESA"), q.str("NOME")});
    // The mark goes through the run rather than straight to the database. The tests then see it
    // committed only when the file closes whole: three after a success, none after a cancel or
    // failure.
    run.markSent("UPDATE TABEMPRESA SET ADM = 'X' WHERE EMPRESA = ?", {q.field("EMPRESA")});
  });
}

// Marks of many rows, the value beside the key changing midway and one mark
// keyed otherwise: each row gets exactly its own mark.
void MarksManyRows(MonthlyRun& run) {
  if (!run.Cria_Arquivo("PessoaAM")) return;
  run.query("SELECT EMPRESA FROM TABEMPRESA ORDER BY EMPRESA");
  run.eachRow([&](db::Dataset& q) {
    run.line(kEntity, {q.str("EMPRESA")});
    const int64_t e = q.field("EMPRESA").asInt();
    // Rows 10 to 200 come from the test's insert block. A row up to 100 gets 'X' and a row above
    // 100 gets 'Y', both through one statement text with the value as a parameter. Row 150 alone
    // gets 'Z' through a different statement text, which checks that differently keyed marks stay
    // apart.
    if (e == 150)
      run.markSent("UPDATE TABEMPRESA SET ADM = 'Z' WHERE EMPRESA = ? AND 1 = 1", {q.field("EMPRESA")});
    else
      run.markSent("UPDATE TABEMPRESA SET ADM = ? WHERE EMPRESA = ?",
                   {db::Value(std::string(e <= 100 ? "X" : "Y")), q.field("EMPRESA")});
  });
}

// The query can never return a row, so FAIL inside the callback would only fire if eachRow called
// it anyway. The file is expected to close as NoRecords with 0 lines and "0 Kb".
void WithoutRows(MonthlyRun& run) {
  if (!run.Cria_Arquivo("LeiAto")) return;
  run.query("SELECT * FROM TABEMPRESA WHERE 1 = 0");
  run.eachRow([&](db::Dataset&) { FAIL() << "no row expected"; });
}

// Logs one error per row with its row number. With three rows the CAD log holds three entries, the
// second with LINHA 2, and the file closes with the Errors picture.
void Inconsistent(MonthlyRun& run) {
  if (!run.Cria_Arquivo("DocumentoPessoaAM")) return;
  run.query("SELECT EMPRESA FROM TABEMPRESA");
  run.eachRow([&](db::Dataset& q) {
    run.check(q.recNo() == 2);
    run.Log("DocumentoPessoaAM", "ERRO 1: teste", "corrigir", static_cast<int>(q.recNo()));
    run.line(kEntityDocument, {q.str("EMPRESA")});
  });
}

// Cancels after the first line and mark, so the partial file holds only "001|\r\n", the mark is
// dropped and no later writer runs.
void CancelsAfterFirstRow(MonthlyRun& run) {
  if (!run.Cria_Arquivo("PessoaAM")) return;
  run.query("SELECT EMPRESA FROM TABEMPRESA ORDER BY EMPRESA");
  run.eachRow([&](db::Dataset& q) {
    run.line(kEntity, {q.str("EMPRESA")});
    run.markSent("UPDATE TABEMPRESA SET ADM = 'X' WHERE EMPRESA = ?", {q.field("EMPRESA")});
    run.cancel();
  });
}

// Queries a missing table on row 2 through the run's own connection, after two lines and two
// marks. The database error ends the run: both marks roll back, the file row shows 2 lines and no
// CAD log is saved.
void FailsInTheMiddle(MonthlyRun& run) {
  if (!run.Cria_Arquivo("PessoaAM")) return;
  run.query("SELECT EMPRESA FROM TABEMPRESA ORDER BY EMPRESA");
  run.eachRow([&](db::Dataset& q) {
    run.line(kEntity, {q.str("EMPRESA")});
    run.markSent("UPDATE TABEMPRESA SET ADM = 'X' WHERE EMPRESA = ?", {q.field("EMPRESA")});
    if (q.recNo() == 2) run.dm().Conexao().query("SELECT * FROM TABELA_QUE_NAO_EXISTE");
  });
}

// Writer faults that no data can cause: a value missing from the line, and
// a line of another file's layout.
void GivesTooFewValues(MonthlyRun& run) {
  // Gives one value to the two-field kEntities layout. The run is expected to fail with an
  // internal error before anything is written to the file.
  if (!run.Cria_Arquivo("PessoaAM")) return;
  run.query("SELECT EMPRESA FROM TABEMPRESA");
  run.eachRow([&](db::Dataset& q) { run.line(kEntities, {q.str("EMPRESA")}); });
}

void WritesAnotherFilesLayout(MonthlyRun& run) {
  if (!run.Cria_Arquivo("PessoaAM")) return;
  run.query("SELECT EMPRESA FROM TABEMPRESA");
  run.eachRow([&](db::Dataset& q) { run.line(kEntityDocument, {q.str("EMPRESA")}); });
}

// Lines whose layout ends without "|" or without CR LF.
void EndsOtherwise(MonthlyRun& run) {
  // The default layout ends a line with "|" and CR LF. These two end with CR LF only, or with
  // nothing. With NOME cut to four characters the expected file is "001|PREF\r\n001|": fields are
  // joined by "|" but the last field gets no trailing "|".
  if (!run.Cria_Arquivo("PessoaAM")) return;
  static const RecordLayout crlf{"PessoaAM", {{"EMPRESA", "N", 3}, {"NOME", "S", 4}}, LineEnd::CrLf};
  static const RecordLayout nothing{"PessoaAM", {{"EMPRESA", "N", 3}, {"NOME", "S", 4}}, LineEnd::Nothing};
  run.query("SELECT EMPRESA, NOME FROM TABEMPRESA WHERE EMPRESA = 1");
  run.eachRow([&](db::Dataset& q) {
    run.line(crlf, {q.str("EMPRESA"), q.str("NOME")});
    run.line(nothing, {q.str("EMPRESA"), emptyField});
  });
}

// The test writers mark the entities they write, as a writer marks rows sent.
int sentMarks(Installation& inst) {
  // Counts only 'X' marks, so the 'Y' and 'Z' marks of MarksManyRows are never included.
  return static_cast<int>(inst.db().scalar("SELECT COUNT(*) FROM TABEMPRESA WHERE ADM = 'X'").asInt());
}

std::filesystem::path logFile(Installation& inst, const std::string& code) {
  // Each module's log is ERROLOG_<code>.XML in the folder configured as CaminhoDB("D"), for
  // example ERROLOG_CAD.XML.
  return std::filesystem::path(inst.dm().config().CaminhoDB("D")) / ("ERROLOG_" + code + ".XML");
}

// A module log left by an earlier run, with one message about `file`.
ErrorLog earlierLog(Installation& inst, const std::string& file, const std::string& code) {
  // The folder is created first so the earlier log can be saved before any run has made it.
  std::filesystem::create_directories(inst.dm().config().CaminhoDB("D"));
  ErrorLog previous;
  previous.Log(file, "de antes", "", 1);
  previous.save(logFile(inst, code));
  return previous;
}

// With no file selected, each writer's file is listed as NotGenerated. Every module step's log is
// then loaded and must be empty, and the run still reports success.
TEST(MonthlyRun, NothingSelectedSavesElevenEmptyLogsAndSucceeds) {
  Installation inst(true);
  const WriterTable writers = {{"PessoaAM", &WithRows}, {"LeiAto", &WithoutRows}};
  auto run = runPackage(inst, {.files = {}, .writers = &writers});
  EXPECT_EQ(run->result, RunResult::Success);
  EXPECT_EQ(run->ui.shown.back(), (Message{"Atenção", "Arquivos gerados com sucesso.", Icon::Information}));
  ASSERT_EQ(run->observer.added.size(), 2u);
  for (const auto& row : run->observer.added) EXPECT_EQ(row.picture, FilePicture::NotGenerated);
  for (const auto& step : moduleSteps()) {
    ErrorLog log;
    log.load(logFile(inst, step.logCode));
    EXPECT_TRUE(log.empty()) << step.logCode;
  }
}

// Covers three outcomes in one run: a file with rows (Success, 3 lines, marks committed), a file
// without rows (NoRecords), and a file with logged inconsistencies (Errors). One file with errors
// makes the whole result WithErrors. The observer's SQL trace must carry a header naming each
// file.
TEST(MonthlyRun, FilesClosedWithTheirCountsAndPictures) {
  Installation inst(true);
  const WriterTable writers = {{"PessoaAM", &WithRows}, {"LeiAto", &WithoutRows}, {"DocumentoPessoaAM", &Inconsistent}};
  auto run = runPackage(inst, {.files = {"PessoaAM", "LeiAto", "DocumentoPessoaAM"}, .writers = &writers});
  EXPECT_EQ(run->result, RunResult::WithErrors);
  EXPECT_EQ(run->ui.shown.back().text, "Arquivo(s) gerado(s) com erro(s)! \rVerifique o relatório de Log de erros.");

  const FileRow* rows = run->observer.closedRow("PessoaAM.txt");
  ASSERT_TRUE(rows);
  EXPECT_EQ(rows->picture, FilePicture::Success);
  EXPECT_EQ(rows->lines, 3u);
  EXPECT_EQ(rows->module, "Cadastros");
  EXPECT_EQ(run->file("PessoaAM.txt"), "001|PREFEITURA|\r\n002|C\xC2MARA MUN|\r\n003|FUNDO MUNI|\r\n");
  EXPECT_EQ(sentMarks(inst), 3);  // committed with the file

  const FileRow* empty = run->observer.closedRow("LeiAto.txt");
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->picture, FilePicture::NoRecords);
  EXPECT_EQ(empty->lines, 0u);
  EXPECT_EQ(empty->size, "0 Kb");

  EXPECT_EQ(run->observer.closedRow("DocumentoPessoaAM.txt")->picture, FilePicture::Errors);
  ErrorLog log;
  log.load(logFile(inst, "CAD"));
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log.entries()[1].LINHA, 2);
  EXPECT_NE(run->observer.sql.find("--############ (PessoaAM.txt) ############"), std::string::npos);
}

// Selected files with no writer are listed as "Sem gerador" under their module, get no file on
// disk, and turn the result into WithErrors. A module that wrote nothing keeps its earlier log.
// The second run checks that inconsistencies and missing writers share one error message.
TEST(MonthlyRun, SelectedFilesWithoutWriterAreNotGeneratedNorASuccess) {
  Installation inst(true);
  const ErrorLog previous = earlierLog(inst, "PlanoContabil", "CON");

  const WriterTable writers = {{"PessoaAM", &WithRows}};
  auto run = runPackage(inst, {.files = {"PessoaAM", "LeiAto", "PlanoContabil"}, .writers = &writers});
  EXPECT_EQ(run->result, RunResult::WithErrors);
  std::vector<std::string> notGenerated;
  for (const auto& row : run->observer.added)
    if (row.picture == FilePicture::NotGenerated) {
      notGenerated.push_back(row.ARQ + " " + row.module + " " + row.status);
      EXPECT_FALSE(std::filesystem::exists(run->folder / row.ARQ)) << row.ARQ;
    }
  EXPECT_EQ(notGenerated, (std::vector<std::string>{"LeiAto.txt Cadastros Sem gerador",
                                                    "PlanoContabil.txt Contábil Sem gerador"}));
  EXPECT_EQ(run->observer.closedRow("PessoaAM.txt")->picture, FilePicture::Success);
  EXPECT_EQ(run->ui.shown.back(),
            (Message{"Atenção",
                     "2 arquivos selecionados não foram gerados: ainda não há gerador para eles nesta versão. \rNa "
                     "lista, eles aparecem como \"Não Gerado\".",
                     Icon::Warning}));

  // The module that wrote something keeps this run's log; the one that
  // wrote nothing keeps its last log instead of an empty one.
  ErrorLog contabil;
  contabil.load(logFile(inst, "CON"));
  EXPECT_EQ(contabil.entries(), previous.entries());
  EXPECT_TRUE(std::filesystem::exists(logFile(inst, "CAD")));
  // No PLA file was selected, so this log is saved empty rather than left as it was.
  EXPECT_TRUE(std::filesystem::exists(logFile(inst, "PLA")));  // nothing of it selected: saved empty

  // Inconsistencies and missing writers are told together.
  const WriterTable withErrors = {{"DocumentoPessoaAM", &Inconsistent}};
  auto both = runPackage(inst, {.files = {"DocumentoPessoaAM", "PlanoContabil"}, .writers = &withErrors});
  EXPECT_EQ(both->result, RunResult::WithErrors);
  EXPECT_EQ(both->ui.shown.back().icon, Icon::Error);
  EXPECT_EQ(both->ui.shown.back().text,
            "Arquivo(s) gerado(s) com erro(s)! \rVerifique o relatório de Log de erros.\r\r1 arquivo selecionado não foi "
            "gerado: ainda não há gerador para ele nesta versão. \rNa lista, ele aparece como \"Não Gerado\".");
}

// After a cancel the written lines stay under the .parcial name and the final name never appears.
// No mark is committed, the earlier CAD log stays untouched, and "Progresso Cancelado" comes just
// before the final error message.
TEST(MonthlyRun, CancelClosesTheFileAsCancelledAndKeepsNoMarkNorLog) {
  Installation inst(true);
  const ErrorLog previous = earlierLog(inst, "PessoaAM", "CAD");

  const WriterTable writers = {{"PessoaAM", &CancelsAfterFirstRow}, {"LeiAto", &WithoutRows}};
  auto run = runPackage(inst, {.files = {"PessoaAM", "LeiAto"}, .writers = &writers});
  EXPECT_EQ(run->result, RunResult::Cancelled);
  const FileRow* row = run->observer.closedRow("PessoaAM.txt");
  ASSERT_TRUE(row);
  EXPECT_EQ(row->picture, FilePicture::Cancelled);
  EXPECT_EQ(row->status, "Incompleto: PessoaAM.txt.parcial");
  // The lines written stay, under a name that does not look complete.
  EXPECT_EQ(run->file("PessoaAM.txt.parcial"), "001|\r\n");
  EXPECT_FALSE(std::filesystem::exists(run->folder / "PessoaAM.txt"));
  EXPECT_EQ(run->observer.closedRow("LeiAto.txt"), nullptr);  // later writers never run
  EXPECT_EQ(sentMarks(inst), 0);
  ErrorLog log;
  log.load(logFile(inst, "CAD"));
  EXPECT_EQ(log.entries(), previous.entries());
  ASSERT_GE(run->ui.shown.size(), 2u);
  EXPECT_EQ(run->ui.shown[run->ui.shown.size() - 2].text, "Progresso Cancelado");
  EXPECT_EQ(run->ui.shown.back().icon, Icon::Error);
}

// The insert block adds EMPRESA 10 to 200, and the later query keeps only those rows. That gives
// 'X' for 10..100 (91 rows, max 100) and 'Y' for 101..200 without 150 (99 rows, max 200). It also
// gives 'Z' for 150 alone.
TEST(MonthlyRun, MarksGoInBlocksAndEachRowGetsItsOwn) {
  Installation inst(true);
  inst.db().executeScript(
      "SET TERM ^ ;\n"
      "EXECUTE BLOCK AS DECLARE I INTEGER = 10; BEGIN WHILE (I <= 200) DO BEGIN "
      "INSERT INTO TABEMPRESA (EMPRESA, NOME) VALUES (:I, 'E' || :I); I = I + 1; END END^\n"
      "SET TERM ; ^\n");
  const WriterTable writers = {{"PessoaAM", &MarksManyRows}};
  auto run = runPackage(inst, {.files = {"PessoaAM"}, .writers = &writers});
  ASSERT_NE(run->result, RunResult::Failed);
  const db::Dataset marks = inst.db().query("SELECT ADM, COUNT(*) AS N, MIN(EMPRESA) AS LO, MAX(EMPRESA) AS HI "
                                            "FROM TABEMPRESA WHERE EMPRESA >= 10 GROUP BY ADM ORDER BY ADM");
  ASSERT_EQ(marks.size(), 3u);
  EXPECT_EQ(marks.at(0, "ADM").asString() + marks.at(0, "N").asString() + "/" + marks.at(0, "HI").asString(), "X91/100");
  EXPECT_EQ(marks.at(1, "ADM").asString() + marks.at(1, "N").asString() + "/" + marks.at(1, "HI").asString(), "Y99/200");
  EXPECT_EQ(marks.at(2, "ADM").asString() + marks.at(2, "N").asString() + "/" + marks.at(2, "LO").asString(), "Z1/150");
}

// The failure on row 2 stops the run as Failed. PessoaAM closes with Errors and 2 lines, LeiAto
// never closes, the message quotes the missing table, and no CAD log is written.
TEST(MonthlyRun, AnErrorInTheMiddleEndsTheRunAndRollsBackTheMarks) {
  Installation inst(true);
  const WriterTable writers = {{"PessoaAM", &FailsInTheMiddle}, {"LeiAto", &WithoutRows}};
  auto run = runPackage(inst, {.files = {"PessoaAM", "LeiAto"}, .writers = &writers});
  EXPECT_EQ(run->result, RunResult::Failed);
  const FileRow* row = run->observer.closedRow("PessoaAM.txt");
  ASSERT_TRUE(row);
  EXPECT_EQ(row->picture, FilePicture::Errors);
  EXPECT_EQ(row->lines, 2u);
  EXPECT_EQ(sentMarks(inst), 0);
  EXPECT_EQ(run->observer.closedRow("LeiAto.txt"), nullptr);
  EXPECT_NE(run->ui.shown.back().text.find("TABELA_QUE_NAO_EXISTE"), std::string::npos) << run->ui.shown.back().text;
  EXPECT_FALSE(std::filesystem::exists(logFile(inst, "CAD")));
}

TEST(MonthlyRun, AWriterFaultEndsTheRunAndAnEndingIsTheLayouts) {
  Installation inst(true);
  // Both faulty writers must fail with the same message text and leave PessoaAM.txt empty, so the
  // mismatch is caught before the line reaches the file.
  for (Writer faulty : {&GivesTooFewValues, &WritesAnotherFilesLayout}) {
    const WriterTable writers = {{"PessoaAM", faulty}};
    auto run = runPackage(inst, {.files = {"PessoaAM"}, .writers = &writers});
    EXPECT_EQ(run->result, RunResult::Failed);
    EXPECT_EQ(run->file("PessoaAM.txt"), "");
    EXPECT_NE(run->ui.shown.back().text.find("Erro interno: o arquivo PessoaAM.txt escreveu 1 valores pelo leiaute de"),
              std::string::npos)
        << run->ui.shown.back().text;
  }
  // Writes with the two layouts that end otherwise and checks the exact file text they produce.
  const WriterTable writers = {{"PessoaAM", &EndsOtherwise}};
  auto run = runPackage(inst, {.files = {"PessoaAM"}, .writers = &writers});
  EXPECT_EQ(run->file("PessoaAM.txt"), "001|PREF\r\n001|");
}

// Makes one of the record file's system calls fail as a failing disk would.
class FailingCall : public FileCalls {
 public:
  // Names the single call that fails; each other call goes through to the base FileCalls.
  enum Call { Write, Fsync, Close, Rename };
  explicit FailingCall(Call c) : call_(c) {}
  long write(int fd, const char* data, size_t size) override {
    // The comma expression sets errno to EIO and then returns -1, the way a failing system call
    // reports.
    if (call_ == Write) return errno = EIO, -1;
    return FileCalls::write(fd, data, size);
  }
  int fsync(int fd) override {
    if (call_ == Fsync) return errno = EIO, -1;
    return FileCalls::fsync(fd);
  }
  // The descriptor is really closed before the failure is reported, so a failed close leaks no
  // handle.
  int close(int fd) override {
    FileCalls::close(fd);
    if (call_ == Close) return errno = EIO, -1;
    return 0;
  }
  int rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
    // EXDEV is the error a rename across devices gives, so the partial file cannot take its final
    // name.
    if (call_ == Rename) return errno = EXDEV, -1;
    return FileCalls::rename(from, to);
  }

 private:
  Call call_;
};

// Keeps the observer and UI alive after the MonthlyRun in runWith is destroyed, so tests can read
// them later.
struct DirectRun {
  testing::RecordingObserver observer;
  RecordingUserInterface ui;
  RunResult result;
};

// Builds a request for entity 001, month 3, with every writer's file selected and the folder
// created. A FileCalls object, when given, replaces the run's file calls before execute.
std::unique_ptr<DirectRun> runWith(Installation& inst, const WriterTable& writers, const std::filesystem::path& folder,
                                   FileCalls* calls = nullptr) {
  auto r = std::make_unique<DirectRun>();
  RunRequest request;
  request.entidade = "001";
  request.month = 3;
  request.pasta = folder;
  std::filesystem::create_directories(folder);
  for (const auto& [name, writer] : writers) request.selection[name] = true;
  MonthlyRun run(inst.dm(), r->ui, r->observer, writers);
  if (calls) run.useFileCalls(*calls);
  r->result = run.execute(request);
  return r;
}

// Each failing call gets its own folder, named by the enum value, so files left by one case cannot
// affect the next. Whichever call fails, the message must name its action. No mark is committed,
// the final name is never used, and the row points to the .parcial file.
TEST(MonthlyRun, AFileThatCannotReachTheDiskKeepsNoMarkAndNoCompleteName) {
  Installation inst(true);
  const WriterTable writers = {{"PessoaAM", &WithRows}};
  const struct {
    FailingCall::Call call;
    const char* action;
  } cases[] = {{FailingCall::Write, "gravar no arquivo"},
               {FailingCall::Fsync, "gravar no disco o arquivo"},
               {FailingCall::Close, "fechar o arquivo"},
               {FailingCall::Rename, "dar o nome final ao arquivo"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action);
    const std::filesystem::path folder = inst.folder() / ("falha-" + std::to_string(c.call));
    FailingCall calls(c.call);
    auto run = runWith(inst, writers, folder, &calls);
    EXPECT_EQ(run->result, RunResult::Failed);
    EXPECT_NE(run->ui.shown.back().text.find(c.action), std::string::npos) << run->ui.shown.back().text;
    EXPECT_EQ(sentMarks(inst), 0);
    EXPECT_FALSE(std::filesystem::exists(folder / "PessoaAM.txt"));
    const FileRow* row = run->observer.closedRow("PessoaAM.txt");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->picture, FilePicture::Errors);
    EXPECT_EQ(row->status, "Incompleto: PessoaAM.txt.parcial");
  }
}

TEST(MonthlyRun, AFileThatCannotBeCreatedClosesWithErrors) {
  Installation inst(true);
  const WriterTable writers = {{"PessoaAM", &WithRows}};
  const std::filesystem::path folder = inst.folder() / "pacote";
  // A folder where the partial file should be stops its creation.
  std::filesystem::create_directories(folder / "PessoaAM.txt.parcial" / "x");
  auto run = runWith(inst, writers, folder);
  EXPECT_EQ(run->result, RunResult::Failed);
  // The message expected is about deleting the file, since the run first tries to clear the old
  // partial file. The single file row must still be closed, with Errors.
  EXPECT_NE(run->ui.shown.back().text.find("Não foi possível excluir o arquivo"), std::string::npos)
      << run->ui.shown.back().text;
  ASSERT_EQ(run->observer.closed.size(), 1u);
  EXPECT_EQ(run->observer.closed[0].picture, FilePicture::Errors);
  EXPECT_TRUE(run->observer.closed[0].closed);
  EXPECT_EQ(sentMarks(inst), 0);
}

TEST(MonthlyRun, ACancelAfterTheLastFileClosedLeavesACompletePackage) {
  Installation inst(true);
  const WriterTable writers = {{"PessoaAM", &WithRows}};
  // The only selected file is the last: the cancel comes as it closes.
  struct Cancelling : testing::RecordingObserver {
    MonthlyRun* run = nullptr;
    void fileClosed(const FileRow& row) override {
      RecordingObserver::fileClosed(row);
      if (row.ARQ == "PessoaAM.txt") run->cancel();
    }
  } observer;
  RecordingUserInterface ui;
  RunRequest request;
  request.entidade = "001";
  request.month = 3;
  request.pasta = inst.folder() / "cancelado-no-fim";
  std::filesystem::create_directories(request.pasta);
  request.selection = {{"PessoaAM", true}};
  MonthlyRun monthly(inst.dm(), ui, observer, writers);
  observer.run = &monthly;
  EXPECT_EQ(monthly.execute(request), RunResult::Success);
  EXPECT_EQ(ui.shown.back().text, "Arquivos gerados com sucesso.");
  EXPECT_EQ(observer.closedRow("PessoaAM.txt")->picture, FilePicture::Success);
  EXPECT_TRUE(std::filesystem::exists(request.pasta / "PessoaAM.txt"));
  EXPECT_EQ(sentMarks(inst), 3);
  EXPECT_TRUE(std::filesystem::exists(logFile(inst, "CAD")));
}

// Each request check stops the run as NotStarted with its own message: no entity, an entity
// without CODAUDESP, and a resend month with no procurement marked.
TEST(MonthlyRun, RequestChecks) {
  Installation inst(true);
  const WriterTable none;
  auto noEntity = runPackage(inst, {.entidade = "", .writers = &none});
  EXPECT_EQ(noEntity->result, RunResult::NotStarted);
  EXPECT_EQ(noEntity->ui.shown.back().text, "Selecione uma Entidade.");

  inst.db().execute("UPDATE TABEMPRESA SET CODAUDESP = NULL WHERE EMPRESA = 3");
  auto noCode = runPackage(inst, {.entidade = "003", .writers = &none});
  EXPECT_EQ(noCode->result, RunResult::NotStarted);
  EXPECT_EQ(noCode->ui.shown.back().text, "Entidade não possui Código do Órgão do TCE cadastrado no sistema");

  // The demo marks procurements for March and April only.
  auto resendWithout = runPackage(inst, {.month = 5, .REENVIO = true, .writers = &none});
  EXPECT_EQ(resendWithout->result, RunResult::NotStarted);
  EXPECT_EQ(resendWithout->ui.shown.back(),
            (Message{"Aviso", "Não existe licitação configurada para o Tipo de Pacote \"REENVIO DE LICITAÇÃO\" neste mês.",
                     Icon::Error}));
}

TEST(MonthlyRun, ResendPackageCarriesTheMarkedProcesses) {
  Installation inst(true);
  // Only rows of entity 1 with ENVIOTCE '05' belong in the month 5 resend. Row 16 is of entity 2
  // and row 17 of month 06, so the expected list is " '12' , '15' ".
  inst.db().execute("INSERT INTO CADLIC (NUMLIC, EMPRESA, ENVIOTCE) VALUES (12, 1, '05')");
  inst.db().execute("INSERT INTO CADLIC (NUMLIC, EMPRESA, ENVIOTCE) VALUES (15, 1, '05')");
  inst.db().execute("INSERT INTO CADLIC (NUMLIC, EMPRESA, ENVIOTCE) VALUES (16, 2, '05')");
  inst.db().execute("INSERT INTO CADLIC (NUMLIC, EMPRESA, ENVIOTCE) VALUES (17, 1, '06')");
  // Static so the captureless lambda can write it and the test can read it after the run.
  static std::string seen;
  const WriterTable writers = {{"SituacaoLicitacao", [](MonthlyRun& run) { seen = run.state().LICITACAO_SEL; }}};
  auto run = runPackage(inst, {.month = 5, .REENVIO = true, .writers = &writers});
  EXPECT_EQ(run->result, RunResult::Success);
  EXPECT_EQ(seen, " '12' , '15' ");
}

TEST(MonthlyRun, AChosenFolderIsUsedAsChosenAndTheEntityFoldersAlwaysExist) {
  Installation inst(true);
  RunRequest request;
  request.entidade = "001";
  request.month = 3;
  request.pasta = inst.folder() / "escolhida";
  request.selection["PessoaAM"] = true;
  testing::RecordingObserver observer;
  RecordingUserInterface ui;
  const WriterTable writers = {{"PessoaAM", WithRows}};
  MonthlyRun run(inst.dm(), ui, observer, writers);
  // The chosen folder does not exist, and the run must not create it: creating the file fails and
  // no mark is committed. The entity folder under VarLocalServidor is still made.
  EXPECT_EQ(run.execute(request), RunResult::Failed);
  EXPECT_NE(ui.shown.back().text.find("Não foi possível criar o arquivo"), std::string::npos) << ui.shown.back().text;
  EXPECT_FALSE(std::filesystem::exists(request.pasta));
  EXPECT_TRUE(std::filesystem::is_directory(inst.dm().VarLocalServidor + "001"));
  EXPECT_EQ(sentMarks(inst), 0);
}

// Set by SeesTheExecutive during a run and read by the test afterwards.
std::string executive;
void SeesTheExecutive(MonthlyRun& run) { executive = run.state().IDPESSOA_EXECUTORA; }

TEST(MonthlyRun, TheExecutiveIsOneOfTheEntitiesTheWindowLists) {
  Installation inst(true);
  const WriterTable writers = {{"PessoaAM", SeesTheExecutive}};
  // Swaps the TIPO values of entities 1 and 3 so that the executive found is the one expected.
  inst.db().execute("UPDATE TABEMPRESA SET TIPO = 3 WHERE EMPRESA = 1");
  inst.db().execute("UPDATE TABEMPRESA SET TIPO = 1 WHERE EMPRESA = 3");
  EXPECT_EQ(runPackage(inst, {.writers = &writers})->result, RunResult::Success);
  EXPECT_EQ(executive, "3103");
  // The list stops at an entity without court code, before the executive.
  inst.db().execute("UPDATE TABEMPRESA SET CODAUDESP = NULL WHERE EMPRESA = 2");
  EXPECT_EQ(runPackage(inst, {.writers = &writers})->result, RunResult::Success);
  EXPECT_EQ(executive, "");
}

// A run of the same entity and month started while PessoaAM is being
// written, from another connection as another workstation would.
struct SecondRun {
  TDM* dm = nullptr;
  int month = 3;
  RunResult result = RunResult::Success;
  RecordingUserInterface ui;
};
// Points the writer to the SecondRun of the current test; each test must set it before runPackage.
SecondRun* second = nullptr;

// On row 2, while the first run still holds its lock and has PessoaAM open, starts a second
// MonthlyRun on the other connection. It uses the same entity and folder and the month from
// second.
void StartsASecondRun(MonthlyRun& run) {
  if (!run.Cria_Arquivo("PessoaAM")) return;
  run.query("SELECT EMPRESA, NOME FROM TABEMPRESA ORDER BY EMPRESA");
  run.eachRow([&](db::Dataset& q) {
    run.line(kEntities, {q.str("EMPRESA"), q.str("NOME")});
    run.markSent("UPDATE TABEMPRESA SET ADM = 'X' WHERE EMPRESA = ?", {q.field("EMPRESA")});
    if (q.recNo() != 2) return;
    RunRequest request;
    request.entidade = "001";
    request.month = second->month;
    request.pasta = run.state().pasta;
    request.selection["PessoaAM"] = true;
    testing::RecordingObserver observer;
    // Rows this run marks are not for another run to wait on here.
    const WriterTable none;
    MonthlyRun other(*second->dm, second->ui, observer, none);
    second->result = other.execute(request);
  });
}

// The second run for the same month must be refused at once with one error message naming who
// holds the lock, and must change nothing. The first run's file and three marks stay whole.
TEST(RunLock, ASecondRunOfTheEntityAndMonthIsRefusedAtOnceAndChangesNothing) {
  Installation inst(true);
  TDM workstation{Configuration(inst.folder())};
  SecondRun refused{&workstation};
  second = &refused;
  const WriterTable writers = {{"PessoaAM", StartsASecondRun}};
  auto first = runPackage(inst, {.files = {"PessoaAM"}, .writers = &writers});
  EXPECT_EQ(first->result, RunResult::Success);
  EXPECT_EQ(refused.result, RunResult::NotStarted);
  ASSERT_EQ(refused.ui.shown.size(), 1u);
  const Message& m = refused.ui.shown[0];
  EXPECT_EQ(m.icon, Icon::Error);
  EXPECT_NE(m.text.find("A entidade 001 já tem uma execução em andamento para o mês 03/2013: Geração mensal iniciada em "),
            std::string::npos)
      << m.text;
  EXPECT_NE(m.text.find(" na estação "), std::string::npos);
  EXPECT_NE(m.text.find(" pelo usuário "), std::string::npos);
  EXPECT_NE(m.text.find("Nada foi alterado."), std::string::npos);
  // The first run's file and marks are whole.
  EXPECT_EQ(first->file("PessoaAM.txt"), "001|PREFEITURA|\r\n002|C\xC2MARA MUN|\r\n003|FUNDO MUNI|\r\n");
  EXPECT_EQ(sentMarks(inst), 3);

  // Another month of the entity runs beside it, and the month is free again
  // once the first run ended.
  SecondRun otherMonth{&workstation, 4};
  second = &otherMonth;
  EXPECT_EQ(runPackage(inst, {.files = {"PessoaAM"}, .writers = &writers})->result, RunResult::Success);
  EXPECT_NE(otherMonth.result, RunResult::NotStarted);  // it runs; its files have no writer here
  RecordingUserInterface ui;
  testing::RecordingObserver observer;
  RunRequest again;
  again.entidade = "001";
  again.month = 3;
  again.pasta = first->folder;
  const WriterTable none;
  // Once the first run has ended, month 3 can run again from the other workstation. The lock table
  // is empty after every run.
  EXPECT_EQ(MonthlyRun(workstation, ui, observer, none).execute(again), RunResult::Success);
  EXPECT_EQ(inst.db().scalar("SELECT COUNT(*) FROM QUIRANA_EXECUCAO").asInt(), 0);
}

TEST(RunLock, ARunThatDiedHoldsNothing) {
  Installation inst(true);
  // Registered by a run whose process ended without releasing it.
  inst.db().execute(
      "INSERT INTO QUIRANA_EXECUCAO (ID, IDPESSOA, PACOTE, ATIVIDADE, ESTACAO, USUARIO, INICIO) "
      "VALUES (1, '3101', '201303', 'Geração mensal', 'OUTRA', 'alguem', CURRENT_TIMESTAMP)");
  const WriterTable writers = {{"PessoaAM", WithRows}};
  auto run = runPackage(inst, {.files = {"PessoaAM"}, .writers = &writers});
  EXPECT_EQ(run->result, RunResult::Success);
  EXPECT_EQ(sentMarks(inst), 3);
  EXPECT_EQ(inst.db().scalar("SELECT COUNT(*) FROM QUIRANA_EXECUCAO").asInt(), 0);
}

TEST(MonthlyRun, ACancelStopsAWaitForARowAnotherWorkstationHolds) {
  Installation inst(true);
  TDM workstation{Configuration(inst.folder())};
  // The open transaction on the other workstation holds EMPRESA 2's row, so the run's mark of that
  // row must wait.
  db::Transaction editing = workstation.Conexao().startTransaction();
  editing.execute("UPDATE TABEMPRESA SET NOME = NOME WHERE EMPRESA = 2");
  const WriterTable writers = {{"PessoaAM", WithRows}};
  RunRequest request;
  request.entidade = "001";
  request.month = 3;
  request.pasta = inst.folder();
  request.selection["PessoaAM"] = true;
  testing::RecordingObserver observer;
  RecordingUserInterface ui;
  MonthlyRun run(inst.dm(), ui, observer, writers);
  RunResult result = RunResult::Success;
  // The run goes on its own thread so the test can see it waiting and cancel it.
  std::thread running([&] { result = run.execute(request); });
  // The mark of the second entity waits on the row; nothing else would end
  // that wait.
  bool waiting = false;
  // Polls the monitoring table up to 1000 times, 10 ms apart (about 10 s), for an active UPDATE
  // TABEMPRESA statement on another connection. That statement is the blocked mark.
  for (int i = 0; i < 1000 && !waiting; ++i) {
    waiting = workstation.Conexao()
                  .scalar("SELECT COUNT(*) FROM MON$STATEMENTS WHERE MON$STATE = 1 AND "
                          "MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND MON$SQL_TEXT CONTAINING 'UPDATE TABEMPRESA'")
                  .asInt() > 0;
    if (!waiting) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(waiting);
  run.cancel();
  // The join comes before the rollback, so the run must end through the cancel while the row is
  // still held. Rolling back first would release the wait by itself.
  running.join();
  editing.rollback();
  EXPECT_EQ(result, RunResult::Cancelled);
  EXPECT_EQ(sentMarks(inst), 0);
  EXPECT_EQ(inst.db().scalar("SELECT COUNT(*) FROM QUIRANA_EXECUCAO").asInt(), 0);
  // A new run after the rollback is not held by the cancelled one and commits all three marks.
  EXPECT_EQ(runPackage(inst, {.files = {"PessoaAM"}, .writers = &writers})->result, RunResult::Success);
  EXPECT_EQ(sentMarks(inst), 3);
}

// The folder is the base, then the entity, then the year joined with the two-digit month. Month 3
// gives "201303\" and month 10 gives "201310\". Month item index 2 starts with "03".
TEST(MonthlyRun, AutomaticFolderIsTheYearAndTheTwoDigitMonth) {
  EXPECT_EQ(automaticFolder("C:\\QORN_8\\Quirana2013\\", "001", "2013", 3, '\\'),
            "C:\\QORN_8\\Quirana2013\\001\\201303\\");
  EXPECT_EQ(automaticFolder("C:\\QORN_8\\Quirana2013\\", "001", "2013", 10, '\\'),
            "C:\\QORN_8\\Quirana2013\\001\\201310\\");
  EXPECT_EQ(monthItems()[2].substr(0, 2), "03");
}

// Entity type "2" unchecks exactly the files in chamberExclusions, and for opening checks only
// chamberOpeningFiles. Type "1" keeps Programa. The closing preset checks just its two files. only
// returns the names it does not know ("Nada") and leaves just the known ones checked. The table
// size never changes.
TEST(Selection, PresetsFollowTheEntityType) {
  Selection s;
  s.applyTodos(true, "2");
  size_t unchecked = 0, all = 0;
  for (const auto& [name, checked] : s.table()) {
    ++all;
    unchecked += !checked;
  }
  EXPECT_EQ(unchecked, chamberExclusions().size());
  EXPECT_FALSE(s.checked("Programa"));
  EXPECT_TRUE(s.checked("PessoaAM"));

  s.applyAbertura(true, "2");
  for (const auto& [name, checked] : s.table())
    EXPECT_EQ(checked, std::count(chamberOpeningFiles().begin(), chamberOpeningFiles().end(), name) == 1) << name;
  s.applyAbertura(true, "1");
  EXPECT_TRUE(s.checked("Programa"));

  s.applyEncerramento(true);
  for (const auto& [name, checked] : s.table())
    EXPECT_EQ(checked, name == "MovimentoContabilMensal" || name == "DiarioContabilidade") << name;

  s.applyReenvio();
  EXPECT_TRUE(s.checked("VencedorLicitacao"));
  EXPECT_FALSE(s.checked("PessoaAM"));

  EXPECT_EQ(s.only({"PessoaAM", "Nada"}), std::vector<std::string>{"Nada"});
  EXPECT_TRUE(s.only({"PessoaAM"}).empty());
  EXPECT_TRUE(s.checked("PessoaAM"));
  EXPECT_FALSE(s.checked("VencedorLicitacao"));
  EXPECT_EQ(all, s.table().size());
}

}  // namespace
}  // namespace quirana::generator
