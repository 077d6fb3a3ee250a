// The text editor path dialog: the program that opens a produced file when
// its row is double-clicked in the monthly generator.
#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include "common/ui/dialog_user_interface.hpp"
#include "config/config.hpp"

namespace quirana {

class TfrmCaminhoNotas : public QDialog {
  Q_OBJECT
 public:
  TfrmCaminhoNotas(const Configuration& config, QWidget* parent = nullptr);

  QLineEdit* edCaminho;
  QPushButton* BtnProcurar;
  QPushButton* BtnSalvar;

 private:
  void browse();
  void save();

  const Configuration& config_;
  DialogUserInterface ui_;
};

}  // namespace quirana
