// The Licitações files on the demo municipality's procurements: the regular
// package of March, the resend packages of March and April, the opening
// package and the chamber's own procurement.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "common/text.hpp"
#include "database/schema.hpp"
#include "support/package_run.hpp"

namespace quirana {
namespace {

using generator::FilePicture;
using generator::RunResult;

const std::filesystem::path kData = std::filesystem::path(QUIRANA_TEST_DATA) / "licitacoes";

const std::vector<std::string> kFiles = {"SituacaoLicitacao",
                                         "DescarteLicitacao",
                                         "LicitacaoXFuncionalProgramatica",
                                         "MapaEditalLicitacao",
                                         "PublicacaoEditalLicitacao",
                                         "PublicacaoEditalLicitacaoMural",
                                         "ParticipanteLicitacao",
                                         "ConvidadoLicitacao",
                                         "SituacaoParticipanteLicitacao",
                                         "ParecerLicitacao",
                                         "QuadroSocietario",
                                         "PropostaLicitacao",
                                         "LicitacaoXConvenio",
                                         "LicitacaoXAcao",
                                         "VencedorLicitacao",
                                         "CancelamentoVencedorLicitacao",
                                         "Certidao",
                                         "ComponenteComissaoLicitacao",
                                         "LicitacaoXConvenioSIT"};

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

using Message = testing::LogMessage;

std::vector<Message> procurementLog(testing::Installation& inst) { return testing::moduleLog(inst, "LIC"); }

// "file line field" of every finding of the package check.
std::vector<std::string> layoutFindings(const std::filesystem::path& folder) {
  std::vector<std::string> out;
  for (const records::PackageFile& f : records::checkPackage(folder).files)
    for (const LayoutFinding& finding : f.check.findings)
      out.push_back(f.name + " " + std::to_string(finding.line) + " " + std::to_string(finding.field));
  return out;
}

const std::string kCadastro = "MÓDULO COMPRAS - CADASTRO DE LICITAÇÃO \r (LICITAÇÃO Nº ";
const std::string kParecer = "MÓDULO COMPRAS - CADASTRO DE PARECER DE LICITAÇÃO \r (LICITAÇÃO Nº ";
const std::string kPublicacao = "MÓDULO COMPRAS - CADASTRO DE PUBLICAÇÃO DA LICITAÇÃO. \r";
const std::string kSemDocumento = "Campo Documento do Responsável (Parecer da Licitação) não foi informado.";
const Message kLoteNaoNumerico = {"VencedorLicitacao", 1, "CAMPO \"NÚMERO DO LOTE\" NÃO PODE SER DIFERENTE DE NÚMERO",
                                  "MÓDULO COMPRAS - CADASTRO DE LICITAÇÕES \r(LICITAÇÃO Nº 000082013\r MODALIDADE "
                                  "TOMADA DE PREÇOS)"};

struct Case {
  std::string name;  // folder of the expected files
  std::string entidade;
  int month;
  bool REENVIO = false;
  bool Abertura = false;
  std::vector<std::string> files = kFiles;
  RunResult result = RunResult::WithErrors;
  std::vector<Message> messages;
  // The lot that is no number reaches the files that write it as it is.
  std::vector<std::string> findings;
};

// The demo's registers and procurements, with the rows of extras.sql.
class Licitacoes : public ::testing::Test {
 protected:
  void SetUp() override {
    inst_ = std::make_unique<testing::Installation>(false);
    for (const char* script : {"demo/qorn2013.sql", "demo/qorn2013_cadastros.sql", "demo/qorn2013_creditos.sql",
                               "demo/qorn2013_licitacoes.sql"})
      inst_->db().executeScript(schemaFile(script));
    inst_->db().executeScript(readFile(kData / "extras.sql"));
  }

