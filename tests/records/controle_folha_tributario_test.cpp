// The Controle Interno, Folha de Pagamento and Tributário files: the demo's
// vehicles, fuel and tax collection of the first quarter of 2013 with the
// stock balances of a fixture procedure, and the demo's payroll of March
// 2014 (the court asks for the payroll files from 2014).
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "database/schema.hpp"
#include "sequencing/sequence_run.hpp"
#include "support/package_run.hpp"
#include "support/recording_wait.hpp"

namespace quirana {
namespace {

using generator::FilePicture;
using generator::RunResult;
using testing::readFile;
using testing::runPackage;

const std::filesystem::path kData = std::filesystem::path(QUIRANA_TEST_DATA) / "controle_folha_tributario";

const std::vector<std::string> kControle = {"HodometroHorimetro", "ConsumoCombustivel", "EntradaExtraCombustivel",
                                            "SaidaExtraCombustivel", "EstoqueCombustivel"};
const std::vector<std::string> kFolha = {"FolhaXEmpenho", "FolhaXPagamento", "PrevidenciaXEmpenho"};
const std::vector<std::string> kTributario = {"DiarioArrecadacao", "EstornoDiarioArrecadacao"};

std::vector<std::string> allFiles() { return joined<std::string>({kControle, kFolha, kTributario}); }

using Message = testing::LogMessage;

// Every file against its expected bytes in `folder`; a file without an
// expected one must be empty.
void expectFiles(const testing::PackageRun& run, const std::string& folder, const std::vector<std::string>& files) {
  for (const std::string& f : files) {
    const std::filesystem::path expected = kData / folder / (f + ".txt");
    EXPECT_EQ(run.file(f + ".txt"), std::filesystem::exists(expected) ? readFile(expected) : "") << folder << "/" << f;
  }
}

// The files of a module that the run listed.
std::vector<std::string> listed(const testing::PackageRun& run, const std::string& module) {
  std::vector<std::string> files;
  for (const auto& row : run.observer.added)
    if (row.module == module) files.push_back(row.ARQ);
  return files;
}

const std::string kTruck = "(PLACA Nº AQT4B56, DESCRIÇÃO CARGO 1719 BASCULANTE)";
const Message kTruckBackwards{"HodometroHorimetro", 2,
                              "Leitura final do hodômetro/horímetro (120030) menor que a leitura inicial (120300).",
                              "MÓDULO COMPRAS - REQUISIÇÕES (KM) E CADASTRO DE VEÍCULOS (KM INICIAL). \r" + kTruck};

// The municipality with the demo rows of these modules, and the fixture's
// stock procedure, fuel products, a vehicle registered without initial KM
// and the câmara's collection.
class ControleTributario : public ::testing::Test {
 protected:
  void SetUp() override {
    inst_.db().executeScript(schemaFile("demo/qorn2013.sql"));
    inst_.db().executeScript(schemaFile("demo/qorn2013_controle_folha_tributario.sql"));
    inst_.db().executeScript(readFile(kData / "fixture.sql"));
  }

