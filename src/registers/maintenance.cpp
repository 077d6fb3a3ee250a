/*
 * Drives a maintenance window over a RecordSet with a browse and an edit state. open and cancel
 * read the rows again through the window's Settings and go to browse, while insert and alter enter
 * edit on one row. confirm checks that row's rules, then writes every pending change in one
 * transaction, and remove runs its guard, question and deletion in a transaction of its own.
 * Database errors from every step go through report.
 */
#include "registers/maintenance.hpp"

namespace quirana::registers {

Maintenance::Maintenance(TDM& dm, UserInterface& ui, RecordSet& rows, Settings settings)
    : dm_(dm), ui_(ui), rows_(rows), settings_(std::move(settings)) {}

void Maintenance::report(const std::string& databaseText) {
  // The translator gets a function that reads the maintenance lock from the data module, not the
  // lock itself.
  Tratar_Erro(databaseText, [this] { return dm_.readMaintenanceLock(); }).show(ui_);
}

bool Maintenance::reload() {
  // On failure the error is shown and false is returned; open and cancel enter browse either way.
  try {
    settings_.read(rows_, dm_.Conexao());
    return true;
  } catch (const db::Error& e) {
    report(e.what());
    return false;
  }
}

void Maintenance::open() {
  reload();
  state_ = State::Browse;
  editing_.reset();
}

size_t Maintenance::insert() {
  const size_t row = rows_.append();
  if (settings_.newRow) settings_.newRow(rows_, row);
  state_ = State::Edit;
  editing_ = row;
  return row;
}

bool Maintenance::alter(std::optional<size_t> row) {
  if (!row || *row >= rows_.size()) return false;
  state_ = State::Edit;
  editing_ = row;
  return true;
}

bool Maintenance::confirm() {
  // Rules run only when a row is being edited; a query error inside them stops the save before any
  // transaction opens.
  if (editing_ && settings_.rules) {
    std::vector<Message> failed;
    try {
      failed = settings_.rules(rows_, *editing_, rows_.isNew(*editing_));
    } catch (const db::Error& e) {
      report(e.what());
      return false;
    }
    if (!failed.empty()) {
      if (settings_.ruleMode == RuleMode::FirstRule)
        ui_.show(failed.front());
      else
        for (const Message& m : failed) ui_.show(m);
      return false;
    }
  }
  std::vector<std::string> refused;
  try {
    db::Transaction tx = dm_.Conexao().startTransaction();
    // A refused change rolls the whole transaction back and, since accept is never reached, every
    // change stays pending with the values typed.
    if (rows_.pending()) refused = rows_.apply(tx);
    if (refused.empty())
      tx.commit();
    else
      tx.rollback();
  } catch (const db::Error& e) {
    refused.push_back(e.what());
  }
  if (!refused.empty()) {
    for (const std::string& text : refused) report(text);
    ui_.show(settings_.messages.saveFailed);
    return false;
  }
  // Pending changes are accepted only after the commit has succeeded.
  rows_.accept();
  if (settings_.messages.saved) ui_.show(*settings_.messages.saved);
  if (settings_.afterSave == AfterSave::Reload) {
    cancel();
  } else {
    // With AfterSave::Stay the state stays Edit and only the edited row is forgotten.
    editing_.reset();
  }
  return true;
}

void Maintenance::cancel() {
  reload();
  state_ = State::Browse;
  editing_.reset();
}

bool Maintenance::remove(std::optional<size_t> row) {
  if (!row || *row >= rows_.size()) return false;
  // The guard and the question both come before the transaction, so a refusal or a "no" touches
  // nothing.
  if (settings_.deleteGuard)
    if (const auto refusal = settings_.deleteGuard(rows_, *row)) {
      ui_.show(*refusal);
      return false;
    }
  if (!ui_.ask(settings_.messages.deleteQuestion)) return false;
  std::optional<std::string> refused;
  try {
    db::Transaction tx = dm_.Conexao().startTransaction();
    refused = rows_.deleteStored(*row, tx);
    if (refused)
      tx.rollback();
    else
      tx.commit();
  } catch (const db::Error& e) {
    refused = e.what();
  }
  if (refused) {
    report(*refused);
    ui_.show(settings_.messages.deleteFailed);
    return false;
  }
  // The row leaves the set only after the commit, so a failed deletion keeps it on screen.
  rows_.drop(*row);
  if (settings_.messages.deleted) ui_.show(*settings_.messages.deleted);
  return true;
}

}  // namespace quirana::registers
