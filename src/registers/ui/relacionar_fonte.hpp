// The relation of the product's application codes with the court's standard
// sources: F2 picks a source for the current code, "&Salvar" stores the
// pending changes in one transaction.
#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include "registers/ui/maintenance_frame.hpp"

namespace quirana {

class TFrmPR_FontesAssociadas;

class TFrmRelacionarFonte : public MaintenanceFrame {
  Q_OBJECT
 public:
  explicit TFrmRelacionarFonte(TDM& dm, QWidget* parent = nullptr);

  QLineEdit* EdGrupo;
  QLineEdit* EdCodigo;
  QLineEdit* EdDescricao;
  QCheckBox* CkTodos;
  QLabel* LblDetalhe;

  // Opens the pick list for the current row (F2); `pick` shows it and
  // answers whether it was confirmed, so that tests can drive it.
  std::function<bool(TFrmPR_FontesAssociadas&)> pick;
  void relate();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void search();
  void showDetail();
  TDM& dm_;
};

}  // namespace quirana
