/*
 * Builds the people look-up on PickDialog. It loads the rows of kPessoaAMSelect once at
 * construction, then refilters them through applyFilter whenever the typed text or the field
 * chosen in CbLocalizar changes.
 */
#include "registers/ui/loc_pessoa_am.hpp"

#include <QHBoxLayout>
#include <QLabel>

#include "database/error_translator.hpp"
#include "registers/pessoa_am.hpp"

namespace quirana {

TFrmLocPessoaAM::TFrmLocPessoaAM(TDM& dm, QWidget* parent)
    : PickDialog(registers::pessoaAMColumns(), QStringLiteral("  Localizar Pessoas"), parent) {
  setObjectName(QStringLiteral("TFrmLocPessoaAM"));
  auto* row = new QHBoxLayout;
  CbLocalizar = new QComboBox;
  CbLocalizar->setObjectName(QStringLiteral("CbLocalizar"));
  // The list's index is passed to locPessoaFilter, so the items must stay in kLocalizarPor's
  // order.
  for (const std::string& item : registers::kLocalizarPor) CbLocalizar->addItem(QString::fromStdString(item));
  EdPesquisa = new QLineEdit;
  EdPesquisa->setObjectName(QStringLiteral("EdPesquisa"));
  row->addWidget(new QLabel(QStringLiteral("Localizar Por")));
  row->addWidget(CbLocalizar);
  row->addWidget(EdPesquisa, 1);
  searchArea->addLayout(row);
  connect(EdPesquisa, &QLineEdit::textChanged, this, &TFrmLocPessoaAM::search);
  connect(CbLocalizar, &QComboBox::currentIndexChanged, this, &TFrmLocPessoaAM::search);
  // Clicking Cancel clears the filter.
  connect(BtnCancel, &QPushButton::clicked, this, [this] { applyFilter({}); });
  try {
    rows().load(dm.Conexao(), registers::kPessoaAMSelect);
  } catch (const db::Error& e) {
    // A failed load is shown, and the dialog still opens with whatever rows the set holds.
    Tratar_Erro(e.what(), [&dm] { return dm.readMaintenanceLock(); }).show(ui());
  }
  refresh();
  resize(820, 460);
}

void TFrmLocPessoaAM::search() {
  applyFilter(registers::locPessoaFilter(static_cast<size_t>(CbLocalizar->currentIndex()),
                                         EdPesquisa->text().toStdString()));
}

}  // namespace quirana
