// "GERENCIAR NÚMERO SEQUENCIAL ARMAZENADO NO SIM-AM": the register of last
// numbers by entity and kind, its "Último Seq." edited in place.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include <memory>

#include "common/ui/dialog_user_interface.hpp"
#include "database/data_module.hpp"
#include "sequencing/sequence_manager.hpp"

namespace quirana {

class TFrmSeqGerencia : public QDialog {
  Q_OBJECT
 public:
  // Creating it fills the register for the installation's entity.
  explicit TFrmSeqGerencia(TDM& dm, QWidget* parent = nullptr);
  ~TFrmSeqGerencia() override;

  QTableWidget* GridEntidades;  // Empresa, IdPessoa, NomeEnt, CGC, TipoEnt
  QTableWidget* GridTabelas;    // Tabela
  QTableWidget* GridSeq;        // Último Seq., Mês Ref., Ano
  QLabel* LblTrava;
  QPushButton* BtnAtualizar;
  QPushButton* BtnConfirmar;
  QPushButton* BtnCancelar;
  QPushButton* BtnFechar;

  sequencing::SequenceManager* manager() { return manager_.get(); }

 private:
  void showRegister();
  void edited(QTableWidgetItem* item);
  template <typename Action>
  void guarded(const Action& action);

  TDM& dm_;
  DialogUserInterface ui_;
  std::unique_ptr<sequencing::SequenceManager> manager_;
  bool filling_ = false;
};

}  // namespace quirana
