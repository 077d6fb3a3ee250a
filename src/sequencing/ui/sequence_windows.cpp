#include "sequencing/ui/sequence_windows.hpp"

#include <QCloseEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "generator/entities.hpp"
#include "generator/monthly_run.hpp"
#include "sequencing/sequence_lock.hpp"

namespace quirana {

namespace {

QString fromStd(const std::string& s) { return QString::fromStdString(s); }

const char* const kHelpTitle = "Atualizar Sequências por Ordem Cronológica (SIM-AM)";
const char* const kHelpText =
    "Esse formulário tem a finalidade de gerar um número sequencial em ordem cronológica e sem quebra para atender o "
    "layout do SIM AM";

}  // namespace

TFrmAtualizaViewliq::TFrmAtualizaViewliq(TDM& dm, QWidget* parent) : QWidget(parent), dm_(dm), ui_(this), wait_(this) {
  setObjectName(QStringLiteral("TFrmAtualizaViewliq"));
  setWindowTitle(QStringLiteral("ATUALIZAR SEQUÊNCIAS POR ORDEM CRONOLÓGICA (SIM-AM)"));
  auto* layout = new QVBoxLayout(this);
  PgcSequencias = new QTabWidget;
  layout->addWidget(PgcSequencias);

  auto* page = new QWidget;
  auto* pageLayout = new QVBoxLayout(page);
  auto* form = new QFormLayout;
  CbEntidade = new QComboBox;
  CbEntidade->setObjectName(QStringLiteral("CbEntidade"));
  form->addRow(QStringLiteral("Entidade"), CbEntidade);
  CbMes = new QComboBox;
  CbMes->setObjectName(QStringLiteral("CbMes"));
  for (const std::string& m : generator::monthItems()) CbMes->addItem(fromStd(m));
  form->addRow(QStringLiteral("Mês de Referência"), CbMes);
  pageLayout->addLayout(form);

  CkTodos = new QCheckBox(QStringLiteral("Todos"));
  pageLayout->addWidget(CkTodos);
  auto* kinds = new QGroupBox(QStringLiteral("Sequências"));
  // Two columns, in the order the run takes the kinds; kinds with the same
  // caption (the deposits and their reversals) share one box.
  auto* kindsLayout = new QGridLayout(kinds);
  std::vector<std::pair<std::string, QCheckBox*>> boxes;
  for (const sequencing::SequenceKind& k : sequencing::sequenceKinds()) {
    auto same = std::find_if(boxes.begin(), boxes.end(), [&](const auto& b) { return b.first == k.caption; });
    if (same == boxes.end()) {
      boxes.emplace_back(k.caption, new QCheckBox(fromStd(k.caption)));
      boxes.back().second->setObjectName(fromStd("CkTipo" + k.id));
      same = boxes.end() - 1;
    }
    CkTipos[k.id] = same->second;
  }
  const int half = static_cast<int>(boxes.size() + 1) / 2;
  for (int i = 0; i < static_cast<int>(boxes.size()); ++i) kindsLayout->addWidget(boxes[i].second, i % half, i / half);
  pageLayout->addWidget(kinds);
  connect(CkTodos, &QCheckBox::toggled, this, [this](bool on) {
    for (auto& entry : CkTipos) entry.second->setChecked(on);
  });

  LblTrava = new QLabel;
  LblTrava->setObjectName(QStringLiteral("LblTrava"));
  pageLayout->addWidget(LblTrava);
  auto* buttons = new QHBoxLayout;
  BtnAjuda = new QPushButton(QStringLiteral("?"));
  BtnExecutar = new QPushButton(QStringLiteral("&Executar"));
  BtnSair = new QPushButton(QStringLiteral("Sair"));
  BtnSair->setShortcut(QKeySequence(Qt::Key_Escape));
  buttons->addWidget(BtnAjuda);
  buttons->addStretch();
  buttons->addWidget(BtnExecutar);
  buttons->addWidget(BtnSair);
  pageLayout->addStretch();
  pageLayout->addLayout(buttons);
  PgcSequencias->addTab(page, QStringLiteral("Atualizar"));

  MemoSQL = new QPlainTextEdit;
  MemoSQL->setReadOnly(true);
  PgcSequencias->addTab(MemoSQL, QStringLiteral("SQL"));
  PgcSequencias->tabBar()->hide();

  connect(BtnExecutar, &QPushButton::clicked, this, &TFrmAtualizaViewliq::startRun);
  connect(BtnSair, &QPushButton::clicked, this, &QWidget::close);
  connect(BtnAjuda, &QPushButton::clicked, this,
          [this] { ui_.show({kHelpTitle, kHelpText, Icon::Information}); });
}

TFrmAtualizaViewliq::~TFrmAtualizaViewliq() {
  if (thread_) {
    run_->cancel();
    thread_->wait();
  }
}

void TFrmAtualizaViewliq::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (shown_) return;
  shown_ = true;
  QTimer::singleShot(0, this, &TFrmAtualizaViewliq::firstShow);
}

