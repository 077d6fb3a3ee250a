// The laws-and-acts register: the court's codes of the acts, their sent and
// excluded marks, and the update from the accounting product.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include "common/ui/wait_window.hpp"
#include "registers/ui/maintenance_frame.hpp"

namespace quirana {

class TFrmLeiAto : public MaintenanceFrame {
  Q_OBJECT
 public:
  explicit TFrmLeiAto(TDM& dm, QWidget* parent = nullptr);

  QComboBox* CbTipo;
  QComboBox* CbEscopo;
  QComboBox* CbCad;
  QLineEdit* EdQornCodigo;
  QPushButton* BtnPesquisar;
  QCheckBox* CkTodos;
  QPushButton* BtnAtualizar;

  void update();

 private:
  void fillLists();
  void search();
  TDM& dm_;
  WaitWindowIndicator wait_;
};

}  // namespace quirana
