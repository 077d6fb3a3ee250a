#include "sequencing/batched_statement.hpp"

#include <fmt/format.h>

namespace quirana::sequencing {
namespace {

// The server compiles a block in time that grows faster than its length;
// about 32 statements per block measured best. The byte limit keeps a block
// well inside the server's statement and message sizes.
constexpr size_t kMaxRows = 32;
constexpr size_t kMaxBytes = 24000;

size_t valueBytes(const db::Value& v) { return v.kind() == db::Value::Kind::Text ? v.text().size() + 2 : 8; }

// The declared type of a block parameter, from the values it will take.
std::string declaredType(const std::vector<db::Params>& rows, size_t column) {
  size_t longest = 1;
  const db::Value* sample = nullptr;
  for (const db::Params& row : rows) {
    const db::Value& v = row[column];
    if (v.isNull()) continue;
    if (!sample) sample = &v;
    if (v.kind() == db::Value::Kind::Text) longest = std::max(longest, v.text().size());
  }
  if (!sample) return "INTEGER";
  switch (sample->kind()) {
    case db::Value::Kind::Integer:
      return "BIGINT";
    case db::Value::Kind::Decimal:
      return fmt::format("NUMERIC(18,{})", sample->asDecimal().scale);
    case db::Value::Kind::Double:
      return "DOUBLE PRECISION";
    case db::Value::Kind::Text:
      return fmt::format("VARCHAR({}) CHARACTER SET WIN1252", longest);
    case db::Value::Kind::Date:
      return "DATE";
    case db::Value::Kind::Time:
      return "TIME";
    case db::Value::Kind::Timestamp:
      return "TIMESTAMP";
    case db::Value::Kind::Boolean:
      return "BOOLEAN";
    case db::Value::Kind::Null:
      break;
  }
  return "INTEGER";
}

}  // namespace

BatchedStatement::BatchedStatement(db::Transaction& tx, std::string statement) : tx_(tx) {
  size_t start = 0;
  for (size_t q = statement.find('?'); q != std::string::npos; q = statement.find('?', start)) {
    pieces_.push_back(statement.substr(start, q - start));
    start = q + 1;
  }
  pieces_.push_back(statement.substr(start));
}

void BatchedStatement::add(const db::Params& row) {
  if (row.size() + 1 != pieces_.size()) throw std::logic_error("Número de valores diferente do comando");
  rows_.push_back(row);
  for (const db::Value& v : row) bytes_ += valueBytes(v);
  if (rows_.size() >= kMaxRows || bytes_ >= kMaxBytes) flush();
}

void BatchedStatement::flush() {
  if (rows_.empty()) return;
  const size_t width = pieces_.size() - 1;
  if (rows_.size() == 1) {
    std::string text = pieces_[0];
    for (size_t c = 0; c < width; ++c) text += "?" + pieces_[c + 1];
    tx_.execute(text, rows_[0]);
  } else {
    std::vector<std::string> types(width);
    for (size_t c = 0; c < width; ++c) types[c] = declaredType(rows_, c);
    std::string head = "EXECUTE BLOCK (", body;
    db::Params params;
    params.reserve(rows_.size() * width);
    for (size_t r = 0; r < rows_.size(); ++r) {
      body += pieces_[0];
      for (size_t c = 0; c < width; ++c) {
        const std::string name = fmt::format("P{}_{}", r, c);
        head += (params.empty() ? "" : ", ") + name + " " + types[c] + " = ?";
        params.push_back(rows_[r][c]);
        body += ":" + name + pieces_[c + 1];
      }
      body += ";\n";
    }
    tx_.execute(head + ") AS BEGIN\n" + body + "END", params);
  }
  rows_.clear();
  bytes_ = 0;
}

}  // namespace quirana::sequencing
