// One run of the chronological sequence update: the checked kinds of one
// entity and month, in the order of the kind table.
#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "database/data_module.hpp"
#include "database/run_lock.hpp"
#include "common/user_interface.hpp"
#include "common/wait_indicator.hpp"
#include "sequencing/sequence_kinds.hpp"

namespace quirana::sequencing {

struct SequenceRequest {
  std::string entidade;            // entity number (TABEMPRESA.EMPRESA)
  int month = 0;                   // 1..12
  std::vector<std::string> kinds;  // ids of the checked kinds
};

enum class SequenceResult {
  Success,     // every checked kind numbered; the success message was shown
  WithErrors,  // a kind was skipped by its precondition; the error message was shown
  Stopped,     // a precondition ended the run after its warning
  NotStarted,  // no court code, month locked or nothing checked
  Failed,      // an error ended the run; its message was shown
  Cancelled,
};

// A help page printed for the user: its title and its lines.
struct HelpPage {
  std::string title;
  std::vector<std::string> lines;
};
// Shown with the window: discount payment splits that lack their revenue
// record, by entity and month; nullopt when there are none.
std::optional<HelpPage> discountSplitsWithoutRevenue(db::Connection& db);

class SequenceRun {
 public:
  SequenceRun(TDM& dm, UserInterface& ui, WaitIndicator& wait,
              const std::vector<SequenceKind>& kinds = sequenceKinds());

  SequenceResult execute(const SequenceRequest& request);
  // May be called from another thread; the current kind is rolled back. A
  // database call that is waiting (on a row another transaction holds) is
  // stopped too.
  void cancel() {
    cancelled_ = true;
    dm_.cancelOperation();
  }

  int Erros() const { return Erros_; }
  const RunContext& context() const { return run_; }
  // Each selection as it ran, followed by its bound values: the "SQL" tab.
  const std::vector<std::string>& sqlLog() const { return sql_; }

 private:
  enum class KindOutcome { Done, Skipped, StopRun, Cancelled };

  bool prepare(const SequenceRequest& request);
  KindOutcome runKind(const SequenceKind& kind);
  KindOutcome runInPlace(db::Transaction& tx, const SequenceKind& kind, const InPlace& target);
  KindOutcome runIntoTable(db::Transaction& tx, const SequenceKind& kind, const IntoTable& target);
  KindOutcome runPlanMovements(db::Transaction& tx, const SequenceKind& kind, const PlanMovements& target);
  db::Dataset select(db::Transaction& tx, const Sql& sql);
  db::Value scalar(db::Transaction& tx, const Sql& sql);
  void warn(const std::string& text);

  TDM& dm_;
  UserInterface& ui_;
  WaitIndicator& wait_;
  const std::vector<SequenceKind>& kinds_;
  RunContext run_;
  int Erros_ = 0;
  std::atomic<bool> cancelled_{false};
  std::vector<std::string> sql_;
  std::optional<RunLock> lock_;
};

}  // namespace quirana::sequencing
