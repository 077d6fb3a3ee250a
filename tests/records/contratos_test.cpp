// The Contratos files on the demo municipality's contracts of March 2013:
// every file against its expected bytes, the inconsistency log, and a
// second run that writes the same files.
#include <gtest/gtest.h>

#include "database/schema.hpp"
#include "support/package_run.hpp"

namespace quirana {
namespace {

using generator::FilePicture;
using generator::RunResult;
using testing::LogMessage;
using testing::readFile;

const std::filesystem::path kData = std::filesystem::path(QUIRANA_TEST_DATA) / "contratos";

const std::vector<std::string> kFiles = {"Contrato",
                                         "ContratoXConvenio",
                                         "ParteContrato",
                                         "ValorContratado",
                                         "RecursoOrcamentarioContrato",
                                         "ContratoXLicitacao",
                                         "NumeroAditivoContrato",
                                         "AditivoContrato",
                                         "AditivoValorContrato",
                                         "AditivoPrazoContrato",
                                         "AditivoCessaoContrato",
                                         "AditivoSubContratacao",
                                         "AditivoRescisaoContrato",
                                         "AditivoRedimensionamentoContrato",
                                         "OutroAditivoContrato",
                                         "PublicacaoContrato",
                                         "PublicacaoAditivoContrato",
                                         "ContratoXConvenioSIT"};

class Contratos : public ::testing::Test {
 protected:
  void SetUp() override {
    inst_ = std::make_unique<testing::Installation>(false);
    for (const char* script : {"demo/qorn2013.sql", "demo/qorn2013_cadastros.sql", "demo/qorn2013_creditos.sql",
                               "demo/qorn2013_licitacoes.sql", "demo/qorn2013_contratos.sql"})
      inst_->db().executeScript(schemaFile(script));
  }

  std::unique_ptr<testing::Installation> inst_;
};

const std::string kCadastro = "MÓDULO CONTAS - CADASTRO DE CONTRATOS\r (CONTRATO Nº ";
const std::string kSemParte =
    "A combinação entre o Tipo e Número do Documento da Parte não existe na tabela de Pessoas";

TEST_F(Contratos, MarchPackageTwice) {
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    const auto run = testing::runPackage(*inst_, {.month = 3, .files = kFiles});
    EXPECT_EQ(run->result, RunResult::WithErrors);
    for (const std::string& file : kFiles) {
      SCOPED_TRACE(file);
      const generator::FileRow* row = run->observer.closedRow(file + ".txt");
      ASSERT_NE(row, nullptr);
      const auto expected = kData / "03" / (file + ".txt");
      const std::string want = std::filesystem::exists(expected) ? readFile(expected) : std::string();
      EXPECT_EQ(run->file(file + ".txt"), want);
      if (want.empty()) {
        EXPECT_EQ(row->picture, FilePicture::NoRecords);
      }
    }
    // The blank number, the minute numbered with its year and without
    // regime, the contractors missing from the people register, the
    // addendum of a contractor without document (in two files) and the
    // publications without organ.
    EXPECT_EQ(testing::moduleLog(*inst_, "CTR"),
              (std::vector<LogMessage>{
                  {"Contrato", 1, "O Número Detalhado do Contrato não pode ser vazio.", kCadastro + "24)"},
                  {"Contrato", 4, "O Número Detalhado do Contrato possui caracter inválido.", kCadastro + "22)"},
                  {"Contrato", 4, "O campo Regime de Execução não foi informado.", kCadastro + "22)"},
                  {"ParteContrato", 13, kSemParte, kCadastro + "24/2013)\r (DOCUMENTO Nº )"},
                  {"ParteContrato", 16, kSemParte, kCadastro + "35/2012)\r (DOCUMENTO Nº 34567890000117)"},
                  {"AditivoContrato", 4, "CPF do Assinante não informado.", kCadastro + "24/2013)"},
                  {"AditivoContrato", 2, "CPF do Assinante não informado.", kCadastro + "24/2013)"},
                  {"PublicacaoContrato", 3, "Contrato não possui o Órgão Oficial informado.", kCadastro + "21)"},
                  {"PublicacaoAditivoContrato", 6, "Aditivo de Contrato não possui o Órgão Oficial informado.",
                   "MÓDULO CONTAS - CADASTRO DE CONTRATOS - ABA ADITAMENTOS \r (CONTRATO Nº 20)"}}));
    for (const char* file : {"Contrato", "ParteContrato", "AditivoContrato", "AditivoPrazoContrato",
                             "PublicacaoContrato", "PublicacaoAditivoContrato"})
      EXPECT_EQ(run->observer.closedRow(std::string(file) + ".txt")->picture, FilePicture::Errors) << file;
  }
}

// Product codes the queries would otherwise choke on: a contract of an
// earlier year whose code has no "/" keeps its whole code as its number,
// and so does a term without one; a supply code that is no number is no
// supply.
TEST_F(Contratos, ProductCodesThatDoNotFailTheRun) {
  inst_->db().execute(
      "INSERT INTO CONTRATOS (CODIGO, ANO, ATAREGPRECO, CODIF, CONTRATONUM, DTASSI, EMPRESA, REGEXE, VALCON) "
      "VALUES ('88', 2011, 'N', 2702, '88-B', '2011-05-02', 1, '1', 1000.00)");
  inst_->db().execute(
      "INSERT INTO CONTRATOSADITAMENTO (CONTRATO, TERMO, DTLAN, TIPOHIST) VALUES ('88', '4', "
      "'2013-03-15', '5 - PRORROGAÇÃO')");
  inst_->db().execute("UPDATE CONTRATOS SET TIPOCO = 'X' WHERE CODIGO = '20/2013'");
  const auto run = testing::runPackage(*inst_, {.month = 3, .files = {"Contrato", "NumeroAditivoContrato"}});
  EXPECT_EQ(run->result, RunResult::WithErrors);
  EXPECT_NE(run->file("NumeroAditivoContrato.txt").find("3101|4|2013|1|1|88|2011|76123456000100|\r\n"),
            std::string::npos);
  EXPECT_NE(run->file("Contrato.txt").find("|2013-12-31|2|S|N|N|1|1||1||0000000450000.00|\r\n"), std::string::npos);
}

}  // namespace
}  // namespace quirana
