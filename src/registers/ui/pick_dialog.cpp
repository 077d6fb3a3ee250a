/*
 * A QDialog over its own RecordSet rows_, shown read-only through a model and grid. Windows built
 * on it put their search widgets in searchArea and narrow rows_ with applyFilter, which re-reads
 * and lands on the first row. confirm stores the grid's current row in chosen_ and accepts only
 * when there is one. chosenText then reads a column of that row, giving an empty string when
 * nothing was chosen.
 */
#include "registers/ui/pick_dialog.hpp"

#include <QHeaderView>
#include <QVBoxLayout>

namespace quirana {

PickDialog::PickDialog(std::vector<registers::Column> columns, const QString& title, QWidget* parent)
    : QDialog(parent), rows_("", std::move(columns)), ui_(this) {
  setWindowTitle(title);
  // Only a title bar and a close button; no minimise or maximise.
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  auto* layout = new QVBoxLayout(this);
  searchArea = new QVBoxLayout;
  layout->addLayout(searchArea);
  model_ = new RecordSetModel(rows_, this);
  model_->setEditable(false);
  grid = new RegisterGrid(model_);
  grid->setObjectName(QStringLiteral("Grid"));
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  layout->addWidget(grid, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  BtnOk = new QPushButton(QStringLiteral("&Confirmar"));
  BtnOk->setObjectName(QStringLiteral("BtnOk"));
  BtnCancel = new QPushButton(QStringLiteral("Cancela&r"));
  BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
  // Neither button becomes the default on focus, so Enter reaches the grid, whose rowActivated
  // signal confirms.
  BtnOk->setAutoDefault(false);
  BtnCancel->setAutoDefault(false);
  buttons->addWidget(BtnOk);
  buttons->addWidget(BtnCancel);
  layout->addLayout(buttons);
  // After the grid has ordered itself by a clicked title, the first row.
  connect(grid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this] {
    if (!rows_.empty()) grid->selectRow(0);
  });
  connect(BtnOk, &QPushButton::clicked, this, &PickDialog::confirm);
  connect(grid, &RegisterGrid::rowActivated, this, &PickDialog::confirm);
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void PickDialog::refresh() {
  model_->reload();
  if (!rows_.empty()) grid->selectRow(0);
}

void PickDialog::applyFilter(registers::Filter filter) {
  rows_.setFilter(std::move(filter));
  refresh();
}

void PickDialog::confirm() {
  // chosen_ is overwritten even when there is no current row, so a confirm that fails clears any
  // earlier choice.
  chosen_ = grid->currentRow();
  if (chosen_) accept();
}

std::string PickDialog::chosenText(const std::string& column) const {
  return chosen_ ? rows_.text(*chosen_, column) : std::string();
}

}  // namespace quirana
