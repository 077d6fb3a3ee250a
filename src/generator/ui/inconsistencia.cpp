/*
 * Runs the inconsistency checker from a modal dialog. The user picks an entity, a month and the
 * module boxes, and startRun turns these into a CheckRequest that an InconsistencyCheck executes
 * on its own QThread. The check reports through QueuedCheckObserver, whose signals reach this
 * window's thread, where they drive the progress label and bar and add one status row per module.
 * A non-null thread_ means a run is in progress, and check_ lives exactly as long. Escape and
 * closing during a run only cancel it; a pending close happens in runFinished once the thread has
 * ended.
 */
#include "generator/ui/inconsistencia.hpp"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QTimer>
#include <QVBoxLayout>

#include "database/error_translator.hpp"
#include "generator/entities.hpp"
#include "generator/ui/state_pictures.hpp"

namespace quirana {
namespace {

using generator::FilePicture;

// Takes the length explicitly, so a string_view that is not null-terminated converts correctly.
QString fromStd(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// The boxes in the form's order; a module added to the checker's table
// later follows them.
constexpr std::string_view kBoxOrder[] = {"CAD", "PLA", "CON", "PAT", "OBR", "LIC", "TES"};

// Builds the box's object name from the module code, for example "PLA" gives "CkPla".
QString boxName(std::string_view code) {
  QString name = QStringLiteral("Ck") + fromStd(code).toLower();
  name[2] = name[2].toUpper();
  return name;
}

}  // namespace

void QueuedCheckObserver::moduleStarted(const generator::CheckerModule& module) {
  emit moduleBegan(fromStd(module.row));
}

// Narrows the counters to int, the type the progress bar's range and value use.
void QueuedCheckObserver::checkStarted(std::string_view name, size_t index, size_t count) {
  emit checkBegan(fromStd(name), static_cast<int>(index), static_cast<int>(count));
}

void QueuedCheckObserver::moduleEnded(const generator::ModuleVerdict& verdict) {
  emit moduleFinished(fromStd(verdict.row), verdict.errors);
}

TFrmInconsistencia::TFrmInconsistencia(TDM& dm, QWidget* parent)
    : QDialog(parent), dm_(dm), ui_(this), observer_(this), wait_(this) {
  setObjectName(QStringLiteral("FrmInconsistencia"));
  setWindowTitle(QStringLiteral("Verificar Inconsistências"));
  setModal(true);

  choices_ = new QWidget(this);
  auto* form = new QGridLayout(choices_);
  form->setContentsMargins(0, 0, 0, 0);
  form->addWidget(new QLabel(QStringLiteral("Entidade"), choices_), 0, 0);
  cbent = new QComboBox(choices_);
  cbent->setObjectName(QStringLiteral("cbent"));
  cbent->setMinimumWidth(360);
  form->addWidget(cbent, 0, 1);
  form->addWidget(new QLabel(QStringLiteral("Mês de Referência"), choices_), 1, 0);
  CbMes = new QComboBox(choices_);
  CbMes->setObjectName(QStringLiteral("CbMes"));
  for (const std::string& item : generator::checkerMonthItems()) CbMes->addItem(fromStd(item));
  form->addWidget(CbMes, 1, 1);

  auto* modules = new QGroupBox(QStringLiteral("Módulos"), choices_);
  auto* boxes = new QGridLayout(modules);
  // Codes from kBoxOrder come first, but only if the checker's table has them; every other module
  // of the table follows in table order.
  std::vector<const generator::CheckerModule*> ordered;
  for (std::string_view code : kBoxOrder)
    if (const auto* m = generator::findCheckerModule(code)) ordered.push_back(m);
  for (const generator::CheckerModule& m : generator::checkerModules())
    if (std::find(std::begin(kBoxOrder), std::end(kBoxOrder), m.code) == std::end(kBoxOrder)) ordered.push_back(&m);
  for (size_t i = 0; i < ordered.size(); ++i) {
    auto* box = new QCheckBox(fromStd(ordered[i]->box), modules);
    box->setObjectName(boxName(ordered[i]->code));
    box->setChecked(true);
    // Four boxes per row, so the sixth box (i = 5) lands at row 1, column 1.
    boxes->addWidget(box, static_cast<int>(i / 4), static_cast<int>(i % 4));
    // Keyed by module code; startRun reads the checked codes from here and moduleBox looks codes
    // up here.
    boxes_[std::string(ordered[i]->code)] = box;
  }
  form->addWidget(modules, 2, 0, 1, 2);

  Lista = new QTreeWidget(this);
  Lista->setObjectName(QStringLiteral("Lista"));
  Lista->setHeaderLabels({QStringLiteral("Status")});
  Lista->setRootIsDecorated(false);
  Lista->setSelectionMode(QAbstractItemView::NoSelection);
  Lista->setMinimumHeight(170);

  auto* legend = new QHBoxLayout;
  for (auto [picture, text] : {std::pair{FilePicture::Errors, "Erros Encontrados"}, {FilePicture::Success, "Sem Erros"}}) {
    auto* icon = new QLabel(this);
    icon->setPixmap(filePicture(picture).pixmap(16, 16));
    legend->addWidget(icon);
    legend->addWidget(new QLabel(QString::fromUtf8(text), this));
    legend->addSpacing(12);
  }
  legend->addStretch();

  LblAndamento = new QLabel(this);
  LblAndamento->setObjectName(QStringLiteral("LblAndamento"));
  PbAndamento = new QProgressBar(this);
  PbAndamento->setObjectName(QStringLiteral("PbAndamento"));
  // A 0..1 range at value 0 shows an empty bar until the first check gives its count.
  PbAndamento->setRange(0, 1);
  PbAndamento->setValue(0);
  PbAndamento->setTextVisible(false);

  BtnOk = new QPushButton(QStringLiteral("&Verificar"), this);
  BtnOk->setObjectName(QStringLiteral("BtnOk"));
  BtnOk->setDefault(true);
  BtnCancel = new QPushButton(QStringLiteral("Cancela&r"), this);
  BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
  BtnSair = new QPushButton(QStringLiteral("Sair (Esc)"), this);
  BtnSair->setObjectName(QStringLiteral("BtnSair"));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BtnOk);
  buttons->addWidget(BtnCancel);
  buttons->addWidget(BtnSair);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(choices_);
  layout->addWidget(Lista, 1);
  layout->addLayout(legend);
  layout->addWidget(LblAndamento);
  layout->addWidget(PbAndamento);
  layout->addLayout(buttons);

