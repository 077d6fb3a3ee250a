// The first files of the Contábil module: the court's chart of accounts,
// the financial result by source at the opening, the monthly movement of the
// accounts, the opening balances of deposits and realizable assets, the
// journal and the monthly revenue by source with its reversals.
#include <fmt/format.h>

#include <string>

#include "common/decimal.hpp"
#include "common/text.hpp"
#include "generator/ledger_preparation.hpp"
#include "generator/monthly_run.hpp"
#include "records/code_parts.hpp"
#include "records/writers.hpp"
#include "validation/checks_contabil.hpp"

namespace quirana::records {
namespace {

using generator::emptyField;
using generator::FieldValue;
using generator::MonthlyRun;

// A scalar subquery spliced into SQL text wherever the working year is compared. The year is
// therefore read from CADCLI when each query runs, and CADCLI must yield a single row.
constexpr const char* kYear = "(SELECT CADCLI.MEXER FROM CADCLI)";

// The three packages choose different lines of the ledger.
enum class Package { Monthly, Opening, Closing };

// Abertura is tested first, so a state with both flags set counts as the opening package.
Package packageOf(const generator::RunState& s) {
  if (s.Abertura) return Package::Opening;
  if (s.Encerramento) return Package::Closing;
  return Package::Monthly;
}

// The entity's ledger lines, and the budget-approval lines of its other
// entities.
std::string ledgerEntity(const std::string& IDPESSOA) {
  // Expects alias A for ledger lines and B for TABEMPRESA. The OR takes in other entities' lines
  // only when IE is 2 or 34 and the account has one of the two prefixes.
  return "(B.CODAUDESP = " + IDPESSOA + " OR (B.CODAUDESP <> " + IDPESSOA +
         " AND A.IE IN (2,34) AND (A.BALCO LIKE '511%' OR A.BALCO LIKE '61111%')))";
}

std::string ledgerPeriod(const generator::RunState& s) {
  // Padded with spaces at both ends because callers glue it straight between "AND" words. s.Mes is
  // read when this is called, so the closing package must reset it to "12" before that.
  return " EXTRACT(MONTH FROM A.DATAE) = " + s.Mes + " AND EXTRACT(YEAR FROM A.DATAE) = " + kYear + " ";
}

// Lines of kind 2 that belong to the opening package (the budget approval
// and the opening of the budget controls), as `alias` sees them.
std::string openingMovement(const std::string& a) {
  // Takes the alias so the same test can run on the outer line A or on the correlated Y inside
  // monthlyLine.
  return "(" + a + ".IE = 2 AND (" + a + ".BALCO LIKE '511%' OR " + a + ".BALCO LIKE '61111%' OR (" + a +
         ".BALCO LIKE '72111%' AND (" + a + ".DEBIT <> 0 OR (" + a + ".EVENTO = '0.I.005.1' AND " + a +
         ".GRUPO = 3 AND " + a + ".CREDI <> 0))) OR (" + a + ".BALCO LIKE '82111%' AND (" + a + ".CREDI <> 0 OR (" +
         a + ".EVENTO = '0.I.005.1' AND " + a + ".GRUPO = 4 AND " + a + ".DEBIT <> 0)))))";
}

// A line of the month that is neither opening nor closing, nor an opening
// movement as `opening` (over alias Y) defines it.
std::string monthlyLine(const std::string& opening) {
  // The NOT EXISTS matches on SEQUENCIA. A line therefore drops out when any line with the same
  // SEQUENCIA is an opening movement, not only when it is one itself.
  return "A.IE NOT IN (0,1,31,32,33,34) AND NOT EXISTS (SELECT 1 FROM CONDIA_TCE Y WHERE Y.SEQUENCIA = A.SEQUENCIA "
         "AND " + opening + ")";
}

std::string financialType(const std::string& fundedDebtPrefixes) {
  // Needs the funded-debt join D from kFundedDebt. A match there together with one of the prefixes
  // gives 3. Otherwise the line's ISF, or the chart's indicator when ISF is null, gives 1 for 'F',
  // 2 for 'P' and 9 for anything else, including both being null.
  return "CASE WHEN D.BALCO_TCE IS NOT NULL AND (" + fundedDebtPrefixes +
         ") THEN 3 WHEN COALESCE(A.ISF,C.IDENTIFICADOR_SUP_FINAN) = 'F' THEN 1 "
         "WHEN COALESCE(A.ISF,C.IDENTIFICADOR_SUP_FINAN) = 'P' THEN 2 ELSE 9 END";
}

// Branches are tried in order, so an IE 2 line on one of the four prefixes gets 1 before the 2–29
// range can give it 2. There is no ELSE, so an IE that matches no branch, such as 30, yields NULL.
constexpr const char* kMovementType =
    "CASE WHEN A.IE IN (0,1) THEN 1 WHEN A.IE = 2 AND (A.BALCO LIKE '511%' OR A.BALCO LIKE '61111%' "
    "OR A.BALCO LIKE '72111%' OR A.BALCO LIKE '82111%') THEN 1 WHEN A.IE >= 2 AND A.IE <= 29 THEN 2 "
    "WHEN A.IE > 30 THEN 3 END";

// DISTINCT keeps an account listed several times in CADDIVIDA_FUNDADA from repeating the ledger
// line and inflating the sums.
constexpr const char* kFundedDebt = "LEFT JOIN (SELECT DISTINCT Z.BALCO_TCE FROM CADDIVIDA_FUNDADA Z) D ON D.BALCO_TCE = A.BALCO ";

// The opening and closing packages report some liabilities with the
// financial type 9 whatever their indicator.
std::string financialTypeOf(const std::string& type, const std::string& balco, Package p) {
  // Only overrides: in the opening package a "23111…" account becomes "9", and in closing any of
  // the six prefixes does. Every other case returns `type` unchanged.
  if (p == Package::Opening && balco.starts_with("23111")) return "9";
  if (p == Package::Closing)
    for (const char* prefix : {"23111", "23711", "23712", "23713", "23714", "23715"})
      if (balco.starts_with(prefix)) return "9";
  return type;
}

// Ledger lines of the month the journal would leave out without a word: a
// line of no registered entity, or of this entity without amounts or on an
// account missing from the court's chart.
void logUnreadableLedgerLines(MonthlyRun& run) {
  const auto& s = run.state();
  // FALTA is 1 when UG matches no row of TABEMPRESA, 2 when the entity exists but the chart lacks
  // the account, and 3 otherwise. The WHERE admits 3 only when debit and credit are both null.
  // Lines of no entity are not tied to IDPESSOA, so every entity's run reports them.
  const db::Dataset lines = run.dm().Conexao().query(
      "SELECT A.SEQUENCIA, A.BALCO, A.UG, CASE WHEN B.EMPRESA IS NULL THEN 1 WHEN C.BALCO IS NULL THEN 2 ELSE 3 END "
      "AS FALTA FROM CONDIA_TCE A LEFT JOIN TABEMPRESA B ON B.EMPRESA = A.UG "
      "LEFT JOIN CONPLA_TCE C ON C.BALCO = A.BALCO WHERE" + ledgerPeriod(s) +
      "AND (B.EMPRESA IS NULL OR (B.CODAUDESP = " + s.IDPESSOA +
      " AND (C.BALCO IS NULL OR (A.DEBIT IS NULL AND A.CREDI IS NULL)))) ORDER BY A.SEQUENCIA");
  for (size_t r = 0; r < lines.size(); ++r) {
    const std::string line = lines.at(r, "SEQUENCIA").asString();
    std::string problem;
    switch (lines.at(r, "FALTA").asInt()) {
      case 1:
        problem = " sem entidade cadastrada (UG " + lines.at(r, "UG").asString() +
                  "): o lançamento não entra no arquivo de nenhuma entidade. ";
        break;
      case 2:
        problem = " em conta contábil (" + lines.at(r, "BALCO").asString() +
                  ") que não existe no Plano de Contas do TCE: o lançamento não entra no arquivo. ";
        break;
      default:
        problem = " sem valor de débito e de crédito: o lançamento não entra no arquivo. ";
    }
    // The log position is the 1-based row within this result.
    run.Log("DiarioContabilidade", "Lançamento contábil Nº " + line + problem,
            "MÓDULO DIÁRIO/RAZÃO - LANÇAMENTOS (LANÇAMENTO Nº " + line + ")", static_cast<int>(r + 1));
    run.check(true);
  }
}

// ---- PlanoContabil ----

const RecordLayout kPlanoContabil{"PlanoContabil", joined<LayoutField>({{{"IDPESSOA", "S", 7}},
                                                                         accountFields(),
                                                                         {{"Mexer", "N", 4},
                                                                          {"NOME", "S", 100},
                                                                          {"D_C"},
                                                                          {"ESCRITURACAO", "S", 1},
                                                                          {"NATUR_INFO"},
                                                                          {"SUPFINAN"},
                                                                          {"TIPO_CONTROLE"}}})};

void PlanoContabil(MonthlyRun& run) {
  // Runs in every package, unlike the opening-only files.
  if (!run.Cria_Arquivo("PlanoContabil")) return;
  const auto& s = run.state();
  // Selects each account not yet marked as sent, plus those marked in this same package, so
  // rerunning the package sends them again. Accounts whose TIPO is not 'A' take their sign, group
  // and indicator from the _T columns.
  run.query("SELECT A.BALCO, " + accountPartsSql("A.BALCO") +
            ", A.TITCO AS NOME, A.ESCRITURACAO, A.TIPO_CONTROLE, "
            "CASE WHEN A.TIPO <> 'A' THEN A.D_C_T ELSE A.D_C END AS D_C, "
            "CASE WHEN A.TIPO <> 'A' THEN A.GRUPO_T ELSE A.GRUPO END AS NATUR_INFO, "
            "CASE WHEN A.TIPO <> 'A' THEN A.ISF_T ELSE A.IDENTIFICADOR_SUP_FINAN END AS SUPFINAN "
            "FROM CONPLA_TCE A WHERE (COALESCE(A.ENVIADO_TCE,'N') <> 'S' OR A.ENVIADO_TCE_PACOTE = ?) "
            "ORDER BY A.BALCO",
            {db::Value(s.PACOTE)});
  run.eachRow([&](db::Dataset& q) {
    run.line(kPlanoContabil, joined<FieldValue>({{s.IDPESSOA},
                                                  accountParts(q),
                                                  {s.Mexer, q.str("NOME"), q.str("D_C"), q.str("ESCRITURACAO"),
                                                   q.str("NATUR_INFO"), q.str("SUPFINAN"), q.str("TIPO_CONTROLE")}}));
    // Marking inside the loop records the package and s.inicio for exactly the accounts that were
    // written.
    run.markSent("UPDATE CONPLA_TCE Z SET Z.ENVIADO_TCE = 'S', Z.ENVIADO_TCE_PACOTE = ?, Z.ENVIADO_TCE_EM = ? "
                 "WHERE Z.BALCO = ?",
                 {db::Value(s.PACOTE), db::Value(s.inicio), q.field("BALCO")});
  });
}

// ---- ResultadoFinanceiroPorFonte ----

const RecordLayout kResultadoFinanceiroPorFonte{"ResultadoFinanceiroPorFonte",
                                                {{"IDPESSOA", "S", 7},
                                                 {"FONTE", "S", 5},
                                                 {"Mexer", "N", 4},
                                                 {"ativo financeiro", "V", 16},
                                                 {"passivo financeiro", "V", 16},
                                                 {"resultado financeiro", "V", 16}}};

// The source's financial lines of the year's opening, as the court counts them.
constexpr const char* kFinancial =
    " AND CASE WHEN C.IDENTIFICADOR_SUP_FINAN = 'X' THEN A.ISF ELSE C.IDENTIFICADOR_SUP_FINAN END = 'F' ";

// SUM over no rows is NULL. That becomes Decimal{0, 2}, matching the two decimals of the
// NUMERIC(14,2) casts, so the caller can subtract units directly.
Decimal sumOf(db::Connection& db, const std::string& sql, const db::Value& fonte) {
  const db::Value v = db.scalar(sql, {fonte});
  return v.isNull() ? Decimal{0, 2} : v.asDecimal();
}

void ResultadoFinanceiroPorFonte(MonthlyRun& run) {
  // The Abertura test comes before Cria_Arquivo, so in other packages the function returns without
  // calling it.
  if (!run.state().Abertura) return;
  if (!run.Cria_Arquivo("ResultadoFinanceiroPorFonte")) return;
  const auto& s = run.state();
  const std::string lines =
      " FROM CONDIA_TCE A INNER JOIN TABEMPRESA B ON B.EMPRESA = A.UG INNER JOIN CONPLA_TCE C ON C.BALCO = A.BALCO ";
  const std::string sources = " INNER JOIN VINCODIGO D ON D.VINGRUPO = A.VINGRUPO AND D.VINCODIGO = A.VINCODIGO ";
  const std::string opening = " WHERE B.CODAUDESP = " + s.IDPESSOA + " AND EXTRACT(YEAR FROM A.DATAE) = " + kYear +
                              " AND A.IE IN ('0','1')";
  // Lists the sources that have January opening lines (IE 0 or 1) on accounts 1% or 21% counted as
  // financial. The TIPOREENVIO filter appears only in this list, not in the per-source sums.
  run.query("SELECT DISTINCT B.CODAUDESP, A.VINCODIGO AS FONTE" + lines + sources + opening +
            " AND EXTRACT(MONTH FROM A.DATAE) = '01' AND (A.BALCO LIKE '1%' OR A.BALCO LIKE '21%') "
            "AND COALESCE(D.TIPOREENVIO,'') <> '2013'" + kFinancial + "ORDER BY 2");
  db::Connection& db = run.dm().Conexao();
  bool written = false;
  run.eachRow([&](db::Dataset& q) {
    const std::string bySource = opening + " AND A.VINCODIGO = ? AND A.BALCO IS NOT NULL" + kFinancial;
    const Decimal assets =
        sumOf(db, "SELECT CAST(SUM(A.DEBIT) AS NUMERIC(14,2))" + lines + bySource + " AND A.BALCO LIKE '1%'",
              q.field("FONTE"));
    // Assets sum the debits of the source's 1% accounts and liabilities the credits of its 21%
    // accounts. Only the liabilities query joins VINCODIGO, so a line with no matching source row
    // drops out there alone.
    const Decimal liabilities = sumOf(
        db, "SELECT CAST(SUM(A.CREDI) AS NUMERIC(14,2))" + lines + sources + bySource + " AND A.BALCO LIKE '21%'",
        q.field("FONTE"));
    // A source with both sums zero writes nothing. Otherwise the result is assets minus
    // liabilities: for example, 1500.00 and 400.00 give 1100.00.
    if (assets.units == 0 && liabilities.units == 0) return;
    run.line(kResultadoFinanceiroPorFonte,
             {s.IDPESSOA, q.str("FONTE"), s.Mexer, assets.toString(), liabilities.toString(),
              Decimal{assets.units - liabilities.units, 2}.toString()});
    written = true;
  });
  // Reports whether any line was written, since every source may have been skipped.
  run.setRecords(written);
}

// ---- MovimentoContabilMensal ----

const RecordLayout kMovimentoContabilMensal{
    "MovimentoContabilMensal",
    joined<LayoutField>({{{"IDPESSOA", "S", 7}},
                         accountFields(),
                         {{"Mexer", "N", 4},
                          {"MES", "N", 2},
                          {"TIPOMOV"},
                          {"TIPOFINANCEIRO"},
                          {"TIPOVARIACAO"},
                          {"DEBIT", "V", 16},
                          {"CREDI", "V", 16}}})};

void MovimentoContabilMensal(MonthlyRun& run) {
  if (!run.Cria_Arquivo("MovimentoContabilMensal")) return;
  auto& s = run.state();
  const Package p = packageOf(s);
  std::string filter;
  // The sentinel "MES" means each row's own month is written; the opening and closing packages
  // replace it with "00" and "13".
  std::string month = "MES";
  if (p == Package::Opening) {
    // Opening takes the opening lines except the 1111 accounts, which the second UNION branch
    // supplies, plus the opening movements.
    run.check(TMSG::MovimentoContabilMensal_INCONS(run.dm().Conexao(), s.IDPESSOA, s.Mes, s.Mexer));
    filter = "((A.IE IN ('0','1') AND A.BALCO NOT LIKE '1111%') OR " + openingMovement("A") + ")";
    month = "00";
  } else if (p == Package::Closing) {
    // Changes the shared run state before ledgerPeriod reads it. The closing query therefore
    // covers December, and any later use of s.Mes in this run sees "12".
    s.Mes = "12";
    filter = "A.IE IN ('31','32','33','34')";
    month = "13";
  } else {
    // Monthly keeps anything that is neither an opening nor a closing line, with Y as the
    // correlated alias that openingMovement expects.
    filter = monthlyLine(openingMovement("Y"));
  }
  const std::string columns = "SELECT A.BALCO, '99' AS TIPOVARIACAO, ";
  const std::string rest = ", " + accountPartsSql("A.BALCO") +
                           ", EXTRACT(MONTH FROM A.DATAE) AS MES, CAST(COALESCE(SUM(A.DEBIT),0) AS NUMERIC(14,2)) AS DEBIT, "
                           "CAST(COALESCE(SUM(A.CREDI),0) AS NUMERIC(14,2)) AS CREDI "
                           "FROM CONDIA_TCE A INNER JOIN TABEMPRESA B ON B.EMPRESA = A.UG "
                           "INNER JOIN CONPLA_TCE C ON C.BALCO = A.BALCO ";
  const std::string where = "WHERE " + ledgerEntity(s.IDPESSOA) + " AND" + ledgerPeriod(s) + "AND A.BALCO IS NOT NULL AND ";
  // Positions 1–17 are BALCO, TIPOVARIACAO, TIPOFINANCEIRO, TIPOMOV, the twelve level columns and
  // MES; DEBIT and CREDI are the only aggregates. Adding a select column before them means
  // changing this list.
  const std::string group = " GROUP BY 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17";
  // The opening package appends a second branch in which D is DESCON, not kFundedDebt. Its
  // TIPOFINANCEIRO has no funded-debt case and its TIPOMOV has no IE 2 rule. It keeps 1111
  // accounts not closed before the first day of the year and whose DTLAN year precedes it. It must
  // keep the first branch's columns in count and order.
  std::string sql = columns + financialType("A.BALCO LIKE '22%' OR A.BALCO LIKE '212%'") + " AS TIPOFINANCEIRO, " +
                    kMovementType + " AS TIPOMOV" + rest + kFundedDebt + where + filter + group;
  // The bank accounts' opening balances, only in the opening package.
  if (p == Package::Opening)
    sql += " UNION ALL " + columns +
           "CASE WHEN COALESCE(A.ISF,C.IDENTIFICADOR_SUP_FINAN) = 'F' THEN 1 "
           "WHEN COALESCE(A.ISF,C.IDENTIFICADOR_SUP_FINAN) = 'P' THEN 2 ELSE 9 END AS TIPOFINANCEIRO, "
           "CASE WHEN A.IE IN (0,1) THEN 1 WHEN A.IE >= 2 AND A.IE <= 29 THEN 2 WHEN A.IE > 30 THEN 3 END AS TIPOMOV" +
           rest + "INNER JOIN DESCON D ON D.CONTA = A.CONTA " + where +
           "A.IE IN ('0','1') AND A.BALCO LIKE '1111%' "
           "AND (D.DATA_ENCERRA IS NULL OR D.DATA_ENCERRA >= '01.01.'||" + kYear + ") "
           "AND EXTRACT(YEAR FROM D.DTLAN) < " + kYear + group;
  // A line without a debit (or a credit) adds nothing to that side; it
  // never ends the run.
  run.query(sql);
  run.eachRow([&](db::Dataset& q) {
    const std::string balco = q.str("BALCO");
    // financialTypeOf may replace the query's type with "9", depending on the package and the
    // account prefix.
    run.line(kMovimentoContabilMensal,
             joined<FieldValue>({{s.IDPESSOA},
                                 accountParts(q),
                                 {s.Mexer, month == "MES" ? q.str("MES") : month, q.str("TIPOMOV"),
                                  financialTypeOf(q.str("TIPOFINANCEIRO"), balco, p), q.str("TIPOVARIACAO"),
                                  q.str("DEBIT"), q.str("CREDI")}}));
  });
}

// ---- SaldoExercicioAnteriorContaDeposito, SaldoExercicioAnteriorRealizavel ----

const std::vector<LayoutField> kOpeningBalanceFields = joined<LayoutField>({{{"IDPESSOA", "S", 7},
                                                                             {"SEQ", "S", 9},
                                                                             {"Mexer", "N", 4},
                                                                             {"FONTE", "S", 5},
                                                                             {"exercício anterior", "N", 4}},
                                                                            accountFields(),
                                                                            {{"Mexer", "N", 4},
                                                                             {"TIPODOC", "S", 2},
                                                                             {"CNPJCREDOR", "S", 15},
                                                                             {"SALDO", "V", 16}}});

// Both layouts share one field list and differ only in name; Mexer appears twice, once before and
// once after the account levels.
const RecordLayout kSaldoExercicioAnteriorContaDeposito{"SaldoExercicioAnteriorContaDeposito", kOpeningBalanceFields};
const RecordLayout kSaldoExercicioAnteriorRealizavel{"SaldoExercicioAnteriorRealizavel", kOpeningBalanceFields};

// The opening balances of the accounts `accounts` selects, per source,
// account and creditor, each line checked by `check`.
void openingBalances(MonthlyRun& run, const RecordLayout& layout, bool withAccount, const std::string& accounts,
                     bool (*check)(const db::Dataset&)) {
  const auto& s = run.state();
  // The grouped positions are FONTE, BALCO when asked, CNPJCREDOR, TIPODOC and the twelve levels,
  // giving 16 or 15; SALDO is the only aggregate.
  const std::string group = withAccount ? "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16" : "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15";
  // The '01' = Mes test ties the rows to a run for month 01. SALDO drops the sign: debits 300.00
  // and credits 1000.00 give 700.00. CNPJCREDOR loses dots, dashes and slashes. FORN_TIPO 1 and 2
  // map to TIPODOC 3 and 2, and any other value to NULL.
  run.query(std::string("SELECT A.VINCODIGO AS FONTE, ") + (withAccount ? "A.BALCO, " : "") +
            "REPLACE(REPLACE(REPLACE(A.FORN_IDENT,'.',''),'-',''),'/','') AS CNPJCREDOR, "
            "CASE WHEN A.FORN_TIPO = 1 THEN 3 WHEN A.FORN_TIPO = 2 THEN 2 END AS TIPODOC, " +
            accountPartsSql("A.BALCO") +
            ", ABS(CAST(COALESCE(SUM(A.DEBIT),0) AS NUMERIC(14,2)) - CAST(COALESCE(SUM(A.CREDI),0) AS NUMERIC(14,2))) "
            "AS SALDO FROM CONDIA_TCE A INNER JOIN TABEMPRESA B ON B.EMPRESA = A.UG "
            "INNER JOIN CONPLA_TCE C ON C.BALCO = A.BALCO WHERE B.CODAUDESP = " + s.IDPESSOA + " AND '01' = " + s.Mes +
            " AND EXTRACT(YEAR FROM A.DATAE) = " + kYear + " AND A.IE IN (0,1) AND " + accounts + " GROUP BY " + group);
  // Mexer minus one, written in the field before the account levels; std::stoi throws if Mexer is
  // not numeric.
  const std::string previousYear = std::to_string(std::stoi(s.Mexer) - 1);
  run.eachRow([&](db::Dataset& q) {
    // The line is written whatever `check` returns; its result goes only to run.check.
    run.check(check(q));
    run.line(layout, joined<FieldValue>({{s.IDPESSOA, std::to_string(s.SEQ), s.Mexer, q.str("FONTE"), previousYear},
                                          accountParts(q),
                                          {s.Mexer, q.str("TIPODOC"), q.str("CNPJCREDOR"), q.str("SALDO")}}));
  });
}

void SaldoExercicioAnteriorContaDeposito(MonthlyRun& run) {
  if (!run.state().Abertura) return;
  if (!run.Cria_Arquivo("SaldoExercicioAnteriorContaDeposito")) return;
  // Passing true puts BALCO in the select and grouping, giving one line per source, account and
  // creditor.
  openingBalances(run, kSaldoExercicioAnteriorContaDeposito, true,
                  "A.BALCO LIKE '2188%' AND C.IDENTIFICADOR_SUP_FINAN = 'F'",
                  &TMSG::SaldoExercicioAnteriorContaDeposito_MSG);
}

void SaldoExercicioAnteriorRealizavel(MonthlyRun& run) {
  if (!run.state().Abertura) return;
  if (!run.Cria_Arquivo("SaldoExercicioAnteriorRealizavel")) return;
  // Accounts starting with 1, except 111 and 114, that are marked financial. Passing false leaves
  // BALCO out of the select and grouping.
  openingBalances(run, kSaldoExercicioAnteriorRealizavel, false,
                  "(SUBSTRING(A.BALCO FROM 1 FOR 1) = '1' AND SUBSTRING(A.BALCO FROM 1 FOR 3) NOT IN ('111','114') "
                  "AND C.IDENTIFICADOR_SUP_FINAN = 'F')",
                  &TMSG::SaldoExercicioAnteriorRealizavel_MSG);
}

// ---- DiarioContabilidade ----

const RecordLayout kDiarioContabilidade{"DiarioContabilidade",
                                        joined<LayoutField>({{{"IDPESSOA", "S", 7},
                                                              {"SEQ", "N", 9},
                                                              {"Mexer", "N", 4},
                                                              {"DATAE", "DTRACO", 10},
                                                              {"TIPOMOV"},
                                                              {"TIPOFINANCEIRO"}},
                                                             accountFields(),
                                                             {{"Mexer", "N", 4},
                                                              {"TIPO"},
                                                              {"VALOR", "V", 16},
                                                              {"EVENTO_TCE", "N", 4},
                                                              {"evento da entidade", "N", 4},
                                                              {"SEQ_SAGRES", "N", 15},
                                                              {"DISCRI", "S", 500},
                                                              {"TIPOVARIACAO"}}})};

void DiarioContabilidade(MonthlyRun& run) {
  if (!run.Cria_Arquivo("DiarioContabilidade")) return;
  auto& s = run.state();
  db::Connection& db = run.dm().Conexao();
  const Package p = packageOf(s);
  // These updates on the connection run before logUnreadableLedgerLines and the main query read
  // CONDIA_TCE.
  generator::ATUALIZA_LANCTO_FECHADO(db, s.IDPESSOA, s.Mes, s.Mexer, run.waitIndicator());
  const db::Dataset events = run.dm().CdsEvento_PCASP();
  std::string debits;
  std::string credits;
  if (p == Package::Opening) {
    const std::string opening = "(A.IE IN ('0','1') OR (A.IE = 2 AND (A.BALCO LIKE '511%' OR A.BALCO LIKE '61111%' ";
    // Debits take every 72111 line, plus 82111 lines of event '0.I.005.1' in group 4. Credits
    // mirror this: every 82111 line, plus 72111 lines of that event in group 3.
    debits = opening + "OR A.BALCO LIKE '72111%' OR (A.BALCO LIKE '82111%' AND A.EVENTO = '0.I.005.1' AND A.GRUPO = 4))))";
    credits = opening + "OR A.BALCO LIKE '82111%' OR (A.BALCO LIKE '72111%' AND A.EVENTO = '0.I.005.1' AND A.GRUPO = 3))))";
    generator::ATUALIZA_DIARIO_ORDCRO_ABERTURA(db, s.IDPESSOA, s.Mes, run.waitIndicator());
  } else if (p == Package::Closing) {
    // Set before logUnreadableLedgerLines and the branches read s.Mes through ledgerPeriod, so the
    // closing package reports December.
    s.Mes = "12";
    debits = credits = "A.IE IN ('31','32','33','34')";
    generator::ATUALIZA_DIARIO_ORDCRO_ENCERRAMENTO(db, s.IDPESSOA, run.waitIndicator());
  } else {
    const std::string opening = "Y.IE = 2 AND (Y.BALCO LIKE '511%' OR Y.BALCO LIKE '61111%' OR ";
    // The same split as in the opening package, but tested on Y inside monthlyLine, so these lines
    // are excluded from the month.
    debits = monthlyLine(opening + "Y.BALCO LIKE '72111%' OR (Y.BALCO LIKE '82111%' AND Y.EVENTO = '0.I.005.1' AND Y.GRUPO = 4))");
    credits = monthlyLine(opening + "Y.BALCO LIKE '82111%' OR (Y.BALCO LIKE '72111%' AND Y.EVENTO = '0.I.005.1' AND Y.GRUPO = 3))");
  }
  // The lines logged here are ones the query below cannot return: its inner joins need both entity
  // and account, and its amount test drops null amounts.
  logUnreadableLedgerLines(run);
  // Both sides share one column list, which UNION ALL needs. A CAST of NULL compared <> 0 is not
  // true, so null amounts drop out, and a line with both sides nonzero yields two rows, 'D' and
  // 'C'. The credit side's funded-debt test omits the 212% prefix.
  const auto branch = [&](const std::string& tipo, const std::string& amount, const std::string& fundedDebt,
                          const std::string& filter) {
    return "SELECT A.SEQ_ORDCRO AS SEQ, A.BALCO, A.DATAE, A.CHAVE, A.SEQ_SAGRES, '99' AS TIPOVARIACAO, A.DISCRI, "
           "'9999' AS EVENTO_TCE, A.EVENTO, " + financialType(fundedDebt) + " AS TIPOFINANCEIRO, " + kMovementType +
           " AS TIPOMOV, " + accountPartsSql("A.BALCO") + ", '" + tipo + "' AS TIPO, CAST(A." + amount +
           " AS NUMERIC(14,2)) AS VALOR FROM CONDIA_TCE A INNER JOIN TABEMPRESA B ON B.EMPRESA = A.UG "
           "INNER JOIN CONPLA_TCE C ON C.BALCO = A.BALCO " + kFundedDebt + "WHERE " + ledgerEntity(s.IDPESSOA) +
           " AND" + ledgerPeriod(s) + "AND CAST(A." + amount + " AS NUMERIC(14,2)) <> 0 AND " + filter;
  };
  // ORDER BY 1 sorts the merged rows by SEQ_ORDCRO.
  run.query(branch("D", "DEBIT", "A.BALCO LIKE '22%' OR A.BALCO LIKE '212%'", debits) + " UNION ALL " +
            branch("C", "CREDI", "A.BALCO LIKE '22%'", credits) + " ORDER BY 1 ");
  run.eachRow([&](db::Dataset& q) {
    const std::string evento = q.str("EVENTO");
    // A negative index means EVENTO is absent from the event table.
    const long found = events.find({"EVENTO"}, {evento});
    FieldValue entityEvent = emptyField;
    // A configured, nonblank entity event is written. A missing or blank one for a nonblank line
    // event is logged at the row's recNo and written empty; a blank line event is written empty
    // without a log.
    if (found >= 0 && !trimBlanks(events.at(static_cast<size_t>(found), "EVENTOENTIDADE").asString()).empty()) {
      entityEvent = events.at(static_cast<size_t>(found), "EVENTOENTIDADE").asString();
    } else if (!trimBlanks(evento).empty()) {
      run.Log("DiarioContabilidade", "Evento Contábil da Entidade não informado ou não configurado nos Eventos Contábeis. ",
              "ENTRE EM CONTATO COM O SUPORTE QORN. (EVENTO PADRÃO QORN Nº " + evento + ")",
              static_cast<int>(q.recNo()));
      run.check(true);
    }
    run.line(kDiarioContabilidade,
             joined<FieldValue>({{s.IDPESSOA, q.str("SEQ"), s.Mexer, q.str("DATAE"), q.str("TIPOMOV"),
                                  financialTypeOf(q.str("TIPOFINANCEIRO"), q.str("BALCO"), p)},
                                 accountParts(q),
                                 {s.Mexer, q.str("TIPO"), q.str("VALOR"), q.str("EVENTO_TCE"), entityEvent,
                                  q.str("SEQ_SAGRES"), q.str("DISCRI"), q.str("TIPOVARIACAO")}}));
  });
}

// ---- RealizacaoMensalReceitaFonte, EstornoRealizacaoMensalReceitaFonte ----

const std::vector<LayoutField> kRevenueBySourceFields = joined<LayoutField>(
    {{{"IDPESSOA", "S", 7}, {"FONTE", "S", 5}}, revenueCodeFields("CODRE"), {{"Mexer", "N", 4}, {"MES", "N", 2}, {"VAREC", "V", 16}}});

// Thirteen fields: IDPESSOA, FONTE, the eight code parts, Mexer, MES and VAREC.
const RecordLayout kRealizacaoMensalReceitaFonte{"RealizacaoMensalReceitaFonte", kRevenueBySourceFields};
const RecordLayout kEstornoRealizacaoMensalReceitaFonte{"EstornoRealizacaoMensalReceitaFonte", kRevenueBySourceFields};

// The month's receipts of the entity's ordinary revenue, by revenue code and
// source; `amount` and `sign` choose receipts or their reversals.
std::string receipts(const generator::RunState& s, const std::string& sign, const std::string& amount) {
  // `sign` tests each receipt before grouping, so in one month positive receipts go to one file
  // and negative ones to the other. When the origin code is a type 'S' row of RECTAB, the
  // distribution's own CODRE is used; otherwise the origin's. Rows whose EXTRA is not 'N' and
  // codes starting "95" are left out.
  return "SELECT CASE WHEN Z.CODRE IS NOT NULL THEN B.CODRE ELSE C.CODRE_ORIGEM END AS CODRE, B.VINCODIGO AS FONTE, "
         "EXTRACT(MONTH FROM A.DTLAN) AS MES, " + amount + " AS VAREC "
         "FROM RECEIT A INNER JOIN RECDIS B ON B.FICHA = A.FICHA INNER JOIN RECTAB C ON C.CODRE = B.CODRE "
         "INNER JOIN TABEMPRESA D ON D.EMPRESA = B.EMPRESA "
         "LEFT JOIN RECTAB Z ON Z.CODRE = C.CODRE_ORIGEM AND Z.TIPO = 'S' "
         "WHERE D.CODAUDESP = " + s.IDPESSOA + " AND B.EXTRA = 'N' AND EXTRACT(MONTH FROM A.DTLAN) = " + s.Mes +
         " AND A.VAREC " + sign + " 0 AND SUBSTRING(B.CODRE FROM 1 FOR 2) <> '95' GROUP BY 1,2,3";
}

void revenueLines(MonthlyRun& run, const RecordLayout& layout) {
  const auto& s = run.state();
  run.eachRow([&](db::Dataset& q) {
    // revenueCode cuts CODRE by position, so CODRE must arrive in the dotted form with a
    // four-digit head.
    run.line(layout, joined<FieldValue>({{s.IDPESSOA, q.str("FONTE")},
                                         revenueCode(q.str("CODRE")),
                                         {s.Mexer, q.str("MES"), q.str("VAREC")}}));
  });
}

void RealizacaoMensalReceitaFonte(MonthlyRun& run) {
  if (!run.Cria_Arquivo("RealizacaoMensalReceitaFonte")) return;
  const auto& s = run.state();
  // The second branch adds deductions: B is the deducted distribution reached through FICHADEDUZ,
  // and C is the receipt's own, which supplies the source. The code's first character becomes '9',
  // so "1112.50.01.02.03" turns into "9112.50.01.02.03", and the amount is negated.
  run.query(receipts(s, ">", "CAST(SUM(A.VAREC) AS NUMERIC(18,2))") +
            " UNION ALL SELECT '9'||SUBSTRING(B.CODRE FROM 2 FOR STRLEN(B.CODRE)) AS CODRE, C.VINCODIGO AS FONTE, "
            "EXTRACT(MONTH FROM A.DTLAN) AS MES, CAST(SUM(A.VAREC) * -1 AS NUMERIC(18,2)) AS VAREC "
            "FROM RECEIT A INNER JOIN RECDIS B ON B.FICHA = A.FICHADEDUZ INNER JOIN RECDIS C ON C.FICHA = A.FICHA "
            "INNER JOIN TABEMPRESA D ON D.EMPRESA = B.EMPRESA WHERE D.CODAUDESP = " + s.IDPESSOA +
            " AND B.EXTRA = 'N' AND EXTRACT(MONTH FROM A.DTLAN) = " + s.Mes + " GROUP BY 1,2,3");
  revenueLines(run, kRealizacaoMensalReceitaFonte);
}

void EstornoRealizacaoMensalReceitaFonte(MonthlyRun& run) {
  if (!run.Cria_Arquivo("EstornoRealizacaoMensalReceitaFonte")) return;
  // Reversals are the negative receipts; multiplying the sum by -1 writes them as positive, so
  // −250.00 becomes 250.00.
  run.query(receipts(run.state(), "<", "CAST((SUM(A.VAREC) * -1) AS NUMERIC(18,2))"));
  revenueLines(run, kEstornoRealizacaoMensalReceitaFonte);
}

}  // namespace

// Pairs each layout with the function that writes it.
void registerContabil(Registry& r) {
  r.add(kPlanoContabil, &PlanoContabil);
  r.add(kResultadoFinanceiroPorFonte, &ResultadoFinanceiroPorFonte);
  r.add(kMovimentoContabilMensal, &MovimentoContabilMensal);
  r.add(kSaldoExercicioAnteriorContaDeposito, &SaldoExercicioAnteriorContaDeposito);
  r.add(kSaldoExercicioAnteriorRealizavel, &SaldoExercicioAnteriorRealizavel);
  r.add(kDiarioContabilidade, &DiarioContabilidade);
  r.add(kRealizacaoMensalReceitaFonte, &RealizacaoMensalReceitaFonte);
  r.add(kEstornoRealizacaoMensalReceitaFonte, &EstornoRealizacaoMensalReceitaFonte);
}

}  // namespace quirana::records
