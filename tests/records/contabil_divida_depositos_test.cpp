// The last files of the Contábil module on the demo's debt, agreements,
// deposits, transfers, allowances and contract commitments: each file
// against its expected bytes, the messages of their checks, the opening
// package's variants and the missing allowance-law file.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "database/schema.hpp"
#include "generator/catalog.hpp"
#include "support/package_run.hpp"
#include "validation/checks_depositos.hpp"
#include "validation/checks_divida_convenio.hpp"

namespace quirana {
namespace {

// The block, in the module's order from the debt's register to its end; the
// empty ones are always written empty.
std::vector<std::string> blockFiles() {
  for (const auto& step : generator::moduleSteps())
    if (step.module == "Contábil")
      return {std::find(step.writers.begin(), step.writers.end(), "Divida"), step.writers.end()};
  return {};
}

const std::vector<std::string> kFiles = blockFiles();

constexpr const char* kOpeningOnly = "SaldoExercicioAnteriorContrapExecAntecipada";

using testing::LogMessage;

// The messages a check logged directly.
std::vector<LogMessage> messages(const ErrorLog& log) {
  std::vector<LogMessage> r;
  for (const auto& e : log.entries()) r.push_back({e.ARQUIVO, e.LINHA, e.DESCRICAO, e.RESOLVER});
  return r;
}

// The demo municipality with this block's demo rows and nothing else.
class ContabilDividaDepositos : public ::testing::Test {
 protected:
  void SetUp() override {
    inst_ = std::make_unique<testing::Installation>(false);
    for (const char* script : {"demo/qorn2013.sql", "demo/qorn2013_divida_convenio.sql", "demo/qorn2013_depositos.sql"})
      inst_->db().executeScript(schemaFile(script));
    lawFile_ = std::filesystem::path(inst_->dm().config().CaminhoDB("D")) / "LeiDiarias2013.xml";
    std::ofstream(lawFile_, std::ios::binary) << schemaFile("demo/dados/LeiDiarias2013.xml");
  }

  std::unique_ptr<testing::PackageRun> run(int month, bool opening = false, const std::string& entidade = "001") {
    return testing::runPackage(*inst_, {.entidade = entidade, .month = month, .files = kFiles, .Abertura = opening});
  }

  // Every file of the block against its expected bytes; a file without an
  // expected one must be empty. The opening-only file exists only in the
  // opening package.
  void expectPackage(const testing::PackageRun& r, const std::string& folder, bool opening = false) {
    for (const auto& f : kFiles) {
      if (f == kOpeningOnly && !opening) {
        EXPECT_FALSE(std::filesystem::exists(r.folder / (f + ".txt"))) << f;
        continue;
      }
      ASSERT_TRUE(std::filesystem::exists(r.folder / (f + ".txt"))) << f;
      const auto path = std::filesystem::path(QUIRANA_TEST_DATA) / "contabil_divida_depositos" / folder / (f + ".txt");
      const std::string want = std::filesystem::exists(path) ? testing::readFile(path) : std::string();
      EXPECT_EQ(r.file(f + ".txt"), want) << folder << "/" << f;
    }
  }

