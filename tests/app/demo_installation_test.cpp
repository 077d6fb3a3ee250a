/*
 * Exercises createDemoInstallation end to end. Each test builds an installation in a temporary
 * folder, opens it through TDM with the configuration read from its INI file, and checks the
 * database paths and installation record found there. The cases are a folder name with accented
 * letters, a second year created beside the first, a year that is refused, and a creation that
 * fails part-way and must leave only what was there before.
 */
#include "app/demo_installation.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "database/data_module.hpp"
#include "support/temp_folder.hpp"

namespace quirana {
namespace {

namespace fs = std::filesystem;

TEST(DemoInstallation, AFolderWithAccentsOpens) {
  testing::TempFolder folder;
  // The accented name must survive into the configuration, into the database path the data module
  // builds, and into the database's own error text.
  const fs::path dir = folder / "x Açúcar";
  createDemoInstallation(dir, true);
  TDM dm{Configuration::fromFile(dir / "QORN.INI")};
  EXPECT_EQ(dm.accountingDatabasePath(), (dir / "ARQ2013" / "QORN2013.FDB").string());
  EXPECT_EQ(dm.CdsCliente().str("CLNT1"), "MUNICÍPIO DE VILA QUIRANA");
  // "TD" is the definitions-folder code, the one the caminho command resolves to TABDEF.
  EXPECT_TRUE(dm.StatusConexao("TCE_PCASP.FDB", "TD"));

  // The database's own message names the path as it is.
  fs::create_directory(folder / "Três Barras");
  // A configuration naming only the year, in a folder holding no database, so connecting must
  // throw.
  std::ofstream(folder / "Três Barras" / "QORN.INI") << "[QORN]\r\nAno=2013\r\n";
  TDM missing{Configuration::fromFile(folder / "Três Barras" / "QORN.INI")};
  try {
    missing.Conexao();
    FAIL() << "no database there";
  } catch (const db::Error& e) {
    EXPECT_NE(std::string(e.what()).find("Três Barras"), std::string::npos) << e.what();
  }
}

TEST(DemoInstallation, The2014DatabaseBesideThe2013One) {
  testing::TempFolder folder;
  const fs::path dir = folder / "demo";
  // With 2014 the 2014 database becomes the accounting one, and the 2013 database is still created
  // beside it.
  createDemoInstallation(dir, true, 2014);
  TDM dm{Configuration::fromFile(dir / "QORN.INI")};
  EXPECT_EQ(dm.accountingDatabasePath(), (dir / "ARQ2014" / "QORN2014.FDB").string());
  EXPECT_TRUE(fs::exists(dir / "ARQ2013" / "QORN2013.FDB"));
  EXPECT_EQ(dm.CdsCliente().str("MEXER"), "2014");
  EXPECT_EQ(dm.CdsCliente().str("CLNT1"), "MUNICÍPIO DE VILA QUIRANA");
  EXPECT_TRUE(fs::exists(dir / "TABDEF" / "PR_TipoAgrupamentoBem.XML"));
  // An unsupported year throws, and the partly made folder is gone afterwards.
  EXPECT_ANY_THROW(createDemoInstallation(folder / "outra", true, 2015));
  EXPECT_FALSE(fs::exists(folder / "outra"));
}

TEST(DemoInstallation, AFailedCreationRemovesWhatItMade) {
  testing::TempFolder folder;
  // The definitions folder of the new installation already holds a file
  // that is no database: the chart cannot be created there.
  const fs::path definitions = folder / "QORN_8" / "TABDEF";
  fs::create_directories(definitions);
  std::ofstream(definitions / "TCE_PCASP.FDB") << "outro arquivo";
  const fs::path dir = folder / "QORN_8" / "ent";
  EXPECT_ANY_THROW(createDemoInstallation(dir, true));
  // The entity folder is removed, and the foreign file keeps its bytes. QORN_8 then holds a single
  // entry, the TABDEF folder that existed before, so nothing new is left beside it.
  EXPECT_FALSE(fs::exists(dir));
  std::ifstream kept(definitions / "TCE_PCASP.FDB");
  std::stringstream content;
  content << kept.rdbuf();
  EXPECT_EQ(content.str(), "outro arquivo");
  EXPECT_EQ(std::distance(fs::directory_iterator(folder / "QORN_8"), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace quirana
