// The people look-up: finds a person of the register by document, name,
// address or postal code; the caller reads TIPODOC and DOC of the choice.
#pragma once

#include <QComboBox>
#include <QLineEdit>

#include "database/data_module.hpp"
#include "registers/ui/pick_dialog.hpp"

namespace quirana {

class TFrmLocPessoaAM : public PickDialog {
  Q_OBJECT
 public:
  explicit TFrmLocPessoaAM(TDM& dm, QWidget* parent = nullptr);

  QComboBox* CbLocalizar;
  QLineEdit* EdPesquisa;

 private:
  void search();
};

}  // namespace quirana
