// The official publication organs of the entity.
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "registers/ui/maintenance_frame.hpp"

namespace quirana {

class TFrmOrgaoOficial : public MaintenanceFrame {
  Q_OBJECT
 public:
  explicit TFrmOrgaoOficial(TDM& dm, QWidget* parent = nullptr);

  QLineEdit* EdCodigo;
  QLineEdit* EdEntidade;
  QLineEdit* EdFornecedor;
  QLabel* LblFornecedor;
  QLineEdit* EdDtIni;
  QComboBox* CbTipo;
  QLineEdit* EdProcLic;
  QLineEdit* EdLei;
  QLineEdit* EdAnoLei;
  QLineEdit* EdDtLei;
  QLineEdit* EdObs;

  // Leaving the supplier and the process boxes.
  void supplierLeft();
  void processLeft();

 private:
  TDM& dm_;
};

}  // namespace quirana
