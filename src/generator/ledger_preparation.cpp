/*
 * These functions fill numbering columns that the court's files read: closed-entry and
 * chronological numbers of ledger lines in CONDIA_TCE, supplier bank account numbers in
 * DESFOR_BANCO, and numbers of earlier works in CADOBRA. Each public function opens one
 * transaction and reads the rows to number. It then reopens the wait window with that row count,
 * updates the rows one by one through executeRepeated, and commits as its last step. The opening
 * and closing numberings share the entity condition and the chronological selection, so they pick
 * lines the same way.
 */
#include "generator/ledger_preparation.hpp"

#include "database/sequence_register.hpp"

#include <string>

namespace quirana::generator {
namespace {

// The entity's lines, and the budget-approval lines of any entity, written
// with the database's precedence of AND over OR as the court's tools expect.
std::string entityCondition(const std::string& alias, const std::string& IDPESSOA) {
  // Because AND binds tighter, this keeps the entity's own lines, another entity's lines on
  // accounts 511…, and any line on accounts 61111…. For IDPESSOA 123, lines of entity 456 on 5110
  // and on 61111 are both kept. The ledger table must carry alias A, since the account test names
  // A.BALCO whatever alias is passed.
  return "(" + alias + ".CODAUDESP = " + IDPESSOA + " OR (" + alias + ".CODAUDESP <> " + IDPESSOA +
         " AND A.BALCO LIKE '511%' OR A.BALCO LIKE '61111%')) ";
}

constexpr const char* kYear = "(SELECT CADCLI.MEXER FROM CADCLI)";

const char* const kLedgerNotice = "Diário Contabilidade.";

// Numbers the selected lines one after the other from `next`; answers the
// last number given.
int64_t numberLines(db::Transaction& tx, const db::Dataset& lines, int64_t next, WaitScope& waiting) {
  // Starting at 0 makes an empty selection answer 0. With next 1 and three lines, the numbers are
  // 1, 2 and 3 and the answer is 3.
  int64_t last = 0;
  for (size_t r = 0; r < lines.size(); ++r, ++next) {
    tx.executeRepeated("UPDATE CONDIA_TCE Z SET Z.SEQ_ORDCRO = ? WHERE Z.SEQUENCIA = ?",
                       {db::Value(next), lines.at(r, "SEQUENCIA")});
    last = next;
    waiting.advance();
  }
  return last;
}

std::string chronologicalSelection(const std::string& IDPESSOA, const std::string& monthFilter,
                                   const std::string& kinds) {
  // monthFilter is pasted right after the entity condition, so it must open with " AND" and end
  // with a space. kinds must be one parenthesised condition. Ordering by date, then by line, gives
  // the same order on every run.
  return "SELECT A.SEQUENCIA FROM condia_tce A INNER JOIN tabempresa b ON b.empresa = a.ug "
         "INNER JOIN conpla_tce C ON C.balco = A.balco WHERE " +
         entityCondition("B", IDPESSOA) + monthFilter + "AND EXTRACT(YEAR FROM a.datae) = " + kYear + " AND " +
         kinds + " ORDER BY A.DATAE, A.SEQUENCIA ";
}

}  // namespace

size_t ATUALIZA_LANCTO_FECHADO(db::Connection& db, const std::string& IDPESSOA, const std::string& Mes,
                               const std::string& Mexer, WaitIndicator* wait) {
  WaitScope waiting(wait, "Aguarde: Refazendo Sequência de Fechamento de Débito X Crédito. Atualização Demorada!",
                    "DiarioContabilidade.", 0);
  const std::string period =
      " extract(MONTH FROM A.datae) = " + Mes + " AND EXTRACT(YEAR FROM a.datae) = " + Mexer + " ";
  db::Transaction tx = db.startTransaction();
  // The clearing covers every line of the month under the entity condition, whatever its IE. Only
  // lines with IE from 2 to 29 are numbered again below, so lines of other kinds end with no
  // number.
  tx.execute("update CONDIA_TCE A set A.SEQ_SAGRES = Null WHERE " + period +
             " AND EXISTS (SELECT 'X' FROM TABEMPRESA Z WHERE Z.EMPRESA = A.UG AND " + entityCondition("Z", IDPESSOA) +
             ") AND A.SEQ_SAGRES IS NOT NULL ");
  // Read after the clearing, so the month's own old numbers do not count
  // and a second run gives the same numbers.
  const db::Value highest = tx.scalar("SELECT COALESCE(MAX(A.SEQ_SAGRES),0) AS COD FROM CONDIA_TCE A");
  // Sorting by event, date, kind and line puts lines with equal keys next to each other. The loop
  // below needs this, because it compares each line only with the one before it.
  const db::Dataset lines = tx.query(
      "SELECT A.SEQUENCIA, A.evento, A.datae, CASE WHEN A.IE IN (0,1) THEN 1 WHEN A.IE >= 2 AND A.IE <= 29 THEN 2 "
      "WHEN A.IE > 30 THEN 3 END AS TIPO FROM condia_tce a INNER JOIN tabempresa b ON b.empresa = a.ug "
      "INNER JOIN conpla_tce C ON C.balco = A.balco WHERE " +
      entityCondition("B", IDPESSOA) + " AND" + period +
      " AND A.SEQ_SAGRES IS NULL AND (A.IE >= 2 AND A.IE <= 29) ORDER BY 2,3,4,1 ");
  waiting.open("Aguarde: Atualizando sequência de Fechamento de Débito X Crédito.", "DiarioContabilidade.",
               static_cast<int>(lines.size()));
  // Example: with highest 40, lines keyed (E1, d1), (E1, d1), (E2, d1) get 41, 41 and 42.
  int64_t current = highest.isNull() ? 0 : highest.asInt();
  std::string previous;
  for (size_t r = 0; r < lines.size(); ++r) {
    // Null events and dates group together, as equal keys.
    const std::string key = lines.at(r, "TIPO").asString() + '\x1f' + lines.at(r, "DATAE").asString() + '\x1f' +
                            (lines.at(r, "EVENTO").isNull() ? "\x1e" : lines.at(r, "EVENTO").asString());
    if (r == 0 || key != previous) {
      ++current;
      previous = key;
    }
    tx.executeRepeated("UPDATE CONDIA_TCE Z SET Z.SEQ_SAGRES = ? WHERE Z.SEQUENCIA = ?",
                       {db::Value(current), lines.at(r, "SEQUENCIA")});
    waiting.advance();
  }
  waiting.close();
  tx.commit();
  return lines.size();
}

int64_t ATUALIZA_DIARIO_ORDCRO_ABERTURA(db::Connection& db, const std::string& IDPESSOA, const std::string& Mes,
                                        WaitIndicator* wait) {
  WaitScope waiting(wait, "Aguarde: Atualizando sequência de dados para a remessa de Abertura de Exercício.",
                    kLedgerNotice, 0);
  db::Transaction tx = db.startTransaction();
  // Mes goes inside IN (...), so it may hold one or more quoted months. The lines kept are those
  // with IE 0 or 1, and IE 2 lines on the 511, 61111, 72111-debit and 82111-credit accounts,
  // including the 0.I.005.1 lines of groups 3 and 4.
  const db::Dataset lines = tx.query(chronologicalSelection(
      IDPESSOA, " AND EXTRACT(MONTH FROM A.DATAE) IN (" + Mes + ") ",
      "(A.IE IN ('0','1') OR (A.IE = 2 AND (A.BALCO LIKE '511%' OR A.BALCO LIKE '61111%' "
      "OR (A.BALCO LIKE '72111%' AND (A.DEBIT <> 0 OR (A.EVENTO = '0.I.005.1' AND A.GRUPO = 3 AND A.CREDI <> 0))) "
      "OR (A.BALCO LIKE '82111%' AND (A.CREDI <> 0 OR (A.EVENTO = '0.I.005.1' AND A.GRUPO = 4 AND A.DEBIT <> 0))))))"));
  waiting.open("Aguarde: Atualizando sequência de dados para a remessa de Abertura de Exercício.", kLedgerNotice,
               static_cast<int>(lines.size()));
  // Numbering restarts from 1 on every run, and lines outside the selection keep whatever
  // SEQ_ORDCRO they had.
  const int64_t last = numberLines(tx, lines, 1, waiting);
  tx.commit();
  return last;
}

int64_t ATUALIZA_DIARIO_ORDCRO_ENCERRAMENTO(db::Connection& db, const std::string& IDPESSOA, WaitIndicator* wait) {
  WaitScope waiting(wait, "Aguarde: Atualizando sequência de dados para a remessa de Encerramento.", kLedgerNotice,
                    0);
  db::Transaction tx = db.startTransaction();
  // This reads December's last ledger number for the entity and working year from the sequence
  // register. MAX answers null when there is no such row.
  const db::Value december = tx.scalar(
      "SELECT MAX(A.ultseq) AS ULTSEQ FROM PR_SEQGERENCIA A WHERE A.IDPESSOA = " + IDPESSOA +
      " AND A.MES = 12 AND A.ANO = (SELECT cadcli.mexer FROM cadcli) AND A.TABELA = 'DIARIOCONTABILIDADE' ");
  int64_t start = december.isNull() ? 0 : december.asInt();
  if (start <= 0) {
    // No December number in the register: continue the year's movement
    // lines, as the chronological update does.
    const db::Value highest = tx.scalar(
        "SELECT MAX(A.SEQ_ORDCRO) FROM condia_tce A INNER JOIN tabempresa b ON b.empresa = a.ug WHERE " +
        entityCondition("B", IDPESSOA) + " AND EXTRACT(YEAR FROM A.DATAE) = " + kYear + " AND A.IE >= 2 AND A.IE <= 29");
    start = highest.isNull() ? 0 : highest.asInt();
  }
  const db::Dataset lines = tx.query(chronologicalSelection(
      IDPESSOA, " AND EXTRACT(MONTH FROM A.DATAE) IN ('12') ", "(A.IE IN ('31','32','33','34'))"));
  waiting.open("Aguarde: Atualizando sequência de dados para a remessa de Encerramento.", kLedgerNotice,
               static_cast<int>(lines.size()));
  // Example: a register value of 5000 numbers the closing lines from 5001. With no register row
  // but movement lines up to 4800, they start at 4801. With neither, they start at 1.
  const int64_t last = numberLines(tx, lines, start + 1, waiting);
  // last is positive only when at least one closing line was numbered. The register row is written
  // in the same transaction, so it commits or fails together with the numbers.
  if (last > 0) {
    const std::string year = tx.scalar("SELECT cadcli.mexer FROM cadcli").asString();
    sequencing::SEQ_GERENCIA(tx, IDPESSOA, year, last, "13", "DIARIOCONTABILIDADE");
  }
  tx.commit();
  return last;
}

size_t PREENCHE_SEQCONTACREDOR(db::Connection& db, WaitIndicator* wait) {
  WaitScope waiting(wait, "Aguarde: Atualizando sequência de dados.", "ContaBancariaCredor", 0);
  db::Transaction tx = db.startTransaction();
  const db::Value highest = tx.scalar(
      "SELECT MAX(CAST(COALESCE(A.SEQ_ORDCRO,0) AS INTEGER)) AS SEQ FROM DESFOR_BANCO A "
      "INNER JOIN desfor B ON B.codif = A.codif");
  // COALESCE counts unnumbered rows as 0 inside MAX, so when none is numbered yet the first
  // account gets 1.
  int64_t next = (highest.isNull() ? 0 : highest.asInt()) + 1;
  const db::Dataset accounts = tx.query(
      "SELECT DISTINCT A.CODIF, A.BANCO, A.AGENCIA, A.CONTA FROM DESFOR_BANCO A "
      "INNER JOIN desfor B ON B.codif = A.codif WHERE A.SEQ_ORDCRO IS NULL ORDER BY 1,2,3,4");
  waiting.open("Aguarde: Atualizando sequência de dados.", "ContaBancariaCredor", static_cast<int>(accounts.size()));
  // Only accounts still without a number are selected, so a second run numbers nothing. The update
  // matches every row with the same supplier, bank, branch and account, and those rows share one
  // number.
  for (size_t r = 0; r < accounts.size(); ++r, ++next) {
    tx.executeRepeated(
        "UPDATE DESFOR_BANCO Z SET Z.SEQ_ORDCRO = ? WHERE Z.CODIF = ? AND Z.BANCO = ? AND Z.AGENCIA = ? "
        "AND Z.CONTA = ?",
        {db::Value(next), accounts.at(r, "CODIF"), accounts.at(r, "BANCO"), accounts.at(r, "AGENCIA"),
         accounts.at(r, "CONTA")});
    waiting.advance();
  }
  waiting.close();
  tx.commit();
  return accounts.size();
}

size_t NUMERA_OBRAS_ANTERIORES(db::Connection& db, const std::string& IDPESSOA, const std::string& Mexer,
                               WaitIndicator* wait) {
  const char* const title = "Aguarde: Atualizando sequência de dados para a remessa de Abertura de Exercício.";
  WaitScope waiting(wait, title, "Intervenção Anterior.", 0);
  db::Transaction tx = db.startTransaction();
  // Works with no start date give a null year and fail the comparison, so they are left out.
  const db::Dataset works = tx.query(
      "SELECT EXTRACT(YEAR FROM A.DATAINI) AS ANOINI, A.SEQUENCIAL FROM CADOBRA A "
      "INNER JOIN TABEMPRESA B ON B.EMPRESA = A.EMPRESA WHERE B.CODAUDESP = " + IDPESSOA +
      " AND EXTRACT(YEAR FROM A.DATAINI) < " + Mexer + " ORDER BY 1, 2");
  waiting.open(title, "Intervenção Anterior.", static_cast<int>(works.size()));
  int64_t next = 1;
  for (size_t r = 0; r < works.size(); ++r, ++next) {
    // The counter restarts at each new start year: years 2019, 2019 and 2020 get 1, 2 and 1.
    if (r > 0 && works.at(r, "ANOINI").asInt() != works.at(r - 1, "ANOINI").asInt()) next = 1;
    tx.executeRepeated("UPDATE CADOBRA Z SET Z.SEQ_ORDCRO = ? WHERE Z.SEQUENCIAL = ?",
                       {db::Value(next), works.at(r, "SEQUENCIAL")});
    waiting.advance();
  }
  waiting.close();
  tx.commit();
  return works.size();
}

}  // namespace quirana::generator
