/*
 * Builds the generic register window: a heading, a filter bar, a grid over a RecordSetModel, a
 * panel of bound boxes and a button row, with a Maintenance engine created over the same RecordSet
 * and user interface. The buttons call the engine, refresh the grid, reload the boxes from the
 * current row and apply the state's enabling rules. A Form frame switches between browse and edit,
 * disabling the grid and the browse buttons while editing; a Grid frame is always editable. Boxes
 * are loaded from the row only in browse, and they are written back to the edited row only on
 * confirm, stopping at the first refused value.
 */
#include "registers/ui/maintenance_frame.hpp"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace quirana {

namespace {

// Disabled boxes get a light grey base, and enabled ones get the application palette's base back.
void paintBox(QWidget* box, bool edit) {
  box->setEnabled(edit);
  QPalette p = box->palette();
  p.setColor(QPalette::Base, edit ? QApplication::palette().color(QPalette::Base) : QColor(232, 232, 232));
  box->setPalette(p);
}

}  // namespace

MaintenanceFrame::MaintenanceFrame(TDM& dm, std::vector<registers::Column> columns, const std::string& table,
                                   registers::Settings settings, const QString& headingText, FrameKind kind,
                                   FrameButtons buttons, QWidget* parent)
    : QWidget(parent), dm_(dm), rows_(table, std::move(columns)), ui_(this), kind_(kind) {
  // Created in the body after rows_ and ui_ exist, since the engine is given both; in the header
  // they are declared before engine_.
  engine_ = std::make_unique<registers::Maintenance>(dm_, ui_, rows_, std::move(settings));
  auto* layout = new QVBoxLayout(this);
  heading = new QLabel(headingText);
  heading->setObjectName(QStringLiteral("heading"));
  heading->setAlignment(Qt::AlignCenter);
  QFont f = heading->font();
  f.setBold(true);
  f.setPointSizeF(f.pointSizeF() * 1.3);
  heading->setFont(f);
  heading->setStyleSheet(QStringLiteral("color: #1f4e79; padding: 6px;"));
  layout->addWidget(heading);

  filterBar = new QHBoxLayout;
  layout->addLayout(filterBar);

  model_ = new RecordSetModel(rows_, this);
  grid = new RegisterGrid(model_);
  grid->setObjectName(QStringLiteral("Grid"));
  layout->addWidget(grid, 1);
  connect(model_, &RecordSetModel::refused, this,
          [this](const QString& text) { ui_.show({"Aviso", text.toStdString(), Icon::Warning}); });
  // While editing, moving in the grid does not overwrite the boxes being typed into.
  connect(grid, &RegisterGrid::currentRowChanged, this, [this] {
    if (engine_->state() == registers::Maintenance::State::Browse) loadBoxes();
    if (onRowChanged) onRowChanged();
  });

  panel = new QWidget;
  panel->setObjectName(QStringLiteral("panel"));
  panelLayout_ = new QGridLayout(panel);
  // Hidden until place adds the first box.
  panel->hide();
  layout->addWidget(panel);

  buttonRow = new QHBoxLayout;
  buttonRow->addStretch(1);
  layout->addLayout(buttonRow);
  // An empty caption gives nullptr, and the uses of the buttons below check for it.
  const auto make = [this](const QString& caption, const char* name) -> QPushButton* {
    if (caption.isEmpty()) return nullptr;
    auto* b = new QPushButton(caption);
    b->setObjectName(QString::fromLatin1(name));
    b->setMinimumWidth(96);
    buttonRow->addWidget(b);
    return b;
  };
  // Insert and alter exist only in a Form frame; a Grid frame leaves them null even when captions
  // are given.
  if (kind_ == FrameKind::Form) {
    BtnInserir = make(buttons.insert, "BtnInserir");
    BtnAlterar = make(buttons.alter, "BtnAlterar");
  }
  BtnExcluir = make(buttons.remove, "BtnExcluir");
  BtnOk = make(buttons.confirm, "BtnOk");
  BtnCancel = make(buttons.cancel, "BtnCancel");
  BtnFechar = make(buttons.close, "BtnFechar");
  for (QPushButton* b : {BtnInserir, BtnAlterar, BtnExcluir})
    if (b) browseButtons_.push_back(b);
  if (BtnInserir) connect(BtnInserir, &QPushButton::clicked, this, &MaintenanceFrame::doInsert);
  if (BtnAlterar) connect(BtnAlterar, &QPushButton::clicked, this, &MaintenanceFrame::doAlter);
  if (BtnExcluir) connect(BtnExcluir, &QPushButton::clicked, this, &MaintenanceFrame::doRemove);
  if (BtnOk) connect(BtnOk, &QPushButton::clicked, this, &MaintenanceFrame::doConfirm);
  if (BtnCancel) connect(BtnCancel, &QPushButton::clicked, this, &MaintenanceFrame::doCancel);
  if (BtnFechar) connect(BtnFechar, &QPushButton::clicked, this, &MaintenanceFrame::closeWindow);
}