  testing::Installation inst_;
};

TEST_F(ControleTributario, FirstQuarter) {
  const std::vector<std::string> files = joined<std::string>({kControle, kTributario});
  for (int month = 1; month <= 3; ++month) {
    SCOPED_TRACE(month);
    const auto run = runPackage(inst_, {.month = month, .files = files});
    EXPECT_EQ(run->result, month == 3 ? RunResult::WithErrors : RunResult::Success);
    expectFiles(*run, "0" + std::to_string(month), files);
    for (const char* empty : {"EntradaExtraCombustivel.txt", "SaidaExtraCombustivel.txt"})
      EXPECT_EQ(run->observer.closedRow(empty)->picture, FilePicture::NoRecords);
    EXPECT_EQ(testing::moduleLog(inst_, "INT"),
              month == 3 ? std::vector<Message>{kTruckBackwards} : std::vector<Message>{});
    EXPECT_EQ(testing::moduleLog(inst_, "TRB"), std::vector<Message>{});
  }
}

// Before 2014 the payroll files are neither created nor listed.
TEST_F(ControleTributario, PayrollOnlyFrom2014) {
  const auto run = runPackage(inst_, {.month = 3, .files = kFolha});
  EXPECT_EQ(run->result, RunResult::Success);
  EXPECT_EQ(listed(*run, "Folha de Pagamento"), std::vector<std::string>{});
  for (const std::string& f : kFolha) EXPECT_FALSE(std::filesystem::exists(run->folder / (f + ".txt"))) << f;
}

// Without any fuel product the stock file still has its seven lines, with
// zero balances and no category, and reads as a file without records.
TEST(EstoqueCombustivel, WithoutFuelProducts) {
  testing::Installation inst;
  inst.db().executeScript(schemaFile("demo/qorn2013.sql"));
  const auto run = runPackage(inst, {.month = 2, .files = {"EstoqueCombustivel"}});
  EXPECT_EQ(run->file("EstoqueCombustivel.txt"), readFile(kData / "sem-combustivel" / "EstoqueCombustivel.txt"));
  EXPECT_EQ(run->observer.closedRow("EstoqueCombustivel.txt")->picture, FilePicture::NoRecords);
}

// The demo's March writes every file of the fleet and tax modules, the one
// check that fails is the truck's, and a second run writes the same bytes.
TEST(ControleFolhaTributario, DemoOfMarch) {
  testing::Installation inst(true);
  const auto first = runPackage(inst, {.month = 3, .files = allFiles()});
  const std::set<std::string> empty = {"EntradaExtraCombustivel", "SaidaExtraCombustivel"};
  for (const std::string& f : joined<std::string>({kControle, kTributario})) {
    SCOPED_TRACE(f);
    const generator::FileRow* row = first->observer.closedRow(f + ".txt");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->picture, empty.count(f)              ? FilePicture::NoRecords
                            : f == "HodometroHorimetro" ? FilePicture::Errors
                                                        : FilePicture::Success);
  }
  EXPECT_EQ(listed(*first, "Folha de Pagamento"), std::vector<std::string>{});
  EXPECT_EQ(testing::moduleLog(inst, "INT"), std::vector<Message>{kTruckBackwards});

  const auto second = runPackage(inst, {.month = 3, .files = allFiles()});
  for (const std::string& f : joined<std::string>({kControle, kTributario}))
    EXPECT_EQ(second->file(f + ".txt"), first->file(f + ".txt")) << f;
}

// The demo's fuel and collection rows are what the chronological numbering
// makes of its requisitions and receipts: numbering the quarter again
// changes none of them.
TEST(ControleFolhaTributario, DemoRowsAreTheirNumbering) {
  testing::Installation inst(true);
  const auto rows = [&] {
    std::string all;
    for (const char* table : {"PR_CONSUMOCOMBUSTIVEL", "PR_DIARIOARRECADACAO", "PR_ESTORNODIARIOARRECADACAO"}) {
      const db::Dataset d = inst.db().query(std::string("SELECT * FROM ") + table + " ORDER BY IDPESSOA, CODIGO");
      for (size_t r = 0; r < d.size(); ++r) {
        all += table;
        for (size_t c = 0; c < d.columns().size(); ++c) all += "|" + d.at(r, c).asString();
        all += "\n";
      }
    }
    return all;
  };
  const std::string demo = rows();
  RecordingUserInterface ui;
  testing::RecordingWait wait;
  for (int month = 1; month <= 3; ++month)
    EXPECT_EQ(sequencing::SequenceRun(inst.dm(), ui, wait).execute({"1", month, {"27", "28", "29"}}),
              sequencing::SequenceResult::Success)
        << month;
  EXPECT_EQ(rows(), demo);
}

// The demo's payroll of March 2014: salaries, their payments (February's
// paid late among them) and the employer contributions by regime; the
// câmara's payroll stays out. A second run writes the same bytes.
TEST(Folha, DemoOfMarch2014) {
  testing::Installation inst(true, 2014);
  const auto first = runPackage(inst, {.month = 3, .files = kFolha});
  EXPECT_EQ(first->result, RunResult::Success);
  expectFiles(*first, "2014-03", kFolha);
  EXPECT_EQ(listed(*first, "Folha de Pagamento"),
            (std::vector<std::string>{"FolhaXEmpenho.txt", "FolhaXPagamento.txt", "PrevidenciaXEmpenho.txt"}));
  const auto second = runPackage(inst, {.month = 3, .files = kFolha});
  expectFiles(*second, "2014-03", kFolha);
}

}  // namespace
}  // namespace quirana
