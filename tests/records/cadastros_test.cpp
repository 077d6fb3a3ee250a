/*
 * Generates the registry files of a fixture database for several months and entities, and compares
 * each file byte for byte with expected files under the test data folder. The messages saved in
 * the module's ERROLOG_CAD.XML log are compared exactly and in order. The PR_LEIATO acts carry an
 * ENVIADO_TCE mark; the tests check which acts end up marked, that a failed or cancelled run marks
 * none and keeps its lines under a .parcial name, and that regenerating January reproduces the
 * same bytes. An observer subclass cancels a run from inside its progress callbacks.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <tuple>

#include "config/config.hpp"
#include "support/package_run.hpp"

namespace quirana {
namespace {

using generator::FilePicture;
using testing::Installation;
using testing::PackageRequest;
using testing::runPackage;

// Both fixture.sql and the expected package files are read from this folder.
const std::filesystem::path kData = std::filesystem::path(QUIRANA_TEST_DATA) / "cadastros";

// Twelve file names, selected together in the January and June cases.
const std::vector<std::string> kCadastros = {
    "PessoaAM",         "LeiAto",          "InexistenciaDocumentoPessoa", "DocumentoPessoaAM",
    "PublicacaoOrgaoOficial", "CadastroSecretario", "BaixaSecretario", "OrgaoOficial",
    "BaixaOrgaoOficial", "InexistenciaOrgaoOficial", "ResponsavelModulo", "BaixaResponsavelModulo"};

// Binary mode keeps CR LF pairs, so comparisons with generated files are byte for byte.
std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The whole fixture runs as one script against the installation's database before each test.
void loadFixture(Installation& inst) { inst.db().executeScript(readFile(kData / "fixture.sql")); }

using Message = std::tuple<std::string, int, std::string, std::string>;  // ARQUIVO, LINHA, DESCRICAO, RESOLVER

// The module's inconsistency log as the run saved it.
std::vector<Message> savedMessages(Installation& inst) {
  ErrorLog log;
  // The log name is looked up without regard to letter case in the "D" database path.
  log.load(findFileNoCase(inst.dm().config().CaminhoDB("D"), "ERROLOG_CAD.XML"));
  std::vector<Message> out;
  // Fields go in the order of Message, so vector equality checks both content and order.
  for (const auto& e : log.entries()) out.emplace_back(e.ARQUIVO, e.LINHA, e.DESCRICAO, e.RESOLVER);
  return out;
}

std::vector<int64_t> actsMarkedSent(Installation& inst) {
  // Ordered by CODIGO so the result can be compared with sorted literal lists.
  const db::Dataset q = inst.db().query("SELECT CODIGO FROM PR_LEIATO WHERE ENVIADO_TCE = 'S' ORDER BY CODIGO");
  std::vector<int64_t> codes;
  for (size_t r = 0; r < q.size(); ++r) codes.push_back(q.at(r, "CODIGO").asInt());
  return codes;
}

// One package run: month, entity, selected files, the expected file for each non-empty one and the
// exact log messages.
struct MonthCase {
  int month;
  std::string entidade;
  std::vector<std::string> files;                  // selected files
  std::map<std::string, std::string> expected;     // file -> expected file; every other selected file is empty
  std::vector<Message> messages;
};

TEST(Cadastros, FilesOfJanuaryAMiddleMonthAndDecember) {
  Installation inst;
  loadFixture(inst);

  // Shared RESOLVER text; the embedded \r is part of the expected message.
  const std::string pessoa = "MÓDULO RORUV - CADASTRO PESSOAAM\r (NOME: MARIA SEM ENDEREÇO\r CPF/CNPJ Nº: 12345678)";
  // The cases share one installation and run in the listed order, so state one run leaves, such as
  // acts marked sent, carries into the next.
  const std::vector<MonthCase> cases = {
      {1,
       "001",
       kCadastros,
       {{"PessoaAM", "PessoaAM.txt"},
        {"LeiAto", "LeiAto-01.txt"},
        {"DocumentoPessoaAM", "DocumentoPessoaAM.txt"},
        {"CadastroSecretario", "CadastroSecretario-01.txt"},
        {"OrgaoOficial", "OrgaoOficial.txt"},
        {"ResponsavelModulo", "ResponsavelModulo-01.txt"}},
       {{"PessoaAM", 3, "CPF Inválido.", "MÓDULO RORUV - CADASTRO PESSOAAM\r (CPF Nº: 12345678 NOME: MARIA SEM ENDEREÇO)"},
        {"PessoaAM", 3, "Endereço não informado.", pessoa},
        {"PessoaAM", 3, "CEP não informado.", pessoa},
        {"PessoaAM", 3, "UF não informado.", pessoa},
        {"PessoaAM", 3, "IBGE não informado corretamente.", pessoa},
        {"PessoaAM", 4, "CPF/CNPJ não informado.", "MÓDULO RORUV - CADASTRO PESSOAAM\r (NOME:   )"},
        {"LeiAto", 6, "A data da lei não pode ser vazia.",
         " MÓDULO PPA - CADASTRO DE LEI DO PPA E LDO  (CÓDIGO Nº 8 LEI Nº )"},
        {"LeiAto", 6, "O número da Lei não pode ser vazio.",
         " MÓDULO PPA - CADASTRO DE LEI DO PPA E LDO  (CÓDIGO Nº 8 LEI Nº )"},
        {"LeiAto", 6,
         "ERRO 692: Ano inicial de aplicação diferente do primeiro ano do plano para o respectivo quadriênio ",
         " MÓDULO PPA - CADASTRO DE LEIS DO PPA (CÓDIGO Nº 8 LEI Nº )"},
        {"LeiAto", 7, "ERRO 691: A data da lei é maior que a data atual.",
         " MÓDULOS RORUV/PPA - CADASTRO DE LEIS DIVERSAS  (CÓDIGO Nº 9 LEI Nº 31)"},
        {"CadastroSecretario", 4, "A de Início de Vínculo não pode ser vazia.",
         " MÓDULO CONTAS - CADASTRO DE AUTORIZADOR DE DESPESA (CPF Nº 16180339805)"}}},
      // The acts went in January: June sends none again.
      {6,
       "001",
       kCadastros,
       {{"PessoaAM", "PessoaAM.txt"},
        {"DocumentoPessoaAM", "DocumentoPessoaAM.txt"},
        {"CadastroSecretario", "CadastroSecretario-06.txt"},
        {"BaixaSecretario", "BaixaSecretario-06.txt"},
        {"OrgaoOficial", "OrgaoOficial.txt"}},
       {{"PessoaAM", 3, "CPF Inválido.", "MÓDULO RORUV - CADASTRO PESSOAAM\r (CPF Nº: 12345678 NOME: MARIA SEM ENDEREÇO)"},
        {"PessoaAM", 3, "Endereço não informado.", pessoa},
        {"PessoaAM", 3, "CEP não informado.", pessoa},
        {"PessoaAM", 3, "UF não informado.", pessoa},
        {"PessoaAM", 3, "IBGE não informado corretamente.", pessoa},
        {"PessoaAM", 4, "CPF/CNPJ não informado.", "MÓDULO RORUV - CADASTRO PESSOAAM\r (NOME:   )"}}},
      {12,
       "001",
       {"CadastroSecretario", "BaixaSecretario", "ResponsavelModulo", "BaixaResponsavelModulo"},
       {{"BaixaSecretario", "BaixaSecretario-12.txt"}, {"BaixaResponsavelModulo", "BaixaResponsavelModulo-12.txt"}},
       {{"CadastroSecretario", 2, "A de Início de Vínculo não pode ser vazia.",
         " MÓDULO CONTAS - CADASTRO DE AUTORIZADOR DE DESPESA (CPF Nº 16180339805)"}}},
      // The chamber's accountant has neither start year nor CPF.
      {1,
       "002",
       {"ResponsavelModulo", "BaixaResponsavelModulo"},
       {{"ResponsavelModulo", "ResponsavelModulo-01-002.txt"}},
       {{"ResponsavelModulo", 1, "Data de início de mandato do Contador não informada.",
         "MÓDULO TCE-PR - CADASTRO DE ENTIDADES \r (ENTIDADE Nº 2)"},
        {"ResponsavelModulo", 1, "CPF do Contador não informado.",
         "MÓDULO TCE-PR - CADASTRO DE ENTIDADES \r (ENTIDADE Nº 2)"}}},
  };

  for (const MonthCase& c : cases) {
    // Prefixes any failure inside the loop with the month and entity of the case.
    SCOPED_TRACE("month " + std::to_string(c.month) + " entity " + c.entidade);
    const auto run = runPackage(inst, {.entidade = c.entidade, .month = c.month, .files = c.files});
    for (const std::string& file : c.files) {
      SCOPED_TRACE(file);
      // Every selected file must exist, even one with no records.
      ASSERT_TRUE(std::filesystem::exists(run->folder / (file + ".txt")));
      const auto it = c.expected.find(file);
      // A file with no entry in expected must be empty.
      EXPECT_EQ(run->file(file + ".txt"), it == c.expected.end() ? "" : readFile(kData / it->second));
      const generator::FileRow* row = run->observer.closedRow(file + ".txt");
      ASSERT_NE(row, nullptr);
      if (it == c.expected.end()) {
        // Only empty files have their picture checked, and it must be NoRecords.
        EXPECT_EQ(row->picture, FilePicture::NoRecords);
      }
    }
    // Read after each run, the saved log must match this case's messages exactly.
    EXPECT_EQ(savedMessages(inst), c.messages);
  }
  // Already sent before January (6) and excluded (7) stay as they were.
  EXPECT_EQ(actsMarkedSent(inst), (std::vector<int64_t>{1, 2, 3, 4, 5, 6, 8, 9}));
}

// Two authorisers of one unit leave together: one line, and the check sees
// the one without start date.
TEST(Cadastros, BaixaSecretarioOneLinePerAuthoriserNumber) {
  Installation inst;
  loadFixture(inst);
  // The new authoriser has no DTINI, which the start-date check must report, and a DTFIM in
  // December.
  inst.db().execute(
      "INSERT INTO TABAUTORIZADOR (SEQ, ORGAO, PORT, CPF, DTINI, DTFIM) "
      "VALUES (3, '04', '13', '314.159.265-35', NULL, '2013-12-31')");
  const auto run = runPackage(inst, {.month = 12, .files = {"BaixaSecretario"}});
  // The expected bytes are the same file as in the December case above, so the added authoriser
  // adds no line.
  EXPECT_EQ(run->file("BaixaSecretario.txt"), readFile(kData / "BaixaSecretario-12.txt"));
  EXPECT_EQ(savedMessages(inst),
            (std::vector<Message>{{"CadastroSecretario", 1, "A de Início de Vínculo não pode ser vazia.",
                                   " MÓDULO CONTAS - CADASTRO DE AUTORIZADOR DE DESPESA (CPF Nº 31415926535)"},
                                  {"CadastroSecretario", 2, "A de Início de Vínculo não pode ser vazia.",
                                   " MÓDULO CONTAS - CADASTRO DE AUTORIZADOR DE DESPESA (CPF Nº 16180339805)"}}));
}

// Cancels the run once the first line of LeiAto.txt is written.
class CancelAfterFirstAct : public testing::RecordingObserver {
 public:
  // Set only after the MonthlyRun exists, because the run takes this observer in its constructor;
  // it must be non-null before any progress arrives.
  generator::MonthlyRun* run = nullptr;
  // The flag is true only while LeiAto.txt is the current file, so progress of other files never
  // cancels.
  void fileAdded(const generator::FileRow& row) override { inLeiAto = row.ARQ == "LeiAto.txt"; }
  void fileProgress(size_t done, size_t) override {
    // Cancels as soon as one line of LeiAto.txt is reported done.
    if (inLeiAto && done == 1) run->cancel();
  }

 private:
  bool inLeiAto = false;
};

TEST(Cadastros, ActsAreMarkedSentOnlyWithACompleteFile) {
  Installation inst;
  loadFixture(inst);
  const std::vector<int64_t> before = actsMarkedSent(inst);
  // The fixture starts with only act 6 marked sent.
  ASSERT_EQ(before, std::vector<int64_t>{6});

  // The database refuses the mark of the third act: the marks go in blocks,
  // so the refusal comes when the file's last block is sent, and the run
  // fails with the lines kept under the partial name and nothing marked.
  inst.db().executeScript(
      "CREATE EXCEPTION MARCA_RECUSADA 'marca recusada';\n"
      "SET TERM ^ ;\n"
      "CREATE TRIGGER RECUSA_MARCA FOR PR_LEIATO BEFORE UPDATE AS BEGIN\n"
      "  IF (NEW.CODIGO = 3 AND NEW.ENVIADO_TCE = 'S') THEN EXCEPTION MARCA_RECUSADA;\n"
      "END^\n"
      "SET TERM ; ^\n");
  const auto failed = runPackage(inst, {.month = 1, .files = {"LeiAto"}});
  EXPECT_EQ(failed->result, generator::RunResult::Failed);
  const std::string expected = readFile(kData / "LeiAto-01.txt");
  // With the refusal at the last block, every line was written, so the partial file holds the full
  // expected bytes.
  EXPECT_EQ(failed->file("LeiAto.txt.parcial"), expected);
  // The final name never appears for a failed file.
  EXPECT_FALSE(std::filesystem::exists(failed->folder / "LeiAto.txt"));
  EXPECT_EQ(actsMarkedSent(inst), before);
  // Dropping the trigger lets the later runs mark the acts.
  inst.db().execute("DROP TRIGGER RECUSA_MARCA");

  {
    RecordingUserInterface ui;
    CancelAfterFirstAct observer;
    // Built directly rather than through runPackage so the cancelling observer can be attached and
    // given the run.
    generator::MonthlyRun monthly(inst.dm(), ui, observer, records::writerTable());
    observer.run = &monthly;
    generator::RunRequest request;
    request.entidade = "001";
    request.month = 1;
    // A separate folder, created first, keeps this run's files apart from the other runs'.
    request.pasta = inst.folder() / "cancelado";
    std::filesystem::create_directory(request.pasta);
    // Every writer appears in the selection, and only LeiAto is true.
    for (const auto& [name, writer] : records::writerTable()) request.selection[name] = name == "LeiAto";
    EXPECT_EQ(monthly.execute(request), generator::RunResult::Cancelled);
    // The partial file holds the expected bytes before the first occurrence of "3101|2|".
    EXPECT_EQ(readFile(request.pasta / "LeiAto.txt.parcial"), expected.substr(0, expected.find("3101|2|")));
    // A cancelled run, like a failed one, leaves the marks as they were.
    EXPECT_EQ(actsMarkedSent(inst), before);
  }

  const auto complete = runPackage(inst, {.month = 1, .files = {"LeiAto"}});
  EXPECT_EQ(complete->file("LeiAto.txt"), expected);
  // Eight codes, counting act 6 which was marked before these runs.
  EXPECT_EQ(actsMarkedSent(inst), (std::vector<int64_t>{1, 2, 3, 4, 5, 6, 8, 9}));
  // February finds every act already marked, so LeiAto.txt is empty.
  const auto again = runPackage(inst, {.month = 2, .files = {"LeiAto"}});
  EXPECT_EQ(again->file("LeiAto.txt"), "");
  // January generated again is January's package, byte for byte, marks and all.
  EXPECT_EQ(runPackage(inst, {.month = 1, .files = {"LeiAto"}})->file("LeiAto.txt"), expected);
  EXPECT_EQ(actsMarkedSent(inst), (std::vector<int64_t>{1, 2, 3, 4, 5, 6, 8, 9}));
  // Of the eight marked acts, seven carry the tag '3101/201301'; act 6 was already marked before
  // these runs.
  EXPECT_EQ(inst.db().scalar("SELECT COUNT(*) FROM PR_LEIATO WHERE ENVIADO_TCE_PACOTE = '3101/201301'").asInt(), 7);
}

}  // namespace
}  // namespace quirana
