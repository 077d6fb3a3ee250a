// The Tesouraria files on the demo municipality's first quarter: accounts,
// movements, suppliers' accounts, the treasurer, the reconciliation and the
// regularisation, with the sent marks and the reconciliation numbering.
#include <gtest/gtest.h>

#include "database/schema.hpp"
#include "support/package_run.hpp"

namespace quirana {
namespace {

using testing::readFile;

// Names every file a package can hold; expectPackage walks all of them, and run builds all of them
// unless a test passes its own list.
const std::vector<std::string> kFiles = {"ContaBancaria",
                                         "SaldoAnteriorContaBancaria",
                                         "SaldoAnteriorCaixa",
                                         "MovimentoDiarioCaixa",
                                         "MovimentoDiarioContaBancaria",
                                         "ContaBancariaCredor",
                                         "DesativacaoContaBancaria",
                                         "ReversaoDesativacaoContaBancaria",
                                         "ResponsavelContaBancaria",
                                         "BaixaResponsavelContaBancaria",
                                         "MovimentoMensalContaBancaria",
                                         "EstornoMovimentoDiarioContaBancaria",
                                         "SaldoMensalExtratoBancario",
                                         "EstornoMovimentoDiarioCaixa",
                                         "CompensacaoMovimento",
                                         "ConciliacaoBancaria",
                                         "RegularizacaoMovimentoDiarioContaBancaria"};

using Message = testing::LogMessage;

// Each test gets a fresh installation, so a test sees only the runs it makes itself, in the order
// it makes them.
class Tesouraria : public ::testing::Test {
 protected:
  void SetUp() override {
    inst_ = std::make_unique<testing::Installation>(false);
    // The demo schema script runs before the treasury fixture script, and every expectation below
    // depends on the state both scripts leave.
    inst_->db().executeScript(schemaFile("demo/qorn2013.sql"));
    inst_->db().executeScript(readFile(std::filesystem::path(QUIRANA_TEST_DATA) / "tesouraria" / "fixture.sql"));
  }

  // Defaults to entity "001", a monthly package and every file in kFiles. Runs share one database,
  // so a run sees what earlier runs stored: the sent marks and the reconciliation numbering.
  std::unique_ptr<testing::PackageRun> run(int month, const std::string& entidade = "001", bool opening = false,
                                           std::vector<std::string> files = kFiles) {
    return testing::runPackage(*inst_, {.entidade = entidade, .month = month, .files = files, .Abertura = opening});
  }

  // Every file against its expected bytes; a file without an expected one
  // must be empty, and the opening balances exist only in the opening
  // package.
  void expectPackage(const testing::PackageRun& r, const std::string& folder, bool opening = false) {
    for (const auto& f : kFiles) {
      // Outside the opening package, the two balance files must not be written at all, which is
      // stricter than being empty.
      if (!opening && (f == "SaldoAnteriorContaBancaria" || f == "SaldoAnteriorCaixa")) {
        EXPECT_FALSE(std::filesystem::exists(r.folder / (f + ".txt"))) << f;
        continue;
      }
      // Expected files live under tesouraria/<folder>: "00" for the opening package, "01" to "03"
      // for the months, and "camara" for the chamber.
      const auto path = std::filesystem::path(QUIRANA_TEST_DATA) / "tesouraria" / folder / (f + ".txt");
      const std::string want = std::filesystem::exists(path) ? readFile(path) : std::string();
      EXPECT_EQ(r.file(f + ".txt"), want) << folder << "/" << f;
    }
  }

  // Returns the messages logged for module "TES". Tests compare the whole vector, so the count and
  // the order of the entries both matter.
  std::vector<Message> treasuryLog() { return testing::moduleLog(*inst_, "TES"); }

  // Flattens the stored reconciliation items of IDPESSOA 3101 into "MES:SEQ:CONTA:CHEQN " in month
  // and sequence order, with a trailing space. An empty CHEQN shows as a trailing colon, as in
  // "02:3:10010:".
  std::string reconciliation() {
    const db::Dataset d = inst_->db().query(
        "SELECT MES, SEQ, CONTA, CHEQN FROM RORUV_CONCILIACAO WHERE IDPESSOA = 3101 ORDER BY MES, SEQ");
    std::string all;
    for (size_t r = 0; r < d.size(); ++r)
      all += d.at(r, "MES").asString() + ":" + d.at(r, "SEQ").asString() + ":" + d.at(r, "CONTA").asString() + ":" +
             d.at(r, "CHEQN").asString() + " ";
    return all;
  }

