/*
 * Tests the sequencing run that numbers one month's records of an entity for the chosen kinds. It
 * also covers the register functions RETORNA_SEQ and SEQ_GERENCIA, BatchedStatement, the lock-date
 * helpers and release keys. The Sequencing fixture seeds three entities and the court chart
 * accounts. Its run() builds a fresh SequenceRun for each call, clears ui.shown first and copies
 * Erros() out afterwards. That lets checks read the messages, the numbers in CONDIA_TCE.SEQ_ORDCRO
 * and the register values. CountingWait records the wait indicator's calls, so tests can check
 * that opens and closes balance and can cancel from inside a step. Some tests open a second TDM
 * over the same folder to hold a run lock or a row lock as another workstation would.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "database/run_lock.hpp"

#include "common/user_interface.hpp"
#include "sequencing/batched_statement.hpp"
#include "sequencing/sequence_lock.hpp"
#include "database/sequence_register.hpp"
#include "sequencing/sequence_run.hpp"
#include "support/installation.hpp"

namespace quirana::sequencing {
namespace {

// Records each open's notice plus the last title and step count. open_ rises on open and falls on
// close, so 0 after a run means every open was closed. onAdvance lets a test act, such as
// cancelling, in the middle of a run.
class CountingWait : public WaitIndicator {
 public:
  void open(const std::string& title, const std::string& notice, int steps) override {
    opened.push_back(notice);
    this->title = title;
    this->steps = steps;
    ++open_;
  }
  void advance() override {
    ++advanced;
    if (onAdvance) onAdvance();
  }
  void close() override { --open_; }
  std::vector<std::string> opened;
  std::string title;
  int steps = 0, advanced = 0, open_ = 0;
  std::function<void()> onAdvance;
};

// An installation with the entities 1 (court code 3101) and 2 (3102), and
// the court chart accounts the ledger lines use.
class Sequencing : public ::testing::Test {
 protected:
  void SetUp() override {
    db().execute("INSERT INTO CADCLI (MEXER, CGC) VALUES (2013, '76.123.456/0001-00')");
    db().execute("INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO, CODAUDESP) VALUES (1, 'PREFEITURA', 1, 3101)");
    db().execute("INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO, CODAUDESP) VALUES (2, 'CAMARA', 2, 3102)");
    // Entity 3's court code 9875 is the one the default built-in lock rule refuses in
    // LockRefusesLockedMonths.
    db().execute("INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO, CODAUDESP) VALUES (3, 'FUNDO', 3, 9875)");
    // Accounts not listed here, such as 999999999, are left out of numbering.
    for (const char* balco : {"111110100", "511000000", "611110000", "721110000", "821110000", "331900000"})
      db().execute("INSERT INTO CONPLA_TCE (BALCO) VALUES (?)", {db::Value(balco)});
  }

  db::Connection& db() { return inst.db(); }

  // One ledger line; `seq` null leaves SEQ_ORDCRO empty.
  void line(int sequencia, const char* date, int ie, const char* balco, const char* debit = "10",
            const char* credi = "0", std::optional<int> seq = std::nullopt, int ug = 1, const char* evento = "",
            int grupo = 0) {
    // Debit and credit arrive as text and are cast to NUMERIC(15,2) in the SQL, so callers pass
    // decimal amounts as strings.
    db().execute(
        "INSERT INTO CONDIA_TCE (SEQUENCIA, DATAE, IE, BALCO, DEBIT, CREDI, SEQ_ORDCRO, UG, EVENTO, GRUPO) "
        "VALUES (?, ?, ?, ?, CAST(? AS NUMERIC(15,2)), CAST(? AS NUMERIC(15,2)), ?, ?, ?, ?)",
        {sequencia, *Date::parse(date), ie, balco, debit, credi, seq ? db::Value(*seq) : db::Value(), ug, evento,
         grupo});
  }

  // Null means the run left the line unnumbered.
  db::Value number(int sequencia) {
    return db().scalar("SELECT SEQ_ORDCRO FROM CONDIA_TCE WHERE SEQUENCIA = ?", {sequencia});
  }
  db::Value registered(const char* mes, const char* tabela = "DIARIOCONTABILIDADE", int idpessoa = 3101) {
    return db().scalar("SELECT ULTSEQ FROM PR_SEQGERENCIA WHERE IDPESSOA = ? AND ANO = '2013' AND MES = ? AND TABELA = ?",
                       {idpessoa, mes, tabela});
  }

  // A fresh SequenceRun on every call means nothing carries over between runs. Kind "8" is the
  // ledger kind (register DIARIOCONTABILIDADE), and the entity is given by its TABEMPRESA number.
  SequenceResult run(int month, std::vector<std::string> kinds = {"8"}, const char* entity = "1",
                     const std::vector<SequenceKind>& table = sequenceKinds()) {
    ui.shown.clear();
    SequenceRun r(inst.dm(), ui, wait, table);
    const SequenceResult result = r.execute({entity, month, std::move(kinds)});
    erros = r.Erros();
    return result;
  }

  testing::Installation inst;
  RecordingUserInterface ui;
  CountingWait wait;
  int erros = 0;
};

// kSuccess closes a run where every kind worked; kRunError closes one where some kind was skipped.
const Message kSuccess{"OK", "Atualização de Códigos Realizada com Sucesso", Icon::Information};
const Message kRunError{"OK", "Ocorreu erro na atualização de sequencias", Icon::Error};

TEST_F(Sequencing, LedgerOverAYear) {
  // January: opening lines numbered 1 to 4 by the opening package, the
  // budget-control counter-entries among them.
  line(9001, "01/01/2013", 0, "111110100", "10", "0", 1);
  line(9002, "01/01/2013", 1, "111110100", "0", "10", 2);
  line(9003, "01/01/2013", 2, "511000000", "0", "10", 3);
  line(9004, "01/01/2013", 2, "721110000", "10", "0", 4);
  // Regular lines out of order; two on one date are ordered by line number.
  line(9012, "15/01/2013", 2, "111110100");
  line(9011, "03/01/2013", 5, "331900000");
  line(9010, "03/01/2013", 2, "111110100");
  // Left out: counter-entries, closing line, another entity, an account
  // missing from the court chart.
  line(9020, "20/01/2013", 2, "611110000", "5", "0");
  line(9021, "20/01/2013", 2, "821110000", "5", "0", std::nullopt, 1, "0.I.005.1", 4);
  line(9022, "20/01/2013", 2, "721110000", "0", "5", std::nullopt, 1, "0.I.005.1", 3);
  line(9023, "20/01/2013", 2, "821110000", "0", "5");
  line(9024, "31/01/2013", 31, "111110100");
  line(9025, "10/01/2013", 2, "111110100", "10", "0", std::nullopt, 2);
  line(9026, "10/01/2013", 2, "999999999");

  ASSERT_EQ(run(1), SequenceResult::Success);
  EXPECT_EQ(ui.shown, std::vector<Message>{kSuccess});
  EXPECT_EQ(number(9010).asInt(), 5);
  EXPECT_EQ(number(9011).asInt(), 6);
  EXPECT_EQ(number(9012).asInt(), 7);
  for (int excluded : {9020, 9021, 9022, 9023, 9024, 9025, 9026}) EXPECT_TRUE(number(excluded).isNull()) << excluded;
  EXPECT_EQ(registered("01").asInt(), 7);
  EXPECT_EQ(wait.title, "Aguarde: Atualizando sequência de dados.");
  EXPECT_EQ(wait.opened.back(), "Diário Contabilidade.");
  // open_ back at 0 shows the indicator was closed after the run.
  EXPECT_EQ(wait.steps, 3);
  EXPECT_EQ(wait.open_, 0);

  // A rerun gives the same numbers.
  ASSERT_EQ(run(1), SequenceResult::Success);
  EXPECT_EQ(number(9010).asInt(), 5);
  EXPECT_EQ(number(9012).asInt(), 7);

  // February numbered, but registered at 812 (the court's numbering):
  // March continues from the register, not from the lines.
  line(9030, "05/02/2013", 2, "111110100");
  ASSERT_EQ(run(2), SequenceResult::Success);
  EXPECT_EQ(number(9030).asInt(), 8);
  // February's register is overwritten with 812 after its run. March then starts at 812 + 1 even
  // though the lines end at 8, and it leaves one register row for March, not a second one.
  SEQ_GERENCIA(db(), "3101", "2013", 812, "02", "DIARIOCONTABILIDADE");
  line(9041, "02/03/2013", 2, "111110100");
  line(9040, "01/03/2013", 2, "111110100");
  ASSERT_EQ(run(3), SequenceResult::Success);
  EXPECT_EQ(number(9040).asInt(), 813);
  EXPECT_EQ(number(9041).asInt(), 814);
  EXPECT_EQ(registered("03").asInt(), 814);
  EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM PR_SEQGERENCIA WHERE MES = '03'").asInt(), 1);

  // A month with no events: nothing written, the register keeps its value.
  SEQ_GERENCIA(db(), "3101", "2013", 99, "04", "DIARIOCONTABILIDADE");
  ASSERT_EQ(run(4), SequenceResult::Success);
  EXPECT_EQ(registered("04").asInt(), 99);

  // A February line without number stops March before anything changes.
  line(9031, "27/02/2013", 2, "111110100");
  db().execute("UPDATE CONDIA_TCE SET SEQ_ORDCRO = NULL WHERE SEQUENCIA = 9040");
  ASSERT_EQ(run(3), SequenceResult::Stopped);
  EXPECT_EQ(ui.shown, (std::vector<Message>{
                          {"Aviso", "Lançamentos do Diário com código sequencial nulo para o mês 2", Icon::Warning}}));
  EXPECT_EQ(erros, 1);
  EXPECT_TRUE(number(9040).isNull());
  EXPECT_EQ(number(9041).asInt(), 814);
  EXPECT_EQ(wait.open_, 0);
}

TEST_F(Sequencing, JanuaryWithoutOpeningLinesStartsAtOne) {
  line(9101, "02/01/2013", 2, "111110100");
  // Nothing earlier is numbered or registered, so January starts at 1. After the register is
  // cleared, February continues from January's highest line number, 1, and gets 2.
  ASSERT_EQ(run(1), SequenceResult::Success);
  EXPECT_EQ(number(9101).asInt(), 1);
  // Without register values, February continues after January's lines.
  db().execute("DELETE FROM PR_SEQGERENCIA");
  line(9102, "01/02/2013", 2, "111110100");
  ASSERT_EQ(run(2), SequenceResult::Success);
  EXPECT_EQ(number(9102).asInt(), 2);
}

TEST_F(Sequencing, RegisterCountsEarlierMonthsNumerically) {
  // RETORNA_SEQ takes the highest value among months before the one asked, plus 1. An empty
  // register gives 0, and with "00" at 40, January gets 41.
  EXPECT_EQ(RETORNA_SEQ(db(), "3101", "2013", "01", "DIARIOCONTABILIDADE"), 0);
  SEQ_GERENCIA(db(), "3101", "2013", 40, "00", "DIARIOCONTABILIDADE");
  EXPECT_EQ(RETORNA_SEQ(db(), "3101", "2013", "01", "DIARIOCONTABILIDADE"), 41);
  SEQ_GERENCIA(db(), "3101", "2013", 90, "10", "DIARIOCONTABILIDADE");
  SEQ_GERENCIA(db(), "3101", "2013", 70, "09", "DIARIOCONTABILIDADE");
  // Rewriting month "09" replaces 70 by 75 rather than adding a row. So month 10 gets 75 + 1 = 76,
  // and month 11 gets 90 + 1 = 91. The 500 of entity 3102 and the 600 of PAGAMENTO are ignored.
  SEQ_GERENCIA(db(), "3101", "2013", 75, "09", "DIARIOCONTABILIDADE");
  SEQ_GERENCIA(db(), "3102", "2013", 500, "02", "DIARIOCONTABILIDADE");
  SEQ_GERENCIA(db(), "3101", "2013", 600, "02", "PAGAMENTO");
  EXPECT_EQ(RETORNA_SEQ(db(), "3101", "2013", "10", "DIARIOCONTABILIDADE"), 76);
  EXPECT_EQ(RETORNA_SEQ(db(), "3101", "2013", "11", "DIARIOCONTABILIDADE"), 91);
  EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM PR_SEQGERENCIA WHERE MES = '09'").asInt(), 1);
  SEQ_GERENCIA(db(), "3101", "2013", 0, "00", "DIARIOCONTABILIDADE");
  SEQ_GERENCIA(db(), "3101", "2013", 0, "10", "DIARIOCONTABILIDADE");
  SEQ_GERENCIA(db(), "3101", "2013", 0, "09", "DIARIOCONTABILIDADE");
  // When every earlier month holds 0, the result is 0, not 1.
  EXPECT_EQ(RETORNA_SEQ(db(), "3101", "2013", "12", "DIARIOCONTABILIDADE"), 0);
  // A non-numeric idpessoa is rejected with invalid_argument instead of being run.
  EXPECT_THROW(RETORNA_SEQ(db(), "3101 OR 1=1", "2013", "12", "X"), std::invalid_argument);
}

TEST_F(Sequencing, LockRefusesLockedMonths) {
  line(9201, "02/04/2013", 2, "111110100");
  db().execute("UPDATE CADCLI SET TRAVADIARIO = '2013-03-31'");
  const Message locked{"Procedimento Bloqueado", "Mês já fechado ou enviado ao TCE!!!", Icon::Error};
  for (int month : {1, 3}) {
    EXPECT_EQ(run(month), SequenceResult::NotStarted) << month;
    EXPECT_EQ(ui.shown, std::vector<Message>{locked});
  }
  EXPECT_EQ(run(4), SequenceResult::Success);
  // Month "05" is later than the lock's "3" (compared as numbers).
  EXPECT_EQ(run(5), SequenceResult::Success);
  EXPECT_EQ(number(9201).asInt(), 1);

  // The built-in rule of entity 9875 holds with no lock date at all.
  db().execute("UPDATE CADCLI SET TRAVADIARIO = NULL");
  const Message internal{"Procedimento Bloqueado",
                         "Mês já fechado ou enviado ao TCE!!!\rTravado internamente no módulo TCE PR para evitar "
                         "conflito de código sequêncial",
                         Icon::Error};
  // With no lock date, the default built-in rule still refuses month 5 of entity 3 with a longer
  // message. Month 6 of entity 3 and month 5 of entity 1 pass.
  EXPECT_EQ(run(5, {"8"}, "3"), SequenceResult::NotStarted);
  EXPECT_EQ(ui.shown, std::vector<Message>{internal});
  EXPECT_EQ(run(6, {"8"}, "3"), SequenceResult::Success);
  EXPECT_EQ(run(5, {"8"}, "1"), SequenceResult::Success);
  // The rule is a setting: another rule, or none.
  inst.dm().config().setSetting(kBuiltInLockKey, "3101;2013;02");
  EXPECT_EQ(run(2, {"8"}, "1"), SequenceResult::NotStarted);
  EXPECT_EQ(run(3, {"8"}, "1"), SequenceResult::Success);
  EXPECT_EQ(run(5, {"8"}, "3"), SequenceResult::Success);
  inst.dm().config().setSetting(kBuiltInLockKey, "");
  EXPECT_EQ(run(1, {"8"}, "1"), SequenceResult::Success);
}

TEST_F(Sequencing, RunStops) {
  struct Case {
    const char* entity;
    std::vector<std::string> kinds;
    Message message;
  } cases[] = {
      {"1", {}, {"Atenção", "Selecione pelo menos uma das Opções!", Icon::Warning}},
      {"7", {"8"}, {"Atenção", "Entidade não possui Código do Órgão do TCE cadastrado no sistema", Icon::Warning}},
  };
  for (const Case& c : cases) {
    // An empty kind list and an entity without a TABEMPRESA row (7) both stop the run before it
    // starts, each with its own warning.
    EXPECT_EQ(run(3, c.kinds, c.entity), SequenceResult::NotStarted);
    EXPECT_EQ(ui.shown, std::vector<Message>{c.message});
  }
  // A database error ends the run with its message and no final message.
  db().execute("INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO, CODAUDESP) VALUES (8, 'X', 3, 3108)");
  SequenceKind broken = ledgerKind();
  std::get<InPlace>(broken.target).update = "UPDATE NO_SUCH_TABLE SET X = ? WHERE Y = ?";
  line(9301, "02/03/2013", 2, "111110100", "10", "0", std::nullopt, 8);
  const std::vector<SequenceKind> table = {broken};
  EXPECT_EQ(run(3, {"8"}, "8", table), SequenceResult::Failed);
  ASSERT_FALSE(ui.shown.empty());
  EXPECT_NE(ui.shown.back(), kSuccess);
  EXPECT_EQ(wait.open_, 0);
}

TEST_F(Sequencing, DiscountSplitsWithoutRevenueRecord) {
  // nullopt when no discount split lacks a revenue record. Rows 1 and 2 ('DESCONTO', no FICHAREC)
  // qualify. Row 3 has a FICHAREC and row 4 is not a discount; the report's seventh line names
  // entity 1 and month 2.
  EXPECT_EQ(discountSplitsWithoutRevenue(db()), std::nullopt);
  db().execute("INSERT INTO RATEIO_PAGAMENTO (ID, CHEQN, DTLAN, EMPRESA, FICHAREC) VALUES (1, 'DESCONTO', '2013-02-10', 1, NULL)");
  db().execute("INSERT INTO RATEIO_PAGAMENTO (ID, CHEQN, DTLAN, EMPRESA, FICHAREC) VALUES (2, 'DESCONTO', '2013-02-11', 1, NULL)");
  db().execute("INSERT INTO RATEIO_PAGAMENTO (ID, CHEQN, DTLAN, EMPRESA, FICHAREC) VALUES (3, 'DESCONTO', '2013-03-10', 1, 7)");
  db().execute("INSERT INTO RATEIO_PAGAMENTO (ID, CHEQN, DTLAN, EMPRESA, FICHAREC) VALUES (4, '001234', '2013-03-10', 1, NULL)");
  const auto page = discountSplitsWithoutRevenue(db());
  ASSERT_TRUE(page);
  EXPECT_EQ(page->title, "ERRO: Desconto de rateio de pagamento sem vínculo com ficha de receita. (Módulo Contas)");
  ASSERT_EQ(page->lines.size(), 8u);
  EXPECT_EQ(page->lines[6], "Empresa: 1 e Mês: 2");
}

TEST_F(Sequencing, CancelLeavesTheKindAsItWas) {
  line(9401, "02/03/2013", 2, "111110100");
  line(9402, "03/03/2013", 2, "111110100");
  SequenceRun r(inst.dm(), ui, wait);
  // Cancelling on the first advance rolls the kind back: no line number, no March register row and
  // no message.
  wait.onAdvance = [&] { r.cancel(); };
  EXPECT_EQ(r.execute({"1", 3, {"8"}}), SequenceResult::Cancelled);
  EXPECT_TRUE(number(9401).isNull());
  EXPECT_TRUE(registered("03").isNull());
  EXPECT_TRUE(ui.shown.empty());
}

TEST_F(Sequencing, AMonthBeingGeneratedIsNotRenumbered) {
  line(9451, "02/03/2013", 2, "111110100");
  // A second TDM over the same folder acts as another workstation. Its RunLock on 3101, March 2013
  // makes this run refuse with a message naming the holder's task, while entity 2 still runs.
  // After release() the month is numbered.
  TDM workstation{Configuration(inst.folder())};
  RunLock generating(workstation.Conexao(), "3101", "001", "2013", 3, "Geração mensal");
  EXPECT_EQ(run(3), SequenceResult::NotStarted);
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_NE(ui.shown[0].text.find("A entidade 001 já tem uma execução em andamento para o mês 03/2013: Geração mensal"),
            std::string::npos)
      << ui.shown[0].text;
  EXPECT_TRUE(number(9451).isNull());
  EXPECT_EQ(run(3, {"8"}, "2"), SequenceResult::Success);  // another entity
  generating.release();
  EXPECT_EQ(run(3), SequenceResult::Success);
  EXPECT_EQ(number(9451).asInt(), 1);
}

TEST_F(Sequencing, ACancelStopsAWaitForARowAnotherWorkstationHolds) {
  line(9461, "02/03/2013", 2, "111110100");
  TDM workstation{Configuration(inst.folder())};
  db::Transaction editing = workstation.Conexao().startTransaction();
  editing.execute("UPDATE CONDIA_TCE SET DISCRI = 'EM EDICAO' WHERE SEQUENCIA = 9461");

  SequenceRun r(inst.dm(), ui, wait);
  SequenceResult result = SequenceResult::Success;
  std::thread running([&] { result = r.execute({"1", 3, {"8"}}); });
  // The run waits on the row; nothing else would ever end that wait.
  bool waiting = false;
  // Polls the Firebird monitoring table for an active statement (MON$STATE = 1) from another
  // connection touching CONDIA_TCE. It waits up to 1000 × 10 ms, so cancel() is sent only once the
  // run is really blocked.
  for (int i = 0; i < 1000 && !waiting; ++i) {
    waiting = workstation.Conexao()
                  .scalar("SELECT COUNT(*) FROM MON$STATEMENTS WHERE MON$STATE = 1 "
                          "AND MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND MON$SQL_TEXT CONTAINING 'CONDIA_TCE'")
                  .asInt() > 0;
    if (!waiting) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(waiting);
  // cancel() from this thread must end the lock wait. The run reports Cancelled, the line is still
  // unnumbered after the rollback, and the same connection numbers it 1 on the next run.
  r.cancel();
  running.join();
  EXPECT_EQ(result, SequenceResult::Cancelled);
  editing.rollback();
  EXPECT_TRUE(number(9461).isNull());
  // The connection serves the next run as before.
  EXPECT_EQ(run(3), SequenceResult::Success);
  EXPECT_EQ(number(9461).asInt(), 1);
}

// Shapes B and C through small declarations over the system's tables.
TEST_F(Sequencing, TableAndPlanShapes) {
  // Selects the entity's lines of the month with the columns the target table takes, ordered by
  // date and then line. monthOf gives the month condition, and its params are appended after the
  // three leading ones to match the placeholder order.
  auto transfers = [](const RunContext& run) {
    Sql month = monthOf("A.DATAE", "=", run);
    Sql sql{"SELECT CAST(? AS INTEGER) AS IDPESSOA, EXTRACT(YEAR FROM A.DATAE) AS ANO, CAST(? AS VARCHAR(2)) AS MES, "
            "A.DATAE AS DTLAN, A.DEBIT AS VALOR, A.SEQUENCIA AS ORDCAI_REG FROM CONDIA_TCE A "
            "INNER JOIN TABEMPRESA B ON B.EMPRESA = A.UG WHERE B.CODAUDESP = ? AND " +
                month.text + " ORDER BY A.DATAE, A.SEQUENCIA",
            {db::Value(run.entity()), db::Value(run.MES1), db::Value(run.entity())}};
    sql.params.insert(sql.params.end(), month.params.begin(), month.params.end());
    return sql;
  };
  // Codes go into PR_TRANSFERENCIAFINANCEIRA.CODIGO; with DeleteRule::FromMonth, renumbering a
  // month removes the rows of that month and of every later month.
  SequenceKind intoTable{"18", "Transferência Financeira", "Transferência Financeira.", "TRANSFERENCIAFINANCEIRA", {},
                         IntoTable{"PR_TRANSFERENCIAFINANCEIRA", "CODIGO", DeleteRule::FromMonth, transfers}};
  SequenceKind plan{"26", "Movimento Programa", "Movimento Programa.", "", {},
                    PlanMovements{"PR_MOVIMENTOPROGRAMA", [](const RunContext& run) {
                                    // The doubled quote inside the literal checks that a quoted
                                    // text reaches the table as a single quote.
                                    return Sql{"SELECT CAST(? AS INTEGER) AS IDPESSOA, CAST('0001' AS VARCHAR(4)) AS "
                                               "PROGRAMA, CAST('O''BRIEN' AS VARCHAR(250)) AS DESCRICAO FROM RDB$DATABASE",
                                               {db::Value(run.entity())}};
                                  }}};
  const std::vector<SequenceKind> table = {intoTable, plan};
  auto codes = [&](const char* mes) {
    const db::Dataset d = db().query(
        "SELECT CODIGO FROM PR_TRANSFERENCIAFINANCEIRA WHERE MES = ? ORDER BY ORDCAI_REG", {db::Value(mes)});
    std::vector<int64_t> out;
    for (size_t r = 0; r < d.size(); ++r) out.push_back(d.at(r, size_t{0}).asInt());
    return out;
  };

  line(9502, "04/02/2013", 2, "111110100");
  line(9501, "05/02/2013", 2, "111110100");
  line(9503, "04/03/2013", 2, "111110100");
  // 9502 (04/02) gets 1 and 9501 (05/02) gets 2, so in ORDCAI_REG order the codes read 2, 1. March
  // then continues at 3 and registers 3.
  ASSERT_EQ(run(2, {"18", "26"}, "1", table), SequenceResult::Success);
  EXPECT_EQ(codes("02"), (std::vector<int64_t>{2, 1}));
  ASSERT_EQ(run(3, {"18"}, "1", table), SequenceResult::Success);
  EXPECT_EQ(codes("03"), std::vector<int64_t>{3});
  EXPECT_EQ(registered("03", "TRANSFERENCIAFINANCEIRA").asInt(), 3);
  // Renumbering February removes March's rows, to be produced again.
  ASSERT_EQ(run(2, {"18"}, "1", table), SequenceResult::Success);
  EXPECT_TRUE(codes("03").empty());
  // The register wins over the rows.
  SEQ_GERENCIA(db(), "3101", "2013", 40, "02", "TRANSFERENCIAFINANCEIRA");
  // With February's register at 40, March's only row takes 41, whatever the existing rows hold.
  ASSERT_EQ(run(3, {"18"}, "1", table), SequenceResult::Success);
  EXPECT_EQ(codes("03"), std::vector<int64_t>{41});

  // Plan movements carry the month, rerunning replaces them.
  ASSERT_EQ(run(3, {"26"}, "1", table), SequenceResult::Success);
  EXPECT_EQ(db().scalar("SELECT LIST(SEQ_ORDCRO) FROM PR_MOVIMENTOPROGRAMA").asString(), "2,3");
  // SEQ_ORDCRO holds the month of each plan run. Rerunning February removes March's row and writes
  // February's again, leaving only 2.
  ASSERT_EQ(run(2, {"26"}, "1", table), SequenceResult::Success);
  EXPECT_EQ(db().scalar("SELECT LIST(SEQ_ORDCRO) FROM PR_MOVIMENTOPROGRAMA").asString(), "2");
  EXPECT_EQ(db().scalar("SELECT DESCRICAO FROM PR_MOVIMENTOPROGRAMA").asString(), "O'BRIEN");

  // A failed precondition skips its kind only, or stops the run.
  for (bool stops : {false, true}) {
    // A failing non-stopping precondition skips kind 18 and still runs 26, ending WithErrors with
    // kRunError after the warning. A stopping one ends Stopped without kRunError.
    intoTable.preconditions = {{[](db::Transaction&, const RunContext&) { return false; }, "Falta algo.", stops}};
    const std::vector<SequenceKind> guarded = {intoTable, plan};
    EXPECT_EQ(run(3, {"18", "26"}, "1", guarded), stops ? SequenceResult::Stopped : SequenceResult::WithErrors);
    std::vector<Message> expected{{"Aviso", "Falta algo.", Icon::Warning}};
    if (!stops) expected.push_back(kRunError);
    EXPECT_EQ(ui.shown, expected);
  }
}

// Rows sent in blocks: every row arrives with its own values, whatever the
// block boundaries, texts with quotes, nulls and lengths that vary.
TEST_F(Sequencing, BatchesKeepEveryRow) {
  {
    db::Transaction tx = db().startTransaction();
    BatchedStatement insert(tx, "INSERT INTO PR_MOVIMENTOPROGRAMA (CODLEI, DESCRICAO, DTMOV, IDPESSOA) VALUES (?, ?, ?, ?)");
    // 300 rows: a null description every seventh row, otherwise 1 to 40 characters plus a quote; a
    // null IDPESSOA every third row. flush() comes before commit so the last block is part of the
    // transaction.
    for (int i = 0; i < 300; ++i)
      insert.add({i, i % 7 == 0 ? db::Value() : db::Value(std::string(i % 40 + 1, 'x') + "'" + std::to_string(i)),
                  Date{2013, 3, i % 28 + 1}, i % 3 == 0 ? db::Value() : db::Value(int64_t{3101})});
    insert.flush();
    tx.commit();
  }
  const db::Dataset rows = db().query("SELECT CODLEI, DESCRICAO, DTMOV, IDPESSOA FROM PR_MOVIMENTOPROGRAMA ORDER BY CODLEI");
  ASSERT_EQ(rows.size(), 300u);
  for (int i = 0; i < 300; ++i) {
    // A null description reads back as empty text through asString().
    EXPECT_EQ(rows.at(i, "DESCRICAO").asString(), i % 7 == 0 ? "" : std::string(i % 40 + 1, 'x') + "'" + std::to_string(i));
    EXPECT_EQ(rows.at(i, "DTMOV").asDate(), (Date{2013, 3, i % 28 + 1}));
    EXPECT_EQ(rows.at(i, "IDPESSOA").isNull(), i % 3 == 0);
  }
  // Numbering across several blocks stays gapless and in order.
  for (int i = 0; i < 300; ++i) line(10000 + i, i < 150 ? "02/03/2013" : "01/03/2013", 2, "111110100");
  ASSERT_EQ(run(3), SequenceResult::Success);
  EXPECT_EQ(number(10150).asInt(), 1);
  EXPECT_EQ(number(10299).asInt(), 150);
  EXPECT_EQ(number(10000).asInt(), 151);
  EXPECT_EQ(number(10149).asInt(), 300);
  EXPECT_EQ(db().scalar("SELECT COUNT(DISTINCT SEQ_ORDCRO) FROM CONDIA_TCE WHERE SEQ_ORDCRO BETWEEN 1 AND 300").asInt(), 300);
}

// Same fixture under its own suite name, for the lock helpers.
class SequenceLock : public Sequencing {};

TEST_F(SequenceLock, LockDatesAndLines) {
  // lockDateFor gives the last day of the month, including 29 for February of a leap year.
  // lockMonthItems offers 13 entries.
  EXPECT_EQ(lockDateFor(2, 2012).toString(), "29/02/2012");
  EXPECT_EQ(lockDateFor(2, 2013).toString(), "28/02/2013");
  EXPECT_EQ(lockDateFor(3, 2013).toString(), "31/03/2013");
  EXPECT_EQ(lockLine(std::nullopt), "Trava não Utilizada.");
  EXPECT_EQ(lockLine(Date{2013, 3, 31}), "Travado até: 03 - Março");
  EXPECT_EQ(lockMonthItems().size(), 13u);
}

TEST_F(SequenceLock, MovingTheLock) {
  const Date today{2013, 4, 15};
  // Sets a release secret and a master code hash of salt and code. prompt records the challenge it
  // is shown and answers with whatever typed holds.
  inst.dm().config().setSetting(kReleaseSecretKey, "segredo-de-teste");
  inst.dm().config().setSetting(kMasterCodeKey, masterCodeHash("sal", "ABCDEF"));
  std::optional<std::string> typed;
  int challenge = -1;
  const ReleaseKeyPrompt prompt = [&](int c) {
    challenge = c;
    return typed;
  };
  auto lock = [&] { return readLockDate(db()); };
  auto move = [&](std::optional<int> month) {
    ui.shown.clear();
    ui.asked.clear();
    return moveLock(db(), inst.dm().config(), ui, prompt, month, today);
  };

  // No month with no lock changes nothing. Declining the question leaves the lock unset; accepting
  // saves the month's last day and shows the success message.
  EXPECT_EQ(move(std::nullopt), LockResult::Unchanged);
  ui.answer = false;
  EXPECT_EQ(move(3), LockResult::Unchanged);
  EXPECT_EQ(lock(), std::nullopt);
  ui.answer = true;
  EXPECT_EQ(move(3), LockResult::Saved);
  EXPECT_EQ(ui.asked, (std::vector<Message>{{"Aviso",
                                             "Deseja realmente travar a geração de sequências até a data 31/03/2013",
                                             Icon::Question}}));
  EXPECT_EQ(ui.shown, (std::vector<Message>{{"Aviso", "Salvo com Sucesso", Icon::Information}}));
  EXPECT_EQ(lock(), (Date{2013, 3, 31}));

  // The same month again, an earlier one or none need the release key.
  typed = std::nullopt;
  EXPECT_EQ(move(3), LockResult::Unchanged);
  EXPECT_TRUE(ui.shown.empty());
  typed = "12345678";
  EXPECT_EQ(move(2), LockResult::Refused);
  EXPECT_EQ(ui.shown, (std::vector<Message>{{"Aviso", "Chave Inválida!!!", Icon::Error}}));
  EXPECT_EQ(lock(), (Date{2013, 3, 31}));
  EXPECT_TRUE(ui.asked.empty());

  // The day's key of the challenge shown; yesterday's key no longer serves.
  const ReleaseKeyPrompt dayKey = [&](int c) { return std::optional(releaseKey("segredo-de-teste", c, today)); };
  EXPECT_EQ(moveLock(db(), inst.dm().config(), ui, dayKey, 2, today), LockResult::Saved);
  EXPECT_EQ(lock(), (Date{2013, 2, 28}));
  const ReleaseKeyPrompt oldKey = [&](int c) {
    return std::optional(releaseKey("segredo-de-teste", c, Date{2013, 4, 14}));
  };
  EXPECT_EQ(moveLock(db(), inst.dm().config(), ui, oldKey, 1, today), LockResult::Refused);

  // The master code, typed in any case, removes the lock.
  typed = "abcdef";
  EXPECT_EQ(move(std::nullopt), LockResult::Saved);
  EXPECT_EQ(lock(), std::nullopt);
  EXPECT_GE(challenge, 0);
  EXPECT_LE(challenge, 999998);

  // Without secret and master code no key is valid.
  inst.dm().config().setSetting(kReleaseSecretKey, "");
  inst.dm().config().setSetting(kMasterCodeKey, "");
  db().execute("UPDATE CADCLI SET TRAVADIARIO = '2013-05-31'");
  typed = "ABCDEF";
  EXPECT_EQ(move(5), LockResult::Refused);
  EXPECT_FALSE(validReleaseKey(inst.dm().config(), 1, today, ""));

  // February of a leap year.
  db().execute("UPDATE CADCLI SET TRAVADIARIO = NULL, MEXER = 2012");
  EXPECT_EQ(move(2), LockResult::Saved);
  EXPECT_EQ(lock(), (Date{2012, 2, 29}));

  // A save the database refuses is reported and changes nothing.
  db().executeScript(
      "CREATE EXCEPTION E_RECUSA 'recusado';\n"
      "SET TERM ^ ;\n"
      "CREATE TRIGGER CADCLI_RECUSA FOR CADCLI BEFORE UPDATE AS BEGIN EXCEPTION E_RECUSA; END^\n"
      "SET TERM ; ^\n");
  EXPECT_EQ(move(3), LockResult::Failed);
  EXPECT_EQ(ui.shown, (std::vector<Message>{{"Aviso", "Erro ao tentar gravar", Icon::Error}}));
  EXPECT_EQ(lock(), (Date{2012, 2, 29}));
}

// releaseKey yields eight digits, the same for the same secret, challenge and day, and a different
// key when the challenge or the secret changes.
TEST(ReleaseKey, EightDigitsPerChallengeAndDay) {
  const std::string a = releaseKey("s", 42, Date{2013, 4, 15});
  EXPECT_EQ(a.size(), 8u);
  EXPECT_EQ(a.find_first_not_of("0123456789"), std::string::npos);
  EXPECT_EQ(a, releaseKey("s", 42, Date{2013, 4, 15}));
  EXPECT_NE(a, releaseKey("s", 43, Date{2013, 4, 15}));
  EXPECT_NE(a, releaseKey("t", 42, Date{2013, 4, 15}));
}

}  // namespace
}  // namespace quirana::sequencing
