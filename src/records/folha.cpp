// The Folha de Pagamento module: the payroll against the commitments that
// paid it, their payments and the social-security contributions, from the
// payroll-against-commitment register (DESPES_SERVPUB). The court asks for
// these files from the financial year 2014.
#include <string>

#include "generator/monthly_run.hpp"
#include "records/writers.hpp"

namespace quirana::records {
namespace {

using generator::MonthlyRun;

// The run's Mexer is read as a year with std::stoi. For Mexer "2013" every writer of this module
// returns at once, and from "2014" on they go ahead. std::stoi throws when Mexer does not begin
// with a number.
bool askedFor(MonthlyRun& run) { return std::stoi(run.state().Mexer) >= 2014; }

// The month's payroll documents of the entity with their commitments (B),
// the further columns `columns` and conditions `extra`.
std::string payrollCommitments(MonthlyRun& run, const std::string& columns = "", const std::string& extra = "") {
  // The entity is reached through three joins: the payroll row's commitment (B), that commitment's
  // allocation (C) and the allocation's company (D), whose CODAUDESP must equal IDPESSOA.
  // `columns` is spliced right after VALORBRUTO, so it must start with a comma. `extra` is spliced
  // right before ORDER BY, so it must start with " AND". With both empty, the select ends at
  // VALORBRUTO and filters only by entity, month and year.
  const auto& s = run.state();
  return "SELECT B.NEMPG, A.DOC, A.MES, A.ANO, EXTRACT(YEAR FROM B.DATAE) AS ANO_EMPENHO, B.VADEM, "
         "CAST(A.VALORBRUTO AS NUMERIC(18,2)) AS VALORBRUTO" +
         columns +
         " FROM DESPES_SERVPUB A INNER JOIN DESPES B ON B.PKEMP = A.PKEMP INNER JOIN DESDIS C ON C.FICHA = B.FICHA "
         "INNER JOIN TABEMPRESA D ON D.EMPRESA = C.EMPRESA WHERE D.CODAUDESP = '" +
         s.IDPESSOA + "' AND A.MES = " + s.Mes + " AND A.ANO = " + s.Mexer + extra +
         " ORDER BY B.NEMPG, A.DOC, A.VALORBRUTO";
}

// ---- FolhaXEmpenho ----

const RecordLayout kFolhaXEmpenho{"FolhaXEmpenho",
                                  {{"IDPESSOA", "S", 7},
                                   {"DOC", "S", 15},
                                   {"MES", "N", 2},
                                   {"ANO", "N", 4},
                                   {"NEMPG", "N", 9},
                                   {"ANO_EMPENHO", "N", 4},
                                   {"IDPESSOA do empenho", "S", 7},
                                   {"VALORBRUTO", "V", 16}}};

void FolhaXEmpenho(MonthlyRun& run) {
  // askedFor runs first, so Cria_Arquivo is never called for years before 2014. If either call
  // returns false, no query is made and no line is written.
  if (!askedFor(run) || !run.Cria_Arquivo("FolhaXEmpenho")) return;
  const auto& s = run.state();
  run.query(payrollCommitments(run));
  run.eachRow([&](db::Dataset& q) {
    // The commitment's entity is also written from the run state, since the query keeps only
    // commitments of this entity. VALORBRUTO already arrives with two decimals from the cast in
    // the select.
    run.line(kFolhaXEmpenho, {s.IDPESSOA, q.str("DOC"), q.str("MES"), q.str("ANO"), q.str("NEMPG"),
                              q.str("ANO_EMPENHO"), s.IDPESSOA, q.str("VALORBRUTO")});
  });
}

// ---- FolhaXPagamento ----

const RecordLayout kFolhaXPagamento{"FolhaXPagamento",
                                    {{"IDPESSOA", "S", 7},
                                     {"DOC", "S", 15},
                                     {"MES", "N", 2},
                                     {"ANO", "N", 4},
                                     {"TIPO_OPER", "N", 1},
                                     {"SEQ_CONCILIA", "N", 10},
                                     {"ANO", "N", 4},
                                     {"IDCONTA", "N", 9},
                                     {"VALORFOLHA", "V", 16}}};

// Payments are chosen by the month and year of the allocation's DTLAN, not by the payroll's MES
// and ANO. Only positive allocated values are read. The allocation must be non-extra, or extra
// with a BALCO starting with 3211.
void FolhaXPagamento(MonthlyRun& run) {
  if (!askedFor(run) || !run.Cria_Arquivo("FolhaXPagamento")) return;
  const auto& s = run.state();
  // The book line of the payment's cheque gives its sequence: the cash
  // book's for a cash account (3111), the bank book's otherwise.
  run.query(
      "SELECT DISTINCT A.NEMPG, C.DOC, CAST(C.VALORBRUTO AS NUMERIC(18,2)) AS VALORFOLHA, C.MES, C.ANO, "
      "REPLACE(REPLACE(A.CONTA, '.', ''), '-', '') AS IDCONTA, "
      "CASE WHEN B.BALCO LIKE '3111%' THEN L.SEQ_CONTACAIXA ELSE L.SEQ_CONTABANC END AS SEQ_CONCILIA, "
      "CASE WHEN B.BALCO LIKE '3111%' THEN '1' ELSE '2' END AS TIPO_OPER, "
      "CAST(A.VALOR AS NUMERIC(18,2)) AS VALOR FROM RATEIO_PAGAMENTO A "
      "INNER JOIN DESPES_SERVPUB C ON C.PKEMP = A.PKEMP INNER JOIN DESCON B ON B.CONTA = A.CONTA "
      "INNER JOIN DESPES D ON D.PKEMP = A.PKEMP INNER JOIN DESDIS E ON E.FICHA = D.FICHA "
      "INNER JOIN TABEMPRESA F ON F.EMPRESA = E.EMPRESA LEFT JOIN CHEQORD K ON K.CHEQORD = A.CHEQORDR "
      "LEFT JOIN ORDCAI L ON L.CHEQORD = K.CHEQORD WHERE A.VALOR > 0 AND F.CODAUDESP = '" +
      s.IDPESSOA + "' AND EXTRACT(MONTH FROM A.DTLAN) = " + s.Mes + " AND EXTRACT(YEAR FROM A.DTLAN) = " + s.Mexer +
      " AND (E.EXTRA = 'N' OR (E.EXTRA = 'S' AND E.BALCO LIKE '3211%')) "
      "ORDER BY A.NEMPG, C.DOC, SEQ_CONCILIA, IDCONTA, VALOR");
  // Both year fields take the payroll's ANO. SEQ_CONCILIA is null when the payment has no CHEQORD
  // or ORDCAI row, since both joins are LEFT. IDCONTA is the account with dots and dashes removed,
  // so 12.345-6 becomes 123456.
  run.eachRow([&](db::Dataset& q) {
    run.line(kFolhaXPagamento, {s.IDPESSOA, q.str("DOC"), q.str("MES"), q.str("ANO"), q.str("TIPO_OPER"),
                                q.str("SEQ_CONCILIA"), q.str("ANO"), q.str("IDCONTA"), q.str("VALORFOLHA")});
  });
}

// ---- PrevidenciaXEmpenho ----

const RecordLayout kPrevidenciaXEmpenho{"PrevidenciaXEmpenho",
                                        {{"IDPESSOA", "S", 7},
                                         {"MES", "N", 2},
                                         {"ANO", "N", 4},
                                         {"REGIME", "N", 1},
                                         {"CONTRIB_PREV", "N", 2},
                                         {"CONTRIB_DIF", "N", 2},
                                         {"NEMPG", "N", 9},
                                         {"ANO_EMPENHO", "N", 4},
                                         {"IDPESSOA do empenho", "S", 7},
                                         {"VALORBRUTO", "V", 16}}};

// Only commitments whose ELEMENTO is '13' are read, and CONTRIB_PREV and CONTRIB_DIF are always
// '1'. A null FOLHA_CODEVENTO fails the LIKE and so falls to REGIME '2'.
void PrevidenciaXEmpenho(MonthlyRun& run) {
  if (!askedFor(run) || !run.Cria_Arquivo("PrevidenciaXEmpenho")) return;
  const auto& s = run.state();
  // The general regime (RGPS) by the payroll event of the commitment; any
  // other is the entity's own.
  run.query(payrollCommitments(run,
                               ", CASE WHEN TRIM(B.FOLHA_CODEVENTO) LIKE '%RGPS%' THEN '1' ELSE '2' END AS REGIME, "
                               "'1' AS CONTRIB_PREV, '1' AS CONTRIB_DIF",
                               " AND B.ELEMENTO = '13'"));
  run.eachRow([&](db::Dataset& q) {
    run.line(kPrevidenciaXEmpenho,
             {s.IDPESSOA, q.str("MES"), q.str("ANO"), q.str("REGIME"), q.str("CONTRIB_PREV"), q.str("CONTRIB_DIF"),
              q.str("NEMPG"), q.str("ANO_EMPENHO"), s.IDPESSOA, q.str("VALORBRUTO")});
  });
}

}  // namespace

// Each layout is paired with the writer that fills its lines.
void registerFolha(Registry& r) {
  r.add(kFolhaXEmpenho, &FolhaXEmpenho);
  r.add(kFolhaXPagamento, &FolhaXPagamento);
  r.add(kPrevidenciaXEmpenho, &PrevidenciaXEmpenho);
}

}  // namespace quirana::records
