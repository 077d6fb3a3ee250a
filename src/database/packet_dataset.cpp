/*
 * Turns a data packet's text cells into a dataset of typed values. packetDataset takes its column
 * names from the packet's fields and builds a row order: file order, optionally stable-sorted by
 * one field's raw text through `before`. It then converts each cell with `typed`, which dispatches
 * on the field's type name without regard to case. Any unreadable cell goes through badValue,
 * which aborts the whole conversion.
 */
#include "database/packet_dataset.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <numeric>

#include "common/text.hpp"

namespace quirana {
namespace {

[[noreturn]] void badValue(const DataPacketField& field, const std::string& text) {
  throw DataPacketError(fmt::format("Valor inválido \"{}\" no campo {} do arquivo de dados", text, field.name));
}

// The packet's numbers use "." whatever the host's locale.
double number(const DataPacketField& field, const std::string& text) {
  const std::string_view s = trimBlanks(text);
  double v = 0;
  // from_chars must consume the whole trimmed text, so "" or "1.5x" fail instead of yielding a
  // prefix.
  if (s.empty() || std::from_chars(s.data(), s.data() + s.size(), v).ptr != s.data() + s.size()) badValue(field, text);
  return v;
}

int digits(const DataPacketField& field, const std::string& text, size_t pos, size_t count) {
  int v = 0;
  const char* first = text.data() + pos;
  // The bounds check comes before parsing, so a short text fails instead of reading past its end.
  if (pos + count > text.size() || std::from_chars(first, first + count, v).ptr != first + count) badValue(field, text);
  return v;
}

bool isType(const std::string& type, std::initializer_list<std::string_view> names) {
  return std::any_of(names.begin(), names.end(), [&](std::string_view n) { return iequals(type, n); });
}

db::Value typed(const DataPacketField& field, const std::string& text) {
  const std::string& t = field.type;
  if (isType(t, {"date", "dateTime", "SQLdateTime"})) {
    Timestamp ts;
    ts.date = {digits(field, text, 0, 4), digits(field, text, 4, 2), digits(field, text, 6, 2)};
    if (!ts.date.valid()) badValue(field, text);
    // "T" then hh:mm:ss and any fraction.
    if (text.size() > 8) {
      if (text[8] != 'T') badValue(field, text);
      // Only digits at 9, 12 and 15 are read; the characters at 11 and 14 and any fraction after
      // 17 are not checked. A time shorter than 17 characters fails the bounds check.
      ts.time = {digits(field, text, 9, 2), digits(field, text, 12, 2), digits(field, text, 15, 2)};
    }
    // A date-time whose time is exactly zero becomes a plain date.
    if (iequals(t, "date") || ts.time == Time{}) return db::Value(ts.date);
    return db::Value(ts);
  }
  if (isType(t, {"i1", "i2", "i4", "i8", "ui1", "ui2", "ui4"})) {
    const std::string_view s = trimBlanks(text);
    int64_t v = 0;
    if (s.empty() || std::from_chars(s.data(), s.data() + s.size(), v).ptr != s.data() + s.size())
      badValue(field, text);
    return db::Value(v);
  }
  if (isType(t, {"r8", "fixed", "fixedFMT", "bcd"})) {
    if (iequals(t, "r8")) return db::Value(number(field, text));
    std::string comma(trimBlanks(text));
    // Decimal::parse is given "," as separator, so "12.50" becomes "12,50" before parsing.
    std::replace(comma.begin(), comma.end(), '.', ',');
    const auto d = Decimal::parse(comma);
    if (!d) badValue(field, text);
    return db::Value(*d);
  }
  // Any text other than TRUE, in any case, is false, the empty text included.
  if (iequals(t, "boolean")) return db::Value::boolean(iequals(text, "TRUE"));
  return db::Value(text);
}

// Ascending order of one field's values as the packet holds them: dates and
// date-times compare as their digits do, numbers by value, text as text.
bool before(const DataPacketField& field, const std::optional<std::string>& a, const std::optional<std::string>& b) {
  // Null against null answers false both ways, so nulls are equal, sort first, and keep file
  // order.
  if (!b) return false;
  if (!a) return true;
  if (isType(field.type, {"i1", "i2", "i4", "i8", "ui1", "ui2", "ui4", "r8", "fixed", "fixedFMT", "bcd"}))
    return number(field, *a) < number(field, *b);
  // Dates hold yyyymmdd digits, so text order is also date order.
  return *a < *b;
}

}  // namespace

db::Dataset packetDataset(const DataPacket& packet, const std::string& indexField) {
  std::vector<std::string> names;
  for (const auto& f : packet.fields) names.push_back(f.name);
  db::Dataset ds(names);

  std::vector<size_t> order(packet.rows.size());
  // Starting from file order lets stable_sort keep equal keys in file order.
  std::iota(order.begin(), order.end(), size_t{0});
  if (!indexField.empty()) {
    // The dataset's columns follow the packet's field order, so this position also indexes
    // packet.fields.
    const int key = ds.columnIndex(indexField);
    if (key < 0) throw DataPacketError("Campo " + indexField + " não encontrado no arquivo de dados");
    const DataPacketField& field = packet.fields[static_cast<size_t>(key)];
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
      return before(field, packet.rows[a][static_cast<size_t>(key)], packet.rows[b][static_cast<size_t>(key)]);
    });
  }
  for (size_t r : order) {
    const DataPacketRow& row = packet.rows[r];
    db::Value* slots = ds.appendRowSlots();
    for (size_t c = 0; c < packet.fields.size(); ++c)
      if (c < row.size() && row[c]) slots[c] = typed(packet.fields[c], *row[c]);
  }
  return ds;
}

}  // namespace quirana
