// The daily package on the demo municipality: the first half of March, a
// range across the end of February, a range with nothing, January's
// registration files, the resend type and a cancel.
#include <gtest/gtest.h>

#include "daily/daily_package.hpp"
#include "support/package_run.hpp"

namespace quirana {
namespace {

using generator::FilePicture;
using generator::RunResult;
using testing::LogMessage;
using testing::readFile;

const std::filesystem::path kData = std::filesystem::path(QUIRANA_TEST_DATA);

Date day(int y, int m, int d) { return Date{y, m, d}; }

// Cancels the run when the file named starts.
class CancellingObserver : public testing::RecordingObserver {
 public:
  std::string at;
  generator::MonthlyRun* run = nullptr;
  void fileAdded(const generator::FileRow& row) override {
    RecordingObserver::fileAdded(row);
    if (row.ARQ == at) run->cancel();
  }
  void moduleEnded(const std::string& module, size_t inconsistencies) override {
    modules.emplace_back(module, inconsistencies);
  }
  std::vector<std::pair<std::string, size_t>> modules;
};

struct DailyRun {
  RunResult result;
  std::filesystem::path folder;
  CancellingObserver observer;
  RecordingUserInterface ui;
  std::string file(const std::string& name) const { return readFile(folder / name); }
};

std::unique_ptr<DailyRun> runDaily(testing::Installation& inst, daily::DailyRequest request,
                                   const std::string& cancelAt = "") {
  auto run = std::make_unique<DailyRun>();
  run->folder = inst.folder() / ("diario-" + request.INI.toString().substr(0, 2) + request.INI.toString().substr(3, 2) +
                                 "-" + request.FIM.toString().substr(0, 2) + request.FIM.toString().substr(3, 2));
  std::filesystem::create_directories(run->folder);
  request.pasta = run->folder;
  generator::MonthlyRun monthly(inst.dm(), run->ui, run->observer, daily::dailyWriters());
  run->observer.at = cancelAt;
  run->observer.run = &monthly;
  run->result = monthly.execute(daily::runRequest(request));
  return run;
}

class DailyPackage : public ::testing::Test {
 protected:
  void SetUp() override { inst_ = std::make_unique<testing::Installation>(true); }
  std::unique_ptr<testing::Installation> inst_;
};

TEST(DailyTree, TwentySixItemsInFourSteps) {
  ASSERT_EQ(daily::dailyTree().size(), 26u);
  EXPECT_EQ(daily::dailyTree()[19].caption, "MÓDULO CONTÁBIL");
  EXPECT_EQ(daily::dailyTree()[25].file, "DescarteLicitacao");
  const auto& steps = daily::dailySteps();
  ASSERT_EQ(steps.size(), 4u);
  EXPECT_EQ(steps[0].writers.size(), 3u);
  EXPECT_EQ(steps[1].writers.size(), 14u);
  EXPECT_EQ(steps[2].writers, (std::vector<std::string>{"Empenho", "DetalheEmpenho"}));
  EXPECT_EQ(steps[3].logCode, "LIC");
  EXPECT_EQ(daily::dailyWriters().size(), 22u);
}

// Every file of the package, compared byte for byte; a file missing from
// the expected folder is expected empty. Every ticked file exists.
void expectFiles(const DailyRun& run, const std::filesystem::path& expected, const std::vector<std::string>& files) {
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    EXPECT_TRUE(std::filesystem::exists(run.folder / (file + ".txt")));
    const auto want = expected / (file + ".txt");
    EXPECT_EQ(run.file(file + ".txt"), std::filesystem::exists(want) ? readFile(want) : std::string());
  }
}

TEST_F(DailyPackage, FirstHalfOfMarch) {
  const auto run = runDaily(*inst_, {.entidade = "001", .INI = day(2013, 3, 1), .FIM = day(2013, 3, 15), .files = daily::dailyFiles()});
  EXPECT_EQ(run->result, RunResult::WithErrors);
  expectFiles(*run, kData / "03-01-15", daily::dailyFiles());
  ASSERT_FALSE(run->ui.shown.empty());
  EXPECT_EQ(run->ui.shown.back().text, "Arquivo gerado com erro! \rVerifique o relatório de Log de erros.");
  EXPECT_EQ(run->observer.modules.size(), 4u);
  const std::string resumo = readFile(run->folder / "RESUMO.log");
  EXPECT_NE(resumo.find("01/03/2013 a 15/03/2013"), std::string::npos);
}

// A range across the end of February reads the days of both months: the
// commitment 90, issued twice, is one line with its total; its second issue
// is for a unit without expense authoriser and a creditor outside the
// register of people, with a document that is no CPF. A range with nothing
// still writes every ticked file, empty.
TEST_F(DailyPackage, RangeAcrossMonthsAndRangeWithNothing) {
  inst_->db().executeScript(
      "INSERT INTO DESDIS (FICHA, EMPRESA, PODER, ORGAO, UNIDADE, EXTRA, FUNCAO, SUBFUNCAO, PROGRAMA, PROJATIV)"
      "  VALUES (47901, 1, '1', '09', '001', 'N', '04', '122', '0002', '2901');\n"
      "INSERT INTO DESFOR (CODIF, NOME, CODTIP, INSMF, UF) VALUES (47901, 'MARIA DAS DORES', 2, '123.456.789-00', 'PR');\n"
      "INSERT INTO DESPES (PKEMP, FICHA, NEMPG, DATAE, VADEM, SATUA, TPEM, CODIF, VINCODIGO, CATEGORIA, GRUPO,"
      " MODALIDADE, ELEMENTO, DESDOBRO, SUBDESDOBRO, PRODU)"
      "  VALUES (47901, 47001, 90, '2013-02-25', 700.00, 700.00, 'OR', 47001, '510', '3', '3', '90', '30', '01', '02',"
      " 'RESMAS DE PAPEL');\n"
      "INSERT INTO DESPES (PKEMP, FICHA, NEMPG, DATAE, VADEM, SATUA, TPEM, CODIF, VINCODIGO, CATEGORIA, GRUPO,"
      " MODALIDADE, ELEMENTO, DESDOBRO, SUBDESDOBRO, PRODU)"
      "  VALUES (47902, 47901, 90, '2013-03-01', 300.00, 300.00, 'OR', 47901, '510', '4', '4', '90', '91', '00', '00',"
      " 'SENTENÇA JUDICIAL');\n");
  const std::vector<std::string> files = {"Empenho", "DetalheEmpenho", "NumeroLicitacao", "Licitacao",
                                          "DescarteLicitacao", "AtualizacaoPrevisaoDespesa"};
  const auto across =
      runDaily(*inst_, {.entidade = "001", .INI = day(2013, 2, 20), .FIM = day(2013, 3, 5), .files = files});
  EXPECT_EQ(across->result, RunResult::WithErrors);
  expectFiles(*across, kData / "02-20-03-05", files);
  const std::string credor = "(EMPENHO Nº 90\r  FICHA Nº 47901\r  CÓD. FORNECEDOR Nº 47901\r  DOCUMENTO FORNECEDOR Nº "
                             "12345678900)";
  const std::string posto =
      "MÓDULO TCE-PR - CADASTRO DE PESSOAS \r (EMPENHO Nº 102\r  FICHA Nº 47001\r  CÓD. FORNECEDOR Nº 47002\r"
      "  DOCUMENTO FORNECEDOR Nº 44555666000172)";
  const std::vector<LogMessage> log = testing::moduleLog(*inst_, "CON");
  EXPECT_EQ(log,
            (std::vector<LogMessage>{
                {"DetalheEmpenho", 1, "O Credor vinculado ao Empenho não existe no Cadastro de Pessoas.",
                 "MÓDULO TCE-PR - CADASTRO DE PESSOAS \r (EMPENHO Nº 90\r  FICHA Nº 47001\r  CÓD. FORNECEDOR Nº 47001\r"
                 "  DOCUMENTO FORNECEDOR Nº 33444555000181)"},
                {"DetalheEmpenho", 2,
                 "NÃO EXISTE AUTORIZADOR PARA O PODER, ÓRGÃO E UNIDADE INFORMADOS \rNA FICHA DO EMPENHOINFORME O "
                 "AUTORIZADOR PARA O PODER: 1, ÓRGÃO: 09 e UNIDADE: 001\r DENTRO DO CADASTRO DE AUTORIZADOR DE "
                 "DESPESA POR UNIDADE",
                 "MÓDULO CONTAS - FICHA DO EMPENHO\r (EMPENHO Nº 90 E FICHA Nº 47901)"},
                {"DetalheEmpenho", 2, "O Credor vinculado ao Empenho não existe no Cadastro de Pessoas.",
                 "MÓDULO TCE-PR - CADASTRO DE PESSOAS \r " + credor},
                {"DetalheEmpenho", 2, "O CPF do Credor do Empenho é Inválido.",
                 "MÓDULO TCE-PR - CADASTRO DE PESSOAS \r " + credor},
                {"DetalheEmpenho", 3, "O Credor vinculado ao Empenho não existe no Cadastro de Pessoas.",
                 "MÓDULO TCE-PR - CADASTRO DE PESSOAS \r (EMPENHO Nº 101\r  FICHA Nº 47001\r  CÓD. FORNECEDOR Nº 47001\r"
                 "  DOCUMENTO FORNECEDOR Nº 33444555000181)"},
                {"DetalheEmpenho", 4, "O Credor vinculado ao Empenho não existe no Cadastro de Pessoas.", posto},
                {"DetalheEmpenho", 4, "O CNPJ do Credor do Empenho é Inválido.", posto}}));

  const auto nothing =
      runDaily(*inst_, {.entidade = "001", .INI = day(2013, 7, 1), .FIM = day(2013, 7, 5), .files = files});
  EXPECT_EQ(nothing->result, RunResult::Success);
  expectFiles(*nothing, kData / "vazio", files);
}

// January's registration files follow the initial date's month only.
TEST_F(DailyPackage, JanuaryFilesFollowTheInitialDate) {
  const std::vector<std::string> files = {"Orgao", "Unidade", "AutorizacaoCreditoAdicional",
                                          "ExclusaoCreditoAdicional"};
  const auto january =
      runDaily(*inst_, {.entidade = "001", .INI = day(2013, 1, 31), .FIM = day(2013, 2, 2), .files = files});
  expectFiles(*january, kData / "01-31", files);
  const auto february =
      runDaily(*inst_, {.entidade = "001", .INI = day(2013, 2, 1), .FIM = day(2013, 2, 2), .files = files});
  expectFiles(*february, kData / "vazio", files);
}

// The discarded numbers of the days, whatever their year; the notices of the
// days with those marked for resending in the initial date's month.
TEST_F(DailyPackage, SecondHalfOfMarchProcurements) {
  const std::vector<std::string> files = {"NumeroLicitacao", "Licitacao", "DescarteLicitacao"};
  const auto run =
      runDaily(*inst_, {.entidade = "001", .INI = day(2012, 3, 16), .FIM = day(2013, 3, 31), .files = files});
  expectFiles(*run, kData / "03-16-31", files);
}

TEST_F(DailyPackage, ResendNeedsMarkedProcurements) {
  const auto run = runDaily(*inst_, {.entidade = "001", .INI = day(2013, 6, 1), .FIM = day(2013, 6, 2), .REENVIO = true, .files = daily::dailyFiles()});
  EXPECT_EQ(run->result, RunResult::NotStarted);
  ASSERT_EQ(run->ui.shown.size(), 1u);
  EXPECT_EQ(run->ui.shown[0].text,
            "Não existe licitação configurada para o Tipo de Pacote \"REENVIO DE LICITAÇÃO\" neste mês.");
  EXPECT_TRUE(run->observer.added.empty());
}

// A cancel in the middle leaves the file it stopped under its partial name
// and marks nothing it sent; a rerun of the same days sends the same rows.
TEST_F(DailyPackage, CancelKeepsNoMarks) {
  const std::vector<std::string> files = {"LeiAto", "Empenho"};
  const daily::DailyRequest firstHalf{.entidade = "001", .INI = day(2013, 3, 1), .FIM = day(2013, 3, 15), .files = files};
  const auto cancelled = runDaily(*inst_, firstHalf, "LeiAto.txt");
  EXPECT_EQ(cancelled->result, RunResult::Cancelled);
  EXPECT_FALSE(std::filesystem::exists(cancelled->folder / "Empenho.txt"));
  const generator::FileRow* row = cancelled->observer.closedRow("LeiAto.txt");
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->picture, FilePicture::Cancelled);
  const auto marked = [&] {
    return inst_->db().query("SELECT COUNT(*) AS N FROM PR_LEIATO WHERE ENVIADO_TCE_PACOTE IS NOT NULL").at(0, "N").asString();
  };
  EXPECT_EQ(marked(), "0");

  const auto again = runDaily(*inst_, firstHalf);
  expectFiles(*again, kData / "03-01-15", files);
  EXPECT_NE(marked(), "0");
  // The package's marks keep its rows for a rerun of the same days only.
  EXPECT_EQ(runDaily(*inst_, firstHalf)->file("LeiAto.txt"), again->file("LeiAto.txt"));
  const auto later =
      runDaily(*inst_, {.entidade = "001", .INI = day(2013, 3, 16), .FIM = day(2013, 3, 31), .files = files});
  EXPECT_EQ(later->file("LeiAto.txt"), "");
}

}  // namespace
}  // namespace quirana
