// The rows of one query as a maintenance window edits them: typed columns,
// a log of pending changes written back in one transaction, a filter of typed
// terms and an order by one column.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "database/firebird.hpp"

namespace quirana::registers {

enum class FieldKind { Text, Integer, Date };

struct Column {
  std::string name;
  std::string title;  // grid title; empty keeps the column out of the grid
  FieldKind kind = FieldKind::Text;
  bool stored = true;     // false for joined and computed columns: never written
  bool key = false;       // finds the row on update and delete
  bool editable = false;  // edited in place in the grid
  bool flag = false;      // 'S' drawn ticked; a click toggles between 'S' and 'N'
  std::vector<std::string> choices;  // when set, the only values typed text may take besides blank
};

// Typed text that does not fit its column; what() is the message for the user.
class InvalidValue : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One condition of a filter bar, tested in code: typed text never becomes
// expression text.
struct Term {
  enum class Kind {
    Prefix,    // the value begins with the text
    Suffix,    // the value ends with the text
    Contains,  // the value holds the text, without regard to case
    Equals     // the same value; on an integer column a text that is no number matches nothing
  };
  std::string column;
  Kind kind = Kind::Equals;
  std::string text;
};
using Filter = std::vector<Term>;

// The terms of the boxes that are not blank, in order.
void addTerm(Filter& filter, std::string column, Term::Kind kind, const std::string& text);

class RecordSet {
 public:
  RecordSet(std::string table, std::vector<Column> columns);

  const std::string& table() const { return table_; }
  const std::vector<Column>& columns() const { return columns_; }
  const Column& column(std::string_view name) const;
  int columnIndex(std::string_view name) const;

  // Reads the rows of `sql` (its columns found by name; a column it lacks
  // stays null), dropping every pending change. Filter and order stay.
  void load(db::Connection& connection, std::string_view sql, const db::Params& params = {});
  void clear();

  // Rows shown: the filter applied, in the chosen order; new rows always show.
  size_t size() const { return view_.size(); }
  bool empty() const { return view_.empty(); }
  const db::Value& value(size_t row, std::string_view column) const;
  std::string text(size_t row, std::string_view column) const;
  void setValue(size_t row, std::string_view column, db::Value value);
  // Typed text, converted by the column's kind; a blank becomes null. Throws
  // InvalidValue.
  void setText(size_t row, std::string_view column, const std::string& typed);
  // Flag column: 'S' becomes 'N', anything else 'S'.
  void toggle(size_t row, std::string_view column);
  // The same value in every row shown ("Marcar/Desmarcar Todos").
  void setAll(std::string_view column, const db::Value& value);

  // A new row, shown last; answers its place.
  size_t append();
  void remove(size_t row);
  bool isNew(size_t row) const;
  bool pending() const;
  // Puts every row back as last read.
  void revert();

  void setFilter(Filter filter);
  const Filter& filter() const { return filter_; }
  void sortBy(std::string_view column);
  const std::string& sortColumn() const { return sortColumn_; }
  // First shown row whose columns hold the given texts.
  std::optional<size_t> find(const std::vector<std::string>& columns, const std::vector<std::string>& texts) const;

  // Writes every pending change through `tx`, one bound statement each
  // (INSERT of the stored columns, UPDATE of the changed ones and DELETE by
  // the key's values as read), and goes on after a refusal. Answers the
  // database's text of each refused change; a change that finds no row is
  // refused too.
  std::vector<std::string> apply(db::Transaction& tx) const;
  // Deletes one row in the database by its key as read, leaving every other
  // pending change as it is; answers the refusal's text.
  std::optional<std::string> deleteStored(size_t row, db::Transaction& tx) const;
  // Forgets a row, once its deletion is committed.
  void drop(size_t row);
  // After the commit: the rows as they now stand become the rows as read.
  void accept();

 private:
  enum class RowState { Unchanged, Inserted, Modified, Deleted };
  struct Row {
    std::vector<db::Value> now;
    std::vector<db::Value> was;
    RowState state = RowState::Unchanged;
  };
  size_t index(std::string_view column) const;
  Row& shown(size_t row);
  const Row& shown(size_t row) const;
  bool matches(const Row& row) const;
  void rebuildView();
  std::string keyCondition(const Row& row, db::Params& params) const;

  std::string table_;
  std::vector<Column> columns_;
  std::vector<Row> rows_;
  std::vector<size_t> view_;
  Filter filter_;
  std::string sortColumn_;
};

// The typed text as a value of the kind; throws InvalidValue naming `title`.
db::Value convertTyped(FieldKind kind, const std::string& typed, const std::string& title);

}  // namespace quirana::registers
