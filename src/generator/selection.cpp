#include "generator/selection.hpp"

#include "generator/catalog.hpp"

namespace quirana::generator {

Selection::Selection() { setAll(true); }

void Selection::setAll(bool checked) {
  for (const auto& module : selectionTree())
    for (const auto& file : module.files) checked_[file.name] = checked;
}

void Selection::setEach(const std::vector<std::string>& files, bool checked) {
  for (const auto& f : files) checked_[f] = checked;
}

void Selection::applyTodos(bool checked, const std::string& entityType) {
  setAll(checked);
  if (entityType == "2") setEach(chamberExclusions(), false);
}

void Selection::applyAbertura(bool checked, const std::string& entityType) {
  setAll(false);
  if (checked) setEach(entityType == "2" ? chamberOpeningFiles() : openingFiles(), true);
}

void Selection::applyEncerramento(bool checked) {
  setAll(false);
  if (checked) setEach(closingFiles(), true);
}

void Selection::applyReenvio() {
  setAll(false);
  setEach(resendFiles(), true);
}

std::vector<std::string> Selection::only(const std::vector<std::string>& files) {
  std::vector<std::string> unknown;
  for (const auto& f : files)
    if (!checked_.count(f)) unknown.push_back(f);
  if (!unknown.empty()) return unknown;
  setAll(false);
  setEach(files, true);
  return {};
}

void Selection::set(const std::string& file, bool checked) { checked_[file] = checked; }

bool Selection::checked(const std::string& file) const {
  const auto it = checked_.find(file);
  return it != checked_.end() && it->second;
}

}  // namespace quirana::generator
