/*
 * RecordSetModel shows a RecordSet, held by reference, as a Qt table. Only columns with a title
 * become sections, and shown_ maps each section to its column. The model keeps no copy, so after
 * the RecordSet is read, filtered or sorted, reload must reset the views. RegisterGrid is the
 * QTableView over it: a title click sorts through the model, a click on an editable flag cell
 * writes "S" or "N" through setData, and a double click or Enter on a non-editable cell emits
 * rowActivated. paintGridState gives a grid the same base colour as the constructor when active
 * and the button face when not.
 */
#include "registers/ui/register_grid.hpp"

#include <QHeaderView>
#include <QKeyEvent>

namespace quirana {

// shown_ is built once here, so only columns that have a title at construction appear in the grid.
RecordSetModel::RecordSetModel(registers::RecordSet& rows, QObject* parent) : QAbstractTableModel(parent), rows_(rows) {
  for (size_t c = 0; c < rows_.columns().size(); ++c)
    if (!rows_.columns()[c].title.empty()) shown_.push_back(c);
}

int RecordSetModel::rowCount(const QModelIndex& parent) const {
  // A flat table: any valid parent has no children.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}
int RecordSetModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

// Uses at(), so a section outside shown_ throws std::out_of_range instead of reading past the end.
const registers::Column& RecordSetModel::columnAt(int section) const { return rows_.columns()[shown_.at(section)]; }

// Returns -1 for a column without a title or one not in the set.
int RecordSetModel::sectionOf(const std::string& column) const {
  for (size_t s = 0; s < shown_.size(); ++s)
    if (rows_.columns()[shown_[s]].name == column) return static_cast<int>(s);
  return -1;
}

// The window's extraData is asked first, then flag columns, then the common text and colour rules.
QVariant RecordSetModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const registers::Column& c = columnAt(index.column());
  const size_t row = static_cast<size_t>(index.row());
  if (extraData)
    if (QVariant extra = extraData(row, c, role); extra.isValid()) return extra;
  if (c.flag) {
    // Only "S" counts as ticked; any other text is unticked, and flag cells show no text.
    if (role == Qt::CheckStateRole) return rows_.text(row, c.name) == "S" ? Qt::Checked : Qt::Unchecked;
    return {};
  }
  if (role == Qt::DisplayRole || role == Qt::EditRole) return QString::fromStdString(rows_.text(row, c.name));
  // Read-only columns are shaded only when the window enabled shadeReadOnly_.
  if (role == Qt::BackgroundRole && shadeReadOnly_ && !c.editable) return QColor(224, 224, 216);
  if (role == Qt::TextAlignmentRole && c.kind == registers::FieldKind::Integer)
    return QVariant(Qt::AlignRight | Qt::AlignVCenter);
  return {};
}

QVariant RecordSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole) return QString::fromStdString(columnAt(section).title);
  return QAbstractTableModel::headerData(section, orientation, role);
}

// Flag columns are never editable in place; they change through RegisterGrid::toggleFlag instead.
Qt::ItemFlags RecordSetModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  const registers::Column& c = columnAt(index.column());
  if (editable_ && c.editable && !c.flag) f |= Qt::ItemIsEditable;
  return f;
}

// The text is stored through RecordSet::setText. If the column throws InvalidValue, the refused
// signal carries its message, false is returned and the cell keeps its old value.
bool RecordSetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole || !index.isValid()) return false;
  try {
    rows_.setText(static_cast<size_t>(index.row()), columnAt(index.column()).name, value.toString().toStdString());
  } catch (const registers::InvalidValue& e) {
    emit refused(QString::fromStdString(e.what()));
    return false;
  }
  emit dataChanged(index, index);
  return true;
}

void RecordSetModel::sortBy(int section) {
  rows_.sortBy(columnAt(section).name);
  reload();
}

// Nothing changes between begin and end: the data lives in rows_, and the reset only tells views
// to read it all again.
void RecordSetModel::reload() {
  beginResetModel();
  endResetModel();
}