void TFrmAtualizaViewliq::firstShow() {
  try {
    if (dm_.config().debugMarker()) PgcSequencias->tabBar()->show();
    LblTrava->setText(fromStd(sequencing::lockLine(sequencing::readLockDate(dm_.Conexao()))));
    const generator::EntityList entities = generator::entityList(dm_);
    for (const generator::EntityItem& e : entities.items) CbEntidade->addItem(fromStd(e.item()).toUpper());
    CbEntidade->setCurrentIndex(CbEntidade->count() ? 0 : -1);
    if (entities.stop) ui_.show(*entities.stop);
    if (const auto page = sequencing::discountSplitsWithoutRevenue(dm_.Conexao())) {
      std::string text;
      for (const std::string& line : page->lines) text += line + "\r";
      ui_.show({page->title, text, Icon::Error});
    }
  } catch (const std::exception& e) {
    Tratar_Erro(e.what(), [this] { return dm_.readMaintenanceLock(); }).show(ui_);
  }
}

void TFrmAtualizaViewliq::startRun() {
  if (running()) return;
  sequencing::SequenceRequest request;
  request.entidade = CbEntidade->currentIndex() < 0 ? std::string() : CbEntidade->currentText().left(3).toStdString();
  request.month = CbMes->currentIndex() + 1;
  for (const sequencing::SequenceKind& k : sequencing::sequenceKinds())
    if (CkTipos.at(k.id)->isChecked()) request.kinds.push_back(k.id);
  MemoSQL->clear();
  run_ = std::make_unique<sequencing::SequenceRun>(dm_, ui_, wait_);
  thread_ = QThread::create([this, request] { result_ = run_->execute(request); });
  thread_->setObjectName(QStringLiteral("AtualizaSequencias"));
  connect(thread_, &QThread::finished, this, &TFrmAtualizaViewliq::finishRun);
  for (QWidget* w : std::initializer_list<QWidget*>{BtnExecutar, BtnSair, CbEntidade, CbMes}) w->setEnabled(false);
  thread_->start();
}

void TFrmAtualizaViewliq::finishRun() {
  for (const std::string& sql : run_->sqlLog()) MemoSQL->appendPlainText(fromStd(sql));
  thread_->deleteLater();
  thread_ = nullptr;
  run_.reset();
  for (QWidget* w : std::initializer_list<QWidget*>{BtnExecutar, BtnSair, CbEntidade, CbMes}) w->setEnabled(true);
  emit runFinished(static_cast<int>(result_));
}

void TFrmAtualizaViewliq::closeEvent(QCloseEvent* event) {
  if (running())
    event->ignore();
  else
    QWidget::closeEvent(event);
}