  std::unique_ptr<testing::Installation> inst_;
};

const std::string kAccountScreen = "MÓDULO CONTAS - CADASTRO DE CONTA CORRENTE \r (BANCO Nº: ";
const std::string kAgencyScreen =
    "MÓDULO CONTAS - CADASTRO DE CONTA CORRENTE - CADASTRO DE AGÊNCIA \r (AGÊNCIA Nº: 0456  DESCRIÇÃO: CEF VILA NOVA)";

// January, February and March run in order on one database, so each month's reconciliation
// numbering builds on the months before it.
TEST_F(Tesouraria, FirstQuarter) {
  auto january = run(1);
  EXPECT_EQ(january->result, generator::RunResult::WithErrors);
  expectPackage(*january, "01");

  auto february = run(2);
  EXPECT_EQ(february->result, generator::RunResult::WithErrors);
  expectPackage(*february, "02");

  auto march = run(3);
  EXPECT_EQ(march->result, generator::RunResult::WithErrors);
  expectPackage(*march, "03");
  const std::vector<Message> want = {
      {"ContaBancaria", 5, "Código Reduzido da Conta Bancária possui valor diferente de número.",
       kAccountScreen + "001 AGÊNCIA Nº: 1234-5 CONTA RED. Nº: 10A4  DESCRIÇÃO: ANTIGA)"},
      {"ContaBancaria", 1, "Código do IBGE não informado no cadastro de Agência.", kAgencyScreen},
      {"ContaBancaria", 1, "UF não informado no cadastro de Agência.", kAgencyScreen},
      {"RegularizacaoMovimentoDiarioContaBancaria", 3,
       "Tipo de Documento Financeiro inexistente na tabela padrão do TCE.",
       " MÓDULO CONTAS - CADASTRO DE  LANÇAMENTO DE RECEITAS \r (LANÇAMENTO Nº: 302\r TIPO DOC. Nº: 4\r CONTA: "
       "1002\r NOME: ARRECADAÇÃO DE IPTU\r DATA: 15/03/2013)"},
  };
  // The log is checked only once, after March, and must hold exactly these four entries in this
  // order.
  EXPECT_EQ(treasuryLog(), want);
  // February's items stay, and March's continue their numbers.
  EXPECT_EQ(reconciliation(), "01:1:10010:84990 02:2:10010:85010 02:3:10010: 03:4:10010:302 03:5:10010:85012 "
                              "03:6:10010:TR307 ");
}

TEST_F(Tesouraria, OpeningPackage) {
  // Month 1 with the opening flag set: the balance files are compared against folder "00" instead
  // of being required absent.
  auto r = run(1, "001", true);
  EXPECT_EQ(r->result, generator::RunResult::WithErrors);
  expectPackage(*r, "00", true);
}

// The chamber: its own account, the transfer it received, and no treasurer.
TEST_F(Tesouraria, Chamber) {
  auto r = run(3, "002");
  EXPECT_EQ(r->result, generator::RunResult::WithErrors);
  expectPackage(*r, "camara");
  // These are the screen contexts the chamber's messages are expected to carry.
  const std::string screen = "MÓDULO TCE-PR - CADASTRO DE ENTIDADES \r (ENTIDADE Nº 2)";
  const std::string supplier =
      "MÓDULO CONTAS - CADASTRO DE FORNECEDOR\\CONTA BANCÁRIA \r (FORNECEDOR Nº 11 CONTA BANCÁRIA Nº 1234-0)";
  const std::string item = "MÓDULO CONTAS - CADASTRO DE CONCILIAÇÃO \r (DOCUMENTO Nº: \r NOME: REPASSE RECEBIDO\r "
                           "CONTA: 2001\r VALOR: 250,00\r DATA: 22/03/2013)";
  const std::vector<Message> chamber = {
      {"ContaBancariaCredor", 2, "Código do IBGE não informado no cadastro de Conta Bancária do Fornecedor.", supplier},
      {"ContaBancariaCredor", 2, "UF não informado no cadastro de Conta Bancária do Fornecedor.", supplier},
      {"ResponsavelContaBancaria", 1, "Data de início de mandato do Tesoureiro não informada.", screen},
      {"ResponsavelContaBancaria", 1, "CPF do Tesoureiro não informado.", screen},
      {"Conciliacao", 1, "Tipo de Documento Financeiro não informado.", item},
      {"Conciliacao", 1, "Tipo de Documento Financeiro não informado.", " " + item},
  };
  std::vector<Message> log = treasuryLog();
  // ContaBancaria messages are dropped so the comparison covers only the chamber's own files.
  std::erase_if(log, [](const Message& m) { return m.ARQUIVO == "ContaBancaria"; });
  EXPECT_EQ(log, chamber);
}

TEST_F(Tesouraria, TreasurerLeavesInDecember) {
  const std::vector<std::string> files = {"ResponsavelContaBancaria", "BaixaResponsavelContaBancaria"};
  // Only the two treasurer files are built. November gives an empty leave file.
  EXPECT_EQ(run(11, "001", false, files)->file("BaixaResponsavelContaBancaria.txt"), "");
  auto december = run(12, "001", false, files);
  // December gives one leave row per account: 10010, 1002, 10059 and 10A4.
  EXPECT_EQ(december->file("BaixaResponsavelContaBancaria.txt"),
            "3101|10010|11144477735|2013-01-01|2016-12-31|01||\r\n"
            "3101|1002|11144477735|2013-01-01|2016-12-31|01||\r\n"
            "3101|10059|11144477735|2013-01-01|2016-12-31|01||\r\n"
            "3101|10A4|11144477735|2013-01-01|2016-12-31|01||\r\n");
  // The December treasurer file must equal March's, so the leave rows do not change it.
  EXPECT_EQ(december->file("ResponsavelContaBancaria.txt"), run(3, "001", false, files)->file("ResponsavelContaBancaria.txt"));
}

// An account or a supplier's account is sent once: a rerun of the same
// package writes it again, the next package only what was added since.
TEST_F(Tesouraria, AccountsAreSentOnce) {
  const std::vector<std::string> files = {"ContaBancaria", "ContaBancariaCredor"};
  auto first = run(2, "001", false, files);
  auto again = run(2, "001", false, files);
  EXPECT_EQ(again->file("ContaBancaria.txt"), first->file("ContaBancaria.txt"));
  EXPECT_EQ(again->file("ContaBancariaCredor.txt"), first->file("ContaBancariaCredor.txt"));
  // Adds a bank account for supplier 11 between runs. The March package must then carry only that
  // row, and no bank account, since none was added.
  inst_->db().execute(
      "INSERT INTO DESFOR_BANCO (CODIF, BANCO, AGENCIA, CONTA, UF, CODCIDADE) VALUES (11, '748', '0101', '77-1', 'PR', "
      "4119905)");
  auto next = run(3, "001", false, files);
  EXPECT_EQ(next->file("ContaBancaria.txt"), "");
  EXPECT_EQ(next->file("ContaBancariaCredor.txt"), "3101|6|748|0101|77-1|2|31415926590|19905|PR|\r\n");
}

// The reconciliation is rebuilt in one transaction: when storing an item
// fails, every month's items stay as they were, and the rerun continues the
// earlier months' numbers. So does any later rerun of the month.
TEST_F(Tesouraria, ReconciliationNumbersNeverRestart) {
  const std::vector<std::string> files = {"ConciliacaoBancaria"};
  run(1, "001", false, files);
  run(2, "001", false, files);
  run(3, "001", false, files);
  const std::string before = reconciliation();
  // The trigger divides by zero when the item with CHEQN 'TR307' is inserted. That is March's last
  // item in FirstQuarter, so the rebuild fails after its earlier inserts have already gone into
  // the transaction.
  inst_->db().executeScript(
      "SET TERM ^ ;\n"
      "CREATE TRIGGER RORUV_CONCILIACAO_FALHA FOR RORUV_CONCILIACAO BEFORE INSERT AS BEGIN "
      "IF (NEW.CHEQN = 'TR307') THEN NEW.SEQ = 1 / 0; END^\n"
      "SET TERM ; ^\n");
  auto failed = run(3, "001", false, files);
  EXPECT_EQ(failed->result, generator::RunResult::Failed);
  // The items are unchanged, so the earlier inserts of the failed rebuild were rolled back.
  EXPECT_EQ(reconciliation(), before);
  inst_->db().execute("DROP TRIGGER RORUV_CONCILIACAO_FALHA");
  auto rerun = run(3, "001", false, files);
  // With the trigger dropped, the March rerun writes the same file as the quarter's March and
  // keeps the same numbers.
  EXPECT_EQ(rerun->file("ConciliacaoBancaria.txt"), readFile(std::filesystem::path(QUIRANA_TEST_DATA) / "tesouraria" /
                                                              "03" / "ConciliacaoBancaria.txt"));
  EXPECT_EQ(reconciliation(), before);
  // February again, after March: its own numbers, March's untouched.
  run(2, "001", false, files);
  EXPECT_EQ(reconciliation(), before);
}

}  // namespace
}  // namespace quirana
