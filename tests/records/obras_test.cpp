// The Obras Públicas files on the demo municipality's works, with the rows
// of extras.sql: the regular package of March and the opening package,
// whose renumbering of the works of earlier years gives the same numbers
// when it runs again.
#include <gtest/gtest.h>

#include "common/text.hpp"
#include "database/schema.hpp"
#include "generator/ledger_preparation.hpp"
#include "support/package_run.hpp"
#include "support/recording_wait.hpp"

namespace quirana {
namespace {

using generator::FilePicture;
using generator::RunResult;
using testing::LogMessage;
using testing::readFile;

const std::filesystem::path kData = std::filesystem::path(QUIRANA_TEST_DATA) / "obras";

const std::vector<std::string> kFiles = {"EmpenhoXIntervencao",
                                         "AssociacaoLocalidadeAnterior",
                                         "AssociacaoIntervencaoAnterior",
                                         "Intervencao",
                                         "IntervencaoXBem",
                                         "ResponsabilidadeTecnica",
                                         "PlanilhaOrcamento",
                                         "MatriculaINSS",
                                         "CancelamentoMatriculaINSS",
                                         "CNDObra",
                                         "Acompanhamento",
                                         "Medicao",
                                         "PlanilhaExecucaoIndiretaContrato",
                                         "PlanilhaExecucaoIndiretaAditivo",
                                         "ExecucaoIndiretaContrato",
                                         "ExecucaoIndiretaAditivo",
                                         "Paralisacao",
                                         "DocumentoAcompanhamento",
                                         "AcaoXIntervencao"};

const std::vector<std::string> kOpeningOnly = {"AssociacaoLocalidadeAnterior", "AssociacaoIntervencaoAnterior"};

class Obras : public ::testing::Test {
 protected:
  void SetUp() override {
    inst_ = std::make_unique<testing::Installation>(false);
    for (const char* script :
         {"demo/qorn2013.sql", "demo/qorn2013_cadastros.sql", "demo/qorn2013_creditos.sql", "demo/qorn2013_obras.sql"})
      inst_->db().executeScript(schemaFile(script));
    inst_->db().executeScript(readFile(kData / "extras.sql"));
  }

  // Every selected file against its expected file in `folder` (an empty
  // file when there is none); the opening package's own files only in it.
  void expectFiles(const testing::PackageRun& run, const std::string& folder, bool abertura) {
    for (const std::string& file : kFiles) {
      SCOPED_TRACE(file);
      const generator::FileRow* row = run.observer.closedRow(file + ".txt");
      const bool openingOnly = std::find(kOpeningOnly.begin(), kOpeningOnly.end(), file) != kOpeningOnly.end();
      if (openingOnly && !abertura) {
        EXPECT_FALSE(std::filesystem::exists(run.folder / (file + ".txt")));
        EXPECT_EQ(row, nullptr);
        continue;
      }
      ASSERT_NE(row, nullptr);
      const auto expected = kData / folder / (file + ".txt");
      const std::string want = std::filesystem::exists(expected) ? readFile(expected) : std::string();
      EXPECT_EQ(run.file(file + ".txt"), want);
      if (want.empty()) {
        EXPECT_EQ(row->picture, FilePicture::NoRecords);
      }
    }
  }

  std::string numbers() {
    const db::Dataset q = inst_->db().query("SELECT SEQUENCIAL, SEQ_ORDCRO FROM CADOBRA ORDER BY 1");
    std::string out;
    for (size_t r = 0; r < q.size(); ++r)
      out += q.at(r, "SEQUENCIAL").asString() + ":" + q.at(r, "SEQ_ORDCRO").asString() + " ";
    return out;
  }

