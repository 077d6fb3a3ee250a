// The inconsistency checker: for one entity and one month (or the opening of
// the year) it runs the period, entity and table checks of the chosen
// modules without writing any package file or marking anything sent. Each
// module analysed fills the inconsistency log and saves it as the module's
// log file, as a module step of the monthly run does.
#pragma once

#include <atomic>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/user_interface.hpp"
#include "common/wait_indicator.hpp"
#include "database/data_module.hpp"
#include "validation/error_log.hpp"

namespace quirana::generator {

// What a check sees of the run.
struct CheckContext {
  db::Connection& db;
  std::string IDPESSOA;  // the entity's court code
  std::string TIPO;      // the entity's type ("1": the municipal executive)
  std::string M;         // the month argument: "'05'", or "01" at the opening
  std::string Mexer;     // the working year
  bool Abertura = false;
  const db::Dataset& CdsLeiAto;
  std::filesystem::path dataFolder;  // CaminhoDB("D")
  WaitIndicator* wait = nullptr;
};

struct CheckerCheck {
  std::string_view name;
  bool (*applies)(const CheckContext&);  // null: always
  bool (*run)(CheckContext&);            // true: it logged something
};

// One module the checker offers: its box, its status row, its log file (the
// code of kLogModules) and its checks in their order.
struct CheckerModule {
  std::string_view code;
  std::string_view box;  // "Planejamento"
  std::string_view row;  // "Módulo Planejamento"
  std::vector<CheckerCheck> checks;
};

// The modules in the order they run. A module's checks are all here: a new
// check, or a new module, is a row of this table (inconsistency_checks.cpp).
const std::vector<CheckerModule>& checkerModules();
const CheckerModule* findCheckerModule(std::string_view code);

// "00 - Abertura de Exercício", then "01 - Janeiro " ... "12 - Dezembro".
const std::vector<std::string>& checkerMonthItems();

struct CheckRequest {
  std::string entidade;          // entity number ("001")
  int month = 0;                 // 0: the opening of the year; 1 to 12
  std::set<std::string> modules;  // codes of checkerModules()
};

enum class CheckResult {
  Clean,         // every module analysed without inconsistencies
  Inconsistent,  // some module logged an inconsistency
  NotStarted,    // a check refused the request; its message was shown
  Cancelled,
  Failed         // a database or file error ended the run; its message was shown
};

struct ModuleVerdict {
  std::string code;
  std::string row;
  bool errors = false;
  std::filesystem::path logFile;
  std::vector<ErrorLogEntry> entries;
};

class CheckObserver {
 public:
  virtual ~CheckObserver() = default;
  virtual void moduleStarted(const CheckerModule& module) {}
  virtual void checkStarted(std::string_view name, size_t index, size_t count) {}
  // The module's status row: it was analysed to the end and its log saved.
  virtual void moduleEnded(const ModuleVerdict& verdict) {}
};

// One object per run: a cancel made while the run is starting is not lost.
class InconsistencyCheck {
 public:
  InconsistencyCheck(TDM& dm, UserInterface& ui, CheckObserver& observer);

  // "&Verificar": the request's checks, the modules in their order, the
  // final messages.
  CheckResult execute(const CheckRequest& request);
  // "Cancela&r": takes effect before the next check; a database call that
  // is waiting is stopped too. Safe from any thread.
  void cancel();
  bool cancelled() const { return cancel_; }
  void useWaitIndicator(WaitIndicator& wait) { wait_ = &wait; }

  // The modules analysed to the end, in order.
  const std::vector<ModuleVerdict>& verdicts() const { return verdicts_; }

 private:
  bool runModule(const CheckerModule& module, CheckContext& context);

  TDM& dm_;
  UserInterface& ui_;
  CheckObserver& observer_;
  WaitIndicator* wait_ = nullptr;
  std::atomic<bool> cancel_{false};
  ErrorLog log_;
  std::vector<ModuleVerdict> verdicts_;
};

}  // namespace quirana::generator
