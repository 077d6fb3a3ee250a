#include "app/demo_installation.hpp"

#include <fstream>
#include <stdexcept>
#include <vector>

#include "common/data_packet.hpp"
#include "config/config.hpp"
#include "database/data_module.hpp"
#include "database/schema.hpp"
#include "common/text.hpp"

namespace quirana {
namespace {

// Demo data of the database of `year`: the municipality and its registers
// (the first year's main script), then every script of that year.
void loadDemoData(db::Connection& connection, int year) {
  const std::string municipality = "demo/qorn" + std::to_string(kFirstDemoYear) + ".sql";
  const std::string ofYear = "demo/qorn" + std::to_string(year);
  for (const auto& [name, content] : schemaFiles())
    if (name == municipality || name.rfind(ofYear, 0) == 0) connection.executeScript(content);
}

void loadChartDemoData(db::Connection& connection) {
  for (const auto& [name, content] : schemaFiles())
    if (name.rfind("demo/tce_pcasp", 0) == 0) connection.executeScript(content);
}

// The files of `prefix` (a folder under demo/), copied into `folder`.
template <typename Write>
void writeDemoFiles(const std::string& prefix, const std::filesystem::path& folder, Write write) {
  for (const auto& [name, content] : schemaFiles()) {
    if (name.rfind(prefix, 0) != 0) continue;
    write(folder / name.substr(prefix.size()), content);
  }
}

void writeFile(const std::filesystem::path& target, const std::string& bytes) {
  std::ofstream out(target, std::ios::binary);
  out << bytes;
  if (!out) throw std::runtime_error("Não foi possível gravar " + target.string());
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

void writeIni(const std::filesystem::path& folder, int year, CreatedPaths& created) {
  std::string base = folder.string();
  if (base.back() != kNativeSeparator) base += kNativeSeparator;
  const std::string ini =
      "[QORN]\r\n"
      "Ano=" + std::to_string(year) + "\r\n"
      "Servidor=\r\n"
      "Caminho_Base_Dados=" + base + "\r\n"
      "Diretorio_Servidor=" + base + "\r\n"
      "DLL=fbclient.dll\r\n"
      "\r\n"
      "[Quirana2013]\r\n"
      "PASTAAUTOMATICA=S\r\n";
  created.file(folder / "QORN.INI");
  writeFile(folder / "QORN.INI", utf8ToCp1252(ini));
}

void createIn(const std::filesystem::path& folder, bool withData, int exercicio, CreatedPaths& created) {
  created.folder(folder);
  // Each year's database where the configuration of that year puts it; the
  // configuration ends on the chosen year.
  for (int year = kFirstDemoYear; year <= exercicio; ++year) {
    writeIni(folder, year, created);
    TDM dm{Configuration(folder)};
    created.folder(utf8Path(dm.config().CaminhoDB("D")));
    created.file(utf8Path(dm.accountingDatabasePath()));
    db::Connection accounting = createDatabase(dm.settingsFor(dm.accountingDatabasePath()), accountingScripts());
    if (withData) loadDemoData(accounting, year);
    // The product's own data files of 2013 (the LDO annexes).
    if (withData && year == kFirstDemoYear) writeDemoFiles("demo/dados/", utf8Path(dm.config().CaminhoDB("D")), writeFile);
  }

  TDM dm{Configuration(folder)};
  created.folder(utf8Path(dm.config().CaminhoDB("TD")));
  created.file(utf8Path(dm.chartDatabasePath()));
  db::Connection chart = createDatabase(dm.settingsFor(dm.chartDatabasePath()), {kChartScript});
  if (withData) loadChartDemoData(chart);
  // The court's code tables; a table the definitions folder holds already
  // is the court's own and stays.
  writeDemoFiles("demo/tabdef/", utf8Path(dm.config().CaminhoDB("TD")), [&](const std::filesystem::path& target,
                                                                  const std::string& content) {
    if (std::filesystem::exists(findFileNoCase(target.parent_path(), target.filename().string()))) return;
    DataPacket table = parseDataPacket(content);
    if (!withData) table.rows.clear();
    created.file(target);
    saveDataPacket(table, target);
  });
}

}  // namespace

void createDemoInstallation(const std::filesystem::path& target, bool withData, int exercicio) {
  if (exercicio < kFirstDemoYear || exercicio > kLastDemoYear)
    throw std::runtime_error("A demonstração tem os exercícios de " + std::to_string(kFirstDemoYear) + " a " +
                             std::to_string(kLastDemoYear) + ".");
  const std::filesystem::path folder = std::filesystem::absolute(target).lexically_normal();
  if (std::filesystem::exists(findFileNoCase(folder, "QORN.INI")))
    throw std::runtime_error("A pasta já contém uma instalação (QORN.INI): " + folder.string());
  CreatedPaths created;
  try {
    // The connections close before anything is removed.
    createIn(folder, withData, exercicio, created);
  } catch (...) {
    created.removeAll();
    throw;
  }
}

}  // namespace quirana
