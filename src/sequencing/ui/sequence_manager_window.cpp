#include "sequencing/ui/sequence_manager_window.hpp"

#include <QHBoxLayout>
#include <QTimer>
#include <QHeaderView>
#include <QVBoxLayout>

#include "common/text.hpp"
#include "database/error_translator.hpp"

namespace quirana {
namespace {

QTableWidget* grid(const QStringList& titles) {
  auto* g = new QTableWidget(0, static_cast<int>(titles.size()));
  g->setHorizontalHeaderLabels(titles);
  g->setAlternatingRowColors(true);
  g->setSelectionBehavior(QAbstractItemView::SelectRows);
  g->setSelectionMode(QAbstractItemView::SingleSelection);
  g->setEditTriggers(QAbstractItemView::NoEditTriggers);
  g->verticalHeader()->hide();
  g->horizontalHeader()->setStretchLastSection(true);
  // Rows stay in the order read until a column title is clicked.
  g->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
  g->setSortingEnabled(true);
  return g;
}

QTableWidgetItem* cell(const std::string& text, bool editable = false) {
  auto* item = new QTableWidgetItem(QString::fromStdString(text));
  if (!editable) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
  return item;
}

// Numbers sort as numbers.
QTableWidgetItem* numberCell(int64_t value, bool editable) {
  auto* item = new QTableWidgetItem;
  item->setData(Qt::EditRole, static_cast<qlonglong>(value));
  if (!editable) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
  return item;
}

}  // namespace

TFrmSeqGerencia::TFrmSeqGerencia(TDM& dm, QWidget* parent) : QDialog(parent), dm_(dm), ui_(this) {
  setObjectName(QStringLiteral("TFrmSeqGerencia"));
  setWindowTitle(QStringLiteral("GERENCIAR NÚMERO SEQUENCIAL ARMAZENADO NO SIM-AM"));
  auto* layout = new QVBoxLayout(this);
  auto* heading = new QLabel(QStringLiteral("GERENCIADOR DE SEQUÊNCIAS DO SIM AM."));
  QFont bold = heading->font();
  bold.setBold(true);
  bold.setPointSize(bold.pointSize() + 2);
  heading->setFont(bold);
  layout->addWidget(heading);

  GridEntidades = grid({"Empresa", "IdPessoa", "NomeEnt", "CGC", "TipoEnt"});
  GridEntidades->setMaximumHeight(130);
  layout->addWidget(GridEntidades);
  auto* row = new QHBoxLayout;
  GridTabelas = grid({"Tabela"});
  GridSeq = grid({QStringLiteral("Último Seq."), QStringLiteral("Mês Ref."), QStringLiteral("Ano")});
  GridSeq->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed);
  GridSeq->setSelectionBehavior(QAbstractItemView::SelectItems);
  GridSeq->horizontalHeader()->setSortIndicator(1, Qt::AscendingOrder);
  row->addWidget(GridTabelas, 1);
  row->addWidget(GridSeq, 1);
  layout->addLayout(row, 1);
  LblTrava = new QLabel;
  layout->addWidget(LblTrava);
  auto* buttons = new QHBoxLayout;
  BtnAtualizar = new QPushButton(QStringLiteral("&Atualizar Dados"));
  BtnConfirmar = new QPushButton(QStringLiteral("&Confirmar"));
  BtnCancelar = new QPushButton(QStringLiteral("Cancela&r"));
  BtnFechar = new QPushButton(QStringLiteral("Fechar"));
  buttons->addWidget(BtnAtualizar);
  buttons->addStretch();
  for (QPushButton* b : {BtnConfirmar, BtnCancelar, BtnFechar}) buttons->addWidget(b);
  layout->addLayout(buttons);
  resize(720, 520);

