#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>

#include "support/temp_folder.hpp"

namespace quirana {
namespace {

struct CliRun {
  int status;
  std::string output;  // standard output and error together
};

CliRun quirana(const std::string& args) {
  const std::string command = std::string(QUIRANA_CLI) + " " + args + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  std::string output;
  std::array<char, 4096> buffer;
  while (size_t n = fread(buffer.data(), 1, buffer.size(), pipe)) output.append(buffer.data(), n);
  const int status = pclose(pipe);
  return {WEXITSTATUS(status), output};
}

void writeIni(const std::filesystem::path& file, const std::string& qorn) {
  std::ofstream(file, std::ios::binary) << "[QORN]\r\n" << qorn;
}

TEST(CommandLine, DemoInstallationAndInfo) {
  testing::TempFolder folder;
  const auto dir = folder / "demo";
  CliRun created = quirana("demo " + dir.string());
  ASSERT_EQ(created.status, 0) << created.output;
  CliRun info = quirana("info --ini " + (dir / "QORN.INI").string());
  ASSERT_EQ(info.status, 0) << info.output;
  EXPECT_NE(info.output.find("Exercício: 2013\nModo: local\n"), std::string::npos) << info.output;
  EXPECT_NE(info.output.find("Versão da estrutura: FireBird OSD 12.0"), std::string::npos);
  EXPECT_NE(info.output.find("001 - PREFEITURA MUNICIPAL DE VILA QUIRANA (código TCE 3101, tipo 1)"),
            std::string::npos);
  EXPECT_EQ(quirana("demo " + dir.string()).status, 2);  // never over an installation
}

TEST(CommandLine, PathsOfLocalAndServerInstallations) {
  testing::TempFolder folder;
  struct Case {
    std::string qorn, code, expected;
  };
  const Case cases[] = {
      {"Ano=2013\r\nCaminho_Base_Dados=/dados/QORN_8/CIDADES/ENT/\r\n", "D", "/dados/QORN_8/CIDADES/ENT/ARQ2013/"},
      {"Ano=2013\r\nCaminho_Base_Dados=/dados/QORN_8/CIDADES/ENT/\r\n", "B", "/dados/QORN_8/CIDADES/ENT/ARQ2013/"},
      {"Ano=2013\r\nCaminho_Base_Dados=/dados/QORN_8/CIDADES/ENT/\r\n", "TD", "/dados/QORN_8/TABDEF/"},
      {"Ano=2013\r\nCaminho_Base_Dados=/dados/QORN_8/CIDADES/ENT/\r\n", "tb", "/dados/QORN_8/TABDEF/"},
      {"Ano=2013\r\nServidor=srv\r\nSO_Servidor=LINUX\r\nCaminho_Base_Dados=/dados/qorn_8/ent/\r\n", "B",
       "srv:/dados/qorn_8/ent/ARQ2013/"},
      {"Ano=2013\r\nServidor=srv\r\nSO_Servidor=LINUX\r\nCaminho_Base_Dados=/dados/qorn_8/ent/\r\n", "TB",
       "srv:/dados/QORN_8/TABDEF/"},
      {"Ano=2013\r\nServidor=srv\r\nSO_Servidor=WINDOWS\r\nCaminho_Base_Dados=C:\\QORN_8\\ENT\\\r\n", "B",
       "srv:C:\\QORN_8\\ENT\\ARQ2013\\"},
      {"Ano=2013\r\nServidor=srv\r\nCaminho_Base_Dados=C:\\QORN_8\\ENT\\\r\nDiretorio_Servidor=/mnt/qorn_8/ent/\r\n",
       "D", "/mnt/qorn_8/ent/ARQ2013/"},
  };
  for (const auto& c : cases) {
    writeIni(folder / "QORN.INI", c.qorn);
    const CliRun r = quirana("caminho " + c.code + " --ini " + (folder / "QORN.INI").string());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, c.expected + "\n") << c.qorn << c.code;
  }
  EXPECT_EQ(quirana("caminho X --ini " + (folder / "QORN.INI").string()).status, 2);
}

TEST(CommandLine, FailuresSayWhatAndExitTwo) {
  testing::TempFolder folder;
  const CliRun missingIni = quirana("info --ini " + (folder / "NADA.INI").string());
  EXPECT_EQ(missingIni.status, 2);
  EXPECT_NE(missingIni.output.find("Arquivo de configuração não encontrado"), std::string::npos);

  writeIni(folder / "QORN.INI", "Ano=2013\r\nCaminho_Base_Dados=" + folder.path().string() + "/\r\n");
  const CliRun missingDb = quirana("info --ini " + (folder / "QORN.INI").string());
  EXPECT_EQ(missingDb.status, 2);
  EXPECT_NE(missingDb.output.find("QORN2013.FDB"), std::string::npos) << missingDb.output;
  EXPECT_EQ(missingDb.output.find("mavu"), std::string::npos);

  writeIni(folder / "QORN.INI", "Ano=2013\r\nDLL=/nao/existe/libfbclient.so\r\n");
  const CliRun missingLibrary = quirana("info --ini " + (folder / "QORN.INI").string());
  EXPECT_EQ(missingLibrary.status, 2);
  EXPECT_NE(missingLibrary.output.find("O Sistema será finalizado."), std::string::npos) << missingLibrary.output;
  EXPECT_NE(missingLibrary.output.find("/nao/existe/libfbclient.so"), std::string::npos) << missingLibrary.output;

  EXPECT_EQ(quirana("nada").status, 2);
  EXPECT_EQ(quirana("--help").status, 0);
}

}  // namespace
}  // namespace quirana
