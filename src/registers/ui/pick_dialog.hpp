// The pick-dialog frame: search boxes over a grid; "&Confirmar", a double
// click or Enter hands the current row to the caller, "Cancela&r" or Esc
// closes without one.
#pragma once

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

#include <optional>

#include "common/ui/dialog_user_interface.hpp"
#include "registers/record_set.hpp"
#include "registers/ui/register_grid.hpp"

namespace quirana {

class PickDialog : public QDialog {
  Q_OBJECT
 public:
  PickDialog(std::vector<registers::Column> columns, const QString& title, QWidget* parent = nullptr);

  registers::RecordSet& rows() { return rows_; }
  UserInterface& ui() { return ui_; }
  QVBoxLayout* searchArea;  // the window's search boxes go here
  RegisterGrid* grid;
  QPushButton* BtnOk;
  QPushButton* BtnCancel;

  // The grid shows the rows again, on the first row.
  void refresh();
  void applyFilter(registers::Filter filter);
  // The row chosen by the confirm, once the dialog is accepted.
  std::optional<size_t> chosen() const { return chosen_; }
  std::string chosenText(const std::string& column) const;

 private:
  void confirm();

  registers::RecordSet rows_;
  DialogUserInterface ui_;
  RecordSetModel* model_;
  std::optional<size_t> chosen_;
};

}  // namespace quirana