  std::unique_ptr<testing::Installation> inst_;
};

const std::string kObras = "MÓDULO CONTAS - CADASTRO DE OBRAS\r (OBRA Nº ";
const std::string kFiscais = "MÓDULO CONTAS - CADASTRO DE OBRAS - FISCAIS \r (OBRA Nº ";

TEST_F(Obras, MarchPackage) {
  const auto run = testing::runPackage(*inst_, {.month = 3, .files = kFiles});
  EXPECT_EQ(run->result, RunResult::WithErrors);
  expectFiles(*run, "03", false);
  EXPECT_EQ(
      testing::moduleLog(*inst_, "OBR"),
      (std::vector<LogMessage>{
          {"Intervencao", 2, "Tipo da obra não informado.", "MÓDULO CONTAS - CADASTRO DE OBRAS \r (OBRA Nº 002/2013)"},
          {"Intervencao", 3, "Descrição da obra não informado.", kObras + "003/2013)"},
          {"Intervencao", 3, "Objeto da obra não informado.", kObras + "003/2013)"},
          {"Intervencao", 3, "Tipo da obra não informado.", "MÓDULO CONTAS - CADASTRO DE OBRAS \r (OBRA Nº 003/2013)"},
          {"ResponsabilidadeTecnica", 2, "CREA do Responsável não informado no cadastro de fiscais de Obra.",
           kFiscais + "002/2013)"},
          {"ResponsabilidadeTecnica", 3,
           "REGRA 5388: Para as obras do Tipo de Intervenção = 1 (Construção)\r é obrigatório informar o fiscal "
           "da obra.",
           kFiscais + "003/2013)"},
          {"Acompanhamento", 2, "CPF do fiscal não informado.",
           "Informe o código do fiscal no campo Fiscal(1) do Cadastro de Medição da Obras.\rMÓDULO CONTAS - "
           "CADASTRO DE OBRAS / MEDIÇÃO\r (OBRA Nº 001/2013)"}}));
  for (const char* file : {"Intervencao", "ResponsabilidadeTecnica", "Acompanhamento"})
    EXPECT_EQ(run->observer.closedRow(std::string(file) + ".txt")->picture, FilePicture::Errors) << file;
}

// A month whose construction work has its inspector: the technical
// responsibility file has no errors; when the inspector is not in the
// register, the work has no line and the check speaks for the empty file.
TEST_F(Obras, TechnicalResponsibilityCheckRunsWithoutLines) {
  inst_->db().execute("UPDATE CADOBRA SET DATA = '2013-05-10' WHERE SEQUENCIAL = 2601");
  const auto may = testing::runPackage(*inst_, {.month = 5, .files = {"ResponsabilidadeTecnica"}});
  EXPECT_EQ(may->result, RunResult::Success);
  EXPECT_EQ(cp1252ToUtf8(may->file("ResponsabilidadeTecnica.txt")), "3101|0002|2013|2|45612378017|1|12345678|5|\r\n");

  inst_->db().execute("DELETE FROM CADOBRAFISCAL WHERE NUMOBRA = 2601");
  inst_->db().execute("INSERT INTO CADOBRAFISCAL (NUMOBRA, NUMFISCAL, ART) VALUES (2601, 999, '1')");
  const auto missing = testing::runPackage(*inst_, {.month = 5, .files = {"ResponsabilidadeTecnica"}});
  EXPECT_EQ(missing->result, RunResult::WithErrors);
  EXPECT_EQ(missing->file("ResponsabilidadeTecnica.txt"), "");
  // The picture of a file without records goes first; the run counts the errors.
  EXPECT_EQ(missing->observer.closedRow("ResponsabilidadeTecnica.txt")->picture, FilePicture::NoRecords);
  EXPECT_EQ(testing::moduleLog(*inst_, "OBR"),
            (std::vector<LogMessage>{{"ResponsabilidadeTecnica", 1,
                                      "REGRA 5388: Para as obras do Tipo de Intervenção = 1 (Construção)\r é "
                                      "obrigatório informar o fiscal da obra.",
                                      kFiscais + "001/2013)"}}));
}

// The works begun before 2013 are numbered from 1 within their start year
// in the order of their keys, whatever number they had; a second opening
// package finds them numbered and writes the same files.
TEST_F(Obras, OpeningPackageNumbersTheEarlierWorks) {
  const std::string before = numbers();
  EXPECT_EQ(before, "2589: 2590: 2591:7 2601:2 2602:3 2693:4 2694:1 ");
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    const auto run = testing::runPackage(*inst_, {.month = 1, .files = kFiles, .Abertura = true});
    EXPECT_EQ(run->result, RunResult::WithErrors);
    expectFiles(*run, "abertura", true);
    EXPECT_EQ(numbers(), "2589:1 2590:2 2591:1 2601:2 2602:3 2693:4 2694:1 ");
    EXPECT_EQ(testing::moduleLog(*inst_, "OBR"),
              (std::vector<LogMessage>{{"AssociacaoIntervencaoAnterior", 1,
                                        "Número da intervenção da obra anterior a 2013 não informado.",
                                        kObras + "022/2011)"}}));
  }
  // The numbering shows the wait window with a step per work.
  testing::RecordingWait wait;
  EXPECT_EQ(generator::NUMERA_OBRAS_ANTERIORES(inst_->db(), "3101", "2013", &wait), 3u);
  const std::string title = "Aguarde: Atualizando sequência de dados para a remessa de Abertura de Exercício.";
  EXPECT_EQ(wait.calls, (std::vector<std::string>{"open " + title + " Intervenção Anterior. 0", "close",
                                                  "open " + title + " Intervenção Anterior. 3", "advance", "advance",
                                                  "advance", "close"}));
}

}  // namespace
}  // namespace quirana
