// The numbering frame: each kind of event declares its selection, order and
// target in one of three shapes, and the run does the rest (preconditions,
// start number, deletion, numbering, register).
#pragma once

#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "database/firebird.hpp"

namespace quirana::sequencing {

struct Sql {
  std::string text;
  db::Params params;
};

// The run state a selection reads; every member is digits only.
struct RunContext {
  std::string IDPESSOA;  // entity's court code
  std::string TIPO_IDPESSOA;
  std::string MEXER;  // financial year
  std::string MES1;   // month being numbered, "01".."12"

  int month() const { return std::stoi(MES1); }
  int year() const { return std::stoi(MEXER); }
  int64_t entity() const { return static_cast<int64_t>(std::stoll(IDPESSOA)); }
  // Bound against TABEMPRESA.CODAUDESP as text, as the writers compare it:
  // a code kept with leading zeros still matches.
  db::Value courtCode() const { return db::Value(IDPESSOA); }
};

// Must hold before a kind numbers anything. When it fails the warning is
// shown with caption "Aviso"; `stopsRun` ends the whole run, otherwise only
// this kind is skipped.
struct Precondition {
  std::function<bool(db::Transaction&, const RunContext&)> holds;
  std::string message;
  bool stopsRun = false;
};

// Shape A: the number is written into a column of the product's table.
struct InPlace {
  // "<text> com código sequencial nulo para o mês <n>" when an earlier month
  // holds an event without number.
  std::string preconditionText;
  // The month's events in numbering order, ending with the event's own key
  // so that a rerun gives the same numbers; the first `keyColumns` values of
  // each row are bound after the number in `update`.
  std::function<Sql(const RunContext&)> events;
  size_t keyColumns = 1;
  std::string update;
  // Optional: run with the same values after `update`, for kinds whose
  // events live in two tables (each statement matches only its own rows).
  std::string secondUpdate;
  // Scalar: the first earlier month with an event whose number is null or 0.
  std::function<Sql(const RunContext&)> firstUnnumberedMonth;
  // Scalar: the highest number among the events of the earlier months.
  std::function<Sql(const RunContext&)> highestEarlier;
  // Month and highest number of each month up to and including the run's
  // month: what the sequence manager copies into empty register rows.
  std::function<Sql(const RunContext&)> highestByMonth;
  // Optional scalar: in January the numbering continues after this number
  // instead of the register's.
  std::function<Sql(const RunContext&)> januaryAfter;
};

// Which rows of a system table a renumbering of the month replaces.
enum class DeleteRule {
  FromMonth,         // this entity and year, the month and every later one
  FromMonthAnyYear,  // this entity, the month and later, any year
};

// Shape B: one numbered row per event in a table of the system.
struct IntoTable {
  std::string table;
  std::string numberColumn = "CODIGO";
  DeleteRule deleteRule = DeleteRule::FromMonth;
  // The month's events in numbering order (ending with the event's own key),
  // each column named after the table's column it fills (IDPESSOA, ANO and
  // MES included).
  std::function<Sql(const RunContext&)> events;
  // Set for tables without MES: their rows are told apart by the month of
  // this date column.
  std::string dateColumn;
};

// Shape C: plan movements, whose "number" is the month they were sent in.
struct PlanMovements {
  std::string table;
  // Columns named after the table's columns; SEQ_ORDCRO is added.
  std::function<Sql(const RunContext&)> events;
  // The selection gives the rows of every entity, so the renumbering
  // replaces every entity's rows; removing only this entity's would let a
  // rerun insert the others' rows a second time.
  bool everyEntity = false;
};

struct SequenceKind {
  std::string id;            // position in the run's order: "8", "17b"
  std::string caption;       // check box
  std::string waitCaption;   // wait window
  std::string registerKind;  // PR_SEQGERENCIA.TABELA; empty when none
  std::vector<Precondition> preconditions;
  std::variant<InPlace, IntoTable, PlanMovements> target;
};

// The month condition of a date column, bound: "EXTRACT(MONTH FROM col) op ?
// AND EXTRACT(YEAR FROM col) = ?" with the month and the year.
Sql monthOf(const std::string& column, const char* op, const RunContext& run);

// Kind 8: the ledger lines of CONDIA_TCE.
SequenceKind ledgerKind();

// Every kind, in the order a run executes them.
const std::vector<SequenceKind>& sequenceKinds();

}  // namespace quirana::sequencing
