/*
 * Generates the monthly package for one entity or for all entities, with live progress and a
 * result for each entity. generatePackage validates the options, prepares the database and chooses
 * the entities, then calls runEntity for each one in turn. All entities share a single
 * TerminalProgress and an atomic pointer to the MonthlyRun in progress, so the termination signal,
 * or a lost standard output, can cancel that run and prevent further entities from starting. Each
 * entity's exit code is folded into the overall one with worstExit. At the end, JSON mode prints
 * one document, and text mode with many entities prints a summary table.
 */
#include "cli/package_command.hpp"

#include <fmt/format.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <iostream>

#include "app/start_checks.hpp"
#include "cli/results.hpp"
#include "cli/terminal_interface.hpp"
#include "common/termination.hpp"
#include "common/text.hpp"
#include "database/data_module.hpp"
#include "generator/catalog.hpp"
#include "generator/entities.hpp"
#include "generator/monthly_run.hpp"
#include "generator/selection.hpp"
#include "records/writers.hpp"

namespace quirana::cli {
namespace {

namespace fs = std::filesystem;
using generator::FilePicture;
using generator::FileRow;
using generator::RunResult;

// Files the run walks in a module: those with a writer, selected or not.
size_t filesOf(const std::string& module) {
  for (const generator::ModuleStep& step : generator::moduleSteps())
    if (step.module == module) {
      size_t n = 0;
      // Adds the writer table's count for each name, so a step's names with no writer add nothing.
      for (const std::string& name : step.writers) n += records::writerTable().count(name);
      return n;
    }
  return 0;
}

// One line per file produced on standard output (none for a JSON result);
// the progress on standard error: on a terminal a live line per module with
// a bar of its files and the rows of the current file, otherwise a plain
// line when a module starts and when it ends. A module's total counts every
// writer it calls; a writer gated by its package may add no file, so the
// count at the end is the one that happened. Output that can no longer be
// written stops the run. A long database step before a file's query shows
// its title in place of the file's rows.
class TerminalProgress : public generator::RunObserver, public WaitIndicator {
 public:
  // live draws the redrawn line on standard error. fileLines prints a line per file on standard
  // output and is off for JSON. outputLost is called at most once, when standard output fails.
  TerminalProgress(bool live, bool fileLines, std::function<void()> outputLost)
      : live_(live), fileLines_(fileLines), outputLost_(std::move(outputLost)) {}

  void moduleStarted(const std::string& module) override {
    // The previous module's closing line is printed before the new module starts.
    runEnded();
    module_ = module;
    done_ = 0;
    total_ = filesOf(module);
    file_.clear();
    // A module with no writers neither draws nor prints anything.
    if (total_ == 0) return;
    if (live_)
      draw();
    else
      std::cerr << "Módulo " << module_ << "\n" << std::flush;
  }

  void fileAdded(const FileRow& row) override {
    // A file that is not generated gets no fileClosed. It is counted as done here and printed with
    // only its state, name and module.
    if (row.picture == FilePicture::NotGenerated) {
      clear();
      if (fileLines_) {
        std::cout << fmt::format("{:<14} {:<52} {:<20}\n", stateWord(row.picture), row.ARQ, row.module) << std::flush;
        checkOutput();
      }
      fileDone();
      return;
    }
    file_ = row.ARQ;
    rows_ = rowsTotal_ = 0;
    if (live_) draw();
  }

  void fileProgress(size_t done, size_t total) override {
    if (!live_ || total == 0) return;
    // Redraws only when the whole percentage changes, so 1,000 rows cause at most 101 redraws. The
    // check total == 0 above avoids dividing by zero.
    const size_t percent = done * 100 / total;
    rows_ = done;
    rowsTotal_ = total;
    if (percent == lastPercent_) return;
    lastPercent_ = percent;
    draw();
  }

  void fileClosed(const FileRow& row) override {
    clear();
    if (fileLines_)
      std::cout << fmt::format("{:<14} {:<52} {:<20} {:>8} linhas {:>10}\n", stateWord(row.picture), row.ARQ,
                               row.module, row.lines, row.size)
                << std::flush;
    checkOutput();
    file_.clear();
    fileDone();
  }

