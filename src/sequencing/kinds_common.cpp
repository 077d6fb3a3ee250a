/*
 * Builds two shared pieces for the kind builders. The first is an InPlace target whose four
 * queries all reuse one caller-supplied FROM/WHERE body under different month comparisons. The
 * second is a precondition that passes when a table holds rows for the run's entity, year and
 * MES1.
 */
#include "sequencing/kinds.hpp"

namespace quirana::sequencing::kindsql {

InPlace inPlace(std::string preconditionText, std::function<Sql(const RunContext&, const char*)> body,
                std::string dateColumn, std::string numberColumn, std::string select, std::string tail,
                size_t keyColumns, std::string update) {
  InPlace target;
  target.preconditionText = std::move(preconditionText);
  target.keyColumns = keyColumns;
  target.update = std::move(update);
  target.events = [=](const RunContext& run) { return text(select) + body(run, "=") + tail; };
  // Text appended after body carries no placeholders, so the parameters stay exactly those that
  // body bound. The month found is the lowest among rows matched with the "<" comparison whose
  // number is NULL or 0.
  target.firstUnnumberedMonth = [=](const RunContext& run) {
    return text("SELECT MIN(EXTRACT(MONTH FROM " + dateColumn + "))") + body(run, "<") + " AND (" + numberColumn +
           " IS NULL OR " + numberColumn + " = 0)";
  };
  target.highestEarlier = [=](const RunContext& run) {
    return text("SELECT MAX(" + numberColumn + ")") + body(run, "<");
  };
  target.highestByMonth = [=](const RunContext& run) {
    const std::string month = "EXTRACT(MONTH FROM " + dateColumn + ")";
    return text("SELECT " + month + ", MAX(" + numberColumn + ")") + body(run, "<=") + " GROUP BY " + month;
  };
  return target;
}

Precondition monthHasRows(std::string table, std::string message, bool stopsRun) {
  // Captures table by value so the returned check does not depend on the argument's lifetime. The
  // check holds when COUNT(*) is above zero, so a month with no rows fails it.
  return {[table](db::Transaction& tx, const RunContext& run) {
            return tx.scalar("SELECT COUNT(*) FROM " + table + " WHERE IDPESSOA = ? AND ANO = ? AND MES = ?",
                             {db::Value(run.entity()), db::Value(run.year()), db::Value(run.MES1)})
                       .asInt() > 0;
          },
          std::move(message), stopsRun};
}

}  // namespace quirana::sequencing::kindsql
