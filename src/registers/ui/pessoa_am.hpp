// The people register: typed in on the first tab, imported in bulk from the
// accounting product's registers on the second.
#pragma once

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>

#include "common/ui/wait_window.hpp"
#include "registers/pessoa_am.hpp"
#include "registers/ui/maintenance_frame.hpp"

namespace quirana {

class TFrmLocPessoaAM;

class TFrmPessoaAM : public QWidget {
  Q_OBJECT
 public:
  explicit TFrmPessoaAM(TDM& dm, QWidget* parent = nullptr);

  QTabWidget* Paginas;
  MaintenanceFrame* Cadastro;
  QComboBox* CbTipoDoc;
  QLineEdit* EdDoc;
  QLineEdit* EdNome;
  QLineEdit* EdEndereco;
  QComboBox* CbUF;
  QComboBox* CbIBGE;
  QLineEdit* EdCEP;
  QComboBox* CbFolha;
  QPushButton* BtnLocalizar;

  QButtonGroup* Origens;
  QPushButton* BtnCarregar;
  QLineEdit* EdPesqDoc;
  QLineEdit* EdPesqNome;
  QPushButton* BtnLimpar;
  QCheckBox* CkTodos;
  RegisterGrid* GridImp;
  QPushButton* BtnImportar;

  // Shows the look-up and answers whether it was confirmed; tests drive it.
  std::function<bool(TFrmLocPessoaAM&)> locate;

  void loadOrigin(bool keepDuplicates);
  void importMarked();
  void find();

 private:
  void fillCities();
  void searchStaging();
  QWidget* buildImportPage();

  TDM& dm_;
  WaitWindowIndicator wait_;
  registers::RecordSet staging_;
  RecordSetModel* stagingModel_;
  registers::Duplicates duplicates_;
  int loadedOrigin_ = -1;
};

}  // namespace quirana
