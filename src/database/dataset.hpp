// A query result fetched whole, walked with a cursor the way the writers and
// checks walk their client datasets.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "database/value.hpp"

namespace quirana::db {

class Dataset {
 public:
  Dataset() = default;
  explicit Dataset(std::vector<std::string> columns);

  const std::vector<std::string>& columns() const { return columns_; }
  // Column position by name without regard to case; -1 when absent.
  int columnIndex(std::string_view name) const;
  bool hasColumn(std::string_view name) const { return columnIndex(name) >= 0; }

  size_t size() const { return columns_.empty() ? 0 : cells_.size() / columns_.size(); }
  bool empty() const { return size() == 0; }

  // Cursor: first() then next() until eof(); recNo() is 1-based.
  void first() { current_ = 0; }
  void next() { ++current_; }
  bool eof() const { return current_ >= size(); }
  // The row's place in the whole result, streamed rows counted.
  size_t recNo() const { return dropped_ + current_ + 1; }
  void moveTo(size_t row) { current_ = row; }
  size_t position() const { return current_; }

  // Field of the current row; an unknown name throws with the name.
  const Value& field(std::string_view name) const { return at(current_, name); }
  const Value& at(size_t row, std::string_view name) const;
  const Value& at(size_t row, size_t column) const { return cells_[row * columns_.size() + column]; }
  // Shortcut for field(name).asString().
  std::string str(std::string_view name) const { return field(name).asString(); }

  // First row at or after `from` whose columns equal the given values
  // (compared by text form); -1 when none.
  long find(const std::vector<std::string>& names, const std::vector<std::string>& values, size_t from = 0) const;

  void appendRow(std::vector<Value> row);
  Value* appendRowSlots();
  // For a result read row by row: the dataset holds only the row being read.
  // Each call gives the slots of the next row, in place of the one before.
  Value* streamRowSlots();

 private:
  size_t requireColumn(std::string_view name) const;

  std::vector<std::string> columns_;
  std::vector<std::string> upperColumns_;
  std::vector<Value> cells_;
  size_t current_ = 0;
  size_t dropped_ = 0;  // rows streamed before the one held
};

}  // namespace quirana::db