// Each panel row takes two layout rows, caption above box: panel row 1 uses layout rows 2 and 3.
void MaintenanceFrame::place(QWidget* box, const QString& label, int row, int col, int span) {
  auto* caption = new QLabel(label);
  caption->setBuddy(box);
  panelLayout_->addWidget(caption, row * 2, col, 1, span);
  panelLayout_->addWidget(box, row * 2 + 1, col, 1, span);
  box->installEventFilter(this);
  panel->show();
}

void MaintenanceFrame::bind(QLineEdit* box, const std::string& column, const QString& label, int row, int col,
                            int span) {
  rows_.column(column);  // a misspelt column fails at once
  bindings_.push_back({box, column, {}});
  place(box, label, row, col, span);
}

void MaintenanceFrame::bind(QComboBox* box, const std::string& column,
                            const std::vector<std::pair<QString, QString>>& items, const QString& label, int row,
                            int col, int span) {
  // Items are value then text, and loadBoxes finds the item by its stored value.
  rows_.column(column);
  for (const auto& [value, text] : items) box->addItem(text, value);
  bindings_.push_back({box, column, items});
  place(box, label, row, col, span);
}

void MaintenanceFrame::keepOutOfStates(QWidget* w) { kept_.push_back(w); }

QPushButton* MaintenanceFrame::addButton(const QString& caption, bool browseOnly) {
  auto* b = new QPushButton(caption);
  b->setMinimumWidth(96);
  // Browse-only buttons go just before BtnOk, or at the end when there is no BtnOk; other buttons
  // always go last.
  const int before = BtnOk ? buttonRow->indexOf(BtnOk) : buttonRow->count();
  buttonRow->insertWidget(browseOnly ? before : buttonRow->count(), b);
  if (browseOnly) browseButtons_.push_back(b);
  return b;
}

std::optional<size_t> MaintenanceFrame::row() const {
  // During an insert or alter, the engine's edited row wins over the grid's selection.
  if (engine_->editing()) return engine_->editing();
  return grid->currentRow();
}

void MaintenanceFrame::loadBoxes() {
  const std::optional<size_t> r = row();
  for (const Binding& b : bindings_) {
    // With no row, every box is cleared. A list gets index -1 when no item's value matches the
    // trimmed text; for example, 'S ' matches the value 'S'.
    const QString value = r ? QString::fromStdString(rows_.text(*r, b.column)) : QString();
    if (auto* edit = qobject_cast<QLineEdit*>(b.box)) {
      edit->setText(value);
    } else if (auto* list = qobject_cast<QComboBox*>(b.box)) {
      list->setCurrentIndex(list->findData(value.trimmed()));
    }
  }
}

