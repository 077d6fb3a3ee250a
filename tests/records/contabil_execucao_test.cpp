// The budget execution files of the Contábil module on the demo's
// execution data, after the chronological sequence update of the month.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "common/wait_indicator.hpp"
#include "database/schema.hpp"
#include "sequencing/sequence_run.hpp"
#include "support/package_run.hpp"

namespace quirana {
namespace {

// Eleven execution files selected together in MarchPackage and compared one by one with expected
// bytes.
const std::vector<std::string> kFiles = {"InscricaoRAP",
                                         "EmpenhoXLicitacao",
                                         "EstornoEmpenho",
                                         "Liquidacao",
                                         "DocumentoFiscalLiquidacao",
                                         "LiquidacaoQuantitativaEmpenho",
                                         "EstornoLiquidacao",
                                         "EstornoDocumentoFiscalLiquidacao",
                                         "EstornoLiquidacaoQuantitativaEmpenho",
                                         "Pagamento",
                                         "EstornoPagamento"};

// The fields of each line of a package file.
std::vector<std::vector<std::string>> records(const std::string& bytes) {
  std::vector<std::vector<std::string>> out;
  std::stringstream lines(bytes);
  std::string line;
  // getline drops each LF; the CR and trailing "|" are removed below.
  while (std::getline(lines, line, '\n')) {
    std::vector<std::string> fields;
    // For "3101|7|\r" the stream reads "3101|7" and yields {"3101", "7"}; an empty middle field,
    // as in "a||b", stays as an empty string.
    std::stringstream parts(line.substr(0, line.size() - 2));  // without "|" and CR
    std::string f;
    while (std::getline(parts, f, '|')) fields.push_back(f);
    out.push_back(fields);
  }
  return out;
}

using Message = testing::LogMessage;

// A wait indicator that ignores every call, so the sequence update runs without showing progress.
class NoWait : public WaitIndicator {
 public:
  void open(const std::string&, const std::string&, int) override {}
  void advance() override {}
  void close() override {}
};

// The demo municipality with its budget execution and nothing of the other
// modules.
class ContabilExecucao : public ::testing::Test {
 protected:
  // The demo base script must run before the execution script that adds this module's data.
  void SetUp() override {
    inst_ = std::make_unique<testing::Installation>(false);
    inst_->db().executeScript(schemaFile("demo/qorn2013.sql"));
    inst_->db().executeScript(schemaFile("demo/qorn2013_execucao.sql"));
  }

  // The sequence kinds these files carry, and the cash and bank movements
  // the payments refer to.
  void numberMonth(int month) {
    RecordingUserInterface ui;
    NoWait wait;
    sequencing::SequenceRun run(inst_->dm(), ui, wait);
    // The fixture asserts Success, because the files take their settlement and payment numbers
    // from what this update stores.
    ASSERT_EQ(run.execute({"001", month, {"1", "2", "3", "4", "5", "9", "10", "14", "15"}}),
              sequencing::SequenceResult::Success);
  }

  // Each file against its expected bytes; a file without an expected one
  // must be empty.
  void expectFiles(const testing::PackageRun& run, const std::string& folder, const std::vector<std::string>& files) {
    for (const auto& f : files) {
      const auto path = std::filesystem::path(QUIRANA_TEST_DATA) / "contabil_execucao" / folder / (f + ".txt");
      EXPECT_EQ(run.file(f + ".txt"), testing::readFile(path)) << folder << "/" << f;
    }
  }

