/*
 * Exercises the data module against a test installation. It covers opening the year database and
 * naming its on-disk structure generation, and a fatal failure when the chart database file is
 * missing. It also covers reading the maintenance lock, checking and storing the resend month, and
 * prepareInstallation. That last routine recreates missing tables, columns and unique indexes, and
 * reports repeated key values instead of deleting rows. Most tests need only the installation's
 * database connection; the module's datasets are read through inst.dm().
 */
#include "database/data_module.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "database/schema.hpp"
#include "support/installation.hpp"

namespace quirana {
namespace {

TEST(DataModule, OpensTheYearDatabaseAndReadsItsStructureVersion) {
  testing::Installation inst(true);
  // This expected name is the "12.0" entry of the table checked in GenerationNames.
  EXPECT_EQ(inst.dm().VERSAO_FIREBIRD(), "FireBird OSD 12.0");
  EXPECT_TRUE(std::filesystem::is_directory(inst.dm().VarLocalServidor));
  db::Dataset clients = inst.dm().CdsCliente();
  ASSERT_EQ(clients.size(), 1u);
  EXPECT_EQ(clients.str("MEXER"), "2013");
  // Only these three columns, in this order, are expected from the chart event dataset.
  EXPECT_EQ(inst.dm().CdsEvento_PCASP().columns(),
            (std::vector<std::string>{"EVENTO", "EVENTO_TCE", "EVENTOENTIDADE"}));
}

TEST(DataModule, GenerationNames) {
  const std::pair<const char*, const char*> cases[] = {
      {"10.0", "FireBird 1.0"}, {"10.1", "FireBird 1.5"}, {"11.0", "FireBird 2.0"},
      {"11.1", "FireBird 2.1"}, {"11.2", "FireBird 2.5"}, {"12.0", "FireBird OSD 12.0"},
      {"13.0", "FireBird OSD 13.0"}};
  // Structure versions 10.0 to 11.2 map to numbered release names. From 12.0 on, the name is
  // "FireBird OSD" followed by the version itself.
  for (const auto& [ods, name] : cases) EXPECT_EQ(firebirdGenerationName(ods), name);
}

TEST(DataModule, MissingChartDatabaseIsFatalWithItsMessage) {
  testing::Installation inst;
  // The main connection is opened before the chart file is removed. That way the final check shows
  // it still answers after the chart connection fails.
  inst.db();
  std::filesystem::remove(inst.dm().chartDatabasePath());
  // StatusConexao reports the missing file as false rather than throwing.
  EXPECT_FALSE(inst.dm().StatusConexao("TCE_PCASP.FDB", "TD"));
  try {
    inst.dm().ConexaoPCASP();
    FAIL();
  } catch (const FatalError& e) {
    // The whole Message is compared: caption, text naming the missing file, and the error icon.
    EXPECT_EQ(e.message, (Message{"Erro na Base de Dados",
                                  "Base de Dados do sistema não encontrada TCE_PCASP.FDB!!! O Sistema será finalizado.",
                                  Icon::Error}));
  }
  // Zero rows is expected because this test inserted no CADCLI row. The query itself must still
  // succeed.
  EXPECT_EQ(inst.dm().CdsCliente().size(), 0u);  // the main connection is unaffected
}

TEST(DataModule, MaintenanceLockIsReadThroughAThrowAwayConnection) {
  testing::Installation inst;
  inst.db().execute("INSERT INTO CADCLI (MEXER, BLOQBANCO, BLOQNOME, BLOQMSG) VALUES (2013, 'S', 'SUPORTE', 'Cópia')");
  // The lock is read straight from the CADCLI columns, with values kept as stored, accents
  // included.
  const MaintenanceLock lock = inst.dm().readMaintenanceLock();
  EXPECT_EQ(lock.BLOQBANCO, "S");
  EXPECT_EQ(lock.BLOQNOME, "SUPORTE");
  EXPECT_EQ(lock.BLOQMSG, "Cópia");
  // The reader lambda lets Tratar_Erro fetch the lock only when the error text needs it. The user
  // name is expected followed by a carriage return, as one line of a single message.
  const TranslatedError shown = Tratar_Erro("Operação não permitida, banco de dados bloqueado!",
                                            [&] { return inst.dm().readMaintenanceLock(); });
  ASSERT_EQ(shown.messages.size(), 1u);
  EXPECT_NE(shown.messages[0].text.find("Usuário responsável pelo bloqueio: SUPORTE\r"), std::string::npos);
}

TEST(DataModule, ResendMonthSaveRule) {
  // Months 1 to 12 are stored zero-padded to two digits. Blank or all-space input becomes an empty
  // string. Zero, out-of-range, negative or non-numeric input gives nullopt, meaning refused.
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"3", "03"}, {"03", "03"}, {"12", "12"}, {"", ""}, {"  ", ""},
      {"13", std::nullopt}, {"0", std::nullopt}, {"-1", std::nullopt}, {"1a", std::nullopt}};
  for (const auto& [typed, stored] : cases) EXPECT_EQ(normalizeResendMonth(typed), stored) << typed;

