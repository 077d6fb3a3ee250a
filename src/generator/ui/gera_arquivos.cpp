#include "generator/ui/gera_arquivos.hpp"

#include <QAbstractItemView>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QKeyEvent>
#include <QSplitter>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include "generator/catalog.hpp"
#include "generator/entities.hpp"
#include "generator/ui/state_pictures.hpp"

namespace quirana {

using generator::FilePicture;

namespace {

const char* const kEnvioNormal = "ENVIO NORMAL";
const char* const kReenvio = "REENVIO DE LICITAÇÃO";
constexpr int kNameRole = Qt::UserRole + 1;

enum Column { ColArquivo, ColStatus, ColTipo, ColLinhas, ColData, ColTamanho };

QString fromStd(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

void QueuedRunObserver::moduleStarted(const std::string& module) { emit moduleBegan(fromStd(module)); }

void QueuedRunObserver::fileAdded(const generator::FileRow& row) {
  lastPercent_ = -1;
  emit rowAdded(fromStd(row.ARQ), fromStd(row.module), static_cast<int>(row.picture), fromStd(row.status));
}

void QueuedRunObserver::fileProgress(size_t done, size_t total) {
  // One signal per percent step keeps a long file from flooding the queue.
  const int percent = total ? static_cast<int>(done * 100 / total) : 0;
  if (percent == lastPercent_) return;
  lastPercent_ = percent;
  emit rowProgress(percent);
}

void QueuedRunObserver::fileClosed(const generator::FileRow& row) {
  emit rowClosed(fromStd(row.ARQ), static_cast<int>(row.picture), row.lines, fromStd(row.date), fromStd(row.size));
}

// Lines as the memo breaks them.
void QueuedRunObserver::sqlMemo(const std::string& text) {
  emit sqlAdded(fromStd(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

void stopRunAndWait(generator::MonthlyRun& run, QThread& thread) {
  run.cancel();
  while (!thread.wait(50)) QCoreApplication::processEvents();
}

void QueuedRunObserver::moduleEnded(const std::string& module, size_t inconsistencies) {
  emit moduleFinished(fromStd(module), inconsistencies);
}

TFrmGeraArquivos::TFrmGeraArquivos(TDM& dm, const generator::WriterTable& writers, QWidget* parent)
    : QWidget(parent), dm_(dm), writers_(writers), ui_(this), observer_(this), wait_(this) {
  setObjectName(QStringLiteral("FrmGeraArquivos"));
  setWindowTitle(QStringLiteral("Gerador Mensal"));

  PgcGerador = new QTabWidget;
  PgcGerador->setObjectName(QStringLiteral("PgcGerador"));
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("TsGerador"));
  MemoSQL = new QPlainTextEdit;
  MemoSQL->setObjectName(QStringLiteral("MemoSQL"));
  MemoSQL->setReadOnly(true);
  MemoSQL->setLineWrapMode(QPlainTextEdit::NoWrap);
  MemoSQL->setFont(QFont(QStringLiteral("Monospace")));
  PgcGerador->addTab(page, QStringLiteral("Gerador de Arquivos SIM-AM"));
  PgcGerador->addTab(MemoSQL, QStringLiteral("SQL"));
  PgcGerador->tabBar()->hide();

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(PgcGerador);

  auto* pageLayout = new QVBoxLayout(page);
  pageLayout->setContentsMargins(6, 6, 6, 6);
  pageLayout->setSpacing(6);
  auto* title = new QLabel(QStringLiteral("GERADOR DE ARQUIVOS SIM-AM 2013"));
  title->setObjectName(QStringLiteral("LblTitulo"));
  title->setAlignment(Qt::AlignCenter);
  title->setStyleSheet(QStringLiteral(
      "QLabel { color: white; font-size: 15px; font-weight: bold; padding: 6px;"
      " background: qlineargradient(x1:0,y1:0,x2:1,y2:0, stop:0 #23466e, stop:1 #4f7fb3); }"));
  pageLayout->addWidget(title);

  // Top to bottom: the choices beside the file selection, then the result
  // list with its legend, then the buttons; the generator's column is about
  // 820 pixels wide on every screen, so each part keeps to that width.
  selectionPanel_ = new QWidget;
  selectionPanel_->setObjectName(QStringLiteral("PnlSelecao"));
  auto* top = new QHBoxLayout(selectionPanel_);
  top->setContentsMargins(0, 0, 0, 0);

  auto* choices = new QGroupBox(QStringLiteral("Parâmetros da Remessa"));
  auto* form = new QFormLayout(choices);
  form->setLabelAlignment(Qt::AlignRight);
  form->setRowWrapPolicy(QFormLayout::DontWrapRows);
  EdPasta = new QLineEdit;
  EdPasta->setObjectName(QStringLiteral("EdPasta"));
  BtnPasta = new QPushButton;
  BtnPasta->setObjectName(QStringLiteral("BtnPasta"));
  BtnPasta->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
  BtnPasta->setToolTip(QStringLiteral("Escolher a pasta onde os arquivos serão salvos"));
  auto* folderRow = new QHBoxLayout;
  folderRow->addWidget(EdPasta, 1);
  folderRow->addWidget(BtnPasta);
  auto* folderLabel = new QLabel(QStringLiteral("Pasta onde os arquivos serão salvos"));
  form->addRow(folderLabel);
  form->addRow(folderRow);
  CkPastaAutomatica = new QCheckBox(QStringLiteral("Pastas Automáticas?"));
  CkPastaAutomatica->setObjectName(QStringLiteral("CkPastaAutomatica"));
  CkPastaAutomatica->setChecked(true);
  form->addRow(CkPastaAutomatica);
  CbEntidade = new QComboBox;
  CbEntidade->setObjectName(QStringLiteral("CbEntidade"));
  // Long entity names open in the full-width list instead of widening the panel.
  CbEntidade->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  CbEntidade->setMinimumContentsLength(24);
  CbEntidade->view()->setMinimumWidth(420);
  form->addRow(QStringLiteral("Entidade"), CbEntidade);
  CbMes = new QComboBox;
  CbMes->setObjectName(QStringLiteral("CbMes"));
  for (const std::string& m : generator::monthItems()) CbMes->addItem(fromStd(m));
  form->addRow(QStringLiteral("Mês de Referência"), CbMes);
  CbTipoPacote = new QComboBox;
  CbTipoPacote->setObjectName(QStringLiteral("CbTipoPacote"));
  CbTipoPacote->addItem(QString::fromUtf8(kEnvioNormal));
  CbTipoPacote->addItem(QString::fromUtf8(kReenvio));
  BtnLicitacoes = new QPushButton(QStringLiteral("&Licitações"));
  BtnLicitacoes->setObjectName(QStringLiteral("BtnLicitacoes"));
  BtnLicitacoes->setEnabled(false);
  BtnLicitacoes->setToolTip(QStringLiteral(
      "Mês de envio das licitações (REENVIO DE LICITAÇÃO).\nAinda não disponível nesta versão: use o mês de envio "
      "já informado no cadastro da licitação."));
  BtnLicitacoes->hide();
  auto* packageRow = new QHBoxLayout;
  packageRow->addWidget(CbTipoPacote, 1);
  packageRow->addWidget(BtnLicitacoes);
  form->addRow(QStringLiteral("Tipo de Pacote Mensal"), packageRow);
  choices->setFixedWidth(340);
  top->addWidget(choices);

  auto* files = new QGroupBox(QStringLiteral("Selecione os arquivos a serem gerados"));
  auto* filesLayout = new QVBoxLayout(files);
  auto* presets = new QHBoxLayout;
  CkAbertura = new QCheckBox(QStringLiteral("Abertura de Exercício"));
  CkAbertura->setObjectName(QStringLiteral("CkAbertura"));
  CkTodos = new QCheckBox(QStringLiteral("Todos"));
  CkTodos->setObjectName(QStringLiteral("CkTodos"));
  CkTodos->setChecked(true);
  CkEncerramento = new QCheckBox(QStringLiteral("Encerramento de Exercício"));
  CkEncerramento->setObjectName(QStringLiteral("CkEncerramento"));
  presets->addWidget(CkAbertura);
  presets->addWidget(CkTodos);
  presets->addWidget(CkEncerramento);
  presets->addStretch(1);
  filesLayout->addLayout(presets);
  CkArquivos = new QTreeWidget;
  CkArquivos->setObjectName(QStringLiteral("CkArquivos"));
  CkArquivos->setHeaderHidden(true);
  // The whole "name | description" stays readable: the tree scrolls
  // sideways rather than cutting it.
  CkArquivos->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  CkArquivos->header()->setStretchLastSection(false);
  CkArquivos->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  for (const generator::CatalogModule& module : generator::selectionTree()) {
    auto* node = new QTreeWidgetItem(CkArquivos, {fromStd(module.caption)});
    node->setFlags(node->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
    node->setCheckState(0, Qt::Checked);
    for (const generator::CatalogFile& f : module.files) {
      auto* leaf = new QTreeWidgetItem(node, {fromStd(f.name + " | " + f.description)});
      leaf->setFlags(leaf->flags() | Qt::ItemIsUserCheckable);
      leaf->setCheckState(0, Qt::Checked);
      leaf->setData(0, kNameRole, fromStd(f.name));
      leaf->setToolTip(0, fromStd(f.name + " | " + f.description));
    }
  }
  filesLayout->addWidget(CkArquivos, 1);
  top->addWidget(files, 1);

  auto* results = new QWidget;
  auto* resultsLayout = new QVBoxLayout(results);
  resultsLayout->setContentsMargins(0, 0, 0, 0);
  ILst = new QTableWidget(0, 6);
  ILst->setObjectName(QStringLiteral("ILst"));
  ILst->setHorizontalHeaderLabels({QStringLiteral("Arquivo"), QStringLiteral("Status"),
                                   QStringLiteral("Tipo de Arquivo"), QStringLiteral("Linhas"), QStringLiteral("Data"),
                                   QStringLiteral("Tamanho")});
  const int widths[] = {250, 120, 130, 80, 100, 100};
  for (int c = 0; c < 6; ++c) ILst->setColumnWidth(c, widths[c]);
  ILst->horizontalHeader()->setStretchLastSection(true);
  for (int c : {ColLinhas, ColTamanho})
    ILst->horizontalHeaderItem(c)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  ILst->setShowGrid(true);
  ILst->setSelectionBehavior(QAbstractItemView::SelectRows);
  ILst->setSelectionMode(QAbstractItemView::SingleSelection);
  ILst->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ILst->horizontalHeader()->setSectionsClickable(false);
  ILst->horizontalHeader()->setHighlightSections(false);
  ILst->verticalHeader()->hide();
  ILst->verticalHeader()->setDefaultSectionSize(20);
  ILst->setIconSize(QSize(16, 16));
  ILst->setToolTip(QStringLiteral("Clique duas vezes em um arquivo gerado para abri-lo."));
  resultsLayout->addWidget(ILst, 1);
  resultsLayout->addWidget(filePictureLegend());

  auto* split = new QSplitter(Qt::Vertical);
  split->setObjectName(QStringLiteral("DivisaoSelecaoResultado"));
  split->setChildrenCollapsible(false);
  split->addWidget(selectionPanel_);
  split->addWidget(results);
  split->setStretchFactor(0, 0);
  split->setStretchFactor(1, 1);
  split->setSizes({250, 400});
  pageLayout->addWidget(split, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  BtnGerar = new QPushButton(QStringLiteral("&Gerar Arquivos"));
  BtnGerar->setObjectName(QStringLiteral("BtnGerar"));
  BtnGerar->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
  BtnGerar->setMinimumWidth(140);
  BtnCancelar = new QPushButton(QStringLiteral("Cancela&r"));
  BtnCancelar->setObjectName(QStringLiteral("BtnCancelar"));
  BtnCancelar->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
  BtnCancelar->setMinimumWidth(120);
  buttons->addWidget(BtnGerar);
  buttons->addWidget(BtnCancelar);
  pageLayout->addLayout(buttons);

  connect(CkPastaAutomatica, &QCheckBox::toggled, this, &TFrmGeraArquivos::updateFolder);
  connect(CbEntidade, &QComboBox::currentIndexChanged, this, &TFrmGeraArquivos::updateFolder);
  connect(CbMes, &QComboBox::currentIndexChanged, this, &TFrmGeraArquivos::updateFolder);
  connect(BtnPasta, &QPushButton::clicked, this, &TFrmGeraArquivos::chooseFolder);
  connect(CkTodos, &QCheckBox::toggled, this, &TFrmGeraArquivos::applyTodos);
  connect(CkAbertura, &QCheckBox::toggled, this, &TFrmGeraArquivos::applyAbertura);
  connect(CkEncerramento, &QCheckBox::toggled, this, &TFrmGeraArquivos::applyEncerramento);
  connect(CbTipoPacote, &QComboBox::currentIndexChanged, this, &TFrmGeraArquivos::packageTypeChanged);
  connect(CkArquivos, &QTreeWidget::itemChanged, this, &TFrmGeraArquivos::treeChanged);
  connect(BtnGerar, &QPushButton::clicked, this, &TFrmGeraArquivos::startRun);
  connect(BtnCancelar, &QPushButton::clicked, this, &TFrmGeraArquivos::cancelOrClose);
  connect(ILst, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { openProducedFile(row); });

  connect(&observer_, &QueuedRunObserver::moduleBegan, this, [this] {
    if (clearedForRun_) return;
    clearedForRun_ = true;
    ILst->setRowCount(0);
    MemoSQL->clear();
  });
  connect(&observer_, &QueuedRunObserver::rowAdded, this, &TFrmGeraArquivos::addRow);
  connect(&observer_, &QueuedRunObserver::rowProgress, this, &TFrmGeraArquivos::progressRow);
  connect(&observer_, &QueuedRunObserver::rowClosed, this, &TFrmGeraArquivos::closeRow);
  connect(&observer_, &QueuedRunObserver::sqlAdded, MemoSQL, &QPlainTextEdit::appendPlainText);
}

TFrmGeraArquivos::~TFrmGeraArquivos() {
  // Only reached with a run still going when the program is torn down.
  if (thread_) stopRunAndWait(*run_, *thread_);
}

void TFrmGeraArquivos::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (shown_) return;
  shown_ = true;
  QTimer::singleShot(0, this, &TFrmGeraArquivos::firstShow);
}

void TFrmGeraArquivos::firstShow() {
  syncing_ = true;
  const bool automatic = dm_.config().setting("PASTAAUTOMATICA", "S") == "S";
  CkPastaAutomatica->setChecked(automatic);
  if (!automatic) EdPasta->setText(fromStd(dm_.config().setting("PASTACAMINHO")));
  syncing_ = false;
  try {
    Mexer_ = generator::financialYear(dm_);
    if (dm_.config().debugMarker()) PgcGerador->tabBar()->show();
    PgcGerador->setCurrentIndex(0);
    const generator::EntityList entities = generator::entityList(dm_);
    syncing_ = true;
    for (const generator::EntityItem& e : entities.items) CbEntidade->addItem(fromStd(e.item()).toUpper());
    CbEntidade->setCurrentIndex(-1);
    syncing_ = false;
    if (entities.stop) {
      ui_.show(*entities.stop);
    } else {
      CbEntidade->setCurrentIndex(CbEntidade->count() ? 0 : -1);
      CbMes->setCurrentIndex(0);
      updateFolder();
      applyTodos();
    }
  } catch (const std::exception& e) {
    syncing_ = false;
    Tratar_Erro(e.what(), [this] { return dm_.readMaintenanceLock(); }).show(ui_);
  }
  BtnPasta->setEnabled(!CkPastaAutomatica->isChecked());
  emit ready();
}

std::string TFrmGeraArquivos::currentEntity() const {
  return CbEntidade->currentIndex() < 0 ? std::string() : CbEntidade->currentText().left(3).toStdString();
}

void TFrmGeraArquivos::updateFolder() {
  if (syncing_) return;
  const bool automatic = CkPastaAutomatica->isChecked();
  BtnPasta->setEnabled(!automatic);
  EdPasta->setReadOnly(automatic);
  if (!automatic || CbEntidade->currentIndex() < 0 || Mexer_.empty()) return;
  try {
    EdPasta->setText(fromStd(generator::prepareAutomaticFolder(dm_, currentEntity(), Mexer_, CbMes->currentIndex() + 1)));
  } catch (const std::exception& e) {
    Tratar_Erro(e.what(), [this] { return dm_.readMaintenanceLock(); }).show(ui_);
  }
}

void TFrmGeraArquivos::chooseFolder() {
  const QString chosen = QFileDialog::getExistingDirectory(this, QStringLiteral("Pasta onde os arquivos serão salvos"),
                                                           EdPasta->text());
  if (chosen.isEmpty()) return;
  EdPasta->setText(QDir::toNativeSeparators(chosen) + QDir::separator());
}

void TFrmGeraArquivos::applyTodos() {
  if (syncing_) return;
  selection_.applyTodos(CkTodos->isChecked(), generator::entityType(dm_, currentEntity()));
  syncTree();
}

void TFrmGeraArquivos::applyAbertura() {
  if (syncing_) return;
  selection_.applyAbertura(CkAbertura->isChecked(), generator::entityType(dm_, currentEntity()));
  syncTree();
}

void TFrmGeraArquivos::applyEncerramento() {
  if (syncing_) return;
  selection_.applyEncerramento(CkEncerramento->isChecked());
  syncTree();
}

void TFrmGeraArquivos::packageTypeChanged() {
  const bool reenvio = CbTipoPacote->currentIndex() == 1;
  BtnLicitacoes->setVisible(reenvio);
  if (reenvio) {
    syncing_ = true;
    CkTodos->setChecked(false);
    syncing_ = false;
    CkTodos->setEnabled(false);
    selection_.applyReenvio();
    syncTree();
  } else {
    CkTodos->setEnabled(true);
    applyTodos();
  }
}

void TFrmGeraArquivos::syncTree() {
  syncing_ = true;
  for (int m = 0; m < CkArquivos->topLevelItemCount(); ++m) {
    QTreeWidgetItem* module = CkArquivos->topLevelItem(m);
    for (int f = 0; f < module->childCount(); ++f) {
      QTreeWidgetItem* leaf = module->child(f);
      leaf->setCheckState(0, selection_.checked(leaf->data(0, kNameRole).toString().toStdString()) ? Qt::Checked
                                                                                                    : Qt::Unchecked);
    }
  }
  syncing_ = false;
}

void TFrmGeraArquivos::treeChanged(QTreeWidgetItem* item, int column) {
  if (syncing_ || column != 0) return;
  const QString name = item->data(0, kNameRole).toString();
  if (!name.isEmpty()) selection_.set(name.toStdString(), item->checkState(0) == Qt::Checked);
}

QTreeWidgetItem* TFrmGeraArquivos::fileNode(const QString& name) const {
  for (int m = 0; m < CkArquivos->topLevelItemCount(); ++m)
    for (int f = 0; f < CkArquivos->topLevelItem(m)->childCount(); ++f)
      if (CkArquivos->topLevelItem(m)->child(f)->data(0, kNameRole).toString() == name)
        return CkArquivos->topLevelItem(m)->child(f);
  return nullptr;
}

void TFrmGeraArquivos::startRun() {
  if (running()) return;
  generator::RunRequest request;
  request.entidade = currentEntity();
  request.month = CbMes->currentIndex() + 1;
  request.REENVIO = CbTipoPacote->currentIndex() == 1;
  request.Abertura = CkAbertura->isChecked();
  request.Encerramento = CkEncerramento->isChecked();
  request.selection = selection_.table();
  if (!CkPastaAutomatica->isChecked()) request.pasta = EdPasta->text().trimmed().toStdString();

  clearedForRun_ = false;
  run_ = std::make_unique<generator::MonthlyRun>(dm_, ui_, observer_, writers_);
  run_->useWaitIndicator(wait_);
  thread_ = QThread::create([run = run_.get(), request] { run->execute(request); });
  thread_->setObjectName(QStringLiteral("GeradorMensal"));
  connect(thread_, &QThread::finished, this, &TFrmGeraArquivos::runFinished);
  setRunning(true);
  thread_->start();
}

void TFrmGeraArquivos::cancelOrClose() {
  if (running())
    run_->cancel();
  else
    close();
}

void TFrmGeraArquivos::runFinished() {
  const QString folder = fromStd(run_->state().pasta.string());
  thread_->deleteLater();
  thread_ = nullptr;
  run_.reset();
  if (!CkPastaAutomatica->isChecked() && EdPasta->text().trimmed().isEmpty() && !folder.isEmpty())
    EdPasta->setText(folder);
  setRunning(false);
  if (closeRequested_) close();
}

void TFrmGeraArquivos::setRunning(bool running) {
  selectionPanel_->setEnabled(!running);
  BtnGerar->setEnabled(!running);
  if (running)
    BtnCancelar->setToolTip(QStringLiteral("Cancela a geração em andamento (Esc)."));
  else
    BtnCancelar->setToolTip(QStringLiteral("Fecha o Gerador Mensal (Esc)."));
  emit runningChanged(running);
}

void TFrmGeraArquivos::keyPressEvent(QKeyEvent* event) {
  // Escape is "Cancela&r", wherever the focus is in the window.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    BtnCancelar->click();
    return;
  }
  QWidget::keyPressEvent(event);
}

void TFrmGeraArquivos::closeEvent(QCloseEvent* event) {
  if (running()) {
    // The run must end before the window goes; it closes itself then.
    closeRequested_ = true;
    run_->cancel();
    event->ignore();
    return;
  }
  dm_.config().setSetting("PASTAAUTOMATICA", CkPastaAutomatica->isChecked() ? "S" : "N");
  if (!CkPastaAutomatica->isChecked()) dm_.config().setSetting("PASTACAMINHO", EdPasta->text().toStdString());
  QWidget::closeEvent(event);
}

void TFrmGeraArquivos::addRow(const QString& ARQ, const QString& module, int picture, const QString& status) {
  const int row = ILst->rowCount();
  ILst->insertRow(row);
  auto* name = new QTableWidgetItem(filePicture(static_cast<FilePicture>(picture)), ARQ);
  ILst->setItem(row, ColArquivo, name);
  auto* statusItem = new QTableWidgetItem(status);
  statusItem->setTextAlignment(Qt::AlignCenter);
  ILst->setItem(row, ColStatus, statusItem);
  ILst->setItem(row, ColTipo, new QTableWidgetItem(module));
  for (int c : {ColLinhas, ColData, ColTamanho}) ILst->setItem(row, c, new QTableWidgetItem);
  for (int c : {ColLinhas, ColTamanho}) ILst->item(row, c)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  if (picture == static_cast<int>(FilePicture::Filling)) {
    auto* holder = new QWidget;
    auto* l = new QVBoxLayout(holder);
    l->setContentsMargins(2, 1, 2, 1);
    auto* bar = new QProgressBar;
    bar->setObjectName(QStringLiteral("PB"));
    bar->setFixedHeight(16);
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setFormat(QStringLiteral("%p%"));
    bar->setAlignment(Qt::AlignCenter);
    bar->setStyleSheet(QStringLiteral(
        "QProgressBar { border: 1px solid #8a9bb0; background: white; font-size: 10px; }"
        "QProgressBar::chunk { background: qlineargradient(x1:0,y1:0,x2:1,y2:0, stop:0 #7fb2e5, stop:1 #2d5a8c); }"));
    l->addWidget(bar);
    ILst->setCellWidget(row, ColTipo, holder);
  }
  ILst->setCurrentCell(row, ColArquivo);
  ILst->scrollToItem(name);
}

void TFrmGeraArquivos::progressRow(int percent) {
  const int row = ILst->rowCount() - 1;
  if (row < 0) return;
  if (QWidget* holder = ILst->cellWidget(row, ColTipo))
    if (auto* bar = holder->findChild<QProgressBar*>()) bar->setValue(percent);
}

void TFrmGeraArquivos::closeRow(const QString& ARQ, int picture, qulonglong lines, const QString& date,
                                const QString& size) {
  int row = ILst->rowCount() - 1;
  while (row >= 0 && ILst->item(row, ColArquivo)->text() != ARQ) --row;
  if (row < 0) return;
  // Hidden at once: its deletion waits for the event loop, and the final
  // message box would show it until closed.
  if (QWidget* bar = ILst->cellWidget(row, ColTipo)) bar->hide();
  ILst->removeCellWidget(row, ColTipo);
  ILst->item(row, ColArquivo)->setIcon(filePicture(static_cast<FilePicture>(picture)));
  ILst->item(row, ColLinhas)->setText(QString::number(lines));
  ILst->item(row, ColData)->setText(date);
  ILst->item(row, ColTamanho)->setText(size);
}

void TFrmGeraArquivos::openProducedFile(int row) {
  const QTableWidgetItem* item = ILst->item(row, ColArquivo);
  if (!item || item->text().trimmed().isEmpty()) return;
  const QString editor = fromStd(dm_.config().setting("BLOCO_NOTAS"));
  const QString file = QDir(EdPasta->text()).filePath(item->text());
  if (!QFileInfo::exists(file)) return;
  // Without a chosen editor the file opens in the system's own text application.
  if (editor.isEmpty()) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(file));
    return;
  }
  if (!QFileInfo::exists(editor)) return;
  // An argument list: the folder's text never reaches a shell.
  QProcess::startDetached(editor, {file});
}

}  // namespace quirana