  std::unique_ptr<testing::Installation> inst_;
};

TEST_F(ContabilExecucao, MarchPackage) {
  numberMonth(3);
  auto run = testing::runPackage(*inst_, {.month = 3, .files = kFiles});
  // The checks below log messages, so the run ends WithErrors rather than Success.
  ASSERT_EQ(run->result, generator::RunResult::WithErrors);
  expectFiles(*run, "03", kFiles);
  // Common start of the RESOLVER text for the three settlement-document messages.
  const std::string settlementDocs = "MÓDULO CONTAS/RORUV - CADASTRO DE ";
  const std::string item = "MÓDULO CONTAS - CADASTRO DE ITEM DE LIQUIDAÇÃO\r (EMPENHO Nº 103 LIQUIDAÇÃO Nº 1)";
  const std::vector<Message> want = {
      {"Liquidacao", 3, "CPF/CNPJ não informado.",
       "MÓDULO QORN8 PRINCIPAL - CADASTRO DE USUÁRIOS DO SISTEMA\r (NOME LIQUIDANTE: PEDRO EMPENHO Nº 102)"},
      {"DocumentoFiscalLiquidacao", 4, "Tipo da Série não existe na tabela padrão TipoSerieFiscal do TCE.",
       settlementDocs + "DOCUMENTOS FISCAIS DA LIQUIDAÇÃO\r (DOCUMENTO: 4471\r EMPENHO Nº: 102\r LIQUIDAÇÃO Nº 1)"},
      {"DocumentoFiscalLiquidacao", 5, "Tipo da Série é 99, portanto, a série da nota deve ser informada.",
       settlementDocs + "NOTAS DA LIQUIDAÇÃO\r (DOCUMENTO: 1544\r EMPENHO Nº: 101\r LIQUIDAÇÃO Nº 2)"},
      {"DocumentoFiscalLiquidacao", 6, "Tipo da Série é 99, portanto, a série da nota deve ser informada.",
       settlementDocs + "LIQUIDAÇÕES\r (DOCUMENTO: 103\r EMPENHO Nº: 103\r LIQUIDAÇÃO Nº 1)"},
      {"LiquidacaoQuantitativaEmpenho", 4,
       "Relacionamento de Categoria da Despesa do TCE e Objeto da Despesa TCE não informada no item da liquidação.",
       item},
      {"LiquidacaoQuantitativaEmpenho", 4,
       "Relacionamento de Categoria da Despesa do TCE e Objeto da Despesa TCE não existe na tabela padrão "
       "TipoCategoriaXObjetoDespesa do TCE.",
       item},
      {"LiquidacaoQuantitativaEmpenho", 4,
       "Tipo de unidade de medida não informado ou não existe na tabela padrão do TCE.", item},
  };
  // The "CON" module log must equal these messages, in this order.
  EXPECT_EQ(testing::moduleLog(*inst_, "CON"), want);
  // Files with logged messages carry the Errors picture, while the two below, which logged none,
  // carry Success.
  for (const char* f : {"Liquidacao.txt", "DocumentoFiscalLiquidacao.txt", "LiquidacaoQuantitativaEmpenho.txt"})
    EXPECT_EQ(run->observer.closedRow(f)->picture, generator::FilePicture::Errors) << f;
  EXPECT_EQ(run->observer.closedRow("Pagamento.txt")->picture, generator::FilePicture::Success);
  EXPECT_EQ(run->observer.closedRow("EstornoDocumentoFiscalLiquidacao.txt")->picture, generator::FilePicture::Success);
}

// The settlement and payment numbers in the files are those the sequence
// update stored for the month, and each payment names a settlement the
// package carries.
TEST_F(ContabilExecucao, NumbersAreTheSequenceUpdates) {
  numberMonth(3);
  auto run = testing::runPackage(*inst_, {.month = 3, .files = {"Liquidacao", "Pagamento", "EstornoPagamento"}});
  ASSERT_EQ(run->result, generator::RunResult::WithErrors);
  // Collects the first two columns of each result row as integer pairs; a set ignores order and
  // duplicates.
  const auto stored = [&](const std::string& sql) {
    std::set<std::pair<int64_t, int64_t>> r;
    const db::Dataset d = inst_->db().query(sql);
    for (size_t i = 0; i < d.size(); ++i) r.emplace(d.at(i, size_t{0}).asInt(), d.at(i, size_t{1}).asInt());
    return r;
  };
  // Parses fields a and b of each line as integers; stoll throws on a non-numeric field, which
  // fails the test.
  const auto written = [&](const std::string& file, size_t a, size_t b) {
    std::set<std::pair<int64_t, int64_t>> r;
    for (const auto& f : records(run->file(file))) r.emplace(std::stoll(f.at(a)), std::stoll(f.at(b)));
    return r;
  };
  // The settlements of company 1 with a positive value dated in March, each paired with its
  // commitment number.
  const auto settlements = stored(
      "SELECT A.LIQSEQ_ORDCRONOL, B.NEMPG FROM VIEWLIQ A INNER JOIN DESPES B ON B.PKEMP = A.PKEMP "
      "INNER JOIN DESDIS C ON C.FICHA = B.FICHA WHERE C.EMPRESA = 1 AND A.VADEM > 0 "
      "AND EXTRACT(MONTH FROM A.DATAE) = 3");
  // Field 1 holds the settlement's sequence number and field 4 the commitment number.
  EXPECT_EQ(written("Liquidacao.txt", 1, 4), settlements);
  EXPECT_EQ(settlements.size(), 5u);
  EXPECT_EQ(written("Pagamento.txt", 1, 4),
            stored("SELECT CODIGO, SEQLIQ FROM PR_PAGAMENTOS WHERE IDPESSOA = 3101 AND MES = '03'"));
  std::set<int64_t> numbers;
  for (const auto& [seq, nempg] : settlements) numbers.insert(seq);
  // Field 4 of each payment must be one of the settlement sequence numbers the package carries.
  for (const auto& f : records(run->file("Pagamento.txt"))) EXPECT_TRUE(numbers.count(std::stoll(f.at(4)))) << f.at(4);
  EXPECT_EQ(written("EstornoPagamento.txt", 1, 4),
            stored("SELECT CODIGO, CODPAG FROM PR_PAGAMENTOS_EST WHERE IDPESSOA = 3101 AND MES = '03'"));
}

// The opening package: the restos a pagar inscribed on 2 January, and only
// the settlements of processed restos a pagar.
TEST_F(ContabilExecucao, OpeningPackage) {
  auto& db = inst_->db();
  // A January settlement of commitment key 47012, with sequence number 1.
  db.execute(
      "INSERT INTO VIEWLIQ (PKEMP, NUMSUB, DATAE, VADEM, LOGIN, LOGIN_NUMERO, LIQSEQ_ORDCRONOL) "
      "VALUES (47012, 1, '2013-01-15', 1500.00, 'ANA', 1, 1)");
  // A new commitment, 47020 of type 'OR' dated 2013-01-07, whose settlement follows with sequence
  // number 2.
  db.execute(
      "INSERT INTO DESPES (PKEMP, FICHA, NEMPG, DATAE, VADEM, TPEM) "
      "VALUES (47020, 47001, 5, '2013-01-07', 90.00, 'OR')");
  db.execute(
      "INSERT INTO VIEWLIQ (PKEMP, NUMSUB, DATAE, VADEM, LOGIN, LOGIN_NUMERO, LIQSEQ_ORDCRONOL) "
      "VALUES (47020, 1, '2013-01-16', 90.00, 'ANA', 1, 2)");
  const std::vector<std::string> files = {"InscricaoRAP", "Liquidacao"};
  // Abertura = true asks for the opening package instead of the monthly one.
  auto opening = testing::runPackage(*inst_, {.month = 1, .files = files, .Abertura = true});
  ASSERT_EQ(opening->result, generator::RunResult::Success);
  expectFiles(*opening, "00", files);
  // The monthly package of January has both settlements.
  auto monthly = testing::runPackage(*inst_, {.month = 1, .files = {"Liquidacao"}});
  // The monthly package must carry both inserted settlements, whatever the opening package keeps.
  EXPECT_EQ(records(monthly->file("Liquidacao.txt")).size(), 2u);
}

// Only a cash or bank payment has a cash or bank movement.
TEST_F(ContabilExecucao, PaymentOfAnotherOperationHasNoCashOrBankFields) {
  // Payment 7 has TIPOOPER '3' and payment 6 has '2'; both rows store a cash-bank sequence and
  // year.
  inst_->db().execute(
      "INSERT INTO PR_PAGAMENTOS (IDPESSOA, CODIGO, ANO, MES, TIPOOPER, SEQLIQ, ANOLIQ, IDPESSOALIQ, DTLAN, VALOR, "
      "SEQ_CAIXABANCO, ANO_CAIXABANCO, TIPODOCRESP, DOCRESP) VALUES (3101, 7, 2013, '04', '3', 4, 2013, 3101, "
      "'2013-04-02', 12.50, 31, 2013, '2', '12345678909')");
  inst_->db().execute(
      "INSERT INTO PR_PAGAMENTOS (IDPESSOA, CODIGO, ANO, MES, TIPOOPER, SEQLIQ, ANOLIQ, IDPESSOALIQ, DTLAN, VALOR, "
      "SEQ_CAIXABANCO, ANO_CAIXABANCO, TIPODOCRESP, DOCRESP) VALUES (3101, 6, 2013, '04', '2', 4, 2013, 3101, "
      "'2013-04-02', 100.00, 30, 2013, '2', '12345678909')");
  auto run = testing::runPackage(*inst_, {.month = 4, .files = {"Pagamento"}});
  ASSERT_EQ(run->result, generator::RunResult::Success);
  // Payment 6 writes its stored 30 and 2013, padded as 0000000030, while payment 7 writes both
  // fields empty despite storing 31. Its operation type decides, not the stored columns. Payment 6
  // comes first although it was inserted second.
  EXPECT_EQ(run->file("Pagamento.txt"),
            "3101|000000006|2013|2|000000004|2013|3101|2013-04-02|0000000000100.00|0000000030|2013|2|12345678909|\r\n"
            "3101|000000007|2013|3|000000004|2013|3101|2013-04-02|0000000000012.50|||2|12345678909|\r\n");
}

}  // namespace
}  // namespace quirana
