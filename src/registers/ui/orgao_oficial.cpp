/*
 * Builds the maintenance form for PR_ORGAOOFICIAL on top of MaintenanceFrame and binds each edit
 * box to a column and a place in the panel. It reacts when the user leaves the supplier box and
 * the process box. Leaving the supplier box looks up the supplier's name and stores it in the
 * edited row's NOME column and in LblFornecedor. Leaving the process box stores the NUMLIC that
 * registers::checkProcesso answers. Both handlers act only while engine().editing() names a row,
 * and they report database errors through engine().report instead of letting them escape. The
 * constructor calls open() last, after every bind and the onRowChanged hook are in place.
 */
#include "registers/ui/orgao_oficial.hpp"

#include <QIntValidator>
#include <QRegularExpressionValidator>

#include "common/text.hpp"
#include "registers/orgao_oficial.hpp"

namespace quirana {

TFrmOrgaoOficial::TFrmOrgaoOficial(TDM& dm, QWidget* parent)
    : MaintenanceFrame(dm, registers::orgaoOficialColumns(), "PR_ORGAOOFICIAL", registers::orgaoOficialSettings(dm),
                       QStringLiteral("ÓRGÃO OFICIAL"), FrameKind::Form, {}, parent),
      dm_(dm) {
  setObjectName(QStringLiteral("TFrmOrgaoOficial"));
  setWindowTitle(QStringLiteral("Órgão Oficial"));
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Limits a box to digits only and caps its length. The pattern \d* also accepts an empty box.
  // The lambda returns the box, so one expression can create it, restrict it and assign it.
  const auto digits = [](QLineEdit* e, int length) {
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), e));
    e->setMaxLength(length);
    return e;
  };
  EdCodigo = new QLineEdit;
  bind(EdCodigo, "CODIGO", QStringLiteral("Código"), 0, 0);
  // The code is kept out of the frame's states and disabled, so it is only shown, never typed.
  keepOutOfStates(EdCodigo);
  EdCodigo->setEnabled(false);
  EdEntidade = digits(new QLineEdit, 9);
  bind(EdEntidade, "IDPESSOA", QStringLiteral("Entidade TCE"), 0, 1);
  EdFornecedor = digits(new QLineEdit, 9);
  EdFornecedor->setToolTip(QStringLiteral("Código do fornecedor; o nome aparece ao sair do campo"));
  bind(EdFornecedor, "CODIF", QStringLiteral("Fornecedor"), 0, 2);
  LblFornecedor = new QLabel;
  LblFornecedor->setObjectName(QStringLiteral("LblFornecedor"));
  LblFornecedor->setMinimumWidth(260);
  // The static_cast requires the panel's layout to be a QGridLayout; the label spans row 1,
  // columns 3 and 4.
  static_cast<QGridLayout*>(panel->layout())->addWidget(LblFornecedor, 1, 3, 1, 2);
  EdDtIni = new QLineEdit;
  // In this mask each 9 takes an optional digit, the slashes are fixed, and unfilled places show
  // as '_'.
  EdDtIni->setInputMask(QStringLiteral("99/99/9999;_"));
  bind(EdDtIni, "DTINI", QStringLiteral("Data de Início"), 1, 0);
  CbTipo = new QComboBox;
  std::vector<std::pair<QString, QString>> tipos;
  // Converts registers::tiposOrgao's (stored value, shown text) string pairs into the QString
  // pairs that bind expects.
  for (const auto& [value, text] : registers::tiposOrgao())
    tipos.emplace_back(QString::fromStdString(value), QString::fromStdString(text));
  bind(CbTipo, "TIPOORGAO", tipos, QStringLiteral("Tipo de Órgão"), 1, 1, 2);
  EdProcLic = new QLineEdit;
  EdProcLic->setMaxLength(9);
  bind(EdProcLic, "PROCLIC", QStringLiteral("Nº Proc. Licitatório"), 1, 3);
  EdLei = digits(new QLineEdit, 9);
  bind(EdLei, "LEI", QStringLiteral("Nº da Lei"), 2, 0);
  EdAnoLei = digits(new QLineEdit, 4);
  bind(EdAnoLei, "ANOLEI", QStringLiteral("Ano da Lei"), 2, 1);
  EdDtLei = new QLineEdit;
  EdDtLei->setInputMask(QStringLiteral("99/99/9999;_"));
  bind(EdDtLei, "DTLEI", QStringLiteral("Data da Lei"), 2, 2);
  EdObs = new QLineEdit;
  EdObs->setMaxLength(250);
  bind(EdObs, "OBS", QStringLiteral("Observação"), 3, 0, 5);

  connect(EdFornecedor, &QLineEdit::editingFinished, this, &TFrmOrgaoOficial::supplierLeft);
  connect(EdProcLic, &QLineEdit::editingFinished, this, &TFrmOrgaoOficial::processLeft);
  // A double click or Enter on a row starts altering it, but only from Browse. Activating a row
  // during an insert or edit does nothing.
  connect(grid, &RegisterGrid::rowActivated, this, [this] {
    if (engine().state() == registers::Maintenance::State::Browse) doAlter();
  });
  // Keeps the supplier label in step with the NOME column of the current row; with no row the
  // label is cleared.
  onRowChanged = [this] {
    const std::optional<size_t> r = row();
    LblFornecedor->setText(r ? QString::fromStdString(rows().text(*r, "NOME")) : QString());
  };
  open();
}

// Runs only while a row is being edited. A failed lookup is reported and leaves both NOME and the
// label untouched.
void TFrmOrgaoOficial::supplierLeft() {
  const std::optional<size_t> r = engine().editing();
  if (!r) return;
  const std::string code = EdFornecedor->text().toStdString();
  std::optional<std::string> name;
  try {
    name = registers::nomeFornecedor(dm_.Conexao(), code);
  } catch (const db::Error& e) {
    engine().report(e.what());
    return;
  }
  // Only a non-blank code with no match gets a warning; a blank code clears the name silently.
  if (!name && !isBlank(code)) ui().show({"Aviso", "Fornecedor não encontrado.", Icon::Warning});
  // NOME is written even when no name was found, so a name from an earlier code does not linger in
  // the row.
  rows().setValue(*r, "NOME", name ? db::Value(*name) : db::Value());
  LblFornecedor->setText(QString::fromStdString(name.value_or("")));
}

void TFrmOrgaoOficial::processLeft() {
  const std::optional<size_t> r = engine().editing();
  const std::string typed(trimBlanks(EdProcLic->text().toStdString()));
  // Nothing is checked when no row is being edited, or when the trimmed text is empty or only "/".
  if (!r || typed.empty() || typed == "/") return;
  registers::ProcessoCheck check;
  try {
    // The check receives the box's text as typed, not the trimmed copy tested above.
    check = registers::checkProcesso(dm_.Conexao(), EdProcLic->text().toStdString());
  } catch (const db::Error& e) {
    engine().report(e.what());
    return;
  }
  // NUMLIC is cleared when the check returns none, so an earlier process's number is not kept.
  rows().setValue(*r, "NUMLIC", check.NUMLIC ? db::Value(*check.NUMLIC) : db::Value());
  if (check.warning) {
    ui().show(*check.warning);
    // On a warning, focus goes back to the process box so the user can correct it.
    EdProcLic->setFocus();
  }
}

}  // namespace quirana
