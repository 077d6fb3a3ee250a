/*
 * Answers the `result` field of the first row whose chosen columns all match the keys. The index
 * names are resolved to column positions once, before any row is read, so a missing column fails
 * even on an empty dataset. Rows are then scanned in order, and keyEquals picks the comparison
 * from each stored value's kind.
 */
#include "database/lei_ato.hpp"

#include <stdexcept>

#include "common/decimal.hpp"
#include "common/text.hpp"

namespace quirana::db {
namespace {

bool keyEquals(const Value& v, const std::string& key) {
  switch (v.kind()) {
    case Value::Kind::Null:
      return key.empty();
    case Value::Kind::Integer:
    case Value::Kind::Decimal: {
      // Numeric fields compare through canonical decimal text: " 012" trims and parses to 12, so
      // its text equals that of a stored 12. A key that does not parse never matches a numeric
      // field.
      const auto k = Decimal::parse(trimBlanks(key));
      if (!k) return false;
      return v.asDecimal().toString() == k->toString();
    }
    default:
      return trimBlanks(v.asString()) == trimBlanks(key);
  }
}

}  // namespace

std::string LeiAto(const Dataset& CdsLeiAto, const std::vector<std::string>& index,
                   const std::vector<std::string>& keys, const std::string& result) {
  // A size mismatch is the caller's mistake, so it throws logic_error rather than answering a
  // miss.
  if (index.size() != keys.size()) throw std::logic_error("law/act key does not match its index");
  std::vector<size_t> columns;
  for (const auto& name : index) {
    const int c = CdsLeiAto.columnIndex(name);
    if (c < 0) throw std::runtime_error("Campo não encontrado em PR_LEIATO: " + name);
    columns.push_back(static_cast<size_t>(c));
  }
  for (size_t r = 0; r < CdsLeiAto.size(); ++r) {
    bool match = true;
    // The `&& match` condition stops testing a row's keys at its first mismatch.
    for (size_t k = 0; k < columns.size() && match; ++k) match = keyEquals(CdsLeiAto.at(r, columns[k]), keys[k]);
    if (match) return CdsLeiAto.at(r, result).asString();
  }
  return {};
}

}  // namespace quirana::db