TFrmSenhaTrava::TFrmSenhaTrava(int challenge, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("TFrmSenhaTrava"));
  setWindowTitle(QStringLiteral("Trava Atualização de Sequências"));
  auto* layout = new QVBoxLayout(this);
  LblId = new QLabel(QStringLiteral("ID de Liberação da Trava de Sequências: %1").arg(challenge));
  QFont bold = LblId->font();
  bold.setBold(true);
  LblId->setFont(bold);
  layout->addWidget(LblId);
  auto* row = new QHBoxLayout;
  auto* box = new QGroupBox(QStringLiteral("Chave de Liberação da Trava SIM AM"));
  auto* boxLayout = new QHBoxLayout(box);
  EdChave = new QLineEdit;
  EdChave->setEchoMode(QLineEdit::Password);
  connect(EdChave, &QLineEdit::textEdited, this, [this](const QString& t) {
    const int cursor = EdChave->cursorPosition();
    EdChave->setText(t.toUpper());
    EdChave->setCursorPosition(cursor);
  });
  boxLayout->addWidget(EdChave);
  row->addWidget(box, 1);
  LblData = new QLabel(fromStd(Date::today().toString()));
  row->addWidget(LblData);
  layout->addLayout(row);
  layout->addWidget(
      new QLabel(QStringLiteral("Maiores dúvidas, por favor, entre em contato com seu representante ou Suporte Taldoren!!!")));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  BtnLiberar = new QPushButton(QStringLiteral("Liberar"));
  BtnLiberar->setDefault(true);
  BtnCancelar = new QPushButton(QStringLiteral("Cancelar"));
  buttons->addWidget(BtnLiberar);
  buttons->addWidget(BtnCancelar);
  layout->addLayout(buttons);
  connect(BtnLiberar, &QPushButton::clicked, this, &QDialog::accept);
  connect(BtnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

std::optional<std::string> TFrmSenhaTrava::ask(int challenge, QWidget* parent) {
  TFrmSenhaTrava window(challenge, parent);
  if (window.exec() != QDialog::Accepted) return std::nullopt;
  return window.EdChave->text().toStdString();
}

TFrmTrava::TFrmTrava(TDM& dm, QWidget* parent) : QDialog(parent), dm_(dm), ui_(this) {
  setObjectName(QStringLiteral("TFrmTrava"));
  setWindowTitle(QStringLiteral("Trava Atualização de Sequências"));
  auto* layout = new QVBoxLayout(this);
  auto* box = new QGroupBox(QStringLiteral("Mês de Referência para Trava"));
  auto* boxLayout = new QVBoxLayout(box);
  CbMes = new QComboBox;
  for (const std::string& m : sequencing::lockMonthItems()) CbMes->addItem(fromStd(m));
  boxLayout->addWidget(CbMes);
  layout->addWidget(box);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  BtnConfirmar = new QPushButton(QStringLiteral("&Confirmar"));
  BtnFechar = new QPushButton(QStringLiteral("Fechar"));
  BtnFechar->setShortcut(QKeySequence(Qt::Key_Escape));
  buttons->addWidget(BtnConfirmar);
  buttons->addWidget(BtnFechar);
  layout->addLayout(buttons);
  prompt = [this](int challenge) { return TFrmSenhaTrava::ask(challenge, this); };
  connect(BtnConfirmar, &QPushButton::clicked, this, &TFrmTrava::confirm);
  connect(BtnFechar, &QPushButton::clicked, this, &QDialog::reject);
  refresh();
}

void TFrmTrava::refresh() {
  try {
    const std::optional<Date> lock = sequencing::readLockDate(dm_.Conexao());
    CbMes->setCurrentIndex(lock ? lock->month : 0);
  } catch (const std::exception& e) {
    Tratar_Erro(e.what(), [this] { return dm_.readMaintenanceLock(); }).show(ui_);
  }
}

void TFrmTrava::confirm() {
  const int index = CbMes->currentIndex();
  try {
    sequencing::moveLock(dm_.Conexao(), dm_.config(), ui_, prompt,
                         index <= 0 ? std::nullopt : std::optional<int>(index));
  } catch (const std::exception& e) {
    Tratar_Erro(e.what(), [this] { return dm_.readMaintenanceLock(); }).show(ui_);
  }
  refresh();
}

}  // namespace quirana
