/*
 * Implements the dataset's name look-ups and row storage. Cells sit in one flat vector, row after
 * row, so row r, column c is at r * width + c. The constructor keeps an upper-cased copy of each
 * column name, and columnIndex compares the asked name against it, raising the asked name letter
 * by letter as it goes. requireColumn, at and find build on that look-up and throw when a name is
 * unknown. appendRow and appendRowSlots add a row, while streamRowSlots reuses the one row held
 * and counts the rows it replaces in dropped_, so recNo keeps counting through the whole result.
 */
#include "database/dataset.hpp"

#include <stdexcept>

#include "common/text.hpp"

namespace quirana::db {
namespace {

// Only a to z are raised; any other byte, each byte of a UTF-8 accented letter included, is
// compared as it stands.
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

Dataset::Dataset(std::vector<std::string> columns) : columns_(std::move(columns)) {
  upperColumns_.reserve(columns_.size());
  for (const auto& c : columns_) upperColumns_.push_back(asciiUpper(c));
}

int Dataset::columnIndex(std::string_view name) const {
  // Writers look their fields up by name for every row: no copy of the name.
  for (size_t i = 0; i < upperColumns_.size(); ++i) {
    const std::string& column = upperColumns_[i];
    // A length mismatch skips the column before any letter is compared; e.g. "id" against "IDX"
    // fails here.
    if (column.size() != name.size()) continue;
    size_t k = 0;
    while (k < name.size() && column[k] == upper(name[k])) ++k;
    if (k == name.size()) return static_cast<int>(i);
  }
  return -1;
}

size_t Dataset::requireColumn(std::string_view name) const {
  const int i = columnIndex(name);
  if (i < 0) throw std::runtime_error("Campo não encontrado no resultado da consulta: " + std::string(name));
  return static_cast<size_t>(i);
}

const Value& Dataset::at(size_t row, std::string_view name) const {
  // The row is checked before the name, so a row past the end reports itself and never reaches
  // cells_.
  if (row >= size()) throw std::out_of_range("Registro fora do resultado da consulta");
  return at(row, requireColumn(name));
}

long Dataset::find(const std::vector<std::string>& names, const std::vector<std::string>& values, size_t from) const {
  std::vector<size_t> idx;
  idx.reserve(names.size());
  // Every name is resolved once before the scan, so an unknown name throws even when no row is
  // left to search.
  for (const auto& n : names) idx.push_back(requireColumn(n));
  for (size_t r = from; r < size(); ++r) {
    bool match = true;
    // values[k] pairs with names[k] by position; the cell's asString is compared with it, so a row
    // matches only when every pair agrees.
    for (size_t k = 0; k < idx.size() && match; ++k) match = at(r, idx[k]).asString() == values[k];
    if (match) return static_cast<long>(r);
  }
  return -1;
}

void Dataset::appendRow(std::vector<Value> row) {
  // Refusing a row of the wrong width keeps the flat layout aligned: one bad row would shift every
  // later cell into another column.
  if (row.size() != columns_.size()) throw std::logic_error("row width differs from the column count");
  for (auto& v : row) cells_.push_back(std::move(v));
}

Value* Dataset::streamRowSlots() {
  if (cells_.empty()) return appendRowSlots();
  // The row held so far becomes a dropped row; e.g. on the third call dropped_ goes from 1 to 2,
  // and the new row's recNo is 3.
  dropped_ += size();
  current_ = 0;
  return cells_.data();
}

Value* Dataset::appendRowSlots() {
  // Resizing may move the storage, so pointers from earlier calls are stale; the answer points at
  // the new row's first cell.
  cells_.resize(cells_.size() + columns_.size());
  return &cells_[cells_.size() - columns_.size()];
}

}  // namespace quirana::db
