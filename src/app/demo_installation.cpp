#include "app/demo_installation.hpp"

#include <fstream>
#include <stdexcept>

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

}  // namespace

void createDemoInstallation(const std::filesystem::path& target, bool withData) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::absolute(target).lexically_normal();
  if (fs::exists(findFileNoCase(folder, "QORN.INI")))
    throw std::runtime_error("A pasta já contém uma instalação (QORN.INI): " + folder.string());
  fs::create_directories(folder);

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
    std::ofstream out(folder / "QORN.INI", std::ios::binary);
    out << utf8ToCp1252(ini);
    if (!out) throw std::runtime_error("Não foi possível gravar " + (folder / "QORN.INI").string());
  }

  TDM dm{Configuration(folder)};
  fs::create_directories(dm.config().CaminhoDB("D"));
  fs::create_directories(dm.config().CaminhoDB("TD"));

  db::Connection accounting = createDatabase(dm.settingsFor(dm.accountingDatabasePath()), accountingScripts());
  if (withData) {
    loadDemoData(accounting, "qorn");
    writeDemoDataFiles(dm.config().CaminhoDB("D"));
  }
  db::Connection chart = createDatabase(dm.settingsFor(dm.chartDatabasePath()), {kChartScript});
  if (withData) loadDemoData(chart, "tce_pcasp");
}

}  // namespace quirana
