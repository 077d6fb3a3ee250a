// The summary written beside the files of every monthly run, so that what
// was produced, and later sent, can be proven: who, which month, which
// program, when, and each file with its state, size and SHA-256.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "common/json.hpp"
#include "generator/run_observer.hpp"

namespace quirana {
class ErrorLog;
}

namespace quirana::generator {

// Not ".txt": the court's tools take every ".txt" of the folder for a record
// file, so the summary must never look like one.
inline constexpr const char* kSummaryText = "RESUMO.log";
inline constexpr const char* kSummaryJson = "resumo.json";

struct SummaryFile {
  std::string ARQ;
  std::string module;
  FilePicture picture = FilePicture::Filling;
  uint64_t lines = 0;
  uint64_t bytes = 0;
  std::string sha256;  // empty when the file could not be read back
  size_t inconsistencies = 0;
};

struct SummaryModule {
  std::string module;
  std::string logFile;  // "ERROLOG_CAD.XML"
  size_t inconsistencies = 0;
  std::map<std::string, size_t> byFile;  // "ARQUIVO" of the log -> entries
};

struct PackageSummary {
  std::string entidade;  // "001"
  std::string entityName;
  std::string IDPESSOA;
  std::string Mexer;
  int month = 0;
  std::string periodo;  // a daily package's days ("01/03/2013 a 15/03/2013"); empty in a monthly one
  bool REENVIO = false, Abertura = false, Encerramento = false;
  std::string version;
  std::string start, end;  // local time, ISO 8601 with the UTC offset
  RunResult result = RunResult::NotStarted;
  std::filesystem::path pasta;
  std::vector<SummaryFile> files;  // files written, in run order
  std::vector<SummaryModule> modules;
  size_t notGenerated = 0;
  // Nothing is known of a run that never reached its folder.
  bool begun = false;

  // "ENVIO NORMAL" or "REENVIO DE LICITAÇÃO", with the preset when one was chosen.
  std::string packageType() const;
};

// The local time now, ISO 8601 with the UTC offset ("2013-04-02T08:15:00-03:00").
std::string localTimestamp();

// Machine names of the states: "sucesso", "com_erros", "sem_registros",
// "gerando", "cancelado", "nao_gerado"; and of run results.
const char* pictureName(FilePicture picture);
const char* resultName(RunResult result);

// The summary as members of the JSON object being written.
void writeSummaryMembers(JsonWriter& json, const PackageSummary& summary);
// The Portuguese text of the summary (UTF-8; written as Windows-1252 with CR LF).
std::string summaryText(const PackageSummary& summary);

// Collects the rows of a run for its summary, passing every event on.
class SummaryRecorder : public RunObserver {
 public:
  explicit SummaryRecorder(RunObserver& next) : next_(next) {}

  PackageSummary& summary() { return summary_; }
  const PackageSummary& summary() const { return summary_; }

  // A new run starting now: nothing recorded yet.
  void reset(std::string start);
  // The run reached its folder: who and what it produces.
  void begin(PackageSummary identity);
  // The module's inconsistencies, as its log was saved; a module cancelled
  // or failed saves none and is not listed.
  void moduleEnded(const std::string& module, const std::string& logFile, const ErrorLog& log);
  // Reads every file back (lines, bytes, SHA-256), stamps the end and writes
  // the two summary files through temporary ones. FileError or
  // DataPacketError when a summary file cannot be written.
  void finish(RunResult result);

  void moduleStarted(const std::string& module) override { next_.moduleStarted(module); }
  void fileAdded(const FileRow& row) override;
  void fileProgress(size_t done, size_t total) override { next_.fileProgress(done, total); }
  void fileClosed(const FileRow& row) override;
  void moduleEnded(const std::string& module, size_t inconsistencies) override {
    next_.moduleEnded(module, inconsistencies);
  }
  void sqlMemo(const std::string& text) override { next_.sqlMemo(text); }

 private:
  RunObserver& next_;
  PackageSummary summary_;
};

}  // namespace quirana::generator