  std::unique_ptr<testing::Installation> inst_;
  std::filesystem::path lawFile_;
};

const std::string kDebtScreen = "MÓDULO CONTAS - CADASTRO DE DÍVIDA FUNDADA (DÍVIDA CÓDIGO 3) ";
const std::string kAllowanceScreen = "MÓDULO CONTAS - LIQUIDAÇÃO - \r (EMPENHO Nº 22131 E LIQUIDAÇÃO Nº 1)";

TEST_F(ContabilDividaDepositos, March) {
  auto r = run(3);
  ASSERT_EQ(r->result, generator::RunResult::WithErrors);
  expectPackage(*r, "03");
  const std::vector<LogMessage> want = {
      {"Divida", 3, "Dados de Consolidação da Dívida não informado.", kDebtScreen},
      {"Divida", 3,
       "Data de Assinatura do Contrato não informado ou \ro Contrato informado na Divida não existe na tabela de "
       "Contratos.",
       kDebtScreen},
      {"Divida", 3, "Número de Contrato 99/2010 não existe na tabela de Contratos.", kDebtScreen},
      {"ConvenioXFonte", 2,
       "Origem da Fonte de Recurso vinculado ao Código de Aplicação do Convênio é diferente de 03 ou 09.",
       "MÓDULO RORUV - FONTES \r(CONVÊNIO Nº 2202, CÓDIGO DE APLICAÇÃO Nº 01-822, Origem Nº 01)"},
      {"ConvenioXFonte", 2,
       "Erro 603: Detalhamento da Fonte de Recurso vinculado ao Código de Aplicação do Convênio é diferente de 02.",
       "MÓDULO RORUV - FONTES \r(CONVÊNIO Nº 2202, CÓDIGO DE APLICAÇÃO Nº 01-822, Detalhamento Nº 01)"},
      {"DepositoRestituivelPassivo", 2,
       "A fonte para movimentos 1, 2 ou 3 - INSCRIÇÃO DE CONSIGNAÇÕES não pode ser diferente de 094.",
       "MÓDULO CONTAS - MANUTENÇÃO DE FICHAS\r(FICHA Nº 22105) "},
      {"Diaria", 2, "Código do IBGE não informado na Diária.", kAllowanceScreen},
      {"Diaria", 2, "Código do IBGE não informado na Diária.", kAllowanceScreen},
      {"Diaria", 2, "A data Fim da Diária não pode ser menor que a data Inicial.", kAllowanceScreen},
      {"Diaria", 2, "Ato de Concessão não informado como Documento Fiscal na liquidação.", kAllowanceScreen},
      {"Contrato", 3, "O Número Detalhado do Contrato possui caracter inválido.",
       "MÓDULO CONTAS - CADASTRO DE CONTRATOS\r (EMPENHO Nº 22142\r  CONTRATO Nº 13/2013)"},
  };
  EXPECT_EQ(testing::moduleLog(*inst_, "CON"), want);
  for (const char* f : {"Divida.txt", "ConvenioXFonte.txt", "DepositoRestituivelPassivo.txt", "Diaria.txt",
                        "EmpenhoXContrato.txt"})
    EXPECT_EQ(r->observer.closedRow(f)->picture, generator::FilePicture::Errors) << f;
  EXPECT_EQ(r->observer.closedRow("Convenio.txt")->picture, generator::FilePicture::Success);
  EXPECT_EQ(r->observer.closedRow("DespesaNaoEmpenhada.txt")->picture, generator::FilePicture::NoRecords);
}

// December: the amendment that only closes the agreement, the 2012
// agreement's situation and a transfer numbered with ten digits.
TEST_F(ContabilDividaDepositos, December) {
  auto r = run(12);
  expectPackage(*r, "12");
}

// The opening package lists the federal agreements of the earlier years and
// the counterpart brought from them.
TEST_F(ContabilDividaDepositos, OpeningPackage) {
  auto r = run(1, true);
  expectPackage(*r, "00", true);
}

// The câmara sends its own reversal and its side of the transfer, never the
// prefeitura's.
TEST_F(ContabilDividaDepositos, TheCamaraSendsOnlyItsOwnMovements) {
  auto r = run(3, false, "002");
  expectPackage(*r, "03-camara");
}

// Without the allowance-law file the allowances cannot be sent: the file is
// left empty, marked with errors, and the person is told where to fill it.
TEST_F(ContabilDividaDepositos, AllowancesWithoutTheirLawFile) {
  std::filesystem::remove(lawFile_);
  auto r = testing::runPackage(*inst_, {.month = 3, .files = {"Diaria", "EmpenhoXContrato"}});
  EXPECT_EQ(r->file("Diaria.txt"), "");
  // A file without records keeps that picture; the run counts its error.
  EXPECT_EQ(r->observer.closedRow("Diaria.txt")->picture, generator::FilePicture::NoRecords);
  EXPECT_EQ(r->result, generator::RunResult::WithErrors);
  EXPECT_NE(r->file("EmpenhoXContrato.txt"), "");
  const std::string where = "Acesse o menu Cadastros> Orçamento Financeiro> Lei Diárias e informe os dados necessários.";
  ASSERT_FALSE(r->ui.shown.empty());
  EXPECT_EQ(r->ui.shown.front(), (Message{"Atenção", "Arquivo de Lei de Diárias não encontrado!\r" + where,
                                                   Icon::Warning}));
  const std::vector<LogMessage> logged = testing::moduleLog(*inst_, "CON");
  ASSERT_FALSE(logged.empty());
  EXPECT_EQ(logged.front(), (LogMessage{"Diaria", 0, "Arquivo de Lei de Diárias não encontrado!", where}));
}

// Texts longer than the court's keys and an earlier contract whose code has
// no "/" are cut or taken whole; they never stop the run.
TEST_F(ContabilDividaDepositos, LongCodesNeverStopTheRun) {
  auto& db = inst_->db();
  db.execute("UPDATE CADDIVIDA_FUNDADA SET NUMDOC = '45/2011-REFINANCIADO', LEI = '12345678901/2010' WHERE CODIGO = 1");
  db.execute("INSERT INTO CONTRATOS (CODIGO, ANO, EMPRESA, CONTRATONUM) VALUES ('77', 2012, 1, '77')");
  db.execute("UPDATE DESPES SET CONTRATO = '77' WHERE PKEMP = 22141");
  auto r = testing::runPackage(*inst_, {.month = 3, .files = {"Divida", "EmpenhoXContrato"}});
  ASSERT_EQ(r->result, generator::RunResult::WithErrors);
  // The debt still finds its contract by the first seven characters; its law
  // number has no act.
  const std::string divida = r->file("Divida.txt");
  EXPECT_EQ(divida.substr(0, divida.find('\n') + 1),
            "3101|000000001|2013|1|2|01|03||0001234-55|2011-06-01|FINANCIAMENTO DE M\xC1QUINAS - BANCO D'OESTE|"
            "2011-05-10|45/2011-REFINANCIADO|0000000080000.00|0060|0020|\r\n");
  EXPECT_NE(r->file("EmpenhoXContrato.txt").find("3101|000022141|2013|3101|1|1|77|2012|76123456000100|\r\n"),
            std::string::npos);
}

// The court's code tables of the two record checks that the writers reach
// only through rows the queries already filter, and a contract number with
// a quote and beyond the column's width reaching its query as a parameter.
TEST_F(ContabilDividaDepositos, RecordChecks) {
  auto& db = inst_->db();
  ErrorLog log;
  TMSG::LogTarget target(log);
  for (const char* esfera : {"E", "M", "X", "F"}) {
    db::Dataset ok = db.query(std::string("SELECT '7' AS CONVENIO, '") + esfera + "' AS TIPOESFERA FROM RDB$DATABASE");
    EXPECT_FALSE(TMSG::Convenio_MSG(ok)) << esfera;
  }
  db::Dataset wrong = db.query("SELECT '7' AS CONVENIO, CAST(NULL AS CHAR(1)) AS TIPOESFERA FROM RDB$DATABASE");
  EXPECT_TRUE(TMSG::Convenio_MSG(wrong));

  db::Dataset debt = db.query(
      "SELECT 9 AS IDDIVIDA, CAST(? AS VARCHAR(30)) AS NRCONTRATO, '1' AS TIPO_ORIGEM, '1' AS TIPO_NATUR, "
      "'01' AS TIPO_GRUPO, '01' AS TIPO_DIVIDA, DATE '2013-01-02' AS DTASSI FROM RDB$DATABASE",
      {db::Value(std::string("D'OESTE 2013/000000000000001"))});
  EXPECT_TRUE(TMSG::Divida_MSG(debt, db));

  db::Dataset deposit = db.query("SELECT '2' AS TIPO_DEPOSRESTITU, '001' AS FONTE, 1 AS FICHA FROM RDB$DATABASE");
  EXPECT_FALSE(TMSG::DepositoRestituivelPassivo_MSG(deposit));
  db::Dataset contract = db.query("SELECT 5 AS NEMPG, '1/2013' AS CONTRATO, '  ' AS CONTRATONUM FROM RDB$DATABASE");
  EXPECT_TRUE(TMSG::EmpenhoXContrato_MSG(contract));

  const std::vector<LogMessage> want = {
      {"Convenio", 1, "ERRO 575: Tipo de Esfera não informado ou não existe na tabela padrão TipoEsferaGoverno do TCE. ",
       "MÓDULO CONTAS - CADASTRO DE CONVÊNIO (CONVÊNIO Nº 7)"},
      {"Divida", 1, "Número de Contrato D'OESTE 2013/000000000000001 não existe na tabela de Contratos.",
       "MÓDULO CONTAS - CADASTRO DE DÍVIDA FUNDADA (DÍVIDA CÓDIGO 9) "},
      {"Contrato", 1, "O Número Detalhado do Contrato não pode ser vazio.",
       "MÓDULO CONTAS - CADASTRO DE CONTRATOS\r (EMPENHO Nº 5\r  CONTRATO Nº 1/2013)"},
  };
  EXPECT_EQ(messages(log), want);
}

}  // namespace
}  // namespace quirana
