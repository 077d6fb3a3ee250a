/*
 * Splits revenue codes and ledger account codes into one field per level, for layouts that want
 * each level separately. One table of account levels drives four things: the layout fields, the
 * SQL select list that cuts the code in the query, the reading of those columns back from a result
 * row, and the cutting of a code held in memory. Each of the four walks that table in the same
 * order, so field lists and values line up position by position. Revenue codes use fixed positions
 * instead, skipping the separators.
 */
#include "records/code_parts.hpp"

#include <fmt/format.h>

#include <array>

#include "common/text.hpp"

namespace quirana::records {
namespace {

struct AccountLevel {
  const char* name;
  int from;
  int width;
};

// Each start is the previous start plus its width, so the twelve levels cover characters 1 to 19
// with no gap: CLASSE is character 1 and N12 is characters 18–19. The names also serve as the SQL
// column aliases that accountParts(row) reads back.
constexpr std::array<AccountLevel, 12> kAccountLevels = {{{"CLASSE", 1, 1},
                                                          {"GRUPO", 2, 1},
                                                          {"SUBGRUPO", 3, 1},
                                                          {"TITULO", 4, 1},
                                                          {"SUBTITULO", 5, 1},
                                                          {"ITEM", 6, 2},
                                                          {"SUBITEM", 8, 2},
                                                          {"N8", 10, 2},
                                                          {"N9", 12, 2},
                                                          {"N10", 14, 2},
                                                          {"N11", 16, 2},
                                                          {"N12", 18, 2}}};

}  // namespace

std::vector<LayoutField> revenueCodeFields(const std::string& column) {
  std::vector<LayoutField> fields;
  // Parts 1–4 are one digit wide and 5–8 two, matching revenueCode; for column "CODRE" the names
  // run from "CODRE (1)" to "CODRE (8)".
  for (int part = 1; part <= 8; ++part)
    fields.push_back({fmt::format("{} ({})", column, part), "N", part <= 4 ? 1 : 2});
  return fields;
}

std::vector<generator::FieldValue> revenueCode(std::string_view code) {
  const auto part = [&](size_t from, size_t count) { return midChars(code, from, count); };
  // Positions 5, 8, 11 and 14 are skipped because they hold the dots: "1234.56.78.90.12" gives
  // "1", "2", "3", "4", "56", "78", "90", "12".
  return {part(1, 1), part(2, 1), part(3, 1), part(4, 1), part(6, 2), part(9, 2), part(12, 2), part(15, 2)};
}

std::vector<LayoutField> accountFields(const std::string& kind, const std::string& column) {
  std::vector<LayoutField> fields;
  for (const AccountLevel& l : kAccountLevels)
    fields.push_back({column.empty() ? std::string(l.name) : fmt::format("{} ({})", l.name, column), kind, l.width});
  return fields;
}

std::vector<generator::FieldValue> accountParts(const db::Dataset& row) {
  std::vector<generator::FieldValue> values;
  // Reads the columns that accountPartsSql named after the levels, so the query must have selected
  // them.
  for (const AccountLevel& l : kAccountLevels) values.push_back(row.str(l.name));
  return values;
}

std::vector<generator::FieldValue> accountParts(std::string_view balco) {
  std::vector<generator::FieldValue> values;
  for (const AccountLevel& l : kAccountLevels)
    values.push_back(midChars(balco, static_cast<size_t>(l.from), static_cast<size_t>(l.width)));
  return values;
}

std::string accountPartsSql(const std::string& balco) {
  std::string sql;
  for (const AccountLevel& l : kAccountLevels)
    sql += fmt::format("{}SUBSTRING({} FROM {} FOR {}) AS {}", sql.empty() ? "" : ", ", balco, l.from, l.width,
                       l.name);
  return sql;
}

}  // namespace quirana::records
