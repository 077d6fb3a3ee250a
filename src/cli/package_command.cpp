#include "cli/package_command.hpp"

#include <fmt/format.h>
#include <unistd.h>

#include <functional>
#include <iostream>

#include "database/data_module.hpp"
#include "common/termination.hpp"
#include "cli/terminal_interface.hpp"
#include "generator/entities.hpp"
#include "generator/monthly_run.hpp"
#include "generator/selection.hpp"
#include "records/writers.hpp"

namespace quirana::cli {
namespace {

using generator::FilePicture;
using generator::FileRow;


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
  return "GERANDO";
}

// One line per file, as the window's result list has one row per file; on a
// terminal the line of the file being filled shows its progress until the
// file closes. Output that can no longer be written stops the run.
class TerminalProgress : public generator::RunObserver {
 public:
  TerminalProgress(bool live, std::function<void()> outputLost) : live_(live), outputLost_(std::move(outputLost)) {}

  void fileAdded(const FileRow& row) override {
    if (row.picture == FilePicture::NotGenerated) {
      std::cout << fmt::format("{:<14} {:<52} {:<20}\n", stateWord(row.picture), row.ARQ, row.module) << std::flush;
      checkOutput();
      return;
    }
    current_ = row.ARQ;
    if (live_) std::cout << fmt::format("{:<14} {:<52} {:<20}", "GERANDO", row.ARQ, row.module) << std::flush;
    checkOutput();
  }

  void fileProgress(size_t done, size_t total) override {
    if (!live_ || total == 0) return;
    const int percent = static_cast<int>(done * 100 / total);
    if (percent == lastPercent_) return;
    lastPercent_ = percent;
    std::cout << fmt::format("\r{:<14} {:<52} {:<20} {:>3}%", "GERANDO", current_, "", percent) << std::flush;
  }

  void fileClosed(const FileRow& row) override {
    if (live_) std::cout << "\r\033[K";
    std::cout << fmt::format("{:<14} {:<52} {:<20} {:>8} linhas {:>10}\n", stateWord(row.picture), row.ARQ, row.module,
                             row.lines, row.size)
              << std::flush;
    lastPercent_ = -1;
    checkOutput();
  }

 private:
  void checkOutput() {
    if (std::cout || lost_) return;
    lost_ = true;
    outputLost_();
  }

  bool live_;
  std::function<void()> outputLost_;
  bool lost_ = false;
  std::string current_;
  int lastPercent_ = -1;
};

}  // namespace

int generatePackage(const PackageOptions& o) {
  TerminalInterface terminal;
  const Configuration configuration = Configuration::fromFile(o.ini);
  if (o.entidade.empty() || o.entidade.find_first_not_of("0123456789") != std::string::npos) {
    terminal.show({"Atenção", "Selecione uma Entidade.", Icon::Warning});
    return 2;
  }
  if (o.mes < 1 || o.mes > 12) {
    terminal.show({"Erro", "O mês de referência deve ser entre 01 e 12.", Icon::Error});
    return 2;
  }

  TDM dm{configuration};
  generator::Selection selection;
  const bool reenvio = o.pacote == "reenvio";
  if (reenvio)
    selection.applyReenvio();
  else if (o.abertura)
    selection.applyAbertura(true, generator::entityType(dm, o.entidade));
  else if (o.encerramento)
    selection.applyEncerramento(true);
  else
    selection.applyTodos(true, generator::entityType(dm, o.entidade));
  if (!o.arquivos.empty()) {
    const auto unknown = selection.only(o.arquivos);
    if (!unknown.empty()) {
      terminal.show({"Erro", "Arquivo(s) desconhecido(s): " + fmt::format("{}", fmt::join(unknown, ", ")), Icon::Error});
      return 2;
    }
  }

  generator::RunRequest request;
  request.entidade = o.entidade;
  request.month = o.mes;
  request.REENVIO = reenvio;
  request.Abertura = o.abertura;
  request.Encerramento = o.encerramento;
  request.selection = selection.table();
  request.pasta = o.pasta;

  generator::MonthlyRun* running = nullptr;
  TerminalProgress progress(isatty(STDOUT_FILENO), [&running] { running->cancel(); });
  generator::MonthlyRun run(dm, terminal, progress, records::writerTable());
  running = &run;
  onTerminationSignal([&run] { run.cancel(); });
  const generator::RunResult result = run.execute(request);
  onTerminationSignal({});

  for (const std::string& name : run.withoutWriter())
    std::cout << fmt::format("{:<14} {:<52} {:<20}\n", stateWord(FilePicture::NotGenerated), name + ".txt", "sem gerador");
  if (result != generator::RunResult::NotStarted && result != generator::RunResult::Failed)
    std::cout << "Pasta: " << run.state().pasta.string() << "\n";

  switch (result) {
    case generator::RunResult::Success:
      return 0;
    case generator::RunResult::WithErrors:
      return 1;
    case generator::RunResult::Cancelled:
      return 130;
    default:
      return 2;
  }
}

}  // namespace quirana::cli
