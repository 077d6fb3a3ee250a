/*
 * Builds the daily generator dialog and runs the daily package on a worker thread. The constructor
 * lays out a tab widget with its tab bar hidden, holding the form page and the SQL log. It fills
 * the file tree from dailyTree and connects the observer's signals: each finished module adds a
 * status row through moduleRow, and each query text is appended to the log. The entity list and
 * the defaults load once, after the first show. startRun turns the choices into a request and
 * creates the MonthlyRun and its thread, runFinished releases both, and reject or the destructor
 * stops a run still in progress.
 */
#include "daily/ui/empenhos_web.hpp"

#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

#include "daily/daily_package.hpp"
#include "generator/entities.hpp"
#include "generator/ui/state_pictures.hpp"

namespace quirana {
namespace {

QString fromStd(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

TFrmEmpenhosWeb::TFrmEmpenhosWeb(TDM& dm, QWidget* parent)
    : QDialog(parent), dm_(dm), ui_(this), observer_(this) {
  setObjectName(QStringLiteral("FrmEmpenhosWeb"));
  setWindowTitle(QStringLiteral("Gerador de Arquivos Diários"));
  setModal(true);

  PgcGerador = new QTabWidget;
  auto* page = new QWidget;
  Memo = new QPlainTextEdit;
  Memo->setObjectName(QStringLiteral("Memo"));
  Memo->setReadOnly(true);
  Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
  Memo->setFont(QFont(QStringLiteral("Monospace")));
  PgcGerador->addTab(page, QStringLiteral("Gerador"));
  PgcGerador->addTab(Memo, QStringLiteral("SQL"));
  // With the tab bar hidden, only the form page is reachable. firstShow shows the bar when the
  // configuration's debug marker is set, which opens the SQL page.
  PgcGerador->tabBar()->hide();
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(PgcGerador);

  auto* pageLayout = new QVBoxLayout(page);
  auto* title = new QLabel(QStringLiteral("GERADOR DE ARQUIVOS DIÁRIOS SIM-AM 2013"));
  title->setAlignment(Qt::AlignCenter);
  title->setStyleSheet(QStringLiteral(
      "QLabel { color: white; font-size: 15px; font-weight: bold; padding: 6px;"
      " background: qlineargradient(x1:0,y1:0,x2:1,y2:0, stop:0 #23466e, stop:1 #4f7fb3); }"));
  pageLayout->addWidget(title);

  // choices_ groups the form and the file tree so that setRunning can disable them together during
  // a run.
  choices_ = new QWidget;
  auto* top = new QHBoxLayout(choices_);
  top->setContentsMargins(0, 0, 0, 0);
  auto* params = new QGroupBox(QStringLiteral("Parâmetros da Remessa"));
  auto* form = new QFormLayout(params);
  cbent = new QComboBox;
  cbent->setObjectName(QStringLiteral("cbent"));
  cbent->setMinimumContentsLength(28);
  form->addRow(QStringLiteral("Entidade"), cbent);
  INI = new QDateEdit;
  FIM = new QDateEdit;
  for (QDateEdit* d : {INI, FIM}) {
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
  }
  INI->setObjectName(QStringLiteral("INI"));
  FIM->setObjectName(QStringLiteral("FIM"));
  form->addRow(QStringLiteral("Data Inicial"), INI);
  form->addRow(QStringLiteral("Data Final"), FIM);
  EdPasta = new QLineEdit;
  EdPasta->setObjectName(QStringLiteral("EdPasta"));
  EdPasta->setPlaceholderText(QStringLiteral("vazio: a pasta atual do programa"));
  BtnPasta = new QPushButton;
  BtnPasta->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
  BtnPasta->setToolTip(QStringLiteral("Escolher a pasta onde os arquivos serão salvos"));
  auto* folderRow = new QHBoxLayout;
  folderRow->addWidget(EdPasta, 1);
  folderRow->addWidget(BtnPasta);
  form->addRow(QStringLiteral("Pasta"), folderRow);
  CbTipo = new QComboBox;
  CbTipo->setObjectName(QStringLiteral("CbTipo"));
  // Index 0 is a normal package, and any other index sets REENVIO in startRun.
  CbTipo->addItems({QStringLiteral("ENVIO NORMAL"), QStringLiteral("REENVIO DE LICITAÇÃO")});
  form->addRow(QStringLiteral("Tipo de Pacote"), CbTipo);
  top->addWidget(params);

  auto* treeBox = new QGroupBox(QStringLiteral("Selecione os arquivos a serem gerados"));
  auto* treeLayout = new QVBoxLayout(treeBox);
  CkXML = new QTreeWidget;
  CkXML->setObjectName(QStringLiteral("CkXML"));
  CkXML->setHeaderHidden(true);
  QTreeWidgetItem* group = nullptr;
  // dailyTree lists each group entry (empty file) before its files. A group becomes a top-level
  // node with an automatic tristate box, and each file entry goes under the most recent group.
  // Every node starts checked.
  for (const daily::DailyItem& item : daily::dailyTree()) {
    auto* node = item.file.empty() ? new QTreeWidgetItem(CkXML) : new QTreeWidgetItem(group);
    node->setText(0, fromStd(item.caption));
    // Groups carry an empty file name, which is how tickedFiles and the tristate flag tell groups
    // from files.
    node->setData(0, Qt::UserRole, fromStd(item.file));
    node->setFlags(node->flags() | Qt::ItemIsUserCheckable | (item.file.empty() ? Qt::ItemIsAutoTristate : Qt::NoItemFlags));
    node->setCheckState(0, Qt::Checked);
    if (item.file.empty()) group = node;
    // items_ keeps the nodes in dailyTree order, so an index into dailyTree is also an index into
    // items_; moduleRow and treeItem rely on this.
    items_.push_back(node);
  }
  CkXML->expandAll();
  treeLayout->addWidget(CkXML);
  top->addWidget(treeBox, 1);
  pageLayout->addWidget(choices_, 1);

  auto* statusBox = new QGroupBox(QStringLiteral("Status"));
  auto* statusLayout = new QVBoxLayout(statusBox);
  Lista = new QListWidget;
  Lista->setObjectName(QStringLiteral("Lista"));
  Lista->setMaximumHeight(110);
  statusLayout->addWidget(Lista);
  statusLayout->addWidget(pictureLegend({{generator::FilePicture::Success, "Sem Erros"},
                                         {generator::FilePicture::Errors, "Erros Encontrados"},
                                         {generator::FilePicture::NotGenerated, "Não Gerado"}}));
  pageLayout->addWidget(statusBox);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  BtnOk = new QPushButton(QStringLiteral("&Gerar Arquivos"));
  BtnOk->setObjectName(QStringLiteral("BtnOk"));
  BtnCancel = new QPushButton(QStringLiteral("Cancela&r"));
  BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
  // Without auto-default, pressing Enter in a field neither starts a run nor closes the dialog.
  BtnOk->setAutoDefault(false);
  BtnCancel->setAutoDefault(false);
  buttons->addWidget(BtnOk);
  buttons->addWidget(BtnCancel);
  pageLayout->addLayout(buttons);

  connect(BtnPasta, &QPushButton::clicked, this, &TFrmEmpenhosWeb::chooseFolder);
  connect(BtnOk, &QPushButton::clicked, this, &TFrmEmpenhosWeb::startRun);
  connect(BtnCancel, &QPushButton::clicked, this, &TFrmEmpenhosWeb::reject);
  // Both signals come from the run's observer while the worker runs.
  connect(&observer_, &QueuedRunObserver::moduleFinished, this, &TFrmEmpenhosWeb::moduleRow);
  connect(&observer_, &QueuedRunObserver::sqlAdded, Memo, &QPlainTextEdit::appendPlainText);
}

TFrmEmpenhosWeb::~TFrmEmpenhosWeb() {
  // A run still in progress is stopped and waited for, so the worker never uses run_ or the dialog
  // after they are destroyed.
  if (thread_) stopRunAndWait(*run_, *thread_);
}

void TFrmEmpenhosWeb::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // shown_ limits the opening steps to the first show, and the zero-delay timer lets the show
  // finish before firstShow queries the database.
  if (shown_) return;
  shown_ = true;
  QTimer::singleShot(0, this, &TFrmEmpenhosWeb::firstShow);
}

void TFrmEmpenhosWeb::firstShow() {
  if (dm_.config().debugMarker()) PgcGerador->tabBar()->show();
  INI->setDate(QDate::currentDate());
  FIM->setDate(QDate::currentDate());
  EdPasta->setText(fromStd(dm_.config().setting("PASTACAMINHO")));
  try {
    // A failure in any of these steps is shown as one error. Entities added before it stay in the
    // box, and ready is emitted either way.
    if (const auto warning = daily::unrelatedSourcesWarning(dm_.Conexao())) ui_.show(*warning);
    const generator::EntityList entities = generator::entityList(dm_);
    // Each entity shows its item text and keeps its number as item data, which startRun sends as
    // the entity.
    for (const generator::EntityItem& e : entities.items) cbent->addItem(fromStd(e.item()), fromStd(e.number));
    // A stop message from the entity list is shown only after the entities it found are in the
    // box.
    if (entities.stop) ui_.show(*entities.stop);
  } catch (const std::exception& e) {
    ui_.show({"Erro", e.what(), Icon::Error});
  }
  emit ready();
}

void TFrmEmpenhosWeb::chooseFolder() {
  const QString chosen = QFileDialog::getExistingDirectory(this, QStringLiteral("Pasta onde os arquivos serão salvos"),
                                                           EdPasta->text());
  // A cancelled dialog answers an empty path and leaves the field as it was. A chosen folder is
  // stored with native separators and a trailing separator.
  if (chosen.isEmpty()) return;
  EdPasta->setText(QDir::toNativeSeparators(chosen) + QDir::separator());
}

std::vector<std::string> TFrmEmpenhosWeb::tickedFiles() const {
  std::vector<std::string> files;
  for (QTreeWidgetItem* item : items_) {
    const QString file = item->data(0, Qt::UserRole).toString();
    // Only checked file nodes count, and group nodes, which have no file name, are skipped
    // whatever their state.
    if (!file.isEmpty() && item->checkState(0) == Qt::Checked) files.push_back(file.toStdString());
  }
  return files;
}

void TFrmEmpenhosWeb::startRun() {
  // A second click during a run does nothing.
  if (running()) return;
  // An empty entity box refuses to start.
  if (cbent->currentIndex() < 0) {
    ui_.show({"Aviso", "Selecione uma Entidade.", Icon::Warning});
    return;
  }
  const QDate ini = INI->date(), fim = FIM->date();
  daily::DailyRequest request{.entidade = cbent->currentData().toString().toStdString(),
                              .INI = Date{ini.year(), ini.month(), ini.day()},
                              .FIM = Date{fim.year(), fim.month(), fim.day()},
                              .REENVIO = CbTipo->currentIndex() != 0,
                              .files = tickedFiles(),
                              .pasta = EdPasta->text().trimmed().toStdString()};
  // The status rows and the SQL log of the previous run are cleared first.
  Lista->clear();
  Memo->clear();
  // run_ lives on the dialog's thread and outlives the worker. The thread's function holds a raw
  // pointer to it and its own run request.
  run_ = std::make_unique<generator::MonthlyRun>(dm_, ui_, observer_, daily::dailyWriters());
  thread_ = QThread::create([run = run_.get(), r = daily::runRequest(request)] { run->execute(r); });
  thread_->setObjectName(QStringLiteral("GeradorDiario"));
  // finished reaches runFinished on the dialog's thread after execute returns.
  connect(thread_, &QThread::finished, this, &TFrmEmpenhosWeb::runFinished);
  // thread_ is already set, so running() answers true and the controls lock before the worker
  // begins.
  setRunning(true);
  thread_->start();
}

// "Não Gerado" when no file of the module was ticked, else whether its log
// holds messages.
void TFrmEmpenhosWeb::moduleRow(const QString& module, qulonglong inconsistencies) {
  // The module is matched by name against dailySteps, and a name that is not found leaves step at
  // the end of the list.
  const auto& steps = daily::dailySteps();
  size_t step = 0;
  while (step < steps.size() && fromStd(steps[step].module) != module) ++step;
  // groupIndex is the position in dailyTree of the step-th group entry: step 2 gives the third
  // entry with an empty file. This relies on dailySteps and the groups of dailyTree being in the
  // same order; when no group matches, index 0 is used.
  size_t groupIndex = 0;
  for (size_t i = 0, seen = 0; i < daily::dailyTree().size(); ++i)
    if (daily::dailyTree()[i].file.empty() && seen++ == step) groupIndex = i;
  // A partially checked group counts as ticked, so only a group with no file checked shows "Não
  // Gerado".
  const bool ticked = items_[groupIndex]->checkState(0) != Qt::Unchecked;
  const generator::FilePicture picture = !ticked            ? generator::FilePicture::NotGenerated
                                         : inconsistencies > 0 ? generator::FilePicture::Errors
                                                               : generator::FilePicture::Success;
  auto* row = new QListWidgetItem(filePicture(picture), module, Lista);
  row->setToolTip(!ticked ? QStringLiteral("Não Gerado")
                          : inconsistencies > 0 ? QStringLiteral("Erros Encontrados") : QStringLiteral("Sem Erros"));
  Lista->setFocus();
}

void TFrmEmpenhosWeb::runFinished() {
  // deleteLater waits for the event loop because this slot runs from the thread's own finished
  // signal. Clearing thread_ makes running() answer false, and run_ is released only now that the
  // worker no longer uses it.
  thread_->deleteLater();
  thread_ = nullptr;
  run_.reset();
  setRunning(false);
  emit finished();
}

void TFrmEmpenhosWeb::setRunning(bool running) {
  // BtnCancel stays enabled so that a run can be cancelled, and its tooltip tells which of its two
  // actions applies.
  choices_->setEnabled(!running);
  BtnOk->setEnabled(!running);
  BtnCancel->setToolTip(running ? QStringLiteral("Cancela a geração em andamento (Esc).")
                                : QStringLiteral("Fecha o Gerador Diário (Esc)."));
}

// "Cancela&r" and Esc: the run in progress, else the window.
void TFrmEmpenhosWeb::reject() {
  if (running())
    run_->cancel();
  else
    QDialog::reject();
}

}  // namespace quirana