RegisterGrid::RegisterGrid(RecordSetModel* model, QWidget* parent) : QTableView(parent), model_(model) {
  setModel(model);
  setAlternatingRowColors(true);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                  QAbstractItemView::AnyKeyPressed);
  verticalHeader()->setDefaultSectionSize(22);
  verticalHeader()->hide();
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setSectionsClickable(true);
  horizontalHeader()->setStretchLastSection(true);
  QPalette p = palette();
  p.setColor(QPalette::Base, QColor(239, 239, 230));
  p.setColor(QPalette::AlternateBase, QColor(249, 249, 247));
  p.setColor(QPalette::Highlight, QColor(255, 182, 108));
  p.setColor(QPalette::HighlightedText, Qt::black);
  setPalette(p);
  // A title click sorts the rows through the model, which then resets the views.
  connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) { model_->sortBy(section); });
  connect(this, &QTableView::clicked, this, &RegisterGrid::toggleFlag);
  // Editable cells are left to the edit triggers; only non-editable cells turn a double click into
  // rowActivated.
  connect(this, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
    if (index.isValid() && !(model_->flags(index) & Qt::ItemIsEditable)) emit rowActivated();
  });
  connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { emit currentRowChanged(); });
  // resizeColumnsToContents measures only 200 rows, which bounds its cost on large sets.
  horizontalHeader()->setResizeContentsPrecision(200);
  // A reset can change what the current row holds, so listeners are told even though the index may
  // be the same.
  connect(model, &QAbstractItemModel::modelReset, this, [this] {
    resizeColumnsToContents();
    emit currentRowChanged();
  });
}

std::optional<size_t> RegisterGrid::currentRow() const {
  const QModelIndex i = currentIndex();
  // The bounds check also rejects an index left over from before a reset.
  if (!i.isValid() || i.row() >= model_->rowCount()) return std::nullopt;
  return static_cast<size_t>(i.row());
}

// A row past the end is ignored. The current column is kept, and with no current index (column -1)
// std::max gives column 0.
void RegisterGrid::selectRow(size_t row) {
  if (static_cast<int>(row) >= model_->rowCount()) return;
  const QModelIndex i = model_->index(static_cast<int>(row), std::max(0, currentIndex().column()));
  setCurrentIndex(i);
  scrollTo(i);
}

// Acts only on editable flag cells of an editable model, and only when beforeToggle is absent or
// returns true. A ticked cell is written "N" and any other "S", going through setData so a refusal
// is still signalled.
void RegisterGrid::toggleFlag(const QModelIndex& index) {
  if (!index.isValid() || !model_->editable()) return;
  const registers::Column& c = model_->columnAt(index.column());
  if (!c.flag || !c.editable) return;
  const size_t row = static_cast<size_t>(index.row());
  if (beforeToggle && !beforeToggle(row, c.name)) return;
  const bool ticked = model_->data(index, Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked;
  model_->setData(index, QString::fromLatin1(ticked ? "N" : "S"), Qt::EditRole);
}

void RegisterGrid::keyPressEvent(QKeyEvent* event) {
  // Enter outside editing activates the row when there is no current cell or the cell is
  // read-only; otherwise the key goes to QTableView's normal handling.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && state() != QAbstractItemView::EditingState) {
    const QModelIndex i = currentIndex();
    if (!i.isValid() || !(model_->flags(i) & Qt::ItemIsEditable)) {
      emit rowActivated();
      return;
    }
  }
  QTableView::keyPressEvent(event);
}

// The active colour is the same base colour RegisterGrid's constructor sets; an inactive grid
// takes its own Button colour and is disabled.
void paintGridState(QTableView* grid, bool active) {
  grid->setEnabled(active);
  QPalette p = grid->palette();
  p.setColor(QPalette::Base, active ? QColor(239, 239, 230) : grid->palette().color(QPalette::Button));
  grid->setPalette(p);
}

}  // namespace quirana
