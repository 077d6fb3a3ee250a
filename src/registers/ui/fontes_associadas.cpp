/*
 * Builds the standard-source pick list on top of PickDialog: a row of search boxes, a search
 * button, and a detail label under the grid. search gathers the boxes into a FonteSearch and has
 * fontesAssociadasQuery build the SQL with bound values. It then loads the rows over the data
 * module's connection, refreshes the grid and lets showDetail write the current row's five
 * code-and-name pairs. The event filter turns Enter and the arrow keys into moves between the
 * boxes, in the order they were added. The constructor runs a first search, so the list opens
 * filled.
 */
#include "registers/ui/fontes_associadas.hpp"

#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QRegularExpressionValidator>

#include "database/error_translator.hpp"
#include "registers/relacionar_fonte.hpp"

namespace quirana {

TFrmPR_FontesAssociadas::TFrmPR_FontesAssociadas(TDM& dm, QWidget* parent)
    : PickDialog(registers::fontesAssociadasColumns(), QStringLiteral("TABELA ASSOCIATIVA DE FONTES PADRONIZADAS"),
                 parent),
      dm_(dm) {
  setObjectName(QStringLiteral("TFrmPR_FontesAssociadas"));
  auto* box = new QGroupBox(QStringLiteral("Pesquisa"));
  auto* g = new QGridLayout(box);
  // Adds a labelled box in grid column col. A width above zero makes it a digits-only code box:
  // width 3 allows 5 characters and any other width allows 2. On leaving such a box, padCode
  // rewrites its value to that width. Width 0 boxes take any text. Every box joins boxes_, whose
  // order drives the key moves.
  const auto add = [&](const char* name, const QString& label, int col, int width) {
    auto* e = new QLineEdit;
    e->setObjectName(QString::fromLatin1(name));
    if (width > 0) {
      e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), e));
      e->setMaxLength(width == 3 ? 5 : 2);
      connect(e, &QLineEdit::editingFinished, e,
              [e, width] { e->setText(QString::fromStdString(registers::padCode(e->text().toStdString(), width))); });
    }
    g->addWidget(new QLabel(label), 0, col);
    g->addWidget(e, 1, col);
    e->installEventFilter(this);
    boxes_.push_back(e);
    return e;
  };
  EdDescricao = add("EdDescricao", QStringLiteral("Descrição da Fonte"), 0, 0);
  EdCodigo = add("EdCodigo", QStringLiteral("Código"), 1, 0);
  // Código is added with width 0, so it gets no length limit and no padding, but it is then
  // limited to digits here.
  EdCodigo->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), EdCodigo));
  EdFonte = add("EdFonte", QStringLiteral("Fonte"), 2, 3);
  EdOrigem = add("EdOrigem", QStringLiteral("Origem"), 3, 2);
  EdAplicacao = add("EdAplicacao", QStringLiteral("Aplicação"), 4, 2);
  EdDesdobramento = add("EdDesdobramento", QStringLiteral("Desdobramento"), 5, 2);
  EdDetalhamento = add("EdDetalhamento", QStringLiteral("Detalhamento"), 6, 2);
  // Only the description column stretches; the code columns keep their natural width.
  g->setColumnStretch(0, 3);
  BtnPesquisar = new QPushButton(QStringLiteral("&Pesquisar"));
  BtnPesquisar->setObjectName(QStringLiteral("BtnPesquisar"));
  // Not auto-default, so the button does not become the dialog's Enter button when it has focus.
  BtnPesquisar->setAutoDefault(false);
  g->addWidget(BtnPesquisar, 1, 7);
  searchArea->addWidget(box);
  connect(BtnPesquisar, &QPushButton::clicked, this, &TFrmPR_FontesAssociadas::search);

  auto* detail = new QGroupBox(QStringLiteral("Dados Detalhados"));
  auto* dl = new QVBoxLayout(detail);
  LblDetalhe = new QLabel;
  LblDetalhe->setObjectName(QStringLiteral("LblDetalhe"));
  LblDetalhe->setWordWrap(true);
  dl->addWidget(LblDetalhe);
  // Index 2 of the dialog's own layout, so the position depends on what PickDialog had already put
  // into that layout.
  static_cast<QVBoxLayout*>(layout())->insertWidget(2, detail);
  connect(grid, &RegisterGrid::currentRowChanged, this, &TFrmPR_FontesAssociadas::showDetail);

  // The first search runs with every box empty.
  search();
  resize(900, 560);
}