  connect(BtnOk, &QPushButton::clicked, this, &TFrmInconsistencia::startRun);
  // check_ exists only while running, so the guard keeps Cancel from touching a null check.
  connect(BtnCancel, &QPushButton::clicked, this, [this] {
    if (running()) check_->cancel();
  });
  connect(BtnSair, &QPushButton::clicked, this, &TFrmInconsistencia::close);
  connect(&observer_, &QueuedCheckObserver::moduleBegan, this, [this](const QString& row) {
    LblAndamento->setText(QStringLiteral("Analisando: ") + row);
  });
  connect(&observer_, &QueuedCheckObserver::checkBegan, this, [this](const QString& name, int index, int count) {
    PbAndamento->setRange(0, count);
    PbAndamento->setValue(index);
    // Keeps only the text before " — " and then appends the current check, so "Analisando: PLA —
    // a" becomes "Analisando: PLA — b" instead of growing.
    LblAndamento->setText(LblAndamento->text().section(QStringLiteral(" — "), 0, 0) + QStringLiteral(" — ") + name);
  });
  connect(&observer_, &QueuedCheckObserver::moduleFinished, this, &TFrmInconsistencia::addStatusRow);
  // Sets the idle enabled states before the first show.
  setRunning(false);
  resize(560, 460);
}

// Members are destroyed after this body, so waiting here keeps the worker from using check_ or
// observer_ after they are gone.
TFrmInconsistencia::~TFrmInconsistencia() {
  if (thread_) {
    check_->cancel();
    thread_->wait();
  }
}

QCheckBox* TFrmInconsistencia::moduleBox(const std::string& code) const {
  const auto it = boxes_.find(code);
  return it == boxes_.end() ? nullptr : it->second;
}

void TFrmInconsistencia::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (shown_) return;
  shown_ = true;
  // The zero timer lets the dialog paint before firstShow reads the database; shown_ makes this
  // happen once per dialog.
  QTimer::singleShot(0, this, &TFrmInconsistencia::firstShow);
}