  guarded([this] { manager_ = std::make_unique<sequencing::SequenceManager>(dm_, ui_); });
  if (!manager_) return;
  LblTrava->setText(QString::fromStdString(manager_->lockLine()));
  GridEntidades->setSortingEnabled(false);
  for (const sequencing::ManagedEntity& e : manager_->entities()) {
    const int r = GridEntidades->rowCount();
    GridEntidades->insertRow(r);
    GridEntidades->setItem(r, 0, cell(e.Empresa));
    GridEntidades->setItem(r, 1, cell(e.IdPessoa));
    GridEntidades->setItem(r, 2, cell(e.NomeEnt));
    GridEntidades->setItem(r, 3, cell(e.CGC));
    GridEntidades->setItem(r, 4, cell(e.TipoEnt));
    if (e.IdPessoa == manager_->IDPESSOA()) GridEntidades->selectRow(r);
  }
  GridEntidades->setSortingEnabled(true);
  GridEntidades->resizeColumnsToContents();
  GridTabelas->setSortingEnabled(false);
  for (const std::string& kind : sequencing::managedKinds()) {
    GridTabelas->insertRow(GridTabelas->rowCount());
    GridTabelas->setItem(GridTabelas->rowCount() - 1, 0, cell(kind));
  }
  GridTabelas->selectRow(0);
  showRegister();

  connect(GridEntidades, &QTableWidget::itemSelectionChanged, this, [this] {
    const QList<QTableWidgetItem*> chosen = GridEntidades->selectedItems();
    if (chosen.isEmpty()) return;
    manager_->selectEntity(GridEntidades->item(chosen.front()->row(), 1)->text().toStdString());
    showRegister();
  });
  connect(GridTabelas, &QTableWidget::itemSelectionChanged, this, [this] {
    const QList<QTableWidgetItem*> chosen = GridTabelas->selectedItems();
    if (chosen.isEmpty()) return;
    manager_->selectKind(chosen.front()->text().toStdString());
    showRegister();
  });
  connect(GridSeq, &QTableWidget::itemChanged, this, &TFrmSeqGerencia::edited);
  connect(BtnAtualizar, &QPushButton::clicked, this, [this] {
    guarded([this] { manager_->refresh(); });
    showRegister();
  });
  connect(BtnConfirmar, &QPushButton::clicked, this, [this] {
    guarded([this] { manager_->confirm(); });
    showRegister();
  });
  connect(BtnCancelar, &QPushButton::clicked, this, [this] {
    guarded([this] { manager_->cancel(); });
    showRegister();
  });
  connect(BtnFechar, &QPushButton::clicked, this, &QDialog::reject);
}

TFrmSeqGerencia::~TFrmSeqGerencia() = default;

template <typename Action>
void TFrmSeqGerencia::guarded(const Action& action) {
  try {
    action();
  } catch (const std::exception& e) {
    Tratar_Erro(e.what(), [this] { return dm_.readMaintenanceLock(); }).show(ui_);
  }
}

void TFrmSeqGerencia::showRegister() {
  filling_ = true;
  GridSeq->setSortingEnabled(false);
  GridSeq->setRowCount(0);
  for (const sequencing::RegisterRow& r : manager_->rows()) {
    const int n = GridSeq->rowCount();
    GridSeq->insertRow(n);
    GridSeq->setItem(n, 0, numberCell(r.ULTSEQ, true));
    GridSeq->setItem(n, 1, cell(r.MES));
    GridSeq->setItem(n, 2, cell(r.ANO));
  }
  GridSeq->setSortingEnabled(true);
  GridSeq->resizeColumnsToContents();
  filling_ = false;
}

void TFrmSeqGerencia::edited(QTableWidgetItem* item) {
  if (filling_ || item->column() != 0) return;
  const std::string MES = GridSeq->item(item->row(), 1)->text().toStdString();
  const std::string ANO = GridSeq->item(item->row(), 2)->text().toStdString();
  bool number = false;
  const qlonglong typed = item->data(Qt::EditRole).toLongLong(&number);
  if (!number || typed < 0)
    ui_.show({"Atenção", "Informe o último número sequencial, sem sinal.", Icon::Warning});
  else
    guarded([&] { manager_->edit(ANO, MES, typed); });
  // The grid shows what the register now holds for the row, refused edits undone.
  QTimer::singleShot(0, this, [this] { showRegister(); });
}

}  // namespace quirana
