/*
 * Tests the checks run at start-up: repairing discount revenues on payment orders, finding
 * application codes with no linked source, normalising procurement send marks, choosing the
 * commands of a year, the first-show sequence, creating missing unique keys, and the window title.
 * Each test runs against a testing::Installation database. RecordingWait captures the wait
 * indicator's calls, and RecordingUserInterface keeps each message shown in its shown list.
 * Helpers build the payment fixture, look for the DTPAG_TEMP work column, snapshot payments and
 * log every change of the compensation flag.
 */
#include "app/start_checks.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/build_info.hpp"
#include "support/installation.hpp"

namespace quirana {
namespace {

// Keeps the last title, notice and step count given to open and counts every call. Tests can then
// check that the indicator opened once, advanced once per announced step and closed once.
struct RecordingWait : WaitIndicator {
  void open(const std::string& t, const std::string& n, int s) override {
    title = t;
    notice = n;
    steps = s;
    ++opened;
  }
  void advance() override { ++advanced; }
  void close() override { ++closed; }
  std::string title, notice;
  int steps = 0, opened = 0, advanced = 0, closed = 0;
};

// Payment 10 discounted and compensated, whose discount revenue has no credit
// order yet; payment 20 discounted but not compensated; payment 30 without
// discount.
void discountFixture(db::Connection& db) {
  db.execute("INSERT INTO ORDPAG (ORDPG, DESCO, ANULA, COMP, DTPAG) VALUES (10, 5, 0, 'S', '2013-03-04 10:00:00')");
  db.execute("INSERT INTO ORDPAG (ORDPG, DESCO, ANULA, COMP, DTPAG) VALUES (20, 7, 0, 'N', '2013-03-05 11:00:00')");
  db.execute("INSERT INTO ORDPAG (ORDPG, DESCO, ANULA, COMP, DTPAG) VALUES (30, 0, 0, 'S', '2013-03-06 12:00:00')");
  // Payment 10 reaches its revenue row through SUBORD's PKEMP and NUMSUB (501, 1). The NULL ORDCRE
  // there is the missing credit order.
  db.execute("INSERT INTO SUBORD (ORDPG, PKEMP, NUMSUB) VALUES (10, 501, 1)");
  db.execute("INSERT INTO RECEIT (NLANC, PKEMP, NUMSUB, ORDCRE) VALUES (1, 501, 1, NULL)");
}

bool workColumnExists(db::Connection& db) {
  // Reads the catalog for ORDPAG only, so a DTPAG_TEMP column in another table does not count.
  return db.scalar("SELECT COUNT(1) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'ORDPAG' AND "
                   "RDB$FIELD_NAME = 'DTPAG_TEMP'")
             .asInt() > 0;
}

std::string payments(db::Connection& db) {
  std::string out;
  db::Dataset d = db.query("SELECT ORDPG, COMP, DTPAG FROM ORDPAG ORDER BY ORDPG");
  // Each payment's number, flag and date, in number order, joined into one string. Equal snapshots
  // before and after a repair show that no flag or date differs in the end.
  for (d.first(); !d.eof(); d.next()) out += d.str("ORDPG") + d.str("COMP") + " " + d.str("DTPAG") + ";";
  return out;
}

// Counts the compensation flag going off and on again, which is what makes
// the product regenerate the credit orders.
void countToggles(db::Connection& db) {
  db.execute("CREATE TABLE TOGGLES (ORDPG INTEGER, COMP CHAR(1))");
  // SET TERM switches the statement terminator so the semicolons inside the trigger body do not
  // end the CREATE. An off-then-on toggle of a payment logs 'N' and then 'S'.
  db.executeScript(
      "SET TERM ^ ;\n"
      "CREATE TRIGGER ORDPAG_TOGGLES FOR ORDPAG AFTER UPDATE AS BEGIN\n"
      "  IF (NEW.COMP IS DISTINCT FROM OLD.COMP) THEN INSERT INTO TOGGLES VALUES (NEW.ORDPG, NEW.COMP);\n"
      "END^\n"
      "SET TERM ; ^\n");
}

TEST(StartChecks, NothingToRepairLeavesPaymentsAndSchemaAlone) {
  testing::Installation inst;
  db::Connection& db = inst.db();
  // A discounted, compensated payment with no SUBORD or RECEIT rows has nothing to repair, so no
  // indicator, work column or message appears.
  db.execute("INSERT INTO ORDPAG (ORDPG, DESCO, ANULA, COMP, DTPAG) VALUES (10, 5, 0, 'S', '2013-03-04 10:00:00')");
  RecordingWait wait;
  RecordingUserInterface ui;
  EXPECT_EQ(repairDiscountRevenues(inst.dm(), wait, ui), DiscountRepair::NotNeeded);
  EXPECT_EQ(wait.opened, 0);
  EXPECT_FALSE(workColumnExists(db));
  EXPECT_TRUE(ui.shown.empty());
}

TEST(StartChecks, DiscountRepairTogglesCompensationKeepsDatesAndDropsTheColumn) {
  testing::Installation inst;
  db::Connection& db = inst.db();
  discountFixture(db);
  countToggles(db);
  const std::string before = payments(db);
  RecordingWait wait;
  RecordingUserInterface ui;
  EXPECT_EQ(repairDiscountRevenues(inst.dm(), wait, ui), DiscountRepair::Repaired);
  // The flag went off and on again, yet the final DTPAG and COMP of every payment equal the
  // starting snapshot.
  EXPECT_EQ(payments(db), before);
  EXPECT_FALSE(workColumnExists(db));
  db::Dataset t = db.query("SELECT ORDPG, COMP FROM TOGGLES");
  ASSERT_EQ(t.size(), 2u);  // only the compensated discount payment, off then on
  EXPECT_EQ(t.at(0, "ORDPG").asString() + t.at(0, "COMP").asString(), "10N");
  EXPECT_EQ(t.at(1, "ORDPG").asString() + t.at(1, "COMP").asString(), "10S");
  EXPECT_EQ(wait.title, "Ordem de Crédito de Receita de Desconto de Ordem de Pagamento.");
  EXPECT_EQ(wait.notice, "Aguarde: Atualizando sequência de dados. Essa atualização pode demorar alguns minutos.");
  // The six steps announced to the indicator must each be advanced exactly once.
  EXPECT_EQ(wait.steps, 6);
  EXPECT_EQ(wait.advanced, 6);
  EXPECT_EQ(wait.closed, 1);
  EXPECT_TRUE(ui.shown.empty());
}

TEST(StartChecks, WorkColumnAlreadyPresentIsNotAddedAgainAndAnEarlierInterruptionIsCompleted) {
  testing::Installation inst;
  db::Connection& db = inst.db();
  discountFixture(db);
  // The work column is already present, as an earlier interrupted run would leave it, so the
  // repair must use it rather than add it again.
  db.execute("ALTER TABLE ORDPAG ADD DTPAG_TEMP TIMESTAMP");
  // A run interrupted after the flag went off: the saved date is restored
  // and the flag turned on again.
  db.execute("INSERT INTO ORDPAG (ORDPG, DESCO, ANULA, COMP, DTPAG, DTPAG_TEMP) "
             "VALUES (40, 3, 0, 'N', '2013-04-01 00:00:00', '2013-03-31 09:30:00')");
  // A column of the same name in another table does not count.
  db.execute("CREATE TABLE OUTRA (DTPAG_TEMP TIMESTAMP)");
  RecordingWait wait;
  RecordingUserInterface ui;
  EXPECT_EQ(repairDiscountRevenues(inst.dm(), wait, ui), DiscountRepair::Repaired);
  EXPECT_FALSE(workColumnExists(db));
  // Payment 40 gets its DTPAG back from DTPAG_TEMP and COMP set to 'S'. The cast of the timestamp
  // to text prints four fractional digits.
  EXPECT_EQ(db.scalar("SELECT COMP || ' ' || DTPAG FROM ORDPAG WHERE ORDPG = 40").asString(),
            "S 2013-03-31 09:30:00.0000");
  EXPECT_EQ(db.scalar("SELECT COMP FROM ORDPAG WHERE ORDPG = 10").asString(), "S");
}

TEST(StartChecks, ColumnOfTheSameNameElsewhereDoesNotStopTheAdd) {
  testing::Installation inst;
  db::Connection& db = inst.db();
  discountFixture(db);
  // Only OUTRA has the column, so the repair still adds its own to ORDPAG and finishes without a
  // message.
  db.execute("CREATE TABLE OUTRA (DTPAG_TEMP TIMESTAMP)");
  RecordingWait wait;
  RecordingUserInterface ui;
  EXPECT_EQ(repairDiscountRevenues(inst.dm(), wait, ui), DiscountRepair::Repaired);
  EXPECT_TRUE(ui.shown.empty());
}

TEST(StartChecks, FailingUpdateRollsBackEveryUpdateAndIsReported) {
  testing::Installation inst;
  db::Connection& db = inst.db();
  discountFixture(db);
  db.execute("CREATE EXCEPTION NO_COMP_BACK 'compensação bloqueada'");
  // The last update (flag on again) fails after the first three ran.
  db.executeScript(
      "SET TERM ^ ;\n"
      "CREATE TRIGGER ORDPAG_BLOCK FOR ORDPAG BEFORE UPDATE AS BEGIN\n"
      "  IF (OLD.COMP = 'N' AND NEW.COMP = 'S') THEN EXCEPTION NO_COMP_BACK;\n"
      "END^\n"
      "SET TERM ; ^\n");
  const std::string before = payments(db);
  RecordingWait wait;
  RecordingUserInterface ui;
  // Because the trigger blocks the step that turns the flag back on, the whole repair must roll
  // back: the earlier updates are undone too.
  EXPECT_EQ(repairDiscountRevenues(inst.dm(), wait, ui), DiscountRepair::RolledBack);
  EXPECT_EQ(payments(db), before);
  // This query names DTPAG_TEMP, so it needs the column still to exist after the rollback, with no
  // saved date left in it.
  EXPECT_TRUE(db.scalar("SELECT COUNT(*) FROM ORDPAG WHERE DTPAG_TEMP IS NOT NULL").asInt() == 0);
  EXPECT_EQ(wait.closed, 1);
  // Exactly one message, with the database exception's text inside it.
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_EQ(ui.shown[0].caption, "Erro");
  EXPECT_EQ(ui.shown[0].icon, Icon::Error);
  EXPECT_NE(ui.shown[0].text.find("compensação bloqueada"), std::string::npos);
}

TEST(StartChecks, UnrelatedSourcesAndSendMarks) {
  testing::Installation inst;
  db::Connection& db = inst.db();
  // An empty table, or one whose every code has a VINCODIGO_TCE2, gives false. An empty
  // VINCODIGO_TCE2 gives true; the first-show test shows NULL counts too.
  EXPECT_FALSE(hasUnrelatedSources(db));
  db.execute("INSERT INTO VINCODIGO (VINGRUPO, VINCODIGO, VINCODIGO_TCE2) VALUES ('01', '001', '1000')");
  EXPECT_FALSE(hasUnrelatedSources(db));
  db.execute("INSERT INTO VINCODIGO (VINGRUPO, VINCODIGO, VINCODIGO_TCE2) VALUES ('01', '002', '')");
  EXPECT_TRUE(hasUnrelatedSources(db));
  EXPECT_EQ(unrelatedSourcesWarning(),
            (Message{"Código de Aplicação X Fonte TCE",
                     "Existe(m) código(s) de aplicação não relacionado com a fonte do TCE", Icon::Warning}));

  db.execute("INSERT INTO CADLIC (NUMLIC, ENVIOTCE) VALUES (1, 'N')");
  db.execute("INSERT INTO CADLIC (NUMLIC, ENVIOTCE) VALUES (2, 'S')");
  db.execute("INSERT INTO CADLIC (NUMLIC, ENVIOTCE) VALUES (3, '04')");
  // 'N' becomes empty, 'S' becomes '00', and any other mark such as '04' is kept. The ordered
  // subquery fixes the order LIST joins them in.
  normalizeProcurementSendMarks(db);
  EXPECT_EQ(db.scalar("SELECT LIST(NUMLIC || ':' || ENVIOTCE, ',') FROM (SELECT * FROM CADLIC ORDER BY NUMLIC)")
                .asString(),
            "1:,2:00,3:04");
}

TEST(StartChecks, CommandsOfTheYear) {
  // Only "2013" sets year2013 and only "2014" sets payroll. A later year or an empty one sets
  // neither.
  EXPECT_TRUE(yearCommands("2013").year2013);
  EXPECT_FALSE(yearCommands("2013").payroll);
  EXPECT_FALSE(yearCommands("2014").year2013);
  EXPECT_TRUE(yearCommands("2014").payroll);
  EXPECT_FALSE(yearCommands("2015").year2013);
  EXPECT_FALSE(yearCommands("2015").payroll);
  EXPECT_FALSE(yearCommands("").payroll);
}

TEST(StartChecks, FirstShowReadsTheInstallationRecordAndWarnsOnce) {
  testing::Installation inst(true);
  inst.db().execute("INSERT INTO VINCODIGO (VINGRUPO, VINCODIGO, VINCODIGO_TCE2) VALUES ('01', '002', NULL)");
  RecordingWait wait;
  RecordingUserInterface ui;
  // openInstallationRecord supplies the year (MEXER) that runStartChecks is then given.
  const InstallationRecord record = openInstallationRecord(inst.dm());
  EXPECT_EQ(record.CLNT1, "MUNICÍPIO DE VILA QUIRANA");
  EXPECT_EQ(record.MEXER, "2013");
  const StartChecks checks = runStartChecks(inst.dm(), record.MEXER, ui, wait);
  EXPECT_TRUE(checks.commands.year2013);
  EXPECT_EQ(checks.repair, DiscountRepair::NotNeeded);
  ASSERT_EQ(ui.shown.size(), 1u);
  // The NULL source added above makes this warning the only message of the start.
  EXPECT_EQ(ui.shown[0], unrelatedSourcesWarning());

  // The sequence register of the installation's entity: thirteen months of
  // every kind the manager keeps, a second start adds nothing.
  const char* const complete =
      "SELECT COUNT(*) FROM (SELECT A.TABELA FROM PR_SEQGERENCIA A INNER JOIN TABEMPRESA B ON B.CODAUDESP = "
      "A.IDPESSOA INNER JOIN CADCLI C ON REPLACE(REPLACE(REPLACE(C.CGC, '.', ''), '-', ''), '/', '') = "
      "REPLACE(REPLACE(REPLACE(B.CGC, '.', ''), '-', ''), '/', '') WHERE A.ANO = '2013' GROUP BY A.TABELA "
      "HAVING COUNT(*) = 13)";
  EXPECT_EQ(inst.db().scalar(complete).asInt(), 15);
  const int64_t rows = inst.db().scalar("SELECT COUNT(*) FROM PR_SEQGERENCIA").asInt();
  runStartChecks(inst.dm(), record.MEXER, ui, wait);
  // The second start must not add rows to the register.
  EXPECT_EQ(inst.db().scalar("SELECT COUNT(*) FROM PR_SEQGERENCIA").asInt(), rows);
}

// An installation missing the system's keys gets them at the first showing;
// a key over repeated rows is named, not forced.
TEST(StartChecks, MissingKeysAreCreatedAndRepeatedRowsNamed) {
  testing::Installation inst(true);
  // Both keys are dropped, and two rows share CODIGO 900. PR_SEQGERENCIA_CHAVE can be made again,
  // but PR_LEIATO_CODIGO cannot.
  inst.db().execute("DROP INDEX PR_LEIATO_CODIGO");
  inst.db().execute("DROP INDEX PR_SEQGERENCIA_CHAVE");
  inst.db().execute("INSERT INTO PR_LEIATO (CODIGO, TB) VALUES (900, 'A')");
  inst.db().execute("INSERT INTO PR_LEIATO (CODIGO, TB) VALUES (900, 'B')");
  RecordingWait wait;
  RecordingUserInterface ui;
  runStartChecks(inst.dm(), "2013", ui, wait);
  EXPECT_EQ(inst.db().scalar("SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'PR_SEQGERENCIA_CHAVE'").asInt(), 1);
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_EQ(ui.shown[0].caption, "Estrutura do Banco de Dados");
  EXPECT_EQ(ui.shown[0].icon, Icon::Warning);
  // The warning's last line, after a CR, names the table, the column, the value and how many rows
  // repeat it.
  EXPECT_TRUE(ui.shown[0].text.ends_with("\rPR_LEIATO (CODIGO): 900 em 2 linhas")) << ui.shown[0].text;
}

TEST(StartChecks, TitleNeedsTheProgramsOwnExecutable) {
  testing::TempFolder folder;
  // While no file exists at the given path, the fallback title is returned as given, whatever the
  // name.
  EXPECT_EQ(mainWindowTitle(folder / "quirana2013", "Padrão"), "Padrão");
  EXPECT_EQ(mainWindowTitle(folder / "outro", "Padrão"), "Padrão");
  std::ofstream(folder / "quirana2013") << "x";
  const std::string title = mainWindowTitle(folder / "quirana2013", "Padrão");
  // Once the file exists, the title starts with a fixed prefix and the update date, and carries
  // kBuildVersion.
  EXPECT_EQ(title.rfind("QORN 8.0 - MÓDULO TCE-PR - Atualizado dia ", 0), 0u) << title;
  EXPECT_NE(title.find("   Versão : " + std::string(kBuildVersion)), std::string::npos) << title;
}

}  // namespace
}  // namespace quirana
