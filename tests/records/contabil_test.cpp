// The ledger files of the Contábil module on the demo municipality's ledger,
// and the preparation of the ledger numbers before the journal is read.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "database/schema.hpp"
#include "database/sequence_register.hpp"
#include "generator/ledger_preparation.hpp"
#include "support/package_run.hpp"
#include "support/recording_wait.hpp"
#include "validation/checks_contabil.hpp"

namespace quirana {
namespace {

// The module's eight files: the list handed to each package run and walked by expectPackage.
const std::vector<std::string> kFiles = {"PlanoContabil",
                                         "ResultadoFinanceiroPorFonte",
                                         "MovimentoContabilMensal",
                                         "SaldoExercicioAnteriorContaDeposito",
                                         "SaldoExercicioAnteriorRealizavel",
                                         "DiarioContabilidade",
                                         "RealizacaoMensalReceitaFonte",
                                         "EstornoRealizacaoMensalReceitaFonte"};

// The subset of kFiles written only when the package is the opening one; in every other package
// expectPackage requires them to be absent.
const std::vector<std::string> kOpeningOnly = {"ResultadoFinanceiroPorFonte", "SaldoExercicioAnteriorContaDeposito",
                                               "SaldoExercicioAnteriorRealizavel"};

using Message = testing::LogMessage;


// The demo municipality with its ledger and nothing of the other modules;
// the chart database with the demo's standard events.
class Contabil : public ::testing::Test {
 protected:
  // Each test builds a fresh installation, so the numbers one test writes into the ledger never
  // reach the next.
  void SetUp() override {
    inst_ = std::make_unique<testing::Installation>(false);
    inst_->db().executeScript(schemaFile("demo/qorn2013.sql"));
    inst_->db().executeScript(schemaFile("demo/qorn2013_contabil.sql"));
    // The chart goes through its own connection; the lines on accounts outside it (such as 20041)
    // depend on this chart's contents.
    inst_->dm().ConexaoPCASP().executeScript(schemaFile("demo/tce_pcasp.sql"));
  }

  // Every file of the package against its expected bytes; a file without an
  // expected one must be empty, and the opening-only files exist only in
  // the opening package.
  void expectPackage(const testing::PackageRun& run, const std::string& folder, bool opening) {
    for (const auto& f : kFiles) {
      const bool openingOnly = std::find(kOpeningOnly.begin(), kOpeningOnly.end(), f) != kOpeningOnly.end();
      if (openingOnly && !opening) {
        // Absent, not just empty: the file must not be created at all. The continue skips the byte
        // comparison for it.
        EXPECT_FALSE(std::filesystem::exists(run.folder / (f + ".txt"))) << f;
        continue;
      }
      const auto path = std::filesystem::path(QUIRANA_TEST_DATA) / "contabil" / folder / (f + ".txt");
      // A file with no expected copy under the folder is compared against the empty string.
      const std::string want = std::filesystem::exists(path) ? testing::readFile(path) : std::string();
      EXPECT_EQ(run.file(f + ".txt"), want) << folder << "/" << f;
    }
  }

  // Reads one column of the ledger line whose SEQUENCIA is given and maps NULL to -1, so a test
  // can assert that a line received no number. The column name is pasted into the SQL, so callers
  // pass only fixed column names.
  int64_t number(const std::string& column, int sequencia) {
    const db::Value v = inst_->db().scalar("SELECT " + column + " FROM CONDIA_TCE WHERE SEQUENCIA = ?", {sequencia});
    return v.isNull() ? -1 : v.asInt();
  }

