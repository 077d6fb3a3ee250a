// The budget execution files of the Contábil module: restos a pagar
// inscribed at the opening, commitments against their procurement,
// commitment reversals, settlements with their fiscal documents and
// quantities, payments, and the reversals of each. The sequence numbers
// they carry, and the quantity and payment tables, come from the
// chronological sequence update of the month.
#include <string>

#include "common/decimal.hpp"
#include "common/text.hpp"
#include "generator/monthly_run.hpp"
#include "records/procurement_sql.hpp"
#include "records/writers.hpp"
#include "validation/checks_execucao.hpp"

namespace quirana::records {
namespace {

using generator::emptyField;
using generator::FieldValue;
using generator::MonthlyRun;
using generator::RunState;

// Budget allocations, and the extra-budget allocations of restos a pagar.
std::string budgetLine(const std::string& alias) {
  // Wrapped in parentheses so that it can be joined with AND into any WHERE clause without its OR
  // taking in the other conditions. It keeps every EXTRA 'N' allocation, and an EXTRA 'S'
  // allocation only when BALCO starts with 3211. For alias "C" it yields (C.EXTRA = 'N' OR
  // (C.EXTRA = 'S' AND C.BALCO LIKE '3211%')).
  return "(" + alias + ".EXTRA = 'N' OR (" + alias + ".EXTRA = 'S' AND " + alias + ".BALCO LIKE '3211%'))";
}

// Mes and Mexer are pasted in as text, so each must already be a single number that SQL will
// accept. Here the month is tested with equality. Liquidacao writes its own test with IN (Mes)
// instead.
std::string inMonth(const RunState& s, const std::string& date) {
  return "EXTRACT(MONTH FROM " + date + ") = " + s.Mes + " AND EXTRACT(YEAR FROM " + date + ") = " + s.Mexer;
}

// The commitment D through its allocation C of the run's entity E.
constexpr const char* kSettlementChain =
    " FROM VIEWLIQ D INNER JOIN DESPES B ON B.PKEMP = D.PKEMP INNER JOIN DESDIS C ON C.FICHA = B.FICHA "
    "INNER JOIN TABEMPRESA E ON E.EMPRESA = C.EMPRESA";

// ---- InscricaoRAP ----

const RecordLayout kInscricaoRAP{"InscricaoRAP",
                                 {{"IDPESSOA", "S", 7},
                                  {"NEMPG", "N", 9},
                                  {"ANOEMPENHO", "N", 4},
                                  {"IDPESSOA", "S", 7},
                                  {"ANOINSCR", "N", 4},
                                  {"PROC", "V", 16},
                                  {"NPROC", "V", 16}}};

// Reads the extra-budget 3211 commitments whose DT_INSERIR falls in the run's month and whose
// VADEM is positive. It splits each group's amount into PROC (allocations with RPROC 'S') and
// NPROC (RPROC 'N'). When a group has no row of one kind, COALESCE makes that amount 0 instead of
// null, so a commitment that is fully processed still gets a line with NPROC 0.
void InscricaoRAP(MonthlyRun& run) {
  // Each writer in this file opens this way. When Cria_Arquivo returns false, the function returns
  // before any query is run or any line is written.
  if (!run.Cria_Arquivo("InscricaoRAP")) return;
  const auto& s = run.state();
  // The amounts are summed within the line's own commitment year: the same
  // number used in two earlier years is two commitments.
  run.query(
      "SELECT EXTRACT(YEAR FROM A.DATAE) AS ANOEMPENHO, EXTRACT(YEAR FROM A.DT_INSERIR) AS ANOINSCR, A.NEMPG, "
      "CAST(COALESCE(SUM(CASE WHEN B.RPROC = 'S' THEN A.VADEM END), 0) AS NUMERIC(18,2)) AS PROC, "
      "CAST(COALESCE(SUM(CASE WHEN B.RPROC = 'N' THEN A.VADEM END), 0) AS NUMERIC(18,2)) AS NPROC "
      "FROM DESPES A INNER JOIN DESDIS B ON B.FICHA = A.FICHA INNER JOIN TABEMPRESA C ON C.EMPRESA = B.EMPRESA "
      "INNER JOIN DESFOR D ON D.CODIF = A.CODIF WHERE (B.EXTRA = 'S' AND B.BALCO LIKE '3211%') AND A.VADEM > 0 AND " +
      inMonth(s, "A.DT_INSERIR") + " AND C.CODAUDESP = " + s.IDPESSOA + " GROUP BY 1,2,3 ORDER BY 1,2,3");
  // One line per group. The values are matched to kInscricaoRAP's seven fields by position, and
  // both IDPESSOA fields come from the run state rather than from the row.
  run.eachRow([&](db::Dataset& q) {
    run.line(kInscricaoRAP, {s.IDPESSOA, q.str("NEMPG"), q.str("ANOEMPENHO"), s.IDPESSOA, q.str("ANOINSCR"),
                             q.str("PROC"), q.str("NPROC")});
  });
}

// ---- EmpenhoXLicitacao ----

const RecordLayout kEmpenhoXLicitacao{"EmpenhoXLicitacao",
                                      {{"IDPESSOA", "S", 7},
                                       {"NEMPG", "N", 9},
                                       {"ANOEMPENHO", "N", 4},
                                       {"IDPESSOA", "N", 7},
                                       {"IDPESSOA_LIC", "N", 7},
                                       {"NUMPRO", "S", 9},
                                       {"ANO", "N", 4},
                                       {"MODALI", "S", 2}}};

// Lists the budget commitments (EXTRA 'N') dated in the month with a positive VADEM, each with the
// procurement reached through NUMLIC. Because the joins are inner joins, a commitment with no
// matching CADLICITACAO or CADLIC row produces no line. DISTINCT removes the repeats the joins can
// create. IDPESSOA_LIC is the entity code of the procurement's own entity F, which may differ from
// the commitment's entity C.
void EmpenhoXLicitacao(MonthlyRun& run) {
  if (!run.Cria_Arquivo("EmpenhoXLicitacao")) return;
  const auto& s = run.state();
  run.query(
      "SELECT DISTINCT A.NEMPG, EXTRACT(YEAR FROM A.DATAE) AS ANOEMPENHO, E.NUMPRO, E.ANO, C.CODAUDESP AS IDPESSOA, "
      "F.CODAUDESP AS IDPESSOA_LIC, " +
      modalityCode("A.LICIT") +
      " AS MODALI FROM DESPES A INNER JOIN DESDIS B ON B.FICHA = A.FICHA INNER JOIN TABEMPRESA C ON C.EMPRESA = "
      "B.EMPRESA "
      "INNER JOIN CADLICITACAO D ON D.NLICITACAO = A.NUMLIC INNER JOIN CADLIC E ON E.NUMLIC = D.NUMLIC "
      "INNER JOIN TABEMPRESA F ON F.EMPRESA = E.EMPRESA WHERE B.EXTRA = 'N' AND A.VADEM > 0 AND " +
      inMonth(s, "A.DATAE") + " AND C.CODAUDESP = " + s.IDPESSOA + " ORDER BY 1,2,3,4");
  run.eachRow([&](db::Dataset& q) {
    // The fourth field takes the IDPESSOA column, C.CODAUDESP, from the row. The WHERE clause
    // already forces it to equal s.IDPESSOA.
    run.line(kEmpenhoXLicitacao, {s.IDPESSOA, q.str("NEMPG"), q.str("ANOEMPENHO"), q.str("IDPESSOA"),
                                  q.str("IDPESSOA_LIC"), q.str("NUMPRO"), q.str("ANO"), q.str("MODALI")});
  });
}

// ---- EstornoEmpenho ----

const RecordLayout kEstornoEmpenho{"EstornoEmpenho",
                                   {{"IDPESSOA", "S", 7},
                                    {"SEQ", "N", 9},
                                    {"ANOESTORNO", "N", 4},
                                    {"NEMPG", "N", 9},
                                    {"ANOEMPENHO", "N", 4},
                                    {"IDPESSOA", "S", 7},
                                    {"TIPO_ESTORNO", "S", 2},
                                    {"DATAE", "DTRACO", 10},
                                    {"VADEM", "V", 16},
                                    {"PRODU", "S", 250},
                                    {"saldo após o estorno", "V", 16}}};

// A reversal is a DESPES row with a negative VADEM. Its PKEMPA points to the reversed commitment
// D, which supplies NEMPG and ANOEMPENHO. TIPO_ESTORNO is '5' for RAP with RPROC 'S' and '6' for
// RAP with RPROC 'N'; every other row, including all budget rows, gets '99'. The summed VADEM is
// multiplied by -1, so a reversal of -250.00 is written as 250.00. Grouping on SEQ and DATAE keeps
// each sequenced reversal on its own line.
void EstornoEmpenho(MonthlyRun& run) {
  if (!run.Cria_Arquivo("EstornoEmpenho")) return;
  const auto& s = run.state();
  // This is the same extra-budget test as the second branch of budgetLine. It is repeated inside
  // the CASE so that only RAP rows receive code 5 or 6.
  const std::string rap = "B.EXTRA = 'S' AND B.BALCO LIKE '3211%'";
  run.query(
      "SELECT B.EXTRA, A.DATAE, A.ESTORNOSEQ_ORDCRONOL AS SEQ, EXTRACT(YEAR FROM A.DATAE) AS ANOESTORNO, D.NEMPG, "
      "EXTRACT(YEAR FROM D.DATAE) AS ANOEMPENHO, CASE WHEN B.RPROC = 'S' AND (" +
      rap + ") THEN '5' WHEN B.RPROC = 'N' AND (" + rap +
      ") THEN '6' ELSE '99' END AS TIPO_ESTORNO, "
      "CASE WHEN B.EXTRA = 'N' THEN SUBSTRING(A.PRODU FROM 1 FOR 250) ELSE '' END AS PRODU, "
      "CAST(SUM(A.VADEM) AS NUMERIC(18,2)) * -1 AS VADEM, "
      "CAST(COALESCE(SUM(A.SATUA), 0) AS NUMERIC(18,2)) AS SALDO_ANT "
      "FROM DESPES A INNER JOIN DESDIS B ON B.FICHA = A.FICHA INNER JOIN TABEMPRESA C ON C.EMPRESA = B.EMPRESA "
      "INNER JOIN DESPES D ON D.PKEMP = A.PKEMPA WHERE " +
      budgetLine("B") + " AND A.VADEM < 0 AND " + inMonth(s, "A.DATAE") + " AND C.CODAUDESP = " + s.IDPESSOA +
      " GROUP BY 1,2,3,4,5,6,7,8 ORDER BY 2,3");
  // The balance after the reversal is worked out only for budget rows; RAP rows get "0". VADEM has
  // already been made positive in SQL. For example, SALDO_ANT 1000.00 (100000 units) minus VADEM
  // 250.00 (25000 units) gives 75000 units at scale 2, which is 750.00.
  run.eachRow([&](db::Dataset& q) {
    // Both amounts have two decimals.
    const std::string saldo =
        q.str("EXTRA") == "N"
            ? Decimal{q.field("SALDO_ANT").asDecimal().units - q.field("VADEM").asDecimal().units, 2}.toString()
            : "0";
    // The values follow kEstornoEmpenho's field order. The computed balance goes last, into the
    // field named for the balance after the reversal.
    run.line(kEstornoEmpenho,
             {s.IDPESSOA, q.str("SEQ"), q.str("ANOESTORNO"), q.str("NEMPG"), q.str("ANOEMPENHO"), s.IDPESSOA,
              q.str("TIPO_ESTORNO"), q.str("DATAE"), q.str("VADEM"), q.str("PRODU"), saldo});
  });
}

// ---- Liquidacao ----

const RecordLayout kLiquidacao{"Liquidacao",
                               {{"IDPESSOA", "S", 7},
                                {"SEQ", "N", 9},
                                {"ANO", "N", 4},
                                {"IDPESSOA", "S", 7},
                                {"NEMPG", "N", 9},
                                {"ANOEMPENHO", "N", 4},
                                {"IDPESSOA", "S", 7},
                                {"DATAE", "DTRACO", 10},
                                {"LIQUIDANTE", "S", 15},
                                {"VALIQ", "V", 16}}};

// Reads the settlements with a positive VADEM in the month, reached through commitment B and
// allocation C of the run's entity. LIQUIDANTE is the CPF of the login's user with '.', '-' and
// '/' removed. The LEFT JOIN keeps settlements that have no SENHA row, and their LIQUIDANTE is
// then null. When s.Abertura is set, only allocations with RPROC 'S' are kept. Rows are ordered by
// sequence, then commitment number, then NUMSUB.
void Liquidacao(MonthlyRun& run) {
  if (!run.Cria_Arquivo("Liquidacao")) return;
  const auto& s = run.state();
  run.query(
      "SELECT D.LIQSEQ_ORDCRONOL AS SEQ, EXTRACT(YEAR FROM D.DATAE) AS ANO, C.PODER, C.ORGAO, C.UNIDADE, B.FICHA, "
      "D.DATAE, B.NEMPG, EXTRACT(YEAR FROM B.DATAE) AS ANOEMPENHO, D.LOGIN AS NOME, "
      "REPLACE(REPLACE(REPLACE(S.CPF,'.',''),'-',''),'/','') AS LIQUIDANTE, "
      "CAST(D.VADEM AS NUMERIC(18,2)) AS VALIQ" +
      std::string(kSettlementChain) +
      " LEFT JOIN SENHA S ON S.LOGIN_NUMERO = D.LOGIN_NUMERO WHERE (EXTRACT(YEAR FROM D.DATAE) = " + s.Mexer +
      " AND EXTRACT(MONTH FROM D.DATAE) IN (" + s.Mes + ")) AND E.CODAUDESP = " + s.IDPESSOA + " AND " +
      budgetLine("C") + " AND D.VADEM > 0" + (s.Abertura ? " AND C.RPROC = 'S'" : "") +
      " ORDER BY 1, B.NEMPG, D.NUMSUB");
  run.eachRow([&](db::Dataset& q) {
    // The validation receives the full row before its line is written.
    run.check(TMSG::Liquidacao_MSG(q));
    run.line(kLiquidacao, {s.IDPESSOA, q.str("SEQ"), q.str("ANO"), s.IDPESSOA, q.str("NEMPG"), q.str("ANOEMPENHO"),
                           s.IDPESSOA, q.str("DATAE"), q.str("LIQUIDANTE"), q.str("VALIQ")});
  });
}

// ---- DocumentoFiscalLiquidacao, EstornoDocumentoFiscalLiquidacao ----

// The documents of the month's settlements, or of their reversals (values
// turned positive, with the reversed settlement F): the notes, the fiscal
// documents other than type 1, and the settlement itself when it has
// neither.
std::string settlementDocuments(const RunState& s, bool reversals) {
  // Settlements have positive amounts and their reversals negative ones. This sign picks which of
  // the two each branch keeps.
  const std::string sign = reversals ? " < 0" : " > 0";
  // In reversal mode each amount is multiplied by -1, so a reversed note of -120.50 is written as
  // 120.50.
  const std::string positive = reversals ? " * -1" : "";
  // In reversal mode, F is the settlement under the same commitment whose NUMSUB equals the
  // reversal's NUMSUBA, that is, the settlement being reversed. Because this is an inner join, a
  // reversal whose original cannot be found gives no row in any branch.
  const std::string from =
      kSettlementChain +
      std::string(reversals ? " INNER JOIN VIEWLIQ F ON F.PKEMP = D.PKEMP AND F.NUMSUB = D.NUMSUBA" : "");
  // The three branches share this filter, so the same entity, month and allocation rule hold for
  // notes, documents and settlements alike.
  const std::string where =
      " WHERE " + budgetLine("C") + " AND E.CODAUDESP = " + s.IDPESSOA + " AND " + inMonth(s, "D.DATAE");
  // Every branch starts with the same leading columns: TABELA, SEQ, ANO_LIQ, plus SEQ_ORIG and
  // ANO_ORIG when reversing. This keeps the positions aligned across the UNION. The cast to
  // VARCHAR(40) gives TABELA a single type in all branches.
  const auto head = [&](const std::string& tabela) {
    return "SELECT CAST('" + tabela +
           "' AS VARCHAR(40)) AS TABELA, D.LIQSEQ_ORDCRONOL AS SEQ, "
           "EXTRACT(YEAR FROM D.DATAE) AS ANO_LIQ, " +
           (reversals ? "F.LIQSEQ_ORDCRONOL AS SEQ_ORIG, EXTRACT(YEAR FROM F.DATAE) AS ANO_ORIG, " : "");
  };
  // An empty or null SERIE becomes 'NINF'. For example, '' and NULL both give 'NINF', while 'A1'
  // stays 'A1'.
  const std::string serie =
      "CAST(CASE WHEN A.SERIE = '' THEN 'NINF' ELSE CAST(COALESCE(A.SERIE,'NINF') AS VARCHAR(30)) END AS VARCHAR(30))";
  // Notes always have type '01', and NUMDOC is cut to the first 20 characters of NOTA. As the
  // first branch of the UNION, this one supplies the column names; the later branches leave their
  // columns unnamed and fill them by position.
  const std::string notes =
      head("NOTAS DA LIQUIDAÇÃO") +
      "CAST('01' AS VARCHAR(2)) AS TIPODOCUMENTO, CAST(SUBSTRING(A.NOTA FROM 1 FOR 20) AS VARCHAR(20)) AS NUMDOC, "
      "B.NEMPG, D.NUMSUB, CAST(A.TIPOSERIE AS VARCHAR(2)) AS TIPOSERIE, " +
      serie + " AS SERIE, CAST(A.DTLAN AS DATE) AS DTLAN, A.VALOR" + positive + " AS VALORNOTA" + from +
      " INNER JOIN NOTA A ON D.PKEMP = A.PKEMP AND D.NUMSUB = A.NUMSUB" + where + " AND A.VALOR" + sign;
  // Only fiscal documents whose TIPODOC is not 1 are taken. Their NUMDOC is cut to 15 characters
  // before the cast to VARCHAR(20), and DATADOC and VALORDOC fill the DTLAN and VALORNOTA
  // positions.
  const std::string documents =
      head("DOCUMENTOS FISCAIS DA LIQUIDAÇÃO") +
      "CAST(A.TIPODOC AS VARCHAR(2)), CAST(SUBSTRING(A.NUMDOC FROM 1 FOR 15) AS VARCHAR(20)), B.NEMPG, D.NUMSUB, "
      "CAST(A.TIPOSERIE AS VARCHAR(2)), " +
      serie + ", A.DATADOC, A.VALORDOC" + positive + from +
      " INNER JOIN VIEWLIQ_DOCFISCAL A ON D.PKEMP = A.PKEMP AND D.NUMSUB = A.NUMSUB" + where + " AND A.VALORDOC" +
      sign + " AND A.TIPODOC <> 1";
  // A settlement gets its own line only when it has no note and no fiscal document other than type
  // 1. Its type comes from the first matching WHEN: a settlement with TPEM other than 'AD',
  // element not '14', CATEC not starting with '3.1' and DOC containing 'recibo' gets '25'. NUMDOC
  // is the commitment number. The amount is tested after a cast to two decimals, so an amount that
  // becomes zero at that scale is left out. In the ORDER BY, TABELA DESC sorts 'NOTAS...' before
  // 'LIQUIDAÇÕES' before 'DOCUMENTOS...', because N, L and D fall in that order when descending.
  // In reversal mode this last branch is joined with UNION, which drops rows identical to ones
  // already collected.
  const std::string settlements =
      head("LIQUIDAÇÕES") +
      "CAST(CASE WHEN B.TPEM = 'AD' THEN '16' WHEN B.ELEMENTO = '14' THEN '23' WHEN B.CATEC LIKE '3.1%' THEN '09' "
      "WHEN UPPER(D.DOC) LIKE '%RECIBO%' THEN '25' WHEN UPPER(D.DOC) LIKE '%DIÁRIA%' THEN '23' "
      "WHEN UPPER(D.DOC) LIKE '%CONTRATO%' THEN '14' WHEN UPPER(D.DOC) LIKE '%FOLHA DE PAGAM%' THEN '9' "
      "WHEN UPPER(D.DOC) LIKE '%BILHETE PASS%' THEN '8' ELSE '25' END AS VARCHAR(2)), "
      "CAST(B.NEMPG AS VARCHAR(20)), B.NEMPG, D.NUMSUB, CAST('99' AS VARCHAR(2)), CAST('NINF' AS VARCHAR(30)), "
      "D.DATAE, D.VADEM" +
      positive + from + where + " AND CAST(D.VADEM AS NUMERIC(14,2))" + sign +
      " AND NOT EXISTS (SELECT 1 FROM NOTA X WHERE X.PKEMP = D.PKEMP AND X.NUMSUB = D.NUMSUB)"
      " AND NOT EXISTS (SELECT 1 FROM VIEWLIQ_DOCFISCAL X WHERE X.PKEMP = D.PKEMP AND X.NUMSUB = D.NUMSUB "
      "AND X.TIPODOC <> 1)";
  // By settlement, its notes before its fiscal documents (a settlement with
  // neither has only its own line); the positions move by the two columns of
  // the reversed settlement.
  return notes + " UNION ALL " + documents + (reversals ? " UNION " : " UNION ALL ") + settlements +
         (reversals ? " ORDER BY 2, 8, 9, 1 DESC, 6, 7" : " ORDER BY 2, 6, 7, 1 DESC, 4, 5");
}

// The values are matched to these fields by position. NUMDOC and SERIE allow 50 characters, while
// the query caps NUMDOC at 20 and SERIE at 30.
const RecordLayout kDocumentoFiscalLiquidacao{"DocumentoFiscalLiquidacao",
                                              {{"IDPESSOA", "S", 7},
                                               {"SEQ", "N", 9},
                                               {"ANO_LIQ", "N", 4},
                                               {"IDPESSOA", "S", 7},
                                               {"TIPODOCUMENTO", "S", 2},
                                               {"NUMDOC", "S", 50},
                                               {"TIPOSERIE", "S", 2},
                                               {"SERIE", "S", 50},
                                               {"DTLAN", "DTRACO", 10},
                                               {"VALORNOTA", "V", 16}}};

// Writes one line per row of the three-branch query. Depending on the branch, the DTLAN position
// holds DTLAN, DATADOC or the settlement's DATAE, and VALORNOTA holds VALOR, VALORDOC or VADEM.
void DocumentoFiscalLiquidacao(MonthlyRun& run) {
  if (!run.Cria_Arquivo("DocumentoFiscalLiquidacao")) return;
  const auto& s = run.state();
  run.query(settlementDocuments(s, false));
  run.eachRow([&](db::Dataset& q) {
    // Each document row passes through its validation before it is written.
    run.check(TMSG::DocumentoFiscalLiquidacao_MSG(q));
    run.line(kDocumentoFiscalLiquidacao,
             {s.IDPESSOA, q.str("SEQ"), q.str("ANO_LIQ"), s.IDPESSOA, q.str("TIPODOCUMENTO"), q.str("NUMDOC"),
              q.str("TIPOSERIE"), q.str("SERIE"), q.str("DTLAN"), q.str("VALORNOTA")});
  });
}

// ---- LiquidacaoQuantitativaEmpenho ----

const RecordLayout kLiquidacaoQuantitativaEmpenho{"LiquidacaoQuantitativaEmpenho",
                                                  {{"IDPESSOA", "S", 7},
                                                   {"SEQ"},
                                                   {"ANO", "N", 4},
                                                   {"SEQLIQ", "N", 9},
                                                   {"ANO", "N", 4},
                                                   {"IDPESSOA", "S", 7},
                                                   {"CATEG_DESP", "S", 3},
                                                   {"OBJETO_DESP", "S", 9},
                                                   {"IDPESSOA_LIC"},
                                                   {"NUMPRO_LIC"},
                                                   {"ANO_LIC"},
                                                   {"MODALI_LIC"},
                                                   {"LOTE_LIC"},
                                                   {"ITEM_LIC"},
                                                   {"TIPODOC_VENCEDOR"},
                                                   {"DOC_VENCEDOR"},
                                                   {"UNIDMED"},
                                                   {"QTDE", "Q", 14},
                                                   {"VALOR", "V", 16},
                                                   {"zero", "V", 16},
                                                   {"HISTO_ITEM", "S", 1000},
                                                   {"SEQ_ENTRADA"},
                                                   {"Mexer", "N", 4},
                                                   {"zero", "Q", 14}}};

// Reads the quantity rows of PR_VIEWLIQ_QUANT for the entity, month and year, in SEQ order. The
// inner join to settlement B supplies SEQLIQ and VALOR, where VALOR is the settlement's own VADEM,
// so quantity rows without a matching VIEWLIQ row are dropped. Both ANO fields are filled from the
// same ANO column. The two "zero" fields are written as "0", and the "Mexer" field takes the run's
// year.
void LiquidacaoQuantitativaEmpenho(MonthlyRun& run) {
  if (!run.Cria_Arquivo("LiquidacaoQuantitativaEmpenho")) return;
  const auto& s = run.state();
  run.query(
      "SELECT C.NEMPG, B.LIQSEQ_ORDCRONOL AS SEQLIQ, B.VADEM AS VALOR, A.* FROM PR_VIEWLIQ_QUANT A "
      "INNER JOIN VIEWLIQ B ON B.PKEMP = A.PKEMP AND B.NUMSUB = A.NUMSUB INNER JOIN DESPES C ON C.PKEMP = B.PKEMP "
      "WHERE A.IDPESSOA = " +
      s.IDPESSOA + " AND A.MES = " + s.Mes + " AND A.ANO = " + s.Mexer + " ORDER BY A.SEQ");
  run.eachRow([&](db::Dataset& q) {
    run.check(TMSG::LiquidacaoQuantitativaEmpenho_MSG(q));
    // There are 24 values for the layout's 24 fields, in the same order. Adding or moving a layout
    // field requires the same change here.
    run.line(kLiquidacaoQuantitativaEmpenho, {s.IDPESSOA,
                                              q.str("SEQ"),
                                              q.str("ANO"),
                                              q.str("SEQLIQ"),
                                              q.str("ANO"),
                                              s.IDPESSOA,
                                              q.str("CATEG_DESP"),
                                              q.str("OBJETO_DESP"),
                                              q.str("IDPESSOA_LIC"),
                                              q.str("NUMPRO_LIC"),
                                              q.str("ANO_LIC"),
                                              q.str("MODALI_LIC"),
                                              q.str("LOTE_LIC"),
                                              q.str("ITEM_LIC"),
                                              q.str("TIPODOC_VENCEDOR"),
                                              q.str("DOC_VENCEDOR"),
                                              q.str("UNIDMED"),
                                              q.str("QTDE"),
                                              q.str("VALOR"),
                                              "0",
                                              q.str("HISTO_ITEM"),
                                              q.str("SEQ_ENTRADA"),
                                              s.Mexer,
                                              "0"});
  });
}

// ---- EstornoLiquidacao ----

const RecordLayout kEstornoLiquidacao{"EstornoLiquidacao",
                                      {{"IDPESSOA", "S", 7},
                                       {"SEQ", "N", 9},
                                       {"ANO", "N", 4},
                                       {"SEQ_ORIG", "N", 9},
                                       {"ANO_ORIG", "N", 4},
                                       {"IDPESSOA", "S", 7},
                                       {"DATAE", "DTRACO", 10},
                                       {"VALIQ", "V", 16}}};

// Reads the settlement rows with a negative VADEM in the month. Each one is paired through NUMSUBA
// with the settlement F it reverses, which supplies SEQ_ORIG and ANO_ORIG. VALIQ is negated, so
// -80.00 is written as 80.00. Unlike Liquidacao, this query does not depend on s.Abertura. NEMPG
// is selected only so the rows can be ordered by commitment.
void EstornoLiquidacao(MonthlyRun& run) {
  if (!run.Cria_Arquivo("EstornoLiquidacao")) return;
  const auto& s = run.state();
  run.query(
      "SELECT D.LIQSEQ_ORDCRONOL AS SEQ, F.LIQSEQ_ORDCRONOL AS SEQ_ORIG, EXTRACT(YEAR FROM D.DATAE) AS ANO, "
      "EXTRACT(YEAR FROM F.DATAE) AS ANO_ORIG, D.DATAE, B.NEMPG, EXTRACT(YEAR FROM B.DATAE) AS ANOEMPENHO, "
      "CAST(((D.VADEM) * -1) AS NUMERIC(18,2)) AS VALIQ" +
      std::string(kSettlementChain) +
      " INNER JOIN VIEWLIQ F ON F.PKEMP = D.PKEMP AND F.NUMSUB = D.NUMSUBA WHERE E.CODAUDESP = " + s.IDPESSOA +
      " AND " + inMonth(s, "D.DATAE") + " AND " + budgetLine("C") + " AND D.VADEM < 0 ORDER BY 1, B.NEMPG, D.NUMSUB");
  run.eachRow([&](db::Dataset& q) {
    // There is one line per reversal. IDPESSOA is filled from the run state in both its positions.
    run.line(kEstornoLiquidacao, {s.IDPESSOA, q.str("SEQ"), q.str("ANO"), q.str("SEQ_ORIG"), q.str("ANO_ORIG"),
                                  s.IDPESSOA, q.str("DATAE"), q.str("VALIQ")});
  });
}

// ---- EstornoDocumentoFiscalLiquidacao ----

const RecordLayout kEstornoDocumentoFiscalLiquidacao{"EstornoDocumentoFiscalLiquidacao",
                                                     {{"IDPESSOA", "S", 7},
                                                      {"SEQ", "N", 9},
                                                      {"ANO_LIQ", "N", 4},
                                                      {"SEQ_ORIG", "N", 9},
                                                      {"ANO_ORIG", "N", 4},
                                                      {"IDPESSOA", "S", 7},
                                                      {"TIPODOCUMENTO", "S", 2},
                                                      {"NUMDOC", "S", 50},
                                                      {"TIPOSERIE", "S", 2},
                                                      {"SERIE", "S", 50},
                                                      {"VALORNOTA", "V", 16}}};

// Uses the same document query as DocumentoFiscalLiquidacao in reversal mode. Its two extra
// leading columns fill SEQ_ORIG and ANO_ORIG, and its amounts arrive already positive. This layout
// has no date field, so the DTLAN column in the rows is not written.
void EstornoDocumentoFiscalLiquidacao(MonthlyRun& run) {
  if (!run.Cria_Arquivo("EstornoDocumentoFiscalLiquidacao")) return;
  const auto& s = run.state();
  run.query(settlementDocuments(s, true));
  run.eachRow([&](db::Dataset& q) {
    // The row is validated with the reversal rule before its line is written.
    run.check(TMSG::EstornoDocumentoFiscalLiquidacao_MSG(q));
    run.line(kEstornoDocumentoFiscalLiquidacao,
             {s.IDPESSOA, q.str("SEQ"), q.str("ANO_LIQ"), q.str("SEQ_ORIG"), q.str("ANO_ORIG"), s.IDPESSOA,
              q.str("TIPODOCUMENTO"), q.str("NUMDOC"), q.str("TIPOSERIE"), q.str("SERIE"), q.str("VALORNOTA")});
  });
}

// ---- EstornoLiquidacaoQuantitativaEmpenho ----

const RecordLayout kEstornoLiquidacaoQuantitativaEmpenho{"EstornoLiquidacaoQuantitativaEmpenho",
                                                         {{"IDPESSOA", "S", 7},
                                                          {"SEQ", "N", 9},
                                                          {"ANO", "N", 4},
                                                          {"SEQORIG", "N", 9},
                                                          {"ANOORIG", "N", 4},
                                                          {"QTDE", "Q", 14},
                                                          {"VLITEM", "V", 16},
                                                          {"VLDESCO", "V", 16},
                                                          {"vazio"},
                                                          {"vazio"},
                                                          {"zero", "Q", 14},
                                                          {"MOTIVO", "S", 100}}};

// Reads the rows of PR_VIEWLIQ_QUANTEST for the entity, month and year, in SEQ order. Rows are
// written without a validation call. The two "vazio" fields are written as emptyField and the
// quantity "zero" field as "0".
void EstornoLiquidacaoQuantitativaEmpenho(MonthlyRun& run) {
  if (!run.Cria_Arquivo("EstornoLiquidacaoQuantitativaEmpenho")) return;
  const auto& s = run.state();
  run.query("SELECT A.* FROM PR_VIEWLIQ_QUANTEST A WHERE A.IDPESSOA = " + s.IDPESSOA + " AND A.MES = " + s.Mes +
            " AND A.ANO = " + s.Mexer + " ORDER BY A.SEQ");
  run.eachRow([&](db::Dataset& q) {
    run.line(kEstornoLiquidacaoQuantitativaEmpenho,
             {s.IDPESSOA, q.str("SEQ"), q.str("ANO"), q.str("SEQORIG"), q.str("ANOORIG"), q.str("QTDE"),
              q.str("VLITEM"), q.str("VLDESCO"), emptyField, emptyField, "0", q.str("MOTIVO")});
  });
}

// ---- Pagamento ----

const RecordLayout kPagamento{"Pagamento",
                              {{"IDPESSOA", "S", 7},
                               {"CODIGO", "N", 9},
                               {"ANO", "N", 4},
                               {"TIPOOPER"},
                               {"SEQLIQ", "N", 9},
                               {"ANOLIQ", "N", 4},
                               {"IDPESSOALIQ", "S", 7},
                               {"DTLAN", "DTRACO", 10},
                               {"VALOR", "V", 16},
                               {"SEQ_CAIXABANCO", "N", 10},
                               {"ANO_CAIXABANCO", "N", 4},
                               {"TIPODOCRESP"},
                               {"DOCRESP", "S", 15}}};

// Reads PR_PAGAMENTOS for the entity, month and year, ordered by CODIGO. Unlike the other writers,
// it takes IDPESSOA from the row, which the WHERE clause has already limited to s.IDPESSOA.
void Pagamento(MonthlyRun& run) {
  if (!run.Cria_Arquivo("Pagamento")) return;
  const auto& s = run.state();
  run.query("SELECT * FROM PR_PAGAMENTOS WHERE IDPESSOA = " + s.IDPESSOA + " AND MES = " + s.Mes +
            " AND ANO = " + s.Mexer + " ORDER BY CODIGO");
  run.eachRow([&](db::Dataset& q) {
    // Only a cash (1) or bank (2) operation has a cash or bank movement.
    const std::string tipo(trimBlanks(q.str("TIPOOPER")));
    // For any other type, for example "3", both cash-and-bank fields are written as emptyField
    // instead of the row's values.
    const bool cashOrBank = tipo == "1" || tipo == "2";
    run.line(kPagamento,
             {q.str("IDPESSOA"), q.str("CODIGO"), q.str("ANO"), q.str("TIPOOPER"), q.str("SEQLIQ"), q.str("ANOLIQ"),
              q.str("IDPESSOALIQ"), q.str("DTLAN"), q.str("VALOR"),
              cashOrBank ? FieldValue(q.str("SEQ_CAIXABANCO")) : emptyField,
              cashOrBank ? FieldValue(q.str("ANO_CAIXABANCO")) : emptyField, q.str("TIPODOCRESP"), q.str("DOCRESP")});
  });
}

// ---- EstornoPagamento ----

const RecordLayout kEstornoPagamento{"EstornoPagamento",
                                     {{"IDPESSOA", "S", 7},
                                      {"CODIGO", "N", 9},
                                      {"ANO", "N", 4},
                                      {"TIPOOPER"},
                                      {"CODPAG", "N", 9},
                                      {"ANO", "N", 4},
                                      {"DTLAN", "DTRACO", 10},
                                      {"VALOR", "V", 16}}};

// Reads PR_PAGAMENTOS_EST, comparing IDPESSOA as a quoted text value and taking the year from
// DTLAN rather than from an ANO column. IDRATEIO_PAG is part of the DISTINCT but is not written,
// so rows that differ only in it each give a line. Both ANO fields are filled from the row's ANO.
void EstornoPagamento(MonthlyRun& run) {
  if (!run.Cria_Arquivo("EstornoPagamento")) return;
  const auto& s = run.state();
  run.query(
      "SELECT DISTINCT A.CODIGO, A.CODPAG, A.IDRATEIO_PAG, A.ANO, A.TIPOOPER, A.DTLAN, A.VALOR "
      "FROM PR_PAGAMENTOS_EST A WHERE A.IDPESSOA = '" +
      s.IDPESSOA + "' AND A.MES = " + s.Mes + " AND EXTRACT(YEAR FROM A.DTLAN) = " + s.Mexer + " ORDER BY 1, 2");
  run.eachRow([&](db::Dataset& q) {
    // The values follow the layout's eight fields in order, with CODPAG filling the field that
    // identifies the payment being reversed.
    run.line(kEstornoPagamento, {s.IDPESSOA, q.str("CODIGO"), q.str("ANO"), q.str("TIPOOPER"), q.str("CODPAG"),
                                 q.str("ANO"), q.str("DTLAN"), q.str("VALOR")});
  });
}

}  // namespace

// Pairs each of the 11 layouts with the writer that fills it, so a layout and its writer must
// change together.
void registerContabilExecucao(Registry& r) {
  r.add(kInscricaoRAP, &InscricaoRAP);
  r.add(kEmpenhoXLicitacao, &EmpenhoXLicitacao);
  r.add(kEstornoEmpenho, &EstornoEmpenho);
  r.add(kLiquidacao, &Liquidacao);
  r.add(kDocumentoFiscalLiquidacao, &DocumentoFiscalLiquidacao);
  r.add(kLiquidacaoQuantitativaEmpenho, &LiquidacaoQuantitativaEmpenho);
  r.add(kEstornoLiquidacao, &EstornoLiquidacao);
  r.add(kEstornoDocumentoFiscalLiquidacao, &EstornoDocumentoFiscalLiquidacao);
  r.add(kEstornoLiquidacaoQuantitativaEmpenho, &EstornoLiquidacaoQuantitativaEmpenho);
  r.add(kPagamento, &Pagamento);
  r.add(kEstornoPagamento, &EstornoPagamento);
}

}  // namespace quirana::records