  // The database step's title takes the place of the file's row counter, and its steps become the
  // total. lastPercent_ is reset so the first advance draws.
  void open(const std::string& title, const std::string&, int steps) override {
    step_ = title;
    rows_ = 0;
    rowsTotal_ = static_cast<size_t>(steps);
    lastPercent_ = SIZE_MAX;
    if (live_)
      draw();
    else
      std::cerr << title << "\n" << std::flush;
  }
  // Each step goes through fileProgress, so steps are redrawn by percentage as well.
  void advance() override { fileProgress(rows_ + 1, rowsTotal_); }
  void close() override {
    step_.clear();
    rows_ = rowsTotal_ = 0;
    if (live_) draw();
  }

  // The module in progress ends with the run.
  void runEnded() {
    clear();
    if (!live_ && total_ > 0) std::cerr << fmt::format("Módulo {}: {} arquivo(s)\n", module_, done_) << std::flush;
    total_ = 0;
  }

  // The live line goes away before anything else is printed.
  void clear() {
    if (!live_ || !drawn_) return;
    std::cerr << "\r\033[K" << std::flush;
    drawn_ = false;
  }

 private:
  void checkOutput() {
    // lost_ makes the callback run only on the first failure of standard output.
    if (std::cout || lost_) return;
    lost_ = true;
    outputLost_();
  }

  void fileDone() {
    ++done_;
    // done_ can exceed the count from filesOf, so the total is raised to keep the bar from ever
    // showing more done than total.
    total_ = std::max(total_, done_);  // selected files without a writer add their rows too
    // Reset so the next file's first progress update always draws.
    lastPercent_ = SIZE_MAX;
    if (live_) draw();
  }

  void draw() {
    if (total_ == 0) return;
    std::string text = fmt::format("{:<18} {} {}/{} arquivos", module_, progressBar(done_, total_), done_, total_);
    if (!step_.empty())
      text += fmt::format(" | {} {}/{}", step_, rows_, rowsTotal_);
    else if (!file_.empty())
      text += fmt::format(" | {} {}/{} linhas", file_, rows_, rowsTotal_);
    // Text is cut to one column less than the terminal width, so the line fits and "\r" can redraw
    // it in place.
    const size_t width = terminalWidth() - 1;
    if (charLength(text) > width) text = std::string(leftChars(text, width));
    // Standard output is flushed first, so file lines already written appear before the progress
    // line is redrawn.
    std::cout.flush();
    std::cerr << "\r\033[K" << text << std::flush;
    drawn_ = true;
  }