  // Owned by the fixture and replaced in each SetUp.
  std::unique_ptr<testing::Installation> inst_;
};

// Completed by each message with the account and a closing parenthesis.
const std::string kOpeningScreen = "MÓDULO DIÁRIO/RAZÃO - LANÇAMENTOS INICIAIS\r (CONTA CONTÁBIL: ";

TEST_F(Contabil, OpeningPackage) {
  // Month 1 with Abertura makes this the opening package, so the three opening-only files are
  // written and compared.
  auto run = testing::runPackage(*inst_, {.month = 1, .files = kFiles, .Abertura = true});
  // WithErrors comes from the three log messages below; ASSERT stops the test before the file
  // comparison if the run ends otherwise.
  ASSERT_EQ(run->result, generator::RunResult::WithErrors);
  expectPackage(*run, "00", true);
  const std::vector<Message> want = {
      {"MovimentoContabilMensal", 1,
       "REGRA 5107: A soma dos empenhos de Restos a Pagar Não Processados \r com o valor 0 é diferente \r do total "
       "de (Débitos - Créditos) das contas 5.3.1 (Inscrição de RAP Não Processado) com o valor 900 contabilizados \r "
       "no módulo Diário para o Saldo de Balanço.",
       " 1 - Verifique os valores informados de Débito e Crédito para as contas iniciadas com 5.3.1 \rdo módulo "
       "Diário Razão.\r 2 - Verifique os movimentos de empenhos de Restos a Pagar. "},
      {"SaldoExercicioAnteriorContaDeposito", 1,
       "Fornecedor não informado no lançamento contábil ou não possui CPF/CNPJ em seu cadastro.",
       kOpeningScreen + "2188101010000000000)"},
      {"SaldoExercicioAnteriorRealizavel", 1,
       "Fornecedor não informado no lançamento contábil ou não possui CPF/CNPJ em seu cadastro.",
       kOpeningScreen + "1121101010000000000)"},
  };
  // The whole log of module CON is compared as a vector, so both the set of messages and their
  // order matter.
  EXPECT_EQ(testing::moduleLog(*inst_, "CON"), want);
  // The opening lines are numbered from 1 in date and line order.
  EXPECT_EQ(number("SEQ_ORDCRO", 20001), 1);
  // With 20001 numbered 1, 20013 numbered 13 shows the opening lines take consecutive numbers with
  // no gaps.
  EXPECT_EQ(number("SEQ_ORDCRO", 20013), 13);
  // Every account was sent once: the next package offers none.
  auto again = testing::runPackage(*inst_, {.month = 2, .files = {"PlanoContabil"}});
  // Month 2 lists no account, because the opening package already marked every account as sent.
  EXPECT_EQ(again->file("PlanoContabil.txt"), "");
}

TEST_F(Contabil, MonthlyPackageLogsWhatTheJournalCannotCarry) {
  // UG 9 has no entity, so this line should produce the third DiarioContabilidade message and stay
  // out of every entity's file.
  inst_->db().execute(
      "INSERT INTO CONDIA_TCE (SEQUENCIA, UG, BALCO, DATAE, IE, DEBIT, CREDI, EVENTO) "
      "VALUES (20099, 9, '3311101010000000000', '2013-03-28', 2, 10.00, 0.00, '1.D.010.1')");
  auto run = testing::runPackage(*inst_, {.month = 3, .files = kFiles});
  ASSERT_EQ(run->result, generator::RunResult::WithErrors);
  expectPackage(*run, "03", false);
  const std::string screen = "MÓDULO DIÁRIO/RAZÃO - LANÇAMENTOS (LANÇAMENTO Nº ";
  const std::vector<Message> want = {
      {"DiarioContabilidade", 1,
       "Lançamento contábil Nº 20041 em conta contábil (3319901010000000000) que não existe no Plano de Contas do "
       "TCE: o lançamento não entra no arquivo. ",
       screen + "20041)"},
      {"DiarioContabilidade", 2,
       "Lançamento contábil Nº 20042 sem valor de débito e de crédito: o lançamento não entra no arquivo. ",
       screen + "20042)"},
      {"DiarioContabilidade", 3,
       "Lançamento contábil Nº 20099 sem entidade cadastrada (UG 9): o lançamento não entra no arquivo de nenhuma "
       "entidade. ",
       screen + "20099)"},
      {"DiarioContabilidade", 9, "Evento Contábil da Entidade não informado ou não configurado nos Eventos Contábeis. ",
       "ENTRE EM CONTATO COM O SUPORTE QORN. (EVENTO PADRÃO QORN Nº 9.X.999.9)"},
      {"DiarioContabilidade", 10, "Evento Contábil da Entidade não informado ou não configurado nos Eventos Contábeis. ",
       "ENTRE EM CONTATO COM O SUPORTE QORN. (EVENTO PADRÃO QORN Nº 9.X.999.9)"},
  };
  EXPECT_EQ(testing::moduleLog(*inst_, "CON"), want);
  // Pictures are kept per file: the journal's errors do not turn the monthly movement file into an
  // error file.
  EXPECT_EQ(run->observer.closedRow("DiarioContabilidade.txt")->picture, generator::FilePicture::Errors);
  EXPECT_EQ(run->observer.closedRow("MovimentoContabilMensal.txt")->picture, generator::FilePicture::Success);
}

TEST_F(Contabil, ClosingPackage) {
  // Month 12 with Encerramento; its expected files live in folder 13.
  auto run = testing::runPackage(*inst_, {.month = 12, .files = kFiles, .Encerramento = true});
  ASSERT_EQ(run->result, generator::RunResult::Success);
  expectPackage(*run, "13", false);
  // December's register holds 101: the closing lines follow it, and the last
  // is stored under month 13.
  EXPECT_EQ(number("SEQ_ORDCRO", 20060), 102);
  EXPECT_EQ(number("SEQ_ORDCRO", 20065), 107);
  // The register row for month 13 stores the last closing number, 107.
  EXPECT_EQ(inst_->db()
                .scalar("SELECT ULTSEQ FROM PR_SEQGERENCIA WHERE IDPESSOA = 3101 AND MES = '13' "
                        "AND TABELA = 'DIARIOCONTABILIDADE'")
                .asInt(),
            107);
}

// ---- the ledger preparation ----

TEST_F(Contabil, ClosedEntriesOnePerEventAndDateAndRepeatable) {
  auto& db = inst_->db();
  // A number standing in another month is never given again.
  db.execute("UPDATE CONDIA_TCE SET SEQ_SAGRES = 500 WHERE SEQUENCIA = 20020");
  testing::RecordingWait wait;
  // SEQ_SAGRES 500 on 20020 is the highest existing number, so numbering starts at 501. The months
  // are passed as a quoted SQL literal. The return value, 12, is the count of numbers given.
  EXPECT_EQ(generator::ATUALIZA_LANCTO_FECHADO(db, "3101", "'03'", "2013", &wait), 12u);
  // The clearing, then a step per numbered line.
  ASSERT_EQ(wait.calls.size(), 16u);
  EXPECT_EQ(wait.calls[0],
            "open Aguarde: Refazendo Sequência de Fechamento de Débito X Crédito. Atualização Demorada! "
            "DiarioContabilidade. 0");
  EXPECT_EQ(wait.calls[1], "close");
  EXPECT_EQ(wait.calls[2], "open Aguarde: Atualizando sequência de Fechamento de Débito X Crédito. DiarioContabilidade. 12");
  EXPECT_EQ(wait.calls[14], "advance");
  EXPECT_EQ(wait.calls[15], "close");
  // Ordered by event, date and kind: the plan's approval, the payroll of
  // the 5th, then of the 6th (same event, next day), then the revenue...
  EXPECT_EQ(number("SEQ_SAGRES", 20038), 501);
  EXPECT_EQ(number("SEQ_SAGRES", 20030), 502);
  // 20030 and 20031 share 502: lines with the same event and date get one number between them.
  EXPECT_EQ(number("SEQ_SAGRES", 20031), 502);
  EXPECT_EQ(number("SEQ_SAGRES", 20032), 503);
  EXPECT_EQ(number("SEQ_SAGRES", 20033), 503);
  EXPECT_EQ(number("SEQ_SAGRES", 20034), number("SEQ_SAGRES", 20035));
  // 20036 falls in another group than 20034 and 20035, so it gets a different number.
  EXPECT_NE(number("SEQ_SAGRES", 20034), number("SEQ_SAGRES", 20036));
  // The line on an account outside the chart takes no part.
  EXPECT_EQ(number("SEQ_SAGRES", 20041), -1);
  const db::Dataset first = db.query("SELECT SEQUENCIA, SEQ_SAGRES FROM CONDIA_TCE ORDER BY SEQUENCIA");
  // A second pass with no wait window must yield the same SEQ_SAGRES on every row, so the
  // numbering depends only on the data.
  generator::ATUALIZA_LANCTO_FECHADO(db, "3101", "'03'", "2013", nullptr);
  const db::Dataset second = db.query("SELECT SEQUENCIA, SEQ_SAGRES FROM CONDIA_TCE ORDER BY SEQUENCIA");
  ASSERT_EQ(first.size(), second.size());
  for (size_t r = 0; r < first.size(); ++r)
    EXPECT_EQ(first.at(r, "SEQ_SAGRES").asString(), second.at(r, "SEQ_SAGRES").asString())
        << first.at(r, "SEQUENCIA").asString();
}

// A database error in the middle of a step leaves the ledger as it was and
// reaches the caller; the journal's run ends with it.
TEST_F(Contabil, AFailedStepChangesNothing) {
  auto& db = inst_->db();
  // Preset values that a clearing or renumbering would change, so that a partial write would show
  // in the snapshot.
  db.execute("UPDATE CONDIA_TCE SET SEQ_SAGRES = 7 WHERE SEQUENCIA = 20030");
  db.execute("UPDATE CONDIA_TCE SET SEQ_ORDCRO = 99 WHERE SEQUENCIA = 20013");
  db.execute("UPDATE CONDIA_TCE SET SEQ_ORDCRO = 98 WHERE SEQUENCIA = 20065");
  // The trigger divides by zero on any update to 20035, 20013 or 20065 that sets SEQ_SAGRES or
  // changes SEQ_ORDCRO. Each of the three preparation steps therefore fails partway through its
  // updates.
  db.executeScript(
      "SET TERM ^ ;\n"
      "CREATE TRIGGER CONDIA_TCE_FALHA FOR CONDIA_TCE BEFORE UPDATE AS BEGIN "
      "IF (NEW.SEQUENCIA IN (20035, 20013, 20065) AND (NEW.SEQ_SAGRES IS NOT NULL OR NEW.SEQ_ORDCRO <> OLD.SEQ_ORDCRO)) "
      "THEN NEW.SEQ_SAGRES = 1 / 0; END^\n"
      "SET TERM ; ^\n");
  // Covers both number columns of every line and the count of month-13 registers, so register
  // writes from the closing numbering are checked as well.
  const auto snapshot = [&] {
    const db::Dataset d = db.query("SELECT SEQUENCIA, SEQ_SAGRES, SEQ_ORDCRO FROM CONDIA_TCE ORDER BY SEQUENCIA");
    std::string all;
    for (size_t r = 0; r < d.size(); ++r)
      all += d.at(r, "SEQUENCIA").asString() + ":" + d.at(r, "SEQ_SAGRES").asString() + ":" +
             d.at(r, "SEQ_ORDCRO").asString() + ";";
    return all + db.scalar("SELECT COUNT(*) FROM PR_SEQGERENCIA WHERE MES = '13'").asString();
  };
  const std::string before = snapshot();
  testing::RecordingWait wait;
  EXPECT_THROW(generator::ATUALIZA_LANCTO_FECHADO(db, "3101", "'03'", "2013", &wait), db::Error);
  EXPECT_THROW(generator::ATUALIZA_DIARIO_ORDCRO_ABERTURA(db, "3101", "'01'", &wait), db::Error);
  EXPECT_THROW(generator::ATUALIZA_DIARIO_ORDCRO_ENCERRAMENTO(db, "3101", &wait), db::Error);
  // The wait window closes on the way out of a failed step too.
  EXPECT_EQ(std::count(wait.calls.begin(), wait.calls.end(), "close"),
            std::count_if(wait.calls.begin(), wait.calls.end(), [](const std::string& c) { return c.starts_with("open"); }));
  EXPECT_EQ(snapshot(), before);

  // A package run that reaches the failing journal preparation ends as Failed and must leave the
  // ledger as it was.
  auto run = testing::runPackage(*inst_, {.month = 3, .files = {"DiarioContabilidade"}});
  EXPECT_EQ(run->result, generator::RunResult::Failed);
  EXPECT_EQ(snapshot(), before);
}

TEST_F(Contabil, ClosingNumbersWithoutADecemberRegister) {
  auto& db = inst_->db();
  db.execute("DELETE FROM PR_SEQGERENCIA");
  // After the year's highest movement number.
  EXPECT_EQ(generator::ATUALIZA_DIARIO_ORDCRO_ENCERRAMENTO(db, "3101", nullptr), 107);
  EXPECT_EQ(number("SEQ_ORDCRO", 20060), 102);
  // From 1 when no movement line has a number.
  db.execute("UPDATE CONDIA_TCE SET SEQ_ORDCRO = NULL");
  // With no numbered movement line, the six closing lines take 1 to 6, and 6 is both returned and
  // stored as the month-13 register.
  EXPECT_EQ(generator::ATUALIZA_DIARIO_ORDCRO_ENCERRAMENTO(db, "3101", nullptr), 6);
  EXPECT_EQ(number("SEQ_ORDCRO", 20060), 1);
  EXPECT_EQ(db.scalar("SELECT ULTSEQ FROM PR_SEQGERENCIA WHERE MES = '13'").asInt(), 6);
}

TEST_F(Contabil, SupplierAccountsKeepTheirNumbers) {
  auto& db = inst_->db();
  db.execute("INSERT INTO DESFOR (CODIF, NOME) VALUES (1, 'COMERCIAL OESTE LTDA')");
  // An existing number, 4, that the preparation must leave in place.
  db.execute("INSERT INTO DESFOR_BANCO (CODIF, BANCO, AGENCIA, CONTA, SEQ_ORDCRO) VALUES (1, '001', '1', '10', 4)");
  db.execute("INSERT INTO DESFOR_BANCO (CODIF, BANCO, AGENCIA, CONTA) VALUES (1, '237', '2', '30')");
  db.execute("INSERT INTO DESFOR_BANCO (CODIF, BANCO, AGENCIA, CONTA) VALUES (1, '104', '3', '20')");
  // Only the two unnumbered accounts are counted. The second call finds none left and returns 0.
  EXPECT_EQ(generator::PREENCHE_SEQCONTACREDOR(db, nullptr), 2u);
  EXPECT_EQ(generator::PREENCHE_SEQCONTACREDOR(db, nullptr), 0u);
  const db::Dataset d = db.query("SELECT BANCO, SEQ_ORDCRO FROM DESFOR_BANCO ORDER BY BANCO");
  EXPECT_EQ(d.at(0, "SEQ_ORDCRO").asInt(), 4);
  // The new numbers continue after the highest existing one, 4. Bank 104 gets 5 even though it was
  // inserted after 237.
  EXPECT_EQ(d.at(1, "SEQ_ORDCRO").asInt(), 5);
  EXPECT_EQ(d.at(2, "SEQ_ORDCRO").asInt(), 6);
}

// The opening restos a pagar against the ledger: equal totals say nothing;
// each kind that differs says both amounts.
TEST_F(Contabil, OpeningRestosAPagarAgainstTheLedger) {
  auto& db = inst_->db();
  ErrorLog log;
  // Sends TMSG's inconsistency messages into the local log while the target lives, so the entries
  // can be read back.
  TMSG::LogTarget target(log);
  db.execute("INSERT INTO DESDIS (FICHA, EMPRESA, EXTRA, BALCO, RPROC) VALUES (9100, 1, 'S', '32110000', 'N')");
  db.execute("INSERT INTO DESDIS (FICHA, EMPRESA, EXTRA, BALCO, RPROC) VALUES (9101, 1, 'S', '32110000', 'S')");
  db.execute("INSERT INTO DESPES (PKEMP, FICHA, VADEM, DT_INSERIR) VALUES (9100, 9100, 900.00, '2013-01-02')");
  // The 900 not-processed commitment matches the ledger's 900 on 5.3.1, and no processed
  // commitment exists yet, so nothing differs.
  EXPECT_FALSE(TMSG::MovimentoContabilMensal_INCONS(db, "3101", "'01'", "2013"));
  db.execute("INSERT INTO DESPES (PKEMP, FICHA, VADEM, DT_INSERIR) VALUES (9101, 9101, 250.50, '2013-01-02')");
  db.execute(
      "INSERT INTO CONDIA_TCE (SEQUENCIA, UG, BALCO, DATAE, IE, DEBIT, CREDI) "
      "VALUES (29001, 1, '5321101000000000000', '2013-01-02', 1, 250.00, 0)");
  // 250.50 processed against 250.00 debited on 5.3.2 differs; the message prints the amounts as
  // 250,5 and 250.
  EXPECT_TRUE(TMSG::MovimentoContabilMensal_INCONS(db, "3101", "'01'", "2013"));
  // Exactly one entry, because the not-processed totals still agree.
  ASSERT_EQ(log.entries().size(), 1u);
  EXPECT_EQ(log.entries()[0].DESCRICAO,
            "REGRA 5108: A soma dos empenhos de Restos a Pagar Processados \r com o valor 250,5 é diferente \r do "
            "total de (Débitos - Créditos) das contas 5.3.2 (Inscrição de RAP Processado) com o valor 250 "
            "contabilizados \r no módulo Diário para o Saldo de Balanço.");
  EXPECT_EQ(log.entries()[0].RESOLVER,
            " 1 - Verifique os valores informados de Débito e Crédito para as contas iniciadas com 5.3.2 \rdo módulo "
            "Diário Razão.\r 2 - Verifique os movimentos de empenhos de Restos a Pagar. ");
}

}  // namespace
}  // namespace quirana