bool MaintenanceFrame::storeBoxes() {
  const std::optional<size_t> r = engine_->editing();
  // Outside edit there is nothing to write, which counts as success.
  if (!r) return true;
  for (const Binding& b : bindings_) {
    // Disabled boxes are skipped, so boxes the window keeps disabled are never written.
    if (!b.box->isEnabled()) continue;
    QString typed;
    if (auto* edit = qobject_cast<QLineEdit*>(b.box))
      typed = edit->text();
    else if (auto* list = qobject_cast<QComboBox*>(b.box))
      typed = list->currentData().toString();
    try {
      // Values are written box by box. A refused value stops the loop with the earlier columns
      // already set on the row and focus on that box, and doConfirm then does not call the engine.
      rows_.setText(*r, b.column, typed.toStdString());
    } catch (const registers::InvalidValue& e) {
      ui_.show({"Aviso", e.what(), Icon::Warning});
      b.box->setFocus();
      return false;
    }
  }
  return true;
}

void MaintenanceFrame::applyState() {
  // A Grid frame counts as editing at all times.
  const bool edit = kind_ == FrameKind::Grid || engine_->state() == registers::Maintenance::State::Edit;
  for (const Binding& b : bindings_)
    if (std::find(kept_.begin(), kept_.end(), b.box) == kept_.end()) paintBox(b.box, edit);
  if (kind_ == FrameKind::Form) {
    paintGridState(grid, !edit);
    for (QPushButton* b : browseButtons_) b->setEnabled(!edit);
    if (BtnOk) BtnOk->setEnabled(edit);
    if (BtnCancel) BtnCancel->setEnabled(edit);
  }
  model_->setEditable(edit);
  if (onState) onState(edit);
}

void MaintenanceFrame::refresh() {
  const std::optional<size_t> before = grid->currentRow();
  model_->reload();
  // Keeps the old index, clamped to the last row: with row 9 current and 4 rows after the reload,
  // row 3 is selected. With no previous selection, row 0 is selected.
  if (!rows_.empty()) grid->selectRow(before ? std::min(*before, rows_.size() - 1) : 0);
  loadBoxes();
}

void MaintenanceFrame::open() {
  engine_->open();
  refresh();
  applyState();
}

void MaintenanceFrame::applyFilter(registers::Filter filter) {
  rows_.setFilter(std::move(filter));
  refresh();
}

void MaintenanceFrame::closeWindow() { windowToClose_->close(); }

void MaintenanceFrame::markAll(const std::string& column, bool ticked) {
  // Nothing happens on an empty set or when the question is declined.
  if (rows_.empty() || !ui_.ask(registers::kMarkAllQuestion)) return;
  rows_.setAll(column, db::Value(ticked ? "S" : "N"));
  refresh();
}

void MaintenanceFrame::doInsert() {
  // The engine adds the row and returns its index, which is selected before the boxes load from
  // it.
  const size_t r = engine_->insert();
  model_->reload();
  grid->selectRow(r);
  loadBoxes();
  applyState();
  // Focus goes to the first enabled box in binding order.
  for (const Binding& b : bindings_)
    if (b.box->isEnabled()) {
      b.box->setFocus();
      break;
    }
}

void MaintenanceFrame::doAlter() {
  // When the engine refuses the alter, the state is left as it was.
  if (!engine_->alter(grid->currentRow())) return;
  applyState();
}

void MaintenanceFrame::doConfirm() {
  // A refused value keeps the frame in edit, so the user can correct it.
  if (!storeBoxes()) return;
  engine_->confirm();
  refresh();
  applyState();
}

void MaintenanceFrame::doCancel() {
  engine_->cancel();
  refresh();
  applyState();
}

void MaintenanceFrame::doRemove() {
  // Refreshes only when the engine reports a removal.
  if (engine_->remove(grid->currentRow())) refresh();
}

bool MaintenanceFrame::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const bool list = qobject_cast<QComboBox*>(watched) != nullptr;
    // Enter moves to the next child in any bound box. The arrow keys move only from line edits,
    // because a combo box uses them to change its item.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || (!list && key->key() == Qt::Key_Down)) {
      focusNextChild();
      return true;
    }
    if (!list && key->key() == Qt::Key_Up) {
      focusPreviousChild();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace quirana