void TFrmPR_FontesAssociadas::search() {
  // A non-blank description gets a ';' prepended in the box itself before it is read, so the
  // marker reaches fontesAssociadasQuery. Each search prepends one more: 'agua' becomes ';agua',
  // then ';;agua'.
  if (!EdDescricao->text().trimmed().isEmpty()) EdDescricao->setText(QLatin1Char(';') + EdDescricao->text());
  registers::FonteSearch s;
  s.descricao = EdDescricao->text().toStdString();
  s.codigo = EdCodigo->text().toStdString();
  s.fonte = EdFonte->text().toStdString();
  s.origem = EdOrigem->text().toStdString();
  s.aplicacao = EdAplicacao->text().toStdString();
  s.desdobramento = EdDesdobramento->text().toStdString();
  s.detalhamento = EdDetalhamento->text().toStdString();
  // Every field is passed as typed, blanks included; the query builder decides what a blank means.
  const auto [sql, params] = registers::fontesAssociadasQuery(s);
  try {
    rows().load(dm_.Conexao(), sql, params);
  } catch (const db::Error& e) {
    // A database failure is shown through Tratar_Erro, with a callback that reads the data
    // module's maintenance lock. The grid is still refreshed below with whatever rows the set
    // holds.
    Tratar_Erro(e.what(), [this] { return dm_.readMaintenanceLock(); }).show(ui());
  }
  refresh();
  // The current row may have changed or vanished after the reload, so the detail is rebuilt.
  showDetail();
}

void TFrmPR_FontesAssociadas::showDetail() {
  const std::optional<size_t> r = grid->currentRow();
  // With no current row, for example after an empty result, the detail is cleared.
  if (!r) {
    LblDetalhe->clear();
    return;
  }
  // One detail line: the label, the code, ' - ' and the name. For example, FONTE 1 named X gives
  // 'Fonte: 1 - X'.
  const auto line = [&](const char* label, const char* code, const char* name) {
    return QString::fromUtf8(label) + QString::fromStdString(rows().text(*r, code)) + QStringLiteral(" - ") +
           QString::fromStdString(rows().text(*r, name));
  };
  LblDetalhe->setText(line("Fonte: ", "FONTE", "NOME_FONTE") + QLatin1Char('\n') +
                      line("Origem: ", "ORIGEM", "NOME_ORIGEM") + QLatin1Char('\n') +
                      line("Aplicação: ", "APLICACAO", "NOME_APLICACAO") + QLatin1Char('\n') +
                      line("Desdobramento: ", "DESDOBRAMENTO", "NOME_DESDOBRAMENTO") + QLatin1Char('\n') +
                      line("Detalhamento: ", "DETALHAMENTO", "NOME_DETALHAMENTO"));
}

bool TFrmPR_FontesAssociadas::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    const auto at = std::find(boxes_.begin(), boxes_.end(), watched);
    if (at != boxes_.end()) {
      // Enter, Return or Down moves to the next box, and Up moves to the previous one. Down on the
      // last box and Up on the first box fall through to PickDialog.
      if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Down) && at + 1 != boxes_.end()) {
        (*(at + 1))->setFocus();
        return true;
      }
      if (key == Qt::Key_Up && at != boxes_.begin()) {
        (*(at - 1))->setFocus();
        return true;
      }
      // Enter on the last box is swallowed, so it never reaches the dialog's own Enter handling.
      if (key == Qt::Key_Return || key == Qt::Key_Enter) return true;
    }
  }
  // Other keys, other events, and objects outside boxes_ go to PickDialog.
  return PickDialog::eventFilter(watched, event);
}

}  // namespace quirana
