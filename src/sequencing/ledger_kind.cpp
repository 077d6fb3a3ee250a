// Kind 8: the chronological numbers of the ledger lines (CONDIA_TCE).
#include "sequencing/sequence_kinds.hpp"

namespace quirana::sequencing {
namespace {

// Regular lines of the entity: no opening (0, 1) or closing (31 to 34)
// lines, and none of the budget-control counter-entries that the opening
// package numbers with the opening lines.
const char* const kLedgerLines =
    " FROM CONDIA_TCE A"
    " INNER JOIN TABEMPRESA B ON B.EMPRESA = A.UG"
    " INNER JOIN CONPLA_TCE C ON C.BALCO = A.BALCO"
    " WHERE B.CODAUDESP = ?"
    " AND A.IE NOT IN (0, 1, 31, 32, 33, 34)"
    " AND NOT (A.IE = 2 AND ("
    "   (COALESCE(A.DEBIT, 0) <> 0 AND (A.BALCO LIKE '511%' OR A.BALCO LIKE '61111%' OR A.BALCO LIKE '72111%'"
    "     OR (A.BALCO LIKE '82111%' AND COALESCE(A.EVENTO, '') = '0.I.005.1' AND COALESCE(A.GRUPO, 0) = 4)))"
    "   OR (COALESCE(A.CREDI, 0) <> 0 AND (A.BALCO LIKE '511%' OR A.BALCO LIKE '61111%' OR A.BALCO LIKE '82111%'"
    "     OR (A.BALCO LIKE '72111%' AND COALESCE(A.EVENTO, '') = '0.I.005.1' AND COALESCE(A.GRUPO, 0) = 3)))))";

// Joins head, the fixed line selection, the month condition and tail. The court code's placeholder
// precedes monthOf's in the text, so its value is bound first and the month's values are appended
// after it.
Sql ledger(const std::string& head, const char* op, const std::string& tail, const RunContext& run) {
  const Sql month = monthOf("A.DATAE", op, run);
  Sql sql{head + kLedgerLines + " AND " + month.text + tail, {run.courtCode()}};
  sql.params.insert(sql.params.end(), month.params.begin(), month.params.end());
  return sql;
}

// The highest number of January's opening lines, selected as the opening
// package selects them (its entity condition included).
Sql openingLines(const RunContext& run) {
  // Binds the court code twice and then the year. It takes January's IE 0 and 1 lines and the
  // listed IE 2 counter-entries, the lines kLedgerLines leaves out.
  return {"SELECT MAX(A.SEQ_ORDCRO) FROM CONDIA_TCE A"
          " INNER JOIN TABEMPRESA B ON B.EMPRESA = A.UG"
          " INNER JOIN CONPLA_TCE C ON C.BALCO = A.BALCO"
          " WHERE (B.CODAUDESP = ? OR (B.CODAUDESP <> ? AND A.BALCO LIKE '511%' OR A.BALCO LIKE '61111%'))"
          " AND EXTRACT(MONTH FROM A.DATAE) = 1 AND EXTRACT(YEAR FROM A.DATAE) = ?"
          " AND (A.IE IN (0, 1) OR (A.IE = 2 AND (A.BALCO LIKE '511%' OR A.BALCO LIKE '61111%'"
          "   OR (A.BALCO LIKE '72111%' AND (A.DEBIT <> 0 OR (A.EVENTO = '0.I.005.1' AND A.GRUPO = 3 AND A.CREDI <> 0)))"
          "   OR (A.BALCO LIKE '82111%' AND (A.CREDI <> 0 OR (A.EVENTO = '0.I.005.1' AND A.GRUPO = 4 AND A.DEBIT <> 0))))))",
          {run.courtCode(), run.courtCode(), db::Value(run.year())}};
}

}  // namespace

SequenceKind ledgerKind() {
  InPlace target;
  target.preconditionText = "Lançamentos do Diário";
  target.events = [](const RunContext& run) {
    // Lines are numbered by date and then SEQUENCIA, the key the update binds after the number.
    return ledger("SELECT A.SEQUENCIA, A.DATAE", "=", " ORDER BY A.DATAE, A.SEQUENCIA", run);
  };
  target.update = "UPDATE CONDIA_TCE Z SET Z.SEQ_ORDCRO = ? WHERE Z.SEQUENCIA = ?";
  target.firstUnnumberedMonth = [](const RunContext& run) {
    // Finds lines of earlier months of the year whose SEQ_ORDCRO is null or 0. MIN gives the first
    // such month, or null when every line is numbered.
    return ledger("SELECT MIN(EXTRACT(MONTH FROM A.DATAE))", "<", " AND (A.SEQ_ORDCRO IS NULL OR A.SEQ_ORDCRO = 0)",
                  run);
  };
  target.highestEarlier = [](const RunContext& run) { return ledger("SELECT MAX(A.SEQ_ORDCRO)", "<", "", run); };
  target.highestByMonth = [](const RunContext& run) {
    // "<=" includes the run's month, so a run in month 3 yields a row for each of months 1 to 3
    // that holds lines.
    return ledger("SELECT EXTRACT(MONTH FROM A.DATAE), MAX(A.SEQ_ORDCRO)", "<=",
                  " GROUP BY EXTRACT(MONTH FROM A.DATAE)", run);
  };
  // A January run continues after the opening package's highest number rather than the register's,
  // so the regular lines follow the opening lines.
  target.januaryAfter = openingLines;
  return {"8", "Diário Contabilidade", "Diário Contabilidade.", "DIARIOCONTABILIDADE", {}, std::move(target)};
}

}  // namespace quirana::sequencing
