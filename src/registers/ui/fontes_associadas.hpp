// The standard-source pick list: searched on the server with every typed
// value bound; the caller reads CODIGO of the choice.
#pragma once

#include <QLabel>
#include <QLineEdit>

#include "database/data_module.hpp"
#include "registers/ui/pick_dialog.hpp"

namespace quirana {

class TFrmPR_FontesAssociadas : public PickDialog {
  Q_OBJECT
 public:
  explicit TFrmPR_FontesAssociadas(TDM& dm, QWidget* parent = nullptr);

  QLineEdit* EdDescricao;
  QLineEdit* EdCodigo;
  QLineEdit* EdFonte;
  QLineEdit* EdOrigem;
  QLineEdit* EdAplicacao;
  QLineEdit* EdDesdobramento;
  QLineEdit* EdDetalhamento;
  QPushButton* BtnPesquisar;
  QLabel* LblDetalhe;

  void search();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void showDetail();
  TDM& dm_;
  std::vector<QLineEdit*> boxes_;
};

}  // namespace quirana