  std::unique_ptr<testing::Installation> inst_;
};

TEST_F(Licitacoes, RegularResendAndOpeningPackages) {
  const std::vector<Case> cases = {
      // March resends the exemption of February, which is all the files
      // read, but the discarded number, the SIT agreements and the trading
      // sessions' participants still follow the month. First, so that no
      // certificate file of the regular package lies in the month's folder.
      {.name = "reenvio-03", .entidade = "001", .month = 3, .REENVIO = true, .result = RunResult::Success},
      {.name = "03",
       .entidade = "001",
       .month = 3,
       .messages =
           {{"SituacaoLicitacao", 2, kSemDocumento, kParecer + "000022013 MODALIDADE TOMADA DE PREÇOS)"},
            {"SituacaoLicitacao", 5, "Situação da Licitação é 2,3,4 ou 5, portanto, o motivo não pode ser vazio.",
             kParecer + "000052013 MODALIDADE CONVITE)"},
            {"SituacaoLicitacao", 6, "Data da realização não foi informado.",
             kCadastro + "000062013 MODALIDADE DISPENSA DE LICITAÇÃO)"},
            {"SituacaoLicitacao", 6, kSemDocumento, kParecer + "000062013 MODALIDADE DISPENSA DE LICITAÇÃO)"},
            {"SituacaoLicitacao", 8, kSemDocumento, kParecer + "000092013 MODALIDADE CONCORRÊNCIA)"},
            {"LicitacaoXFuncionalProgramatica", 3, "Licitação sem ficha vinculada.",
             kCadastro + "000042013 MODALIDADE CONCORRÊNCIA PÚBLICA)"},
            {"MapaEditalLicitacao", 1,
             "ERRO 891: Tipo de unidade de medida não informado ou não existe na tabela padrão do TCE. ",
             "MÓDULO COMPRAS - CADASTRO DE UNIDADE DE MEDIDA \r (LICITAÇÃO Nº 000012013 MODALIDADE CONVITE)"},
            {"PublicacaoEditalLicitacao", 4, "Fornecedor ou Tipo de Documento não foi informado.",
             kPublicacao +
                 "Verifique se o fornecedor foi informado na licitação ou se o tipo de documento não foi informado no "
                 "cadastro do fornecedor. \r(LICITAÇÃO Nº 000022013 MODALIDADE TOMADA DE PREÇOS)"},
            {"PublicacaoEditalLicitacao", 4, "CPF/CNPJ não informado.",
             kPublicacao +
                 "Verifique se o fornecedor foi informado na licitação ou se o CNPJ não foi informado no cadastro do "
                 "fornecedor. \r(LICITAÇÃO Nº 000022013 MODALIDADE TOMADA DE PREÇOS)"},
            {"PublicacaoEditalLicitacaoMural", 2, "A data de publicação do edital não pode ser vazia.",
             kPublicacao + "Verifique a data de publicação no cadastro de publicações. \r(LICITAÇÃO Nº 000032013 "
                           "MODALIDADE PREGÃO PRESENCIAL)"},
            {"ComponenteComissaoLicitacao", 1,
             "O código de controle do ato de designação da comissão de licitações não foi importado no cadastro de "
             "Leis e Atos do TCE PR\r ou não foi informado no cadastro da licitação.",
             "MÓDULO TCE PR - CADASTRO DE LEIS E ATOS \rMÓDULO COMPRAS - CADASTRO DE LICITAÇÕES (LICITAÇÃO Nº "
             "000032013 MODALIDADE PREGÃO PRESENCIAL)"}}},
      // April's marked price survey has a lot that is no number: the
      // winners' file stays empty and the package is not sound.
      {.name = "reenvio-04",
       .entidade = "001",
       .month = 4,
       .REENVIO = true,
       .messages = {{"SituacaoLicitacao", 1, kSemDocumento, kParecer + "000082013 MODALIDADE TOMADA DE PREÇOS)"},
                    kLoteNaoNumerico},
       .findings = {"MapaEditalLicitacao.txt 1 5", "PropostaLicitacao.txt 1 5"}},
      // The opening package sends the open procurement of 2012 alone.
      {.name = "abertura",
       .entidade = "001",
       .month = 1,
       .Abertura = true,
       .files = {"SituacaoLicitacao"},
       .messages = {{"SituacaoLicitacao", 1, kSemDocumento, kParecer + "000442012 MODALIDADE TOMADA DE PREÇOS)"}}},
      // The chamber sees its own invitation only, and every supplier's
      // certificates.
      {.name = "002-03",
       .entidade = "002",
       .month = 3,
       .messages = {{"SituacaoLicitacao", 1, kSemDocumento, kParecer + "000012013 MODALIDADE CONVITE)"}}},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The package check runs below, where the known findings are told apart.
    const auto run = testing::runPackage(*inst_, {.entidade = c.entidade,
                                                  .month = c.month,
                                                  .files = c.files,
                                                  .REENVIO = c.REENVIO,
                                                  .Abertura = c.Abertura,
                                                  .writers = &records::writerTable()});
    EXPECT_EQ(run->result, c.result);
    for (const std::string& file : c.files) {
      SCOPED_TRACE(file);
      const generator::FileRow* row = run->observer.closedRow(file + ".txt");
      if (file == "Certidao" && c.REENVIO) {
        // Certificates belong to the regular package: no file, no row.
        EXPECT_FALSE(std::filesystem::exists(run->folder / "Certidao.txt"));
        EXPECT_EQ(row, nullptr);
        continue;
      }
      ASSERT_NE(row, nullptr);
      const auto expected = kData / c.name / (file + ".txt");
      const std::string want = std::filesystem::exists(expected) ? readFile(expected) : std::string();
      EXPECT_EQ(run->file(file + ".txt"), want);
      if (want.empty()) {
        EXPECT_EQ(row->picture, FilePicture::NoRecords);
      }
    }
    EXPECT_EQ(procurementLog(*inst_), c.messages);
    EXPECT_EQ(layoutFindings(run->folder), c.findings);
  }
}

// The winners' file of a month whose lots are all numbers is written; one
// lot that is no number keeps it empty, closed with errors.
TEST_F(Licitacoes, WinnersNeedNumericLots) {
  const auto march = testing::runPackage(*inst_, {.month = 3, .files = {"VencedorLicitacao"}});
  EXPECT_EQ(march->result, RunResult::Success);
  EXPECT_EQ(march->file("VencedorLicitacao.txt"), readFile(kData / "03" / "VencedorLicitacao.txt"));

  inst_->db().execute("UPDATE CADPROLIC SET LOTELIC = '2 A' WHERE NUMLIC = 103 AND ITEM = 3");
  const auto broken = testing::runPackage(*inst_, {.month = 3, .files = {"VencedorLicitacao"}});
  EXPECT_EQ(broken->result, RunResult::WithErrors);
  EXPECT_EQ(broken->file("VencedorLicitacao.txt"), "");
  const generator::FileRow* row = broken->observer.closedRow("VencedorLicitacao.txt");
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->picture, FilePicture::NoRecords);
  EXPECT_EQ(procurementLog(*inst_),
            (std::vector<Message>{{"VencedorLicitacao", 9, "CAMPO \"NÚMERO DO LOTE\" NÃO PODE SER DIFERENTE DE NÚMERO",
                                   "MÓDULO COMPRAS - CADASTRO DE LICITAÇÕES \r(LICITAÇÃO Nº 000032013\r MODALIDADE "
                                   "PREGÃO PRESENCIAL)"}}));
}

// Without the act of scope 57 the discarded number goes with an empty act
// code, never another act's.
TEST_F(Licitacoes, DiscardWithoutItsActWritesAnEmptyCode) {
  inst_->db().execute("UPDATE PR_LEIATO SET EXCLUIDO_SIMAM = 'S' WHERE CODIGO = 30");
  const auto run = testing::runPackage(*inst_, {.month = 3, .files = {"DescarteLicitacao"}});
  EXPECT_EQ(run->result, RunResult::Success);
  EXPECT_EQ(cp1252ToUtf8(run->file("DescarteLicitacao.txt")),
            "3101|6|2013|7||NÚMERO DESCARTADO: PROCESSO ABERTO EM DUPLICIDADE|\r\n");
}

}  // namespace
}  // namespace quirana