  bool live_;
  bool fileLines_;
  std::function<void()> outputLost_;
  bool lost_ = false;
  bool drawn_ = false;
  std::string module_;
  std::string file_;
  std::string step_;  // title of the database step running, if any
  size_t done_ = 0, total_ = 0;
  size_t rows_ = 0, rowsTotal_ = 0;
  // SIZE_MAX marks "nothing drawn yet", so any first percentage differs from it.
  size_t lastPercent_ = SIZE_MAX;
};

generator::Selection selectionFor(const PackageOptions& o, const std::string& entityType) {
  generator::Selection selection;
  // A reenvio package wins over abertura, which wins over encerramento. An explicit file list then
  // narrows whichever applies.
  if (o.pacote == "reenvio")
    selection.applyReenvio();
  else if (o.abertura)
    selection.applyAbertura(true, entityType);
  else if (o.encerramento)
    selection.applyEncerramento(true);
  else
    selection.applyTodos(true, entityType);
  if (!o.arquivos.empty()) selection.only(o.arquivos);
  return selection;
}

struct EntityOutcome {
  generator::EntityItem entity;
  // The failure values remain if the run never starts.
  int exit = kCannotRun;
  RunResult result = RunResult::NotStarted;
  generator::PackageSummary summary;
  std::vector<Message> messages;
  std::chrono::steady_clock::duration elapsed{};
};

// One entity's monthly run; the run in progress is published for the
// signal thread, which cancels it.
EntityOutcome runEntity(TDM& dm, const PackageOptions& o, const generator::EntityItem& entity, bool many,
                        TerminalProgress& progress, std::atomic<generator::MonthlyRun*>& current) {
  EntityOutcome outcome{entity};
  const auto started = std::chrono::steady_clock::now();
  TerminalInterface terminal(o.json);
  // The heading is printed only in text mode with many entities.
  if (many && !o.json) std::cout << "\nEntidade " << entity.item() << "\n" << std::flush;

  generator::RunRequest request;
  request.entidade = entity.number;
  request.month = o.mes;
  request.REENVIO = o.pacote == "reenvio";
  request.Abertura = o.abertura;
  request.Encerramento = o.encerramento;
  request.selection = selectionFor(o, entity.TIPO).table();
  // With many entities and a folder given, each entity gets a subfolder named by its number:
  // folder "saida" and entity 123 give "saida/123". Otherwise the folder is used as given.
  request.pasta = o.pasta.empty() || !many ? utf8Path(o.pasta) : utf8Path(o.pasta) / utf8Path(entity.number);
  // The folder named is used as it is; each entity's folder inside it is ours.
  if (many && !o.pasta.empty()) {
    std::error_code ec;
    // An existing directory is not an error here. is_directory also rejects a file that already
    // has the same name.
    fs::create_directory(request.pasta, ec);
    if (ec || !fs::is_directory(request.pasta)) {
      terminal.show({"Erro",
                     fmt::format("Não foi possível criar a pasta {}: {}", request.pasta.string(),
                                 ec ? ec.message() : "não é uma pasta"),
                     Icon::Error});
      outcome.result = RunResult::Failed;
      outcome.exit = exitCode(outcome.result);
      outcome.messages = std::move(terminal.shown);
      outcome.elapsed = std::chrono::steady_clock::now() - started;
      return outcome;
    }
  }

  generator::MonthlyRun run(dm, terminal, progress, records::writerTable());
  run.useWaitIndicator(progress);
  // The pointer is published only while the run exists and is cleared before the run object is
  // destroyed at the end of this function.
  current = &run;
  const RunResult result = run.execute(request);
  current = nullptr;
  // Closes the last module's line after each entity.
  progress.runEnded();

  outcome.result = result;
  outcome.exit = exitCode(result);
  outcome.summary = run.summary();
  outcome.summary.result = result;  // a summary that could not be written fails the run
  outcome.messages = std::move(terminal.shown);
  outcome.elapsed = std::chrono::steady_clock::now() - started;
  if (!o.json) {
    // Selected files that have no writer are listed as not generated, with "sem gerador" in the
    // module column.
    for (const std::string& name : run.withoutWriter())
      std::cout << fmt::format("{:<14} {:<52} {:<20}\n", stateWord(FilePicture::NotGenerated), name + ".txt",
                               "sem gerador");
    if (outcome.summary.begun) std::cout << "Pasta: " << outcome.summary.pasta.string() << "\n";
  }
  return outcome;
}

size_t filesWith(const generator::PackageSummary& s, FilePicture picture) {
  return static_cast<size_t>(std::count_if(s.files.begin(), s.files.end(),
                                           [&](const generator::SummaryFile& f) { return f.picture == picture; }));
}

uint64_t linesOf(const generator::PackageSummary& s) {
  uint64_t lines = 0;
  for (const generator::SummaryFile& f : s.files) lines += f.lines;
  return lines;
}

const char* resultWords(RunResult result) {
  switch (result) {
    case RunResult::Success:
      return "sucesso";
    case RunResult::WithErrors:
      return "com inconsistências";
    case RunResult::Cancelled:
      return "cancelado";
    case RunResult::NotStarted:
      return "não iniciado";
    case RunResult::Failed:
      break;
  }
  return "falhou";
}

void printTable(const std::vector<EntityOutcome>& outcomes) {
  std::cout << fmt::format("\n{:<44} {:>10} {:>14} {:>10} {:>9}  {}\n", "Entidade", "Com erros", "Sem registros",
                           "Linhas", "Tempo", "Resultado");
  for (const EntityOutcome& e : outcomes) {
    const std::string name = e.entity.item();
    // The name is cut to 44 characters and padded by charLength, so accented names keep the
    // column. The error column counts Errors plus Cancelled files.
    std::cout << fmt::format("{}{} {:>10} {:>14} {:>10} {:>9}  {}\n", std::string(leftChars(name, 44)),
                             std::string(44 - std::min<size_t>(44, charLength(name)), ' '),
                             filesWith(e.summary, FilePicture::Errors) + filesWith(e.summary, FilePicture::Cancelled),
                             filesWith(e.summary, FilePicture::NoRecords), linesOf(e.summary), seconds(e.elapsed),
                             resultWords(e.result));
  }
}

std::string document(const std::vector<EntityOutcome>& outcomes, const std::vector<Message>& general, int exit) {
  JsonWriter json;
  json.beginObject().member("comando", "gerar").member("codigo_saida", exit);
  writeMessages(json, general);
  json.key("entidades").beginArray();
  for (const EntityOutcome& e : outcomes) {
    json.beginObject();
    // A summary that never began, for example when the entity's folder could not be created,
    // contributes only number, name and result.
    if (e.summary.begun) {
      writeSummaryMembers(json, e.summary);
    } else {
      json.member("entidade", e.entity.number)
          .member("nome", e.entity.name)
          .member("resultado", generator::resultName(e.result));
    }
    json.member("codigo_saida", e.exit)
        .member("duracao_ms",
                static_cast<int64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(e.elapsed).count()));
    writeMessages(json, e.messages);
    json.endObject();
  }
  json.endArray().endObject();
  return json.text();
}

}  // namespace

