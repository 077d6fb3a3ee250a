#include "registers/ui/relacionar_fonte.hpp"

#include <QGroupBox>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "common/ui/backdrop.hpp"
#include "registers/relacionar_fonte.hpp"
#include "registers/ui/fontes_associadas.hpp"

namespace quirana {

TFrmRelacionarFonte::TFrmRelacionarFonte(TDM& dm, QWidget* parent)
    : MaintenanceFrame(dm, registers::relacionarFonteColumns(), "VINCODIGO", registers::relacionarFonteSettings(),
                       QStringLiteral("RELAÇÃO DE VÍNCULOS DE APLICAÇÃO COM AS FONTES DO TCE"), FrameKind::Grid,
                       {.remove = {}, .confirm = QStringLiteral("&Salvar"), .cancel = QStringLiteral("&Voltar"),
                        .close = {}},
                       parent),
      dm_(dm) {
  setObjectName(QStringLiteral("TFrmRelacionarFonte"));
  setWindowTitle(QStringLiteral("Relacionar Fontes"));
  EdGrupo = addFilter("EdGrupo", QStringLiteral("Vínculo Gr. QORN"), new QLineEdit);
  EdCodigo = addFilter("EdCodigo", QStringLiteral("Vínculo Cód. QORN"), new QLineEdit);
  EdDescricao = addFilter("EdDescricao", QStringLiteral("Descrição"), new QLineEdit);
  for (QLineEdit* e : {EdGrupo, EdCodigo, EdDescricao}) {
    e->setMaximumWidth(e == EdDescricao ? 320 : 60);
    connect(e, &QLineEdit::textChanged, this, &TFrmRelacionarFonte::search);
  }
  CkTodos = new QCheckBox(QStringLiteral("Marcar/Desmarcar Todos (Enviato TCE)"));
  CkTodos->setObjectName(QStringLiteral("CkTodos"));
  filterBar->addWidget(CkTodos);
  filterBar->addStretch(1);
  connect(CkTodos, &QCheckBox::clicked, this, [this](bool ticked) { markAll("ENVIADO_TCE", ticked); });

  auto* hints = new QLabel(QStringLiteral("F2 - para Localizar Vinculo        Setas de Direção = Navegação"));
  hints->setStyleSheet(QStringLiteral("color: #7a1f1f; font-weight: bold;"));
  auto* detail = new QGroupBox(QStringLiteral("Dados Detalhados"));
  auto* dl = new QVBoxLayout(detail);
  LblDetalhe = new QLabel;
  LblDetalhe->setObjectName(QStringLiteral("LblDetalhe"));
  dl->addWidget(LblDetalhe);
  auto* main = static_cast<QVBoxLayout*>(layout());
  main->insertWidget(main->indexOf(grid) + 1, hints);
  main->insertWidget(main->indexOf(grid) + 2, detail);

  grid->setSelectionBehavior(QAbstractItemView::SelectItems);
  grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::AnyKeyPressed);  // F2 picks
  onRowChanged = [this] { showDetail(); };
  connect(BtnCancel, &QPushButton::clicked, this, [this] { closeWindow(); });
  pick = [](TFrmPR_FontesAssociadas& list) { return FormBackShowModal(&list) == QDialog::Accepted; };
  open();
}

void TFrmRelacionarFonte::search() {
  applyFilter(registers::relacionarFonteFilter(EdGrupo->text().toStdString(), EdCodigo->text().toStdString(),
                                               EdDescricao->text().toStdString()));
}


void TFrmRelacionarFonte::relate() {
  const std::optional<size_t> r = grid->currentRow();
  if (!r) return;
  TFrmPR_FontesAssociadas list(dm_, this);
  if (!pick(list) || !list.chosen()) return;
  rows().setText(*r, "VINCODIGO_TCE2", list.chosenText("CODIGO"));
  refresh();
}

void TFrmRelacionarFonte::showDetail() {
  LblDetalhe->clear();
  const std::optional<size_t> r = grid->currentRow();
  if (!r) return;
  std::optional<db::Dataset> d;
  try {
    d = registers::fonteDetalhe(dm_.Conexao(), rows().text(*r, "VINCODIGO_TCE2"));
  } catch (const db::Error& e) {
    engine().report(e.what());
  }
  if (!d) return;
  const auto line = [&](const char* label, const char* code, const char* name) {
    return QString::fromUtf8(label) + QString::fromStdString(d->str(code)) + QStringLiteral(" - ") +
           QString::fromStdString(d->str(name)) + QLatin1Char('\n');
  };
  LblDetalhe->setText(line("Fonte: ", "FONTE", "NOME_FONTE") + line("Origem: ", "ORIGEM", "NOME_ORIGEM") +
                      line("Aplicação: ", "APLICACAO", "NOME_APLICACAO") +
                      line("Desdobramento: ", "DESDOBRAMENTO", "NOME_DESDOBRAMENTO") +
                      line("Detalhamento: ", "DETALHAMENTO", "NOME_DETALHAMENTO") +
                      QStringLiteral("Permite Desdobrar: ") + QString::fromStdString(d->str("PERM_DESDOBR")));
}

void TFrmRelacionarFonte::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F2) {
    relate();
    return;
  }
  MaintenanceFrame::keyPressEvent(event);
}

}  // namespace quirana
