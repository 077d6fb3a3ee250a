// The grid of the register windows over a RecordSet: alternating row colours,
// order by a clicked title, 'S'/'N' flags drawn as ticks and toggled by a
// click, columns edited in place where the window allows.
#pragma once

#include <QAbstractTableModel>
#include <QTableView>

#include <functional>

#include "registers/record_set.hpp"

namespace quirana {

class RecordSetModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit RecordSetModel(registers::RecordSet& rows, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;

  // Orders the rows by the column of a clicked title.
  void sortBy(int section);
  // The rows changed underneath (read, filtered, sorted).
  void reload();
  // Whether the editable columns and the flags take input now.
  void setEditable(bool editable) { editable_ = editable; }
  bool editable() const { return editable_; }
  // Read-only columns drawn shaded, where the window sets it.
  void setShadeReadOnly(bool shade) { shadeReadOnly_ = shade; }
  const registers::Column& columnAt(int section) const;
  // A window's own data for a cell (an icon, a colour); an invalid answer
  // leaves the cell to the common rules.
  std::function<QVariant(size_t row, const registers::Column& column, int role)> extraData;
  int sectionOf(const std::string& column) const;

 signals:
  // Typed text the column refused; the message for the user.
  void refused(const QString& text);

 private:
  registers::RecordSet& rows_;
  std::vector<size_t> shown_;  // positions in rows_.columns() of the titled columns
  bool editable_ = true;
  bool shadeReadOnly_ = false;
};

class RegisterGrid : public QTableView {
  Q_OBJECT
 public:
  RegisterGrid(RecordSetModel* model, QWidget* parent = nullptr);
  RecordSetModel* records() const { return model_; }
  // The current row, if any.
  std::optional<size_t> currentRow() const;
  void selectRow(size_t row);
  // Asked before a click toggles a flag cell; answering false leaves it.
  std::function<bool(size_t row, const std::string& column)> beforeToggle;

 signals:
  void currentRowChanged();
  void rowActivated();  // double click, or Enter

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void toggleFlag(const QModelIndex& index);
  RecordSetModel* model_;
};

// The pale yellow and the button face of a grid as the state rules paint it.
void paintGridState(QTableView* grid, bool active);

}  // namespace quirana
