/*
 * Keeps the rows of one query as two copies each: `now`, which the grid edits, and `was`, the
 * values last read or accepted, plus a state that picks the statement apply will write. Every
 * method that takes a row number reads it as a position in view_, a list of indexes into rows_
 * that rebuildView recomputes from the filter and sort column after load, remove, revert,
 * setFilter, sortBy, drop and accept. Saving runs apply or deleteStored inside the caller's
 * transaction; once that commits, accept turns `now` into the new `was`, and revert instead goes
 * back to `was`.
 */
#include "registers/record_set.hpp"

#include <algorithm>
#include <numeric>

#include "common/text.hpp"

namespace quirana::registers {

namespace {

// Order of two values of one column: nulls first, numbers and dates by value.
bool lessThan(FieldKind kind, const db::Value& a, const db::Value& b) {
  // When either value is null, a sorts first only if a alone is null, so two nulls compare equal
  // and keep their read order under the stable sort.
  if (a.isNull() || b.isNull()) return a.isNull() && !b.isNull();
  switch (kind) {
    case FieldKind::Integer: return a.asInt() < b.asInt();
    case FieldKind::Date: return a.asTimestamp() < b.asTimestamp();
    case FieldKind::Text: break;
  }
  // Text compares through latinUpper, so "maria" and "MARIA" sort as equal.
  return latinUpper(a.asString()) < latinUpper(b.asString());
}

// Prefix is case-sensitive, Suffix ignores trailing blanks of the stored value, Contains ignores
// case on both sides and Equals trims both, so "  SP" equals "SP ".
bool termMatches(const Term& term, FieldKind kind, const db::Value& value) {
  const std::string text = value.asString();
  switch (term.kind) {
    case Term::Kind::Prefix: return text.starts_with(term.text);
    case Term::Kind::Suffix: return trimRightBlanks(text).ends_with(term.text);
    case Term::Kind::Contains: return latinUpper(text).find(latinUpper(term.text)) != std::string::npos;
    case Term::Kind::Equals:
      // Integer Equals parses the typed text: "12" matches 12, "abc" or a null value match
      // nothing.
      if (kind == FieldKind::Integer) {
        const auto typed = parseInteger(trimBlanks(term.text));
        return typed && !value.isNull() && value.asInt() == *typed;
      }
      return trimBlanks(text) == trimBlanks(term.text);
  }
  return false;
}

}  // namespace

void addTerm(Filter& filter, std::string column, Term::Kind kind, const std::string& text) {
  // A blank box adds no term, so an all-blank filter bar shows every row.
  if (!isBlank(text)) filter.push_back({std::move(column), kind, text});
}

db::Value convertTyped(FieldKind kind, const std::string& typed, const std::string& title) {
  const std::string_view text = trimBlanks(typed);
  switch (kind) {
    // A non-blank text keeps the typed string untrimmed; only the blank test uses the trimmed
    // copy.
    case FieldKind::Text: return text.empty() ? db::Value() : db::Value(typed);
    case FieldKind::Integer: {
      if (text.empty()) return {};
      // Surrounding blanks are ignored, so " 42 " becomes 42.
      const auto number = parseInteger(text);
      if (!number) throw InvalidValue("\"" + typed + "\" não é um número válido para " + title + ".");
      return db::Value(static_cast<int64_t>(*number));
    }
    case FieldKind::Date: {
      // An empty date box shows only its separators.
      if (text.find_first_of("0123456789") == std::string_view::npos) return {};
      const auto date = Date::parse(text);
      if (!date || !date->valid()) throw InvalidValue("\"" + typed + "\" não é uma data válida para " + title + ".");
      return db::Value(*date);
    }
  }
  return {};
}

RecordSet::RecordSet(std::string table, std::vector<Column> columns)
    : table_(std::move(table)), columns_(std::move(columns)) {}

// Names match without regard to case and the first match wins; -1 means none, which index turns
// into out_of_range.
int RecordSet::columnIndex(std::string_view name) const {
  for (size_t i = 0; i < columns_.size(); ++i)
    if (iequals(columns_[i].name, name)) return static_cast<int>(i);
  return -1;
}

size_t RecordSet::index(std::string_view name) const {
  const int i = columnIndex(name);
  if (i < 0) throw std::out_of_range("coluna desconhecida: " + std::string(name));
  return static_cast<size_t>(i);
}

const Column& RecordSet::column(std::string_view name) const { return columns_[index(name)]; }

void RecordSet::load(db::Connection& connection, std::string_view sql, const db::Params& params) {
  db::Dataset data = connection.query(sql, params);
  std::vector<int> from(columns_.size());
  // Each column is mapped once to its place in the result, or -1 when the query lacks it, so that
  // column stays as constructed in every row.
  for (size_t c = 0; c < columns_.size(); ++c) from[c] = data.columnIndex(columns_[c].name);
  rows_.clear();
  rows_.reserve(data.size());
  for (size_t r = 0; r < data.size(); ++r) {
    Row row;
    row.now.resize(columns_.size());
    for (size_t c = 0; c < columns_.size(); ++c)
      if (from[c] >= 0) row.now[c] = data.at(r, static_cast<size_t>(from[c]));
    // `was` equal to `now` and the default Unchanged state mean a fresh load has nothing pending.
    row.was = row.now;
    rows_.push_back(std::move(row));
  }
  // The filter and sort column are kept, so the new rows come out filtered and ordered as before.
  rebuildView();
}

void RecordSet::clear() {
  rows_.clear();
  view_.clear();
}

// view_.at throws out_of_range for a position past the shown rows.
RecordSet::Row& RecordSet::shown(size_t row) { return rows_.at(view_.at(row)); }
const RecordSet::Row& RecordSet::shown(size_t row) const { return rows_.at(view_.at(row)); }

const db::Value& RecordSet::value(size_t row, std::string_view column) const { return shown(row).now[index(column)]; }

std::string RecordSet::text(size_t row, std::string_view column) const { return value(row, column).asString(); }

void RecordSet::setValue(size_t row, std::string_view column, db::Value value) {
  Row& r = shown(row);
  const size_t c = index(column);
  // Writing an equal value leaves the state alone, so the row does not become Modified.
  if (r.now[c] == value) return;
  r.now[c] = std::move(value);
  // An Inserted row stays Inserted so it is still written as an INSERT; the view is not rebuilt,
  // so an edited row keeps its place even if it no longer fits the filter or order.
  if (r.state == RowState::Unchanged) r.state = RowState::Modified;
}

void RecordSet::setText(size_t row, std::string_view column, const std::string& typed) {
  const Column& c = columns_[index(column)];
  const std::string title = c.title.empty() ? c.name : c.title;
  // With choices {"2013"}, " 2013 " is accepted, "2014" throws and a blank goes on to become null.
  if (!c.choices.empty() && !isBlank(typed) &&
      std::find(c.choices.begin(), c.choices.end(), std::string(trimBlanks(typed))) == c.choices.end())
    throw InvalidValue("\"" + typed + "\" não é um valor aceito para " + title + ".");
  setValue(row, column, convertTyped(c.kind, typed, title));
}

void RecordSet::toggle(size_t row, std::string_view column) {
  // Null, "N" or any other text becomes "S"; only "S" becomes "N".
  setValue(row, column, db::Value(text(row, column) == "S" ? "N" : "S"));
}

void RecordSet::setAll(std::string_view column, const db::Value& value) {
  // Only shown rows change; setValue never rebuilds the view, so positions stay valid through the
  // loop.
  for (size_t row = 0; row < view_.size(); ++row) setValue(row, column, value);
}

size_t RecordSet::append() {
  Row row;
  row.now.resize(columns_.size());
  row.was = row.now;
  row.state = RowState::Inserted;
  rows_.push_back(std::move(row));
  // Pushed straight onto view_, so the new row shows last even under a sort until the next
  // rebuild.
  view_.push_back(rows_.size() - 1);
  return view_.size() - 1;
}

void RecordSet::remove(size_t row) {
  const size_t at = view_.at(row);
  // A row never stored is erased outright; a stored one is only marked Deleted, hidden by matches
  // and kept for apply's DELETE until accept.
  if (rows_[at].state == RowState::Inserted)
    rows_.erase(rows_.begin() + static_cast<long>(at));
  else
    rows_[at].state = RowState::Deleted;
  // Erasing shifts the indexes after it, so the view must be rebuilt.
  rebuildView();
}

bool RecordSet::isNew(size_t row) const { return shown(row).state == RowState::Inserted; }

bool RecordSet::pending() const {
  return std::any_of(rows_.begin(), rows_.end(), [](const Row& r) { return r.state != RowState::Unchanged; });
}

void RecordSet::revert() {
  // New rows vanish and rows marked Deleted come back with their values as read.
  std::erase_if(rows_, [](const Row& r) { return r.state == RowState::Inserted; });
  for (Row& r : rows_) {
    r.now = r.was;
    r.state = RowState::Unchanged;
  }
  rebuildView();
}

void RecordSet::setFilter(Filter filter) {
  // Looking up each column first throws out_of_range on an unknown one before the old filter is
  // replaced.
  for (const Term& t : filter) index(t.column);
  filter_ = std::move(filter);
  rebuildView();
}

void RecordSet::sortBy(std::string_view column) {
  // Stores the column's own spelling of the name.
  sortColumn_ = columns_[index(column)].name;
  rebuildView();
}

bool RecordSet::matches(const Row& row) const {
  if (row.state == RowState::Deleted) return false;
  // New rows pass any filter so a row being typed is never hidden.
  if (row.state == RowState::Inserted) return true;
  return std::all_of(filter_.begin(), filter_.end(), [&](const Term& t) {
    const size_t c = index(t.column);
    return termMatches(t, columns_[c].kind, row.now[c]);
  });
}

void RecordSet::rebuildView() {
  view_.clear();
  for (size_t i = 0; i < rows_.size(); ++i)
    if (matches(rows_[i])) view_.push_back(i);
  if (sortColumn_.empty()) return;
  const size_t c = index(sortColumn_);
  const FieldKind kind = columns_[c].kind;
  // Stable sort keeps read order among equal values; with no sort column the view stays in read
  // order.
  std::stable_sort(view_.begin(), view_.end(),
                   [&](size_t a, size_t b) { return lessThan(kind, rows_[a].now[c], rows_[b].now[c]); });
}

std::optional<size_t> RecordSet::find(const std::vector<std::string>& columns,
                                      const std::vector<std::string>& texts) const {
  // Needs at least as many texts as columns; each pair is compared as trimmed text, and the answer
  // is a shown position.
  std::vector<size_t> at;
  for (const std::string& c : columns) at.push_back(index(c));
  for (size_t row = 0; row < view_.size(); ++row) {
    const Row& r = rows_[view_[row]];
    bool all = true;
    for (size_t i = 0; i < at.size() && all; ++i)
      all = trimBlanks(r.now[at[i]].asString()) == trimBlanks(texts[i]);
    if (all) return row;
  }
  return std::nullopt;
}

std::string RecordSet::keyCondition(const Row& row, db::Params& params) const {
  std::string where;
  for (size_t c = 0; c < columns_.size(); ++c) {
    if (!columns_[c].key) continue;
    if (!where.empty()) where += " AND ";
    // Built from `was`, so a key edited in the grid still finds the stored row; a null key becomes
    // IS NULL because "= ?" never matches null.
    if (row.was[c].isNull()) {
      where += columns_[c].name + " IS NULL";
    } else {
      where += columns_[c].name + " = ?";
      // Key parameters follow any SET parameters: UPDATE T SET A = ? WHERE K = ? binds [new A, old
      // K].
      params.push_back(row.was[c]);
    }
  }
  if (where.empty()) throw std::logic_error(table_ + " sem colunas-chave");
  return where;
}

std::vector<std::string> RecordSet::apply(db::Transaction& tx) const {
  std::vector<std::string> refused;
  for (const Row& row : rows_) {
    std::string sql;
    db::Params params;
    switch (row.state) {
      case RowState::Unchanged: continue;
      case RowState::Inserted: {
        std::string names, marks;
        for (size_t c = 0; c < columns_.size(); ++c) {
          // Columns not stored and null values are left out of the INSERT list.
          if (!columns_[c].stored || row.now[c].isNull()) continue;
          names += (names.empty() ? "" : ", ") + columns_[c].name;
          marks += marks.empty() ? "?" : ", ?";
          params.push_back(row.now[c]);
        }
        sql = "INSERT INTO " + table_ + " (" + names + ") VALUES (" + marks + ")";
        break;
      }
      case RowState::Modified: {
        std::string set;
        for (size_t c = 0; c < columns_.size(); ++c) {
          if (!columns_[c].stored || row.now[c] == row.was[c]) continue;
          set += (set.empty() ? "" : ", ") + columns_[c].name + " = ?";
          params.push_back(row.now[c]);
        }
        // A row whose stored columns all hold their read values, such as one with only a computed
        // column edited, writes nothing.
        if (set.empty()) continue;
        sql = "UPDATE " + table_ + " SET " + set;
        sql += " WHERE " + keyCondition(row, params);
        break;
      }
      case RowState::Deleted:
        sql = "DELETE FROM " + table_;
        sql += " WHERE " + keyCondition(row, params);
        break;
    }
    try {
      // A statement touching no row or raising db::Error is recorded and the loop goes on; rows_
      // is untouched, so the caller decides between commit and rollback.
      if (tx.execute(sql, params) == 0) refused.push_back("Registro não encontrado na tabela " + table_ + ".");
    } catch (const db::Error& e) {
      refused.push_back(e.what());
    }
  }
  return refused;
}

std::optional<std::string> RecordSet::deleteStored(size_t row, db::Transaction& tx) const {
  const Row& r = shown(row);
  // A row never stored has nothing to delete and is not refused.
  if (r.state == RowState::Inserted) return std::nullopt;
  db::Params params;
  const std::string sql = "DELETE FROM " + table_ + " WHERE " + keyCondition(r, params);
  try {
    if (tx.execute(sql, params) == 0) return "Registro não encontrado na tabela " + table_ + ".";
  } catch (const db::Error& e) {
    return std::string(e.what());
  }
  return std::nullopt;
}

void RecordSet::drop(size_t row) {
  // Erases whatever the row's state, so any pending change on it is lost.
  rows_.erase(rows_.begin() + static_cast<long>(view_.at(row)));
  rebuildView();
}

void RecordSet::accept() {
  // Rows whose DELETE was committed are forgotten; every remaining row becomes Unchanged with
  // `was` equal to `now`.
  std::erase_if(rows_, [](const Row& r) { return r.state == RowState::Deleted; });
  for (Row& r : rows_) {
    r.was = r.now;
    r.state = RowState::Unchanged;
  }
  rebuildView();
}

}  // namespace quirana::registers