void TFrmInconsistencia::firstShow() {
  try {
    const generator::EntityList entities = generator::entityList(dm_);
    for (const generator::EntityItem& e : entities.items) cbent->addItem(fromStd(e.item()).toUpper());
    // An empty list leaves no current entity (-1), which startRun turns into an empty entity code.
    cbent->setCurrentIndex(cbent->count() ? 0 : -1);
    CbMes->setCurrentIndex(0);
    // A stop message from the entity list is shown only after the combo is filled.
    if (entities.stop) ui_.show(*entities.stop);
  } catch (const std::exception& e) {
    Tratar_Erro(e.what(), [this] { return dm_.readMaintenanceLock(); }).show(ui_);
  }
  // Emitted whether the load succeeded or an error was shown.
  emit ready();
}

void TFrmInconsistencia::startRun() {
  if (running()) return;
  generator::CheckRequest request;
  // The first three characters of the displayed entity text are taken as its code.
  request.entidade = cbent->currentIndex() < 0 ? std::string() : cbent->currentText().left(3).toStdString();
  request.month = CbMes->currentIndex();
  for (const auto& [code, box] : boxes_)
    if (box->isChecked()) request.modules.insert(code);
  Lista->clear();
  LblAndamento->clear();
  PbAndamento->setRange(0, 1);
  PbAndamento->setValue(0);
  // Each run gets a fresh check bound to this window's dialog interface and observer.
  check_ = std::make_unique<generator::InconsistencyCheck>(dm_, ui_, observer_);
  check_->useWaitIndicator(wait_);
  // The lambda copies the request and holds a raw pointer; check_ is reset only in runFinished,
  // after the thread has ended.
  thread_ = QThread::create([check = check_.get(), request] { check->execute(request); });
  thread_->setObjectName(QStringLiteral("VerificarInconsistencias"));
  // finished comes from the thread object, so runFinished runs in this window's thread.
  connect(thread_, &QThread::finished, this, &TFrmInconsistencia::runFinished);
  setRunning(true);
  thread_->start();
}

void TFrmInconsistencia::runFinished() {
  // deleteLater rather than delete, because the thread object is still emitting the signal that
  // led here.
  thread_->deleteLater();
  thread_ = nullptr;
  check_.reset();
  LblAndamento->clear();
  PbAndamento->setRange(0, 1);
  PbAndamento->setValue(0);
  setRunning(false);
  emit finished();
  // running() is now false, so a close postponed by closeEvent goes through.
  if (closeRequested_) close();
}

void TFrmInconsistencia::setRunning(bool running) {
  choices_->setEnabled(!running);
  BtnOk->setEnabled(!running);
  BtnSair->setEnabled(!running);
  BtnCancel->setEnabled(running);
}

void TFrmInconsistencia::addStatusRow(const QString& row, bool errors) {
  auto* item = new QTreeWidgetItem(Lista, {row});
  item->setIcon(0, filePicture(errors ? FilePicture::Errors : FilePicture::Success));
  item->setToolTip(0, errors ? QStringLiteral("Erros Encontrados") : QStringLiteral("Sem Erros"));
}

// Escape is "Sair (Esc)"; during a run it cancels instead.
void TFrmInconsistencia::reject() {
  if (running())
    check_->cancel();
  else
    QDialog::reject();
}

void TFrmInconsistencia::closeEvent(QCloseEvent* event) {
  if (running()) {
    // The checks must end before the window goes; it closes itself then.
    closeRequested_ = true;
    check_->cancel();
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

}  // namespace quirana
