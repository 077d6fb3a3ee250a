// The monthly run and the frame every record writer works in: the writer
// asks for its file, gives its query, then writes one line of fields per
// row; creating, progress, cancelling, the sent marks and closing with the
// state picture are the frame's.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "database/data_module.hpp"
#include "database/run_lock.hpp"
#include "common/user_interface.hpp"
#include "common/wait_indicator.hpp"
#include "common/record_file.hpp"
#include "common/record_layout.hpp"
#include "generator/catalog.hpp"
#include "generator/package_summary.hpp"
#include "generator/run_observer.hpp"
#include "generator/run_state.hpp"
#include "validation/error_log.hpp"

namespace quirana::generator {

// The value of one field of a record line, formatted by the field's kind
// and width; `emptyField` leaves the field empty whatever its kind.
using FieldValue = std::optional<std::string>;
inline const FieldValue emptyField;

class MonthlyRun;
using Writer = void (*)(MonthlyRun&);
// Writers by file name; a null writer stands for a file carried empty.
using WriterTable = std::map<std::string, Writer>;

struct RunRequest {
  std::string entidade;  // entity number ("001")
  int month = 0;         // 1 to 12
  bool REENVIO = false;
  bool Abertura = false;
  bool Encerramento = false;
  std::map<std::string, bool> selection;  // file name -> checked
  std::filesystem::path pasta;            // empty: the automatic folder
  // A daily package: its days instead of the month (the month is INI's),
  // its own module steps, and an empty folder is the working folder.
  std::optional<DateRange> periodo;
  const std::vector<ModuleStep>* steps = nullptr;  // null: the monthly steps
};

// The month items of the window; the first two characters are the number.
const std::vector<std::string>& monthItems();

// VarLocalServidor + entity + separator + year + two-digit month + separator.
std::string automaticFolder(const std::string& VarLocalServidor, const std::string& entidade, const std::string& Mexer,
                            int month, char separator);

// One object per run.
class MonthlyRun {
 public:
  MonthlyRun(TDM& dm, UserInterface& ui, RunObserver& observer, const WriterTable& writers);
  ~MonthlyRun();

  // "&Gerar Arquivos": checks, run state, the eleven module steps, the
  // final message; then the package summary beside the files of every run
  // that reached its folder.
  RunResult execute(const RunRequest& request);
  // What the run produced, complete once execute returned.
  const PackageSummary& summary() const { return summary_.summary(); }
  // "Cancela&r" during a run, or a termination signal; safe from any
  // thread. A database call that is waiting (on a row another transaction
  // holds) is stopped too.
  void cancel();

  // ---- the writer frame ----
  RunState& state() { return state_; }
  TDM& dm() { return dm_; }
  bool cancelled() const { return state_.PararProgresso; }

  // Answers whether the writer's file is selected; if so it is created
  // (an older one deleted) in the target folder.
  bool Cria_Arquivo(const std::string& Arqu);
  // The file's query, read row by row by eachRow so that memory does not
  // grow with the rows; it is counted first for the progress total, and
  // shown on the "SQL" tab. The file has records when eachRow read one.
  // Values taken from rows go as bound parameters; the "SQL" tab lists them
  // after the query.
  void query(const std::string& sql, const db::Params& params = {});
  // The same for a writer that needs more than the current row (a look-back,
  // a second pass, rows filtered or sorted here): the result is fetched whole
  // into CdsAux and eachRow walks it.
  db::Dataset& queryAll(const std::string& sql, const db::Params& params = {});
  db::Dataset& CdsAux() { return CdsAux_; }
  // The laws-and-acts relation, read afresh once per run when a writer
  // first needs it (a run of files that never look an act up never reads it).
  db::Dataset& CdsLeiAto();
  // Walks the file's query: before each row the cancel flag is tested, after
  // it SEQ grows by one and the progress advances. The dataset handed to the
  // body holds the current row (recNo() is its place in the result).
  void eachRow(const std::function<void(db::Dataset&)>& body);
  // The same walk over rows that do not come from the file's query (lines
  // taken from a data file); the records flag stays the query's.
  void eachRow(db::Dataset& rows, const std::function<void(db::Dataset&)>& body);
  // One record line: a value per field of the layout, in its order. A value
  // its kind cannot read ends the run with a message that names the file
  // and the record; a count of values other than the layout's, or the
  // layout of another file, is a fault of the writer.
  void line(const RecordLayout& layout, const std::vector<FieldValue>& values);
  // The records flag of a file whose lines do not come from one query: rows
  // of a data file, or several queries whose rows the writer filters.
  void setRecords(bool records);
  // A check's answer: true marks the file as written with errors.
  void check(bool inconsistent);
  // Marks a row as sent. The marks of a file commit when it closes normally
  // and roll back when it is cancelled or fails, so that nothing is marked
  // sent that is not in a complete file.
  void markSent(const std::string& sql, const db::Params& params);
  // The generator's own log entry; nothing once the run is cancelled.
  void Log(const std::string& Arquivo, const std::string& Descricao, const std::string& Resolver, int Linha);
  void SQL_MEMO(const std::string& sql, const std::string& Arquivo);
  // A message to the person running the package (a data file a writer
  // needs is missing).
  void show(const Message& message) { ui_.show(message); }

  const ErrorLog& log() const { return log_; }
  // Selected files of the last run that have no writer in this version.
  const std::vector<std::string>& withoutWriter() const { return withoutWriter_; }
  // The system calls behind the record files; tests make them fail.
  void useFileCalls(FileCalls& calls) { fileCalls_ = &calls; }
  // The wait window of the long database steps some writers take before
  // their query; none unless given.
  void useWaitIndicator(WaitIndicator& wait) { wait_ = &wait; }
  WaitIndicator* waitIndicator() const { return wait_; }

 private:
  class OutputFile;

  RunResult generate(const RunRequest& request);
  bool prepare(const RunRequest& request);
  void runModule(size_t step);
  void startQuery(const std::string& sql, const db::Params& params, size_t rows);
  void runWriter(const std::string& file, Writer writer);
  bool selectedAhead(size_t step, size_t writer) const;
  void advance();
  void Fechar_Arquivo(bool errors, bool records);
  void sendMarks();
  void closeIncomplete(FilePicture picture);
  void abandonCurrentFile();
  std::string format(const LayoutField& field, const std::string& value);

  TDM& dm_;
  UserInterface& ui_;
  SummaryRecorder summary_;  // sees every row before the caller's observer
  RunObserver& observer_;
  const WriterTable& writers_;
  RunState state_;
  ErrorLog log_;
  db::Dataset CdsAux_;
  std::optional<db::Dataset> CdsLeiAto_;
  std::vector<std::string> lineFields_;
  std::string module_;
  std::unique_ptr<OutputFile> current_;
  // The file's query until eachRow reads it.
  std::optional<std::pair<std::string, db::Params>> pending_;
  bool lastSelection_ = true;
  std::vector<std::string> withoutWriter_;
  // A cancel that stopped work: a file closed cancelled or a selected file
  // never reached. A cancel after the last file closed leaves it false.
  bool cutShort_ = false;
  FileCalls* fileCalls_ = &systemFileCalls();
  WaitIndicator* wait_ = nullptr;
  std::vector<std::unique_ptr<RunLock>> locks_;
  const std::vector<ModuleStep>* steps_ = &moduleSteps();
};

}  // namespace quirana::generator
