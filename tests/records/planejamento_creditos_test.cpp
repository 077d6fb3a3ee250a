// The budget, additional credit, correlation and appraisal files of the
// Planejamento module, on the demo municipality's data of these files.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/package_run.hpp"
#include "validation/checks_creditos.hpp"

namespace quirana {
namespace {

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string expected(const std::string& name) {
  return readFile(std::filesystem::path(QUIRANA_TEST_DATA) / "planejamento_creditos" / name);
}

// The municipality's entities and the laws the files look up, then the demo
// rows of these files.
void loadWorld(testing::Installation& inst) {
  auto& db = inst.db();
  db.execute("INSERT INTO CADCLI (MEXER, CLNT1) VALUES (2013, 'MUNICÍPIO DE VILA QUIRANA')");
  db.execute("INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO, CODAUDESP, ADM) VALUES (1, 'PREFEITURA', 1, 3101, 'D')");
  db.execute("INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO, CODAUDESP, ADM) VALUES (2, 'CÂMARA', 2, 3102, 'D')");
  const char* laws[] = {
      "(1, 1, 'PPA_CADASTRO', 'N', '1520', 1, 17, 'PPA', '2010')",
      "(2, 2, 'PPA_CADASTRO', 'N', '1689', 1, 2, 'LDO', '2013')",
      "(3, 1, 'PARAMORC', 'N', '1702', 1, 3, 'LOA', '2013')",
  };
  for (const char* law : laws)
    db.execute(std::string("INSERT INTO PR_LEIATO (CODIGO, QORN_CODIGO, TB, EXCLUIDO_SIMAM, QORN_LEIATO, TIPO_COD, "
                           "ESCOPO_COD, ESCOPO, ANOINICIAL) VALUES ") + law);
  db.executeScript(readFile(std::filesystem::path(QUIRANA_TEST_DATA) / ".." / ".." / ".." / "schema" / "demo" /
                            "qorn2013_creditos.sql"));
}

std::vector<ErrorLogEntry> planningLog(testing::Installation& inst) {
  ErrorLog log;
  log.load(std::filesystem::path(inst.dm().config().CaminhoDB("D")) / "ERROLOG_PLA.XML");
  return log.entries();
}

struct Message {
  std::string ARQUIVO;
  int LINHA;
  std::string DESCRICAO, RESOLVER;
  bool operator==(const Message&) const = default;
};

std::vector<Message> messages(const std::vector<ErrorLogEntry>& entries) {
  std::vector<Message> r;
  for (const auto& e : entries) r.push_back({e.ARQUIVO, e.LINHA, e.DESCRICAO, e.RESOLVER});
  return r;
}

void PrintTo(const Message& m, std::ostream* os) {
  *os << m.ARQUIVO << " " << m.LINHA << " [" << m.DESCRICAO << "] [" << m.RESOLVER << "]";
}

class PlanejamentoCreditos : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    inst_ = new testing::Installation(false);
    loadWorld(*inst_);
  }
  static void TearDownTestSuite() {
    delete inst_;
    inst_ = nullptr;
  }
  static testing::Installation* inst_;
};
testing::Installation* PlanejamentoCreditos::inst_ = nullptr;

const std::vector<std::string> kFiles = {
    "PrevisaoInicialDespesa", "AtualizacaoPrevisaoDespesa", "AlteracaoOrcamentaria", "AtoAlteracaoOrcamentaria",
    "LeiCreditoAdicional", "AutorizacaoCreditoAdicional", "ExclusaoCreditoAdicional", "AcaoXAcao2012",
    "CorrelacaoAcao", "CancelamentoCorrelacaoAcao", "AcaoNaoCorrelacionada", "CorrelacaoAcaoAno",
    "CancelamentoCorrelacaoAcaoAno", "AcaoAnoNaoCorrelacionada", "AvaliacaoAcaoAno", "AvaliacaoIndicadorAno",
    "AvaliacaoIndicadorXObjetivoMilenio", "AvaliacaoObjetivoMilenio", "ProjecaoReceita",
    "RevisaoPrevisaoInicialDespesa", "RevisaoAlteracaoOrcamentaria"};

// Every file of a month against its expected bytes; a file that is not in
// the expected folder must be empty.
void expectMonth(const testing::PackageRun& run, const std::string& folder) {
  for (const auto& f : kFiles) {
    const auto path = std::filesystem::path(QUIRANA_TEST_DATA) / "planejamento_creditos" / folder / (f + ".txt");
    const std::string want = std::filesystem::exists(path) ? readFile(path) : std::string();
    EXPECT_EQ(run.file(f + ".txt"), want) << folder << "/" << f;
  }
}

TEST_F(PlanejamentoCreditos, MarchPackageAndItsFaults) {
  auto run = testing::runPackage(*inst_, {.entidade = "001", .month = 3, .files = kFiles});
  ASSERT_EQ(run->result, generator::RunResult::WithErrors);
  expectMonth(*run, "03");
  // The opening-only file is not created outside the opening package.
  EXPECT_FALSE(std::filesystem::exists(run->folder / "AcaoXAcao2012.txt"));
  for (const char* f : {"PrevisaoInicialDespesa", "AlteracaoOrcamentaria", "AtoAlteracaoOrcamentaria",
                        "LeiCreditoAdicional"})
    EXPECT_EQ(run->observer.closedRow(std::string(f) + ".txt")->picture, generator::FilePicture::Errors) << f;
  EXPECT_EQ(run->observer.closedRow("CorrelacaoAcao.txt")->picture, generator::FilePicture::Success);

  const std::string decreeScreen = "MÓDULO CONTAS - CADASTRO DE SUPLEMENTAÇÃO (DECRETO Nº 903)";
  const std::vector<Message> want = {
      {"AlteracaoOrcamentaria", 3, "CAMPO CONTROLE DE LIMITE DE CREDITO ADICIONAL NÃO PODE SER VAZIO",
       "MÓDULO CONTAS - SUPLEMENTAÇÃO \r (DECRETO Nº 901)"},
      {"AtoAlteracaoOrcamentaria", 5,
       "ERRO 249: Tipo do Recurso de Crédito Adicional não existe.\rTabela padrão TCE TipoRecursoCreditoAdicional",
       decreeScreen},
      {"PrevisaoInicialDespesa", 1, "CAMPO VINCODIGO (CÓDIGO FONTE DE RECURSO) NÃO PODE SER VAZIO",
       "MÓDULO CONTAS - CADASTRO DE FICHAS DE DESPESA \r (CÓDIGO ÓRGÃO/UNIDADE: 02001 CATEGORIA TCE Nº "
       "3.3.90.39.00.00 e Funcional Nº 041220002" "2901)"},
      {"LeiCreditoAdicional", 3,
       "ERRO 244: Tipo do Recurso de Crédito Adicional não existe.\rTabela padrão TCE TipoRecursoCreditoAdicional",
       decreeScreen},
  };
  EXPECT_EQ(messages(planningLog(*inst_)), want);
}

TEST_F(PlanejamentoCreditos, JanuaryOpeningPackage) {
  auto run = testing::runPackage(*inst_, {.entidade = "001", .month = 1, .files = kFiles, .Abertura = true});
  ASSERT_EQ(run->result, generator::RunResult::WithErrors);
  expectMonth(*run, "01");
}

TEST_F(PlanejamentoCreditos, DecemberAppraisal) {
  auto run = testing::runPackage(*inst_, {.entidade = "001", .month = 12, .files = kFiles});
  ASSERT_EQ(run->result, generator::RunResult::WithErrors);
  expectMonth(*run, "12");
}

}  // namespace
}  // namespace quirana