  testing::Installation inst;
  inst.db().execute("INSERT INTO CADLIC (NUMLIC, EMPRESA, ENVIOTCE) VALUES (12, 1, '')");
  RecordingUserInterface ui;
  // Typing "3" stores "03" and reports success.
  EXPECT_TRUE(saveResendMonth(inst.db(), ui, "12", "3"));
  EXPECT_EQ(inst.db().scalar("SELECT ENVIOTCE FROM CADLIC WHERE NUMLIC = 12").asString(), "03");
  // A refused month returns false, shows resendMonthRefused exactly once, and leaves the earlier
  // "03" in place.
  EXPECT_FALSE(saveResendMonth(inst.db(), ui, "12", "13"));
  EXPECT_EQ(ui.shown, std::vector<Message>{resendMonthRefused()});
  EXPECT_EQ(inst.db().scalar("SELECT ENVIOTCE FROM CADLIC WHERE NUMLIC = 12").asString(), "03");
}

TEST(DataModule, PreparationCreatesOnlyWhatIsMissing) {
  testing::Installation inst;
  // A freshly built installation already has every object, so nothing is created.
  EXPECT_TRUE(prepareInstallation(inst.db()).created.empty());
  inst.db().execute("DROP TABLE PR_SEQGERENCIA");
  inst.db().execute("ALTER TABLE CADLIC DROP ENVIOTCE");
  inst.db().execute("DROP INDEX PR_LEIATO_CODIGO");
  inst.db().execute("DROP INDEX PR_PAGAMENTOS_PESSOA");
  const auto created = prepareInstallation(inst.db()).created;
  // PR_SEQGERENCIA_CHAVE was never dropped explicitly. Dropping its table removed it, so it must
  // be recreated along with the table.
  for (const char* what : {"PR_SEQGERENCIA", "CADLIC.ENVIOTCE", "PR_SEQGERENCIA_CHAVE", "PR_LEIATO_CODIGO",
                           "PR_PAGAMENTOS_PESSOA"})
    EXPECT_NE(std::find(created.begin(), created.end(), what), created.end()) << what;
  // A second run right after a repair must find nothing to create and no repeated keys.
  const Preparation again = prepareInstallation(inst.db());
  EXPECT_TRUE(again.created.empty());
  EXPECT_TRUE(again.collisions.empty());
  // The key is in force: a repeated act code is refused.
  inst.db().execute("INSERT INTO PR_LEIATO (CODIGO) VALUES (900)");
  // The second insert fails, which shows the recreated PR_LEIATO_CODIGO is a unique index and not
  // just a name in the created list.
  EXPECT_THROW(inst.db().execute("INSERT INTO PR_LEIATO (CODIGO) VALUES (900)"), db::Error);
}

TEST(DataModule, PreparationReportsRepeatedKeysAndAltersNoRow) {
  testing::Installation inst;
  inst.db().execute("DROP INDEX PR_LEIATO_CODIGO");
  inst.db().execute("DROP INDEX PR_SEQGERENCIA_CHAVE");
  // Code 900 appears twice and 901 three times. The two NULL codes are not expected in the
  // collision report.
  for (const char* row : {"INSERT INTO PR_LEIATO (CODIGO, TB) VALUES (900, 'A')",
                          "INSERT INTO PR_LEIATO (CODIGO, TB) VALUES (900, 'B')",
                          "INSERT INTO PR_LEIATO (CODIGO, TB) VALUES (901, 'A')",
                          "INSERT INTO PR_LEIATO (CODIGO, TB) VALUES (901, 'B')",
                          "INSERT INTO PR_LEIATO (CODIGO, TB) VALUES (901, 'C')",
                          "INSERT INTO PR_LEIATO (CODIGO, TB) VALUES (NULL, 'A')",
                          "INSERT INTO PR_LEIATO (CODIGO, TB) VALUES (NULL, 'B')"})
    inst.db().execute(row);
  // The row count is taken before preparation to prove afterwards that no row was deleted or
  // merged.
  const int64_t acts = inst.db().scalar("SELECT COUNT(*) FROM PR_LEIATO").asInt();
  const Preparation p = prepareInstallation(inst.db());
  // Each collision line has the form "table (column): value em N linhas", with values separated by
  // "; ".
  EXPECT_EQ(p.collisions, std::vector<std::string>{"PR_LEIATO (CODIGO): 900 em 2 linhas; 901 em 3 linhas"});
  // The collision on PR_LEIATO does not stop preparation of other objects: the PR_SEQGERENCIA key
  // has no repeats and is still created.
  EXPECT_NE(std::find(p.created.begin(), p.created.end(), "PR_SEQGERENCIA_CHAVE"), p.created.end());
  EXPECT_EQ(std::find(p.created.begin(), p.created.end(), "PR_LEIATO_CODIGO"), p.created.end());
  EXPECT_EQ(inst.db().scalar("SELECT COUNT(*) FROM PR_LEIATO").asInt(), acts);
  // The system table RDB$INDICES confirms that no PR_LEIATO_CODIGO index was left behind.
  EXPECT_EQ(inst.db().scalar("SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'PR_LEIATO_CODIGO'").asInt(), 0);
}

}  // namespace
}  // namespace quirana
