#include "app/demo_installation.hpp"

#include <fstream>
#include <stdexcept>
#include <vector>

#include "config/config.hpp"
#include "database/data_module.hpp"
#include "database/schema.hpp"
#include "common/text.hpp"

namespace quirana {
namespace {

// Demo data of one database: every script under demo/ named after it.
void loadDemoData(db::Connection& connection, const std::string& prefix) {
  for (const auto& [name, content] : schemaFiles())
    if (name.rfind("demo/" + prefix, 0) == 0) connection.executeScript(content);
}

// The product's own data files of the demo year (the LDO annexes): every
// file under demo/dados/, copied into the year's data folder.
void writeDemoDataFiles(const std::filesystem::path& folder) {
  const std::string prefix = "demo/dados/";
  for (const auto& [name, content] : schemaFiles()) {
    if (name.rfind(prefix, 0) != 0) continue;
    const std::filesystem::path target = folder / name.substr(prefix.size());
    std::ofstream out(target, std::ios::binary);
    out << content;
    if (!out) throw std::runtime_error("Não foi possível gravar " + target.string());
  }
}

// What a failed creation leaves behind is removed: each folder or file it
// made, from the topmost level that did not exist before.
class CreatedPaths {
 public:
  void folder(const std::filesystem::path& path) {
    std::filesystem::path top;
    for (std::filesystem::path p = path; !p.empty() && !std::filesystem::exists(p); p = p.parent_path()) {
      top = p;
      if (p == p.parent_path()) break;
    }
    std::filesystem::create_directories(path);
    if (!top.empty()) created_.push_back(top);
  }
  // Called before the file is made; one that exists already is not ours.
  void file(const std::filesystem::path& path) {
    if (!std::filesystem::exists(path)) created_.push_back(path);
  }
  void removeAll() {
    for (auto it = created_.rbegin(); it != created_.rend(); ++it) {
      std::error_code ignored;
      std::filesystem::remove_all(*it, ignored);
    }
  }

 private:
  std::vector<std::filesystem::path> created_;
};

void createIn(const std::filesystem::path& folder, bool withData, CreatedPaths& created) {
  namespace fs = std::filesystem;
  created.folder(folder);

  std::string base = folder.string();
  if (base.back() != kNativeSeparator) base += kNativeSeparator;
  const std::string ini =
      "[QORN]\r\n"
      "Ano=2013\r\n"
      "Servidor=\r\n"
      "Caminho_Base_Dados=" + base + "\r\n"
      "Diretorio_Servidor=" + base + "\r\n"
      "DLL=fbclient.dll\r\n"
      "\r\n"
      "[Quirana2013]\r\n"
      "PASTAAUTOMATICA=S\r\n";
  {
    created.file(folder / "QORN.INI");
    std::ofstream out(folder / "QORN.INI", std::ios::binary);
    out << utf8ToCp1252(ini);
    if (!out) throw std::runtime_error("Não foi possível gravar " + (folder / "QORN.INI").string());
  }

  TDM dm{Configuration(folder)};
  created.folder(dm.config().CaminhoDB("D"));
  created.folder(dm.config().CaminhoDB("TD"));

  created.file(dm.accountingDatabasePath());
  db::Connection accounting = createDatabase(dm.settingsFor(dm.accountingDatabasePath()), accountingScripts());
  if (withData) {
    loadDemoData(accounting, "qorn");
    writeDemoDataFiles(dm.config().CaminhoDB("D"));
  }
  created.file(dm.chartDatabasePath());
  db::Connection chart = createDatabase(dm.settingsFor(dm.chartDatabasePath()), {kChartScript});
  if (withData) loadDemoData(chart, "tce_pcasp");
}

}  // namespace

void createDemoInstallation(const std::filesystem::path& target, bool withData) {
  const std::filesystem::path folder = std::filesystem::absolute(target).lexically_normal();
  if (std::filesystem::exists(findFileNoCase(folder, "QORN.INI")))
    throw std::runtime_error("A pasta já contém uma instalação (QORN.INI): " + folder.string());
  CreatedPaths created;
  try {
    // The connections close before anything is removed.
    createIn(folder, withData, created);
  } catch (...) {
    created.removeAll();
    throw;
  }
}

}  // namespace quirana
