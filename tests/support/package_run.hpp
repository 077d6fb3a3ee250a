#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "generator/monthly_run.hpp"
#include "records/package_check.hpp"
#include "records/writers.hpp"
#include "support/installation.hpp"

namespace quirana::testing {

// Remembers what a run reported.
class RecordingObserver : public generator::RunObserver {
 public:
  void fileAdded(const generator::FileRow& row) override { added.push_back(row); }
  void fileClosed(const generator::FileRow& row) override { closed.push_back(row); }
  void sqlMemo(const std::string& text) override { sql += text; }
  std::vector<generator::FileRow> added;
  std::vector<generator::FileRow> closed;
  std::string sql;

  const generator::FileRow* closedRow(const std::string& file) const {
    for (const auto& r : closed)
      if (r.ARQ == file) return &r;
    return nullptr;
  }
};

// A monthly run of chosen files on an installation, into a folder of its own.
struct PackageRun {
  generator::RunResult result;
  std::filesystem::path folder;
  RecordingObserver observer;
  RecordingUserInterface ui;
  ErrorLog log;

  // The bytes of a produced file.
  std::string file(const std::string& name) const {
    std::ifstream in(folder / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

struct PackageRequest {
  std::string entidade = "001";
  int month = 3;
  std::vector<std::string> files;  // selected files; every other is not
  bool REENVIO = false, Abertura = false, Encerramento = false;
  const generator::WriterTable* writers = nullptr;  // the real table when null
};

// Every file of the folder read against its layout: a writer test fails when
// its file breaks the court's layout.
inline void expectConformingPackage(const std::filesystem::path& folder) {
  if (!std::filesystem::is_directory(folder)) return;
  for (const records::PackageFile& f : records::checkPackage(folder).files) {
    for (const LayoutFinding& finding : f.check.findings)
      ADD_FAILURE() << f.name << ", linha " << finding.line << ", campo " << finding.field << " (" << finding.fieldName
                    << "): " << finding.problem;
    if (f.check.findingsLeftOut > 0) ADD_FAILURE() << f.name << ": mais " << f.check.findingsLeftOut << " problemas";
  }
}

// One entry of a module's inconsistency log as the run saved it.
struct LogMessage {
  std::string ARQUIVO;
  int LINHA;
  std::string DESCRICAO, RESOLVER;
  bool operator==(const LogMessage&) const = default;
};

inline void PrintTo(const LogMessage& m, std::ostream* os) {
  *os << m.ARQUIVO << " " << m.LINHA << " [" << m.DESCRICAO << "] [" << m.RESOLVER << "]";
}

// The entries of a saved log ("ERROLOG_CON.XML") of the year folder.
inline std::vector<LogMessage> savedLog(Installation& inst, const std::string& file) {
  ErrorLog log;
  log.load(std::filesystem::path(inst.dm().config().CaminhoDB("D")) / file);
  std::vector<LogMessage> r;
  for (const auto& e : log.entries()) r.push_back({e.ARQUIVO, e.LINHA, e.DESCRICAO, e.RESOLVER});
  return r;
}

inline std::unique_ptr<PackageRun> runPackage(Installation& inst, const PackageRequest& r) {
  auto run = std::make_unique<PackageRun>();
  run->folder = inst.folder() / ("pacote-" + std::to_string(r.month));
  std::filesystem::create_directories(run->folder);
  generator::RunRequest request;
  request.entidade = r.entidade;
  request.month = r.month;
  request.REENVIO = r.REENVIO;
  request.Abertura = r.Abertura;
  request.Encerramento = r.Encerramento;
  request.pasta = run->folder;
  for (const auto& f : r.files) request.selection[f] = true;
  // Every other named file is explicitly not selected.
  const generator::WriterTable& writers = r.writers ? *r.writers : records::writerTable();
  for (const auto& [name, writer] : writers)
    if (!request.selection.count(name)) request.selection[name] = false;
  generator::MonthlyRun monthly(inst.dm(), run->ui, run->observer, writers);
  run->result = monthly.execute(request);
  run->log = monthly.log();
  if (!r.writers) expectConformingPackage(run->folder);
  return run;
}

}  // namespace quirana::testing