const char* stateWord(FilePicture p) {
  switch (p) {
    case FilePicture::Errors:
      return "ERROS";
    case FilePicture::Success:
      return "OK";
    case FilePicture::NoRecords:
      return "SEM REGISTROS";
    case FilePicture::Cancelled:
      return "CANCELADO";
    case FilePicture::NotGenerated:
      return "NÃO GERADO";
    case FilePicture::Filling:
      break;
  }
  // Filling, or any value outside the switch, shows "GERANDO".
  return "GERANDO";
}

int exitCode(RunResult result) {
  switch (result) {
    case RunResult::Success:
      return 0;
    case RunResult::WithErrors:
      return 1;
    case RunResult::Cancelled:
      return kInterrupted;
    case RunResult::NotStarted:
    case RunResult::Failed:
      break;
  }
  // NotStarted and Failed both give 2, the same as a command that cannot run.
  return kCannotRun;
}

int generatePackage(const PackageOptions& o) {
  TerminalInterface terminal(o.json);
  const auto fail = [&](const Message& message) { return refuse(terminal, terminal.shown, "gerar", o.json, message); };
  const Configuration configuration = Configuration::fromFile(utf8Path(o.ini));
  const bool many = allEntities(o.entidade);
  // The entity must be the all-entities value or a string of digits only.
  if (!many && (o.entidade.empty() || !allDigits(o.entidade)))
    return fail({"Atenção", "Selecione uma Entidade.", Icon::Warning});
  if (o.mes < 1 || o.mes > 12) return fail({"Erro", "O mês de referência deve ser entre 01 e 12.", Icon::Error});
  if (!o.arquivos.empty()) {
    // only() returns the names it does not know. It is used here just to validate the list before
    // the database is opened.
    const auto unknown = generator::Selection().only(o.arquivos);
    if (!unknown.empty())
      return fail({"Erro", "Arquivo(s) desconhecido(s): " + fmt::format("{}", fmt::join(unknown, ", ")), Icon::Error});
  }

  TDM dm{configuration};
  prepareSystemStructures(dm, terminal);
  const EntityChoice choice = chooseEntities(dm, o.entidade, terminal);
  // Starts at 2 when the entity list stopped or came back empty. Each entity's exit code is then
  // combined with it through worstExit.
  int exit = choice.listStopped ? kCannotRun : 0;
  if (choice.items.empty()) exit = kCannotRun;

  std::atomic<generator::MonthlyRun*> current{nullptr};
  std::atomic<bool> interrupted{false};
  // Marks the interruption, so no further entity starts, and cancels the run in progress, if there
  // is one.
  const auto stop = [&] {
    interrupted = true;
    if (generator::MonthlyRun* run = current.load()) run->cancel();
  };
  // Live drawing only when standard error is a terminal. File lines are off in JSON mode.
  TerminalProgress progress(isTerminal(Stream::Error), !o.json, stop);
  onTerminationSignal(stop);
  std::vector<EntityOutcome> outcomes;
  for (const generator::EntityItem& entity : choice.items) {
    if (interrupted) break;
    outcomes.push_back(runEntity(dm, o, entity, many, progress, current));
    exit = worstExit(exit, outcomes.back().exit);
  }
  // The handler is removed after the loop, because stop refers to locals of this function.
  onTerminationSignal({});
  // An interruption lifts the exit code to at least kInterrupted as combined by worstExit, even if
  // every finished run succeeded.
  if (interrupted) exit = worstExit(exit, kInterrupted);

  if (o.json)
    std::cout << document(outcomes, terminal.shown, exit) << std::flush;
  else if (many)
    printTable(outcomes);
  return exit;
}

}  // namespace quirana::cli
