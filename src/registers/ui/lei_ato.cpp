/*
 * Builds the laws-and-acts window as a Grid-kind MaintenanceFrame over table PR_LEIATO. It adds
 * three lists and a code box as filters, a mark-all check box and an update button. The
 * constructor opens the rows, runs update once when none come back, and then fills the lists.
 * update pulls the acts through atualizarLeiAto, reports every refused item, clears the filter and
 * reopens. search turns the lists' stored values and the typed code into a filter applied through
 * the frame.
 */
#include "registers/ui/lei_ato.hpp"

#include <QLabel>

#include "common/text.hpp"
#include "common/wait_indicator.hpp"
#include "registers/lei_ato_register.hpp"

namespace quirana {

TFrmLeiAto::TFrmLeiAto(TDM& dm, QWidget* parent)
    : MaintenanceFrame(dm, registers::leiAtoColumns(), "PR_LEIATO", registers::leiAtoSettings(),
                       QStringLiteral("CADASTRO DE LEIS E ATOS"), FrameKind::Grid, {}, parent),
      dm_(dm) {
  setObjectName(QStringLiteral("TFrmLeiAto"));
  setWindowTitle(QStringLiteral("Leis e Atos"));
  CbTipo = addFilter("CbTipo", QStringLiteral("Tipo"), new QComboBox);
  CbEscopo = addFilter("CbEscopo", QStringLiteral("Escopo"), new QComboBox);
  CbCad = addFilter("CbCad", QStringLiteral("QORN Cadastro"), new QComboBox);
  for (QComboBox* c : {CbTipo, CbEscopo, CbCad}) c->setMinimumWidth(200);
  EdQornCodigo = addFilter("EdQornCodigo", QStringLiteral("QORN Código"), new QLineEdit);
  EdQornCodigo->setMaximumWidth(90);
  BtnPesquisar = new QPushButton(QStringLiteral("Pesquisar"));
  filterBar->addWidget(BtnPesquisar);
  CkTodos = new QCheckBox(QStringLiteral("Marcar/Desmarcar Todos (Enviato TCE)"));
  filterBar->addWidget(CkTodos);
  filterBar->addStretch(1);
  // A browse-only button, then moved to index 1 of the button row. Index 0 holds the stretch the
  // frame adds first, so the button ends up leftmost.
  BtnAtualizar = addButton(QStringLiteral("&Atualizar Dados"), true);
  BtnAtualizar->setToolTip(QStringLiteral("Atualizar os dados de Leis"));
  buttonRow->insertWidget(1, BtnAtualizar);
  // Single cells are selected and any key starts editing, since a Grid frame is edited in place.
  grid->setSelectionBehavior(QAbstractItemView::SelectItems);
  grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                        QAbstractItemView::AnyKeyPressed);

  connect(BtnPesquisar, &QPushButton::clicked, this, &TFrmLeiAto::search);
  // The new tick state is passed to markAll for ENVIADO_TCE, which asks first and then sets every
  // shown row.
  connect(CkTodos, &QCheckBox::clicked, this, [this](bool ticked) { markAll("ENVIADO_TCE", ticked); });
  connect(BtnAtualizar, &QPushButton::clicked, this, &TFrmLeiAto::update);
  open();
  // An empty table after opening triggers one update from the database at CaminhoDB("D").
  if (rows().empty()) update();
  fillLists();
}

void TFrmLeiAto::update() {
  registers::LeiAtoUpdate result;
  try {
    // The wait window is tied to this block's scope, so it ends before any error is reported.
    WaitScope wait(&wait_, "Aguarde!", "Carregando dados.", 0);
    result = registers::atualizarLeiAto(dm_.Conexao(), utf8Path(dm_.config().CaminhoDB("D")));
  } catch (const db::Error& e) {
    engine().report(e.what());
  }
  for (const std::string& refused : result.refused) engine().report(refused);
  // The filter is cleared before reopening, so updated rows are not hidden by an earlier search.
  rows().setFilter({});
  open();
  fillLists();
}

// On a failed query the lists keep their previous items.
void TFrmLeiAto::fillLists() {
  registers::LeiAtoLists lists;
  try {
    lists = registers::leiAtoLists(dm_.Conexao());
  } catch (const db::Error& e) {
    engine().report(e.what());
    return;
  }
  // Each item stores its value and shows its text; search reads the value back through
  // currentData.
  const auto fill = [](QComboBox* box, const std::vector<std::pair<std::string, std::string>>& items) {
    box->clear();
    for (const auto& [value, text] : items) box->addItem(QString::fromStdString(text), QString::fromStdString(value));
  };
  fill(CbTipo, lists.tipos);
  fill(CbEscopo, lists.escopos);
  fill(CbCad, lists.cadastros);
}

void TFrmLeiAto::search() {
  applyFilter(registers::leiAtoFilter(CbTipo->currentData().toString().toStdString(),
                                      CbEscopo->currentData().toString().toStdString(),
                                      CbCad->currentData().toString().toStdString(),
                                      EdQornCodigo->text().toStdString()));
}


}  // namespace quirana
