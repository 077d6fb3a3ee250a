/*
 * Tests SequenceManager, which edits the last sequence number kept per month and kind in
 * PR_SEQGERENCIA. SetUp seeds an installation, two entities and numbered ledger lines. Each test
 * then builds a manager over inst.dm() with a RecordingUserInterface. It checks the rows the
 * manager exposes, the messages recorded in ui.shown, and what reaches the table through stored().
 * Edits stay pending in the manager until confirm() writes them; cancel() drops them, and a failed
 * confirm keeps them.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/user_interface.hpp"
#include "sequencing/sequence_manager.hpp"
#include "support/installation.hpp"

namespace quirana::sequencing {
namespace {

// Expected messages, compared in order against what the recording interface collected in ui.shown.
const Message kSaved{"Informação", "Salvo com sucesso!", Icon::Information};
const Message kSaveError{"Erro", "Erro ao Gravar o Registro!", Icon::Error};
const Message kLockedMonth{"Procedimento Bloqueado", "Mês já fechado ou enviado ao TCE!!!", Icon::Error};

// The installation's document is the prefeitura's (typed with other
// punctuation); the câmara shares the year but is never filled on creation.
// Ledger lines: opening numbered 1 to 4, January up to 7, February up to 57;
// payments of March up to 12.
class SequenceManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db().execute("INSERT INTO CADCLI (MEXER, CGC) VALUES (2013, '76.123.456/0001-00')");
    db().execute("INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO, CODAUDESP, CGC) VALUES (1, 'PREFEITURA', 1, 3101, "
                 "'76123456/0001-00')");
    db().execute("INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO, CODAUDESP, CGC) VALUES (2, 'CAMARA', 2, 3102, "
                 "'11.222.333/0001-44')");
    // The ledger lines below all post to 111110100, which must be in the court chart.
    for (const char* balco : {"111110100", "331900000"})
      db().execute("INSERT INTO CONPLA_TCE (BALCO) VALUES (?)", {db::Value(balco)});
    line(9001, "01/01/2013", 0, 1);
    line(9002, "01/01/2013", 1, 4);
    line(9010, "03/01/2013", 2, 5);
    line(9011, "20/01/2013", 5, 7);
    line(9020, "02/02/2013", 2, 56);
    line(9021, "27/02/2013", 2, 57);
    // Two March payments for court code 3101; the PAGAMENTO kind's March row is expected to come
    // out as the higher code, 12.
    for (int codigo : {11, 12})
      db().execute("INSERT INTO PR_PAGAMENTOS (CODIGO, ANO, MES, IDPESSOA) VALUES (?, 2013, '03', 3101)", {codigo});
  }

  db::Connection& db() { return inst.db(); }

  // A debit of 10 on account 111110100 for UG 1 (entity 1, court code 3101), with SEQ_ORDCRO
  // already set to seq so creation can read existing numbers from the lines.
  void line(int sequencia, const char* date, int ie, int seq) {
    db().execute("INSERT INTO CONDIA_TCE (SEQUENCIA, DATAE, IE, BALCO, DEBIT, CREDI, SEQ_ORDCRO, UG) "
                 "VALUES (?, ?, ?, '111110100', 10, 0, ?, 1)",
                 {sequencia, *Date::parse(date), ie, seq});
  }
  // Returns nullopt when the row is missing or its value is null, so a test can tell a missing
  // month from a zero.
  std::optional<int64_t> stored(const char* mes, const char* tabela = "DIARIOCONTABILIDADE", int idpessoa = 3101) {
    const db::Value v = db().scalar(
        "SELECT ULTSEQ FROM PR_SEQGERENCIA WHERE IDPESSOA = ? AND ANO = '2013' AND MES = ? AND TABELA = ?",
        {idpessoa, mes, tabela});
    return v.isNull() ? std::nullopt : std::optional<int64_t>(v.asInt());
  }
  // Reduces the rows to month/value pairs so a whole column compares in one EXPECT_EQ.
  static std::vector<std::pair<std::string, int64_t>> grid(const SequenceManager& m) {
    std::vector<std::pair<std::string, int64_t>> out;
    for (const RegisterRow& r : m.rows()) out.emplace_back(r.MES, r.ULTSEQ);
    return out;
  }

  testing::Installation inst;
  RecordingUserInterface ui;
};

TEST_F(SequenceManagerTest, CreationFillsEveryKindOfTheInstallationsEntityOnce) {
  // A value support typed before is kept.
  db().execute("INSERT INTO PR_SEQGERENCIA (IDPESSOA, ANO, MES, TABELA, ULTSEQ) "
               "VALUES (3101, '2013', '02', 'DIARIOCONTABILIDADE', 40)");
  SequenceManager manager(inst.dm(), ui);
  EXPECT_TRUE(ui.shown.empty());
  EXPECT_EQ(manager.MEXER(), "2013");
  EXPECT_EQ(manager.lockLine(), "Trava não Utilizada.");
  ASSERT_EQ(manager.entities().size(), 2u);
  EXPECT_EQ(manager.entities()[0].CGC, "76123456000100");
  EXPECT_EQ(manager.IDPESSOA(), "3101");
  EXPECT_EQ(manager.TABELA(), "DIARIOCONTABILIDADE");

  // 15 * 13 is one row for each of the 13 months "00" to "12" of each of 15 kinds. The câmara
  // (3102) gets none.
  EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM PR_SEQGERENCIA WHERE IDPESSOA = 3101").asInt(), 15 * 13);
  EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM PR_SEQGERENCIA WHERE IDPESSOA = 3102").asInt(), 0);
  // February keeps the typed 40 although its lines reach 57; "00" and "01" come from the highest
  // numbers of the opening and January lines.
  const std::vector<std::pair<std::string, int64_t>> ledger = {
      {"00", 4}, {"01", 7}, {"02", 40}, {"03", 0}, {"04", 0}, {"05", 0}, {"06", 0},
      {"07", 0}, {"08", 0}, {"09", 0},  {"10", 0}, {"11", 0}, {"12", 0}};
  EXPECT_EQ(grid(manager), ledger);
  // Switching kind reloads the rows: index 3 is month "03", which takes the payments' highest
  // code.
  manager.selectKind("PAGAMENTO");
  EXPECT_EQ(manager.rows().at(3).ULTSEQ, 12);
  EXPECT_EQ(manager.rows().at(2).ULTSEQ, 0);
  // Entity 3102 was never filled, so its grid has no rows at all.
  manager.selectEntity("3102");
  EXPECT_TRUE(manager.rows().empty());

  // A second creation leaves complete kinds alone; "&Atualizar Dados" fills
  // the selected kind's empty months.
  line(9030, "05/03/2013", 2, 80);
  SequenceManager again(inst.dm(), ui);
  EXPECT_EQ(stored("03"), 0);
  ASSERT_TRUE(again.refresh());
  EXPECT_EQ(stored("03"), 80);
  EXPECT_EQ(stored("02"), 40);
  EXPECT_EQ(again.rows().at(3).ULTSEQ, 80);
  EXPECT_TRUE(ui.shown.empty());
}

TEST_F(SequenceManagerTest, FillingStopsAtTheLockMonth) {
  // With the lock at the end of January, creation fills only "00" and "01"; later months of every
  // kind stay 0 even where lines exist.
  db().execute("UPDATE CADCLI SET TRAVADIARIO = '2013-01-31'");
  SequenceManager manager(inst.dm(), ui);
  EXPECT_EQ(manager.lockLine(), "Travado até: 01 - Janeiro");
  EXPECT_EQ(stored("00"), 4);
  EXPECT_EQ(stored("01"), 7);
  EXPECT_EQ(stored("02"), 0);
  EXPECT_EQ(stored("03", "PAGAMENTO"), 0);
}

TEST_F(SequenceManagerTest, EditingConfirmingAndCancelling) {
  SequenceManager manager(inst.dm(), ui);
  // The lock is set after creation, so the rows already hold values up to February and edit() sees
  // the new lock.
  db().execute("UPDATE CADCLI SET TRAVADIARIO = '2013-02-28'");

  // A locked month's stored value stays; a zero one can still be set.
  EXPECT_FALSE(manager.edit("2013", "01", 9));
  EXPECT_EQ(ui.shown, std::vector<Message>{kLockedMonth});
  EXPECT_EQ(manager.rows().at(1).ULTSEQ, 7);
  ui.shown.clear();
  EXPECT_TRUE(manager.edit("2013", "02", 57));  // unchanged value: nothing asked
  // March and December are after the lock. The edits show only in rows(); stored("03") stays 0
  // until confirm().
  EXPECT_TRUE(manager.edit("2013", "03", 130));
  EXPECT_TRUE(manager.edit("2013", "12", 999));
  EXPECT_TRUE(ui.shown.empty());
  EXPECT_EQ(manager.rows().at(3).ULTSEQ, 130);
  EXPECT_EQ(stored("03"), 0);
  // A year other than the manager's MEXER ("2013") throws instead of showing a message.
  EXPECT_THROW(manager.edit("2012", "03", 1), std::invalid_argument);

  // "Cancela&r" drops the edits.
  manager.cancel();
  EXPECT_FALSE(manager.hasPendingEdits());
  EXPECT_EQ(manager.rows().at(3).ULTSEQ, 0);

  EXPECT_TRUE(manager.edit("2013", "03", 130));
  // After the cancel only March is pending, so December's 999 never reaches the table.
  ASSERT_TRUE(manager.confirm());
  EXPECT_EQ(ui.shown, std::vector<Message>{kSaved});
  EXPECT_EQ(stored("03"), 130);
  EXPECT_EQ(stored("12"), 0);
  EXPECT_FALSE(manager.hasPendingEdits());

  // Now non-zero but after the lock: changed without asking.
  ui.shown.clear();
  EXPECT_TRUE(manager.edit("2013", "03", 131));
  EXPECT_TRUE(ui.shown.empty());
}

TEST_F(SequenceManagerTest, AFailedSaveKeepsTheEditsAndChangesNothing) {
  SequenceManager manager(inst.dm(), ui);
  ASSERT_TRUE(manager.edit("2013", "04", 200));
  ASSERT_TRUE(manager.edit("2013", "05", 300));
  // The row of May disappears before the save.
  db().execute("DELETE FROM PR_SEQGERENCIA WHERE IDPESSOA = 3101 AND MES = '05' AND TABELA = 'DIARIOCONTABILIDADE'");
  // May's row is gone, so confirm() fails. April's 200 does not persist either, and both edits
  // stay pending in the rows.
  EXPECT_FALSE(manager.confirm());
  EXPECT_EQ(ui.shown, std::vector<Message>{kSaveError});
  EXPECT_EQ(stored("04"), 0);
  EXPECT_TRUE(manager.hasPendingEdits());
  EXPECT_EQ(manager.rows().at(4).ULTSEQ, 200);
}

}  // namespace
}  // namespace quirana::sequencing
