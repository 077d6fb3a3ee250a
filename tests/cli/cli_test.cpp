/*
 * Runs the built command-line program as a child process and checks the exit codes, the text and
 * the JSON of its commands: demo, info, preparar, caminho, validar, layout, gerar, diario and
 * verificar. The quirana helper runs a shell command through popen, optionally in a folder and
 * with standard error sent elsewhere, and answers the exit code and the captured text. Across
 * these tests, exit 0 means success, 1 means the run finished but found problems, and 2 means the
 * command could not run. PackageCommand gives each of its tests a fresh demo installation. One
 * test starts the program with posix_spawn so that its standard output is already closed.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "database/data_module.hpp"
#include "support/json_reader.hpp"
#include "support/temp_folder.hpp"

namespace quirana {
namespace {

struct CliRun {
  // The program's exit code, already taken out of the wait status.
  int status;
  std::string output;  // standard output and error together
};

// `folder`: where the command runs; `errors`: where standard error goes, by
// default with standard output.
CliRun quirana(const std::string& args, const std::string& folder = "", const std::string& errors = "&1") {
  // The default "&1" makes "2>&1", which merges standard error into the captured text. A file or
  // /dev/null keeps it out, so that JSON tests parse standard output alone.
  const std::string command =
      (folder.empty() ? "" : "cd '" + folder + "' && ") + std::string(QUIRANA_CLI) + " " + args + " 2>" + errors;
  FILE* pipe = popen(command.c_str(), "r");
  std::string output;
  std::array<char, 4096> buffer;
  while (size_t n = fread(buffer.data(), 1, buffer.size(), pipe)) output.append(buffer.data(), n);
  const int status = pclose(pipe);
  return {WEXITSTATUS(status), output};
}

void writeIni(const std::filesystem::path& file, const std::string& qorn) {
  // Binary mode writes the CR LF pairs unchanged. The [QORN] section is always put first, since
  // the program refuses a configuration without it.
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
  // A second demo aimed at an existing installation is refused with exit 2.
  EXPECT_EQ(quirana("demo " + dir.string()).status, 2);  // never over an installation
}

// The preparation creates what an installation lacks and names the rows
// that keep a unique key from being created.
TEST(CommandLine, PreparationCreatesWhatIsMissingAndNamesRepeatedKeys) {
  testing::TempFolder folder;
  const auto dir = folder / "demo";
  ASSERT_EQ(quirana("demo --sem-dados " + dir.string()).status, 0);
  const std::string ini = (dir / "QORN.INI").string();
  // A freshly made installation lacks nothing, so the first preparation reports "Nada a criar" and
  // exits 0.
  CliRun complete = quirana("preparar --ini " + ini);
  EXPECT_EQ(complete.status, 0) << complete.output;
  EXPECT_NE(complete.output.find("Nada a criar"), std::string::npos) << complete.output;
  {
    TDM dm{Configuration::fromFile(ini)};
    dm.Conexao().execute("DROP INDEX PR_LEIATO_CODIGO");
    dm.Conexao().execute("DROP INDEX PR_SEQGERENCIA_CHAVE");
    dm.Conexao().execute("INSERT INTO PR_LEIATO (CODIGO, TB) VALUES (900, 'A')");
    dm.Conexao().execute("INSERT INTO PR_LEIATO (CODIGO, TB) VALUES (900, 'B')");
  }
  CliRun repeated = quirana("preparar --ini " + ini);
  // Exit 1 because one key could not be made, even though the other was created.
  EXPECT_EQ(repeated.status, 1) << repeated.output;
  EXPECT_NE(repeated.output.find("Criados (1):\n  PR_SEQGERENCIA_CHAVE\n"), std::string::npos) << repeated.output;
  EXPECT_NE(repeated.output.find("  PR_LEIATO (CODIGO): 900 em 2 linhas\n"), std::string::npos) << repeated.output;
  // The text run above already recreated PR_SEQGERENCIA_CHAVE. So this JSON run creates nothing,
  // and only the PR_LEIATO key is still listed.
  CliRun json = quirana("preparar --json --ini " + ini, "", "/dev/null");
  EXPECT_EQ(json.status, 1);
  const testing::Json doc = testing::JsonReader::parse(json.output);
  EXPECT_EQ(doc["comando"].str(), "preparar");
  EXPECT_TRUE(doc["criados"].arr().empty());
  ASSERT_EQ(doc["chaves_nao_criadas"].arr().size(), 1u);
  EXPECT_EQ(doc["chaves_nao_criadas"][0].str(), "PR_LEIATO (CODIGO): 900 em 2 linhas");
  // A run prepares the installation first and says what it could not create.
  CliRun generation = quirana("gerar --ini " + ini + " --entidade 001 --mes 03");
  EXPECT_NE(generation.output.find("Estrutura do Banco de Dados"), std::string::npos) << generation.output;
  EXPECT_NE(generation.output.find("PR_LEIATO (CODIGO): 900 em 2 linhas"), std::string::npos) << generation.output;
}

TEST(CommandLine, PathsOfLocalAndServerInstallations) {
  testing::TempFolder folder;
  struct Case {
    std::string qorn, code, expected;
  };
  // D and B give the year folder ARQ2013 under Caminho_Base_Dados, while TD and TB, in any case,
  // give TABDEF two levels up. With Servidor the result is prefixed "srv:", a WINDOWS server keeps
  // backslashes, and Diretorio_Servidor replaces the base for D.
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
    // Each case overwrites the same INI before the program reads it.
    const CliRun r = quirana("caminho " + c.code + " --ini " + (folder / "QORN.INI").string());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, c.expected + "\n") << c.qorn << c.code;
  }
  // An unknown path code is refused with exit 2.
  EXPECT_EQ(quirana("caminho X --ini " + (folder / "QORN.INI").string()).status, 2);
}

TEST(CommandLine, FailuresSayWhatAndExitTwo) {
  testing::TempFolder folder;
  const CliRun missingIni = quirana("info --ini " + (folder / "NADA.INI").string());
  EXPECT_EQ(missingIni.status, 2);
  EXPECT_NE(missingIni.output.find("Arquivo de configuração não encontrado"), std::string::npos);

  writeIni(folder / "QORN.INI", "Ano=2013\r\nCaminho_Base_Dados=" + folder.path().string() + "/\r\n");
  // The folder exists but holds no database, so the message must name the expected database file.
  const CliRun missingDb = quirana("info --ini " + (folder / "QORN.INI").string());
  EXPECT_EQ(missingDb.status, 2);
  EXPECT_NE(missingDb.output.find("QORN2013.FDB"), std::string::npos) << missingDb.output;
  EXPECT_EQ(missingDb.output.find("mavu"), std::string::npos);

  // A DLL entry that points to a missing client library ends the program with exit 2 and names the
  // path.
  writeIni(folder / "QORN.INI", "Ano=2013\r\nDLL=/nao/existe/libfbclient.so\r\n");
  const CliRun missingLibrary = quirana("info --ini " + (folder / "QORN.INI").string());
  EXPECT_EQ(missingLibrary.status, 2);
  EXPECT_NE(missingLibrary.output.find("O Sistema será finalizado."), std::string::npos) << missingLibrary.output;
  EXPECT_NE(missingLibrary.output.find("/nao/existe/libfbclient.so"), std::string::npos) << missingLibrary.output;

  EXPECT_EQ(quirana("nada").status, 2);
  EXPECT_EQ(quirana("--help").status, 0);
}

TEST(CommandLine, ValidarReportsEachProblemAndExitsByTheResult) {
  testing::TempFolder folder;
  const auto write = [&](const std::string& name, const std::string& bytes) {
    // Binary mode keeps the CR LF line ends that the layouts require.
    std::ofstream(folder / name, std::ios::binary) << bytes;
  };
  write("Orgao.txt", "3101|01|2013|GABINETE|\r\n");
  write("notas.txt", "anotações\r\n");
  // notas.txt is not a package file: it is listed as not checked and does not turn the exit code
  // to 1.
  const CliRun clean = quirana("validar " + folder.path().string());
  EXPECT_EQ(clean.status, 0) << clean.output;
  EXPECT_NE(clean.output.find("Orgao.txt: 1 linha, sem problemas\n"), std::string::npos) << clean.output;
  EXPECT_NE(clean.output.find("Não verificados, nomes que não são arquivos do pacote: notas.txt\n"), std::string::npos);

  write("Unidade.txt", "3101|01|1|2013|SECRETARIA|\r\n3101|01|001|2013|SECRETARIA\r\n");
  const CliRun broken = quirana("validar " + folder.path().string());
  EXPECT_EQ(broken.status, 1) << broken.output;
  EXPECT_NE(broken.output.find("Unidade.txt: 2 linhas, 2 problemas\n"
                               "  linha 1, campo 3 (CODUNID): deve ter 3 dígitos, completados com zeros à esquerda; "
                               "tem 1: \"1\"\n"
                               "  linha 2: falta o \"|\" depois do último campo\n"),
            std::string::npos)
      << broken.output;
  // Two files are counted as checked, Orgao.txt and Unidade.txt. The unknown notas.txt is not
  // among them.
  EXPECT_NE(broken.output.find("Resultado: 2 arquivos verificados, 1 com problemas, 2 problemas no total.\n"),
            std::string::npos)
      << broken.output;

  const CliRun json = quirana("validar --json " + folder.path().string());
  EXPECT_EQ(json.status, 1);
  EXPECT_NE(json.output.find("{\"arquivo\": \"Unidade.txt\", \"situacao\": \"verificado\", \"linhas\": 2, "
                             "\"problemas\": [{\"linha\": 1, \"campo\": 3, \"nome_campo\": \"CODUNID\", "),
            std::string::npos)
      << json.output;
  // A file that is not part of the package still gets an object, marked desconhecido, with no line
  // count or problems.
  EXPECT_NE(json.output.find("{\"arquivo\": \"notas.txt\", \"situacao\": \"desconhecido\"}"), std::string::npos);

  // A folder that does not exist is refused with exit 2.
  EXPECT_EQ(quirana("validar " + (folder / "nao-existe").string()).status, 2);
}

// The daily-only files (Empenho.txt, Licitacao.txt...) have layouts of their
// own: a monthly reading leaves them unchecked, a daily one reads them.
TEST(CommandLine, ValidarDiarioReadsTheDailyLayouts) {
  // lexically_normal folds the ".." parts of the path built from QUIRANA_TEST_DATA into a plain
  // path.
  const std::string daily = (std::filesystem::path(QUIRANA_TEST_DATA) / ".." / ".." / "daily" / "data" / "03-01-15")
                                .lexically_normal()
                                .string();
  const CliRun asDaily = quirana("validar --diario " + daily);
  for (const char* line : {"Empenho.txt: 3 linhas, sem problemas\n", "Licitacao.txt: 4 linhas, sem problemas\n",
                           "NumeroLicitacao.txt: 4 linhas, sem problemas\n"})
    EXPECT_NE(asDaily.output.find(line), std::string::npos) << asDaily.output;
  // Without --diario the daily files are not recognised. The four names, DetalheEmpenho.txt among
  // them, are listed as not checked, in name order.
  const CliRun asMonthly = quirana("validar " + daily);
  EXPECT_NE(asMonthly.output.find("Não verificados, nomes que não são arquivos do pacote: DetalheEmpenho.txt, "
                                  "Empenho.txt, Licitacao.txt, NumeroLicitacao.txt\n"),
            std::string::npos)
      << asMonthly.output;
  const CliRun layout = quirana("layout --diario Empenho");
  EXPECT_EQ(layout.status, 0);
  EXPECT_EQ(layout.output.substr(0, layout.output.find('\n')),
            "Empenho.txt: 5 campos; cada campo seguido de \"|\", linha terminada em CR LF");
}

TEST(CommandLine, LayoutShowsFieldKindAndWidth) {
  // The lookup takes a lower-case name without ".txt". Each field row shows its number, name, kind
  // and width.
  const CliRun leiAto = quirana("layout leiato");
  EXPECT_EQ(leiAto.status, 0) << leiAto.output;
  EXPECT_NE(leiAto.output.find("LeiAto.txt: 10 campos; cada campo seguido de \"|\", linha terminada em CR LF\n"),
            std::string::npos)
      << leiAto.output;
  EXPECT_NE(leiAto.output.find("  8  DTLEI               DTRACO        10\n"), std::string::npos) << leiAto.output;
  const CliRun risks = quirana("layout RiscosFiscaisLDO.txt");
  // A field with no declared kind or width shows "—", and this file's last field is followed by no
  // "|".
  EXPECT_NE(risks.output.find("  4  número do risco       —             —\n"), std::string::npos) << risks.output;
  EXPECT_NE(risks.output.find("sem \"|\" depois do último"), std::string::npos) << risks.output;

  const CliRun undeclared = quirana("layout ReversaoDesativacaoContaBancaria");
  // A known file whose layout is not declared yet exits 2 with its own message. A name that is not
  // known at all exits 2 too.
  EXPECT_EQ(undeclared.status, 2);
  EXPECT_NE(undeclared.output.find("O leiaute de ReversaoDesativacaoContaBancaria.txt ainda não está declarado."), std::string::npos);
  EXPECT_EQ(quirana("layout Nada").status, 2);
}

TEST(CommandLine, TheConfigurationNamedIsTheOneRead) {
  testing::TempFolder folder;
  std::ofstream(folder / "VAZIO.INI").close();
  // An empty file and a file with another section only: every command that reads a configuration
  // must refuse both with the same message.
  std::ofstream(folder / "OUTRO.INI") << "[Geral]\r\nAno=2013\r\n";
  for (const char* name : {"VAZIO.INI", "OUTRO.INI"}) {
    const std::string file = (folder / name).string();
    for (const std::string& command : {"info --ini " + file, "caminho B --ini " + file,
                                       "gerar --ini " + file + " --entidade 001 --mes 03",
                                       "sequencias --ini " + file + " --entidade 001 --mes 03 --tipos 8",
                                       "trava --ini " + file}) {
      const CliRun r = quirana(command);
      EXPECT_EQ(r.status, 2) << command;
      EXPECT_NE(r.output.find(file + " não é uma configuração do QORN: falta a seção [QORN]"), std::string::npos)
          << command << "\n" << r.output;
    }
  }
  // Another name is read, not the folder's QORN.INI; a relative folder is the
  // file's own folder's, whatever the current directory.
  std::filesystem::create_directory(folder / "inst");
  // The folder's own QORN.INI names another year. If it were read instead of EMPRESA.INI, the path
  // would not match.
  writeIni(folder / "inst" / "QORN.INI", "Ano=1999\r\n");
  writeIni(folder / "inst" / "EMPRESA.INI", "Ano=2013\r\nCaminho_Base_Dados=dados/\r\n");
  const std::string expected = (folder / "inst").string() + "/dados/ARQ2013/\n";
  EXPECT_EQ(quirana("caminho B --ini " + (folder / "inst" / "EMPRESA.INI").string()).output, expected);
  // A relative --ini is taken from the current directory. The relative base inside it is taken
  // from the INI's own folder.
  EXPECT_EQ(quirana("caminho D --ini inst/EMPRESA.INI", folder.path().string()).output,
            (folder / "inst").string() + "/dados/ARQ2013/\n");
  writeIni(folder / "inst" / "EMPRESA.INI", "Ano=2013\r\n");
  // Without Caminho_Base_Dados, the base is the INI's own folder.
  EXPECT_EQ(quirana("caminho B --ini EMPRESA.INI", (folder / "inst").string()).output,
            (folder / "inst").string() + "/ARQ2013/\n");
}

// A demo installation for the package commands.
class PackageCommand : public ::testing::Test {
 protected:
  // ASSERT in SetUp stops the test if the demo cannot be made.
  void SetUp() override { ASSERT_EQ(quirana("demo " + (folder / "demo").string()).status, 0); }
  std::string ini() const { return (folder / "demo" / "QORN.INI").string(); }
  int64_t actsSent() {
    // Opens a new data module on each call, so it counts what the program has committed to the
    // database by that time.
    TDM dm{Configuration::fromFile(ini())};
    return dm.Conexao().scalar("SELECT COUNT(*) FROM PR_LEIATO WHERE ENVIADO_TCE = 'S'").asInt();
  }
  testing::TempFolder folder;
};

// The daily package: one line per file, the exit code of `gerar`; without a
// folder the package goes to the current one.
TEST_F(PackageCommand, DailyPackageOfADateRange) {
  // No --pasta is given, so the files and RESUMO.log land in the folder the command runs in.
  // Inconsistencies make the exit code 1.
  const CliRun days = quirana("diario --ini " + ini() + " --entidade 001 --de 2013-03-01 --ate 2013-03-15",
                              folder.path().string());
  EXPECT_EQ(days.status, 1) << days.output;
  EXPECT_NE(days.output.find("Empenho.txt"), std::string::npos) << days.output;
  EXPECT_NE(days.output.find("Arquivo gerado com erro!"), std::string::npos) << days.output;
  EXPECT_TRUE(std::filesystem::exists(folder / "DetalheEmpenho.txt"));
  EXPECT_TRUE(std::filesystem::exists(folder / "RESUMO.log"));

  // 30 February is refused with exit 2 and the start-date prompt text.
  const CliRun wrongDate =
      quirana("diario --ini " + ini() + " --entidade 001 --de 2013-02-30 --ate 2013-03-15", folder.path().string());
  EXPECT_EQ(wrongDate.status, 2);
  EXPECT_NE(wrongDate.output.find("Digite a Data Inicial"), std::string::npos) << wrongDate.output;
  // A range with no end date is refused with exit 2.
  EXPECT_EQ(quirana("diario --ini " + ini() + " --entidade 001 --de 2013-03-01").status, 2);
}

TEST_F(PackageCommand, ClearWordsForOddInput) {
  // An entity number too large for an int must give the message about the missing code. The
  // standard conversion function's name must not appear in the output.
  const CliRun huge = quirana("gerar --ini " + ini() + " --entidade 99999999999999999999 --mes 3");
  EXPECT_EQ(huge.status, 2) << huge.output;
  EXPECT_NE(huge.output.find("Entidade não possui Código do Órgão do TCE cadastrado no sistema"), std::string::npos)
      << huge.output;
  EXPECT_EQ(huge.output.find("stoi"), std::string::npos) << huge.output;

  // Every file of the run has its line, those not generated too.
  const CliRun one = quirana("gerar --ini " + ini() + " --entidade 1 --mes 3 --arquivos PessoaAM");
  EXPECT_LE(one.status, 1) << one.output;  // 1: the demo's people have inconsistencies
  EXPECT_EQ(one.output.find("NÃO GERADO     PessoaAM.txt"), std::string::npos) << one.output;
  EXPECT_NE(one.output.find(" PessoaAM.txt "), std::string::npos) << one.output;
  EXPECT_NE(one.output.find("NÃO GERADO     LeiAto.txt"), std::string::npos) << one.output;
  EXPECT_NE(one.output.find("NÃO GERADO     PlanoDespOrcamentaria.txt"), std::string::npos) << one.output;
}

TEST_F(PackageCommand, AClosedOutputStopsTheRunWithAWord) {
  const int64_t before = actsSent();
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  // With the read end closed, every write the child makes to standard output fails.
  close(out[0]);  // nobody reads: every write fails with EPIPE
  const std::string errors = (folder / "erros.txt").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Standard output becomes the dead pipe, and standard error goes to a file so the program's last
  // words can be read.
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const std::string file = ini();
  // posix_spawn takes char* const[], hence the casts. No shell runs, so the pipe is the program's
  // own standard output.
  char* const argv[] = {const_cast<char*>(QUIRANA_CLI), const_cast<char*>("gerar"),      const_cast<char*>("--ini"),
                        const_cast<char*>(file.c_str()), const_cast<char*>("--entidade"), const_cast<char*>("001"),
                        const_cast<char*>("--mes"),        const_cast<char*>("03"),         nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, QUIRANA_CLI, &actions, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  // The parent closes its copy of the write end, which it never uses.
  close(out[1]);
  int status = 0;
  waitpid(pid, &status, 0);
  // The program must catch the failed write and exit normally with code 2, not be ended by a
  // signal.
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 2);
  std::ifstream in(errors);
  std::stringstream said;
  said << in.rdbuf();
  EXPECT_NE(said.str().find("a saída padrão foi fechada antes do fim (EPIPE)"), std::string::npos) << said.str();
  EXPECT_EQ(actsSent(), before);  // stopped as a cancel: no file kept its marks
}

std::string textOf(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  // The whole file, byte for byte.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every entity of the demo in one command, the câmara's folder blocked by a
// file of the same name: the other two are produced, the worst exit wins.
TEST(CommandLine, EveryEntityOneFailingAsJsonAndAsATable) {
  testing::TempFolder folder;
  ASSERT_EQ(quirana("demo " + (folder / "demo").string()).status, 0);
  const std::string ini = (folder / "demo" / "QORN.INI").string();
  const auto out = folder / "pacotes";
  std::filesystem::create_directories(out);
  // A file named 002 occupies the path of entity 002's folder, so creating that folder fails.
  std::ofstream(out / "002") << "não é uma pasta";

  const std::string args = "gerar --ini " + ini + " --entidade todas --mes 03 --pasta " + out.string();
  // Standard error goes to a file, which keeps the JSON alone on standard output and saves the
  // progress lines for a later check.
  const CliRun json = quirana(args + " --json", "", (folder / "erros.txt").string());
  EXPECT_EQ(json.status, 2) << json.output;
  const testing::Json doc = testing::JsonReader::parse(json.output);  // nothing but the document
  EXPECT_EQ(doc["comando"].str(), "gerar");
  EXPECT_EQ(doc["codigo_saida"].num(), 2);
  const auto& entities = doc["entidades"].arr();
  ASSERT_EQ(entities.size(), 3u);
  const char* numbers[] = {"001", "002", "003"};
  // Entities come in number order.
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(entities[i]["entidade"].str(), numbers[i]);

  EXPECT_EQ(entities[1]["codigo_saida"].num(), 2);
  EXPECT_EQ(entities[1]["resultado"].str(), "falhou");
  ASSERT_FALSE(entities[1]["mensagens"].arr().empty());
  EXPECT_NE(entities[1]["mensagens"][0]["texto"].str().find("Não foi possível criar a pasta"), std::string::npos);
  EXPECT_EQ(entities[1]["mensagens"][0]["tipo"].str(), "erro");

  for (size_t i : {0u, 2u}) {
    const testing::Json& e = entities[i];
    // The working entities exit 1, while the blocked one exits 2. The top-level code is the worst
    // of the three.
    EXPECT_EQ(e["codigo_saida"].num(), 1) << i;  // the demo keeps some inconsistencies on purpose
    EXPECT_EQ(e["resultado"].str(), "com_erros");
    EXPECT_EQ(e["pasta"].str(), (out / numbers[i]).string());
    EXPECT_GE(e["duracao_ms"].num(), 0);
    ASSERT_FALSE(e["arquivos"].arr().empty());
    for (const testing::Json& f : e["arquivos"].arr()) {
      EXPECT_TRUE(f["arquivo"].isString() && f["modulo"].isString() && f["situacao"].isString());
      // Each file's reported size must equal its size on disk. A SHA-256 digest in hexadecimal has
      // 64 characters.
      EXPECT_EQ(f["bytes"].num(),
                static_cast<int64_t>(std::filesystem::file_size(out / numbers[i] / f["arquivo"].str())));
      EXPECT_TRUE(f["linhas"].isNumber() && f["inconsistencias"].isNumber());
      EXPECT_EQ(f["sha256"].str().size(), 64u);
    }
    // The same summary the run left beside its files.
    const testing::Json saved = testing::JsonReader::parse(textOf(out / numbers[i] / "resumo.json"));
    EXPECT_EQ(saved["arquivos"].arr().size(), e["arquivos"].arr().size());
    // resumo.json, written beside the files, matches the reported file count and end time.
    EXPECT_EQ(saved["fim"].str(), e["fim"].str());
    EXPECT_EQ(e["mensagens"].arr().back()["texto"].str().find(
                  "Arquivo(s) gerado(s) com erro(s)! \nVerifique o relatório de Log de erros."),
              0u);
  }
  EXPECT_EQ(entities[2]["nome"].str(), "FUNDO MUNICIPAL DE SAÚDE DE VILA QUIRANA");
  // With its summary beside it, the folder still reads as a package and nothing else.
  const CliRun checked = quirana("validar " + (out / "001").string());
  EXPECT_EQ(checked.status, 0) << checked.output;
  EXPECT_EQ(checked.output.find("nomes que não são arquivos do pacote"), std::string::npos) << checked.output;
  // Progress went to standard error, one plain line per module's start and end.
  EXPECT_NE(textOf(folder / "erros.txt").find("Módulo Cadastros: 12 arquivo(s)\n"), std::string::npos);

  const CliRun table = quirana(args);
  EXPECT_EQ(table.status, 2) << table.output;
  // The table header is located first, and the rows after it are checked to come in entity order.
  const size_t header = table.output.find("Entidade                                      Com erros  Sem registros");
  ASSERT_NE(header, std::string::npos) << table.output;
  const std::string rows = table.output.substr(header);
  EXPECT_NE(rows.find("001 - PREFEITURA MUNICIPAL DE VILA QUIRANA"), std::string::npos) << rows;
  EXPECT_NE(rows.find("falhou"), std::string::npos) << rows;
  EXPECT_LT(rows.find("001 - "), rows.find("002 - "));
  EXPECT_LT(rows.find("002 - "), rows.find("003 - "));
}

TEST(CommandLine, InfoAndFailuresAsJson) {
  testing::TempFolder folder;
  ASSERT_EQ(quirana("demo " + (folder / "demo").string()).status, 0);
  const CliRun info = quirana("info --json --ini " + (folder / "demo" / "QORN.INI").string());
  ASSERT_EQ(info.status, 0) << info.output;
  const testing::Json doc = testing::JsonReader::parse(info.output);
  EXPECT_EQ(doc["exercicio"].str(), "2013");
  EXPECT_EQ(doc["modo"].str(), "local");
  // The D path of the demo resolves to its ARQ2013 folder, with a trailing slash.
  EXPECT_EQ(doc["caminhos"]["D"].str(), (folder / "demo" / "ARQ2013").string() + "/");
  ASSERT_EQ(doc["entidades"].arr().size(), 3u);
  EXPECT_EQ(doc["entidades"][1]["nome"].str(), "CÂMARA MUNICIPAL DE VILA QUIRANA");
  EXPECT_EQ(doc["entidades"][1]["codigo_tce"].str(), "3102");

  // A command that cannot run still answers one document, on standard output only.
  for (const std::string& args :
       {"info --json --ini " + (folder / "NADA.INI").string(),
        "gerar --json --ini " + (folder / "demo" / "QORN.INI").string() + " --entidade 001 --mes 13"}) {
    // Standard error is discarded. Even a refused command must print one parseable document with a
    // single error message.
    const CliRun r = quirana(args, "", "/dev/null");
    EXPECT_EQ(r.status, 2) << args;
    const testing::Json failed = testing::JsonReader::parse(r.output);
    EXPECT_EQ(failed["codigo_saida"].num(), 2);
    ASSERT_EQ(failed["mensagens"].arr().size(), 1u) << r.output;
    EXPECT_EQ(failed["mensagens"][0]["tipo"].str(), "erro");
  }
}

}  // namespace
}  // namespace quirana

namespace quirana {
namespace {

// The checker from the command line: the inconsistencies per module, and the
// exit code by the result.
TEST_F(PackageCommand, VerificarListsPerModuleAndExitsByTheResult) {
  // Inconsistencies give exit 1. The text output groups them by module, with file, line, rule,
  // description and how to resolve.
  const CliRun march = quirana("verificar --ini " + ini() + " --entidade 001 --mes 03", "", "/dev/null");
  EXPECT_EQ(march.status, 1) << march.output;
  for (const char* text : {"Módulo Planejamento: Erros Encontrados — ERROLOG_PLA.XML", "Módulo Cadastro: Sem Erros",
                           "  Arquivo: Empenho  Linha: 1  REGRA 5174",
                           "    Descrição: REGRA 5174: A soma do valor dos Empenhos com o valor 282.250,00 é diferente ",
                           "    Como resolver: MÓDULO CONTAS - CADASTRO DE OBRAS - FISCAIS \n       (OBRA Nº 002/2013)"})
    EXPECT_NE(march.output.find(text), std::string::npos) << text << "\n" << march.output;
  // Nothing is generated: no package folder appears.
  EXPECT_FALSE(std::filesystem::exists(folder / "demo" / "Quirana2013" / "001"));

  // Module codes are accepted in any case, and an unpadded entity and month are accepted too.
  // Clean modules give exit 0, and the modules not asked for are not listed.
  const CliRun clean = quirana("verificar --ini " + ini() + " --entidade 1 --mes 3 --modulos pat,LIC");
  EXPECT_EQ(clean.status, 0) << clean.output;
  EXPECT_NE(clean.output.find("Verificação concluída sem erros."), std::string::npos) << clean.output;
  EXPECT_EQ(clean.output.find("Módulo Contábil"), std::string::npos) << clean.output;

  const CliRun json = quirana("verificar --json --ini " + ini() + " --entidade 001 --mes 03 --modulos CON,OBR", "",
                              "/dev/null");
  EXPECT_EQ(json.status, 1) << json.output;
  const testing::Json doc = testing::JsonReader::parse(json.output);
  EXPECT_EQ(doc["comando"].str(), "verificar");
  EXPECT_EQ(doc["codigo_saida"].num(), 1);
  // Modules appear in the order they were asked for.
  ASSERT_EQ(doc["modulos"].arr().size(), 2u);
  EXPECT_EQ(doc["modulos"][0]["modulo"].str(), "CON");
  EXPECT_EQ(doc["modulos"][0]["resultado"].str(), "Erros Encontrados");
  const testing::Json& first = doc["modulos"][0]["inconsistencias"][0];
  EXPECT_EQ(first["arquivo"].str(), "Empenho");
  EXPECT_EQ(first["linha"].num(), 1);
  EXPECT_EQ(first["erro"].str(), "REGRA 5174");
  // In JSON the line break in the resolve text is followed by a single space, while the text
  // output indents it further.
  EXPECT_EQ(doc["modulos"][1]["inconsistencias"][0]["resolver"].str(),
            "MÓDULO CONTAS - CADASTRO DE OBRAS - FISCAIS \n (OBRA Nº 002/2013)");
  EXPECT_EQ(doc["mensagens"][0]["texto"].str(), "Inconsistências encontradas!\nVerifique o relatório de Log de erros.");

  for (const auto& [args, text] :
       {std::pair{"--entidade 001 --mes 13", "O mês de referência deve ser entre 00"},
        {"--entidade 001 --mes 03 --modulos CON,XYZ", "Módulo desconhecido: XYZ"},
        {"--entidade 9 --mes 03", "Entidade não possui Código do Órgão do TCE cadastrado no sistema"}}) {
    // A month out of range, an unknown module and an entity with no code are each refused with
    // exit 2 and their own message.
    const CliRun refused = quirana("verificar --ini " + ini() + " " + args);
    EXPECT_EQ(refused.status, 2) << args << "\n" << refused.output;
    EXPECT_NE(refused.output.find(text), std::string::npos) << args << "\n" << refused.output;
  }
}

}  // namespace
}  // namespace quirana
