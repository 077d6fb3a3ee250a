#pragma once

#include <string>

#include "database/data_module.hpp"
#include "app/demo_installation.hpp"
#include "support/temp_folder.hpp"

namespace quirana::testing {

// A fresh local installation in a temporary folder: QORN.INI, the accounting
// database of 2013 (and of each year up to `exercicio`) and the chart
// database, with or without the demo rows; a test adds its own fixture rows
// through dm.Conexao().
class Installation {
 public:
  explicit Installation(bool withDemoData = false, int exercicio = kFirstDemoYear)
      : dm_(prepare(withDemoData, exercicio)) {}

  TDM& dm() { return dm_; }
  db::Connection& db() { return dm_.Conexao(); }
  const std::filesystem::path& folder() const { return folder_.path(); }
  std::filesystem::path ini() const { return folder_.path() / "QORN.INI"; }

 private:
  Configuration prepare(bool withDemoData, int exercicio) {
    createDemoInstallation(folder_.path(), withDemoData, exercicio);
    return Configuration(folder_.path());
  }

  TempFolder folder_;
  TDM dm_;
};

}  // namespace quirana::testing
