// The Contábil files of the funded debt (its register, payments and their
// reversals) and of the agreements received (register, situations, sources,
// amendments, the commitments paid from them and the opening balances of
// counterpart and advanced execution).
#include <string>

#include "common/decimal.hpp"
#include "common/text.hpp"
#include "database/lei_ato.hpp"
#include "generator/monthly_run.hpp"
#include "records/code_parts.hpp"
#include "records/writers.hpp"
#include "validation/checks_divida_convenio.hpp"

namespace quirana::records {
namespace {

using generator::emptyField;
using generator::FieldValue;
using generator::MonthlyRun;

// Builds a month-and-year filter on the SQL date expression `date` by pasting the run's values in
// as text. For "A.DTLAN" with Mes 3 it gives " EXTRACT(MONTH FROM A.DTLAN) = 3 AND EXTRACT(YEAR
// FROM A.DTLAN) = " plus s.Mexer and a space. The leading and trailing blanks let callers write
// "AND" before it and "ORDER BY" or "AND" right after it with no spacing of their own.
std::string inMonth(const std::string& date, const generator::RunState& s) {
  return " EXTRACT(MONTH FROM " + date + ") = " + s.Mes + " AND EXTRACT(YEAR FROM " + date + ") = " + s.Mexer + " ";
}

// Budget allocations, or extra-budget allocations of unpaid commitments.
std::string budgetLine(const std::string& e) {
  // budgetLine("E") yields "(E.EXTRA = 'N' OR (E.EXTRA = 'S' AND E.BALCO LIKE '3211%'))". The
  // outer parentheses stop the OR from binding with the ANDs that the callers put around it.
  return "(" + e + ".EXTRA = 'N' OR (" + e + ".EXTRA = 'S' AND " + e + ".BALCO LIKE '3211%'))";
}

// Agreements received from the federal sphere that the court's transfer
// system does not hold.
std::string federalAgreement(const std::string& a) {
  // The TIPO column is cast to an integer, so a stored '04' matches 4 as well. COALESCE treats a
  // null PR_CODSIT like an empty one. The trailing blank lets a caller append "AND" directly.
  return a + ".TIPOESFERA = 'F' AND CAST(" + a + ".TIPO AS INTEGER) IN (4,5,6) AND COALESCE(" + a +
         ".PR_CODSIT,'') = '' ";
}

// A null column reads as 0.00 rather than being parsed. Any other value is parsed at two decimal
// places, so the amounts from this helper share one scale.
Decimal cents(const db::Value& v) { return v.isNull() ? Decimal{0, 2} : *Decimal::parse(v.asString(), 2); }

// ---- Divida ----

const RecordLayout kDivida{"Divida",
                           {{"IDPESSOA", "S", 7},
                            {"idDivida", "N", 9},
                            {"Mexer"},
                            {"TIPO_ORIGEM"},
                            {"TIPO_NATUR"},
                            {"TIPO_GRUPO", "S", 2},
                            {"TIPO_DIVIDA", "S", 2},
                            {"código da lei", "S", 7},
                            {"STN", "S", 30},
                            {"DATA_STN", "DTRACO", 10},
                            {"DSDIVIDA", "S", 250},
                            {"DTASSI", "DTRACO", 10},
                            {"nrContrato", "S", 30},
                            {"saldo", "V", 16},
                            {"nrQuantidadeParcelasContrato", "N", 4},
                            {"nrQuantidadeParcelasPagas", "N", 4}}};

// Every debt of the entity, in every package. The contract is found by the
// first seven characters of the debt's document and the law by the part of
// its number before "/": longer texts are cut, never a reason to stop.
void Divida(MonthlyRun& run) {
  // When Cria_Arquivo refuses the file, nothing is queried or written.
  if (!run.Cria_Arquivo("Divida")) return;
  const auto& s = run.state();
  // The LEFT JOINs keep a debt with no matching contract; its VALOR then falls to 0 through the
  // outer COALESCE, and its LIQUIDADOANT also reads 0. VALOR is the contract value plus the sum of
  // its amendments. For example, VALCON 10000.00 with amendments of 2000.00 and -500.00 gives
  // 11500.00.
  run.query(
      "SELECT C.ANO AS ANO_CONTR, A.CODIGO AS IDDIVIDA, A.NUMDOC AS NRCONTRATO, A.DESCR AS DSDIVIDA, "
      "A.QTDEPARC AS NRQUANTIDADEPARCELASCONTRATO, A.PARCPAGASATEJAN AS NRQUANTIDADEPARCELASPAGAS, A.STN, A.DATA_STN, "
      "C.DTASSI, CAST(SUBSTRING(CASE WHEN POSITION('/' IN A.LEI) > 0 THEN SUBSTRING(A.LEI FROM 1 FOR POSITION('/' IN "
      "A.LEI) - 1) ELSE A.LEI END FROM 1 FOR 7) AS VARCHAR(7)) AS NRLEI, A.DTLEI, A.TIPO_ORIGEM, A.TIPO_NATUR, "
      "A.TIPO_GRUPO, A.TIPO_DIVIDA, CAST(COALESCE(C.LIQUIDADOANT,0) AS NUMERIC(18,2)) AS LIQUIDADOANT, "
      "COALESCE(CAST(C.VALCON + COALESCE((SELECT SUM(Z.VALOR) FROM CONTRATOSADITAMENTO Z WHERE Z.CONTRATO = C.CODIGO),0) "
      "AS NUMERIC(18,2)),0) AS VALOR "
      "FROM CADDIVIDA_FUNDADA A LEFT JOIN TABEMPRESA B ON B.EMPRESA = A.EMPRESA "
      "LEFT JOIN CONTRATOS C ON SUBSTRING(C.CODIGO FROM 1 FOR 7) = SUBSTRING(A.NUMDOC FROM 1 FOR 7) "
      "WHERE B.CODAUDESP = " + s.IDPESSOA + " ORDER BY A.CODIGO");
  // The package year is parsed once, before the loop, and each row's contract year is compared
  // with it.
  const int64_t year = *parseInteger(s.Mexer);
  run.eachRow([&](db::Dataset& q) {
    // The law code comes from the register of laws and acts, keyed by the cut law number from
    // NRLEI, the table name and the not-deleted flag "N".
    const std::string law =
        db::LeiAto(run.CdsLeiAto(), {"QORN_LEIATO", "TB", "EXCLUIDO_SIMAM"}, {q.str("NRLEI"), "CADDIVIDA_FUNDADA", "N"});
    // The check runs before the line is written and is also given the database connection.
    run.check(TMSG::Divida_MSG(q, run.dm().Conexao()));
    // A contract of an earlier year (or none) owes what was not settled
    // before the year.
    Decimal balance = cents(q.field("VALOR"));
    // Both amounts come from cents(), so subtracting their units subtracts hundredths. With VALOR
    // 11500.00 and LIQUIDADOANT 3000.00 on an earlier-year contract, the balance is 8500.00. A
    // debt with no contract has ANO_CONTR null, which reads as 0 and is always earlier, but it
    // subtracts 0.00 from 0.00.
    if (parseInteger(q.str("ANO_CONTR")).value_or(0) < year) balance.units -= cents(q.field("LIQUIDADOANT")).units;
    // The balance is written as text in place of a query column. Every other value comes straight
    // from the row or the run state.
    run.line(kDivida, {s.IDPESSOA, q.str("IDDIVIDA"), s.Mexer, q.str("TIPO_ORIGEM"), q.str("TIPO_NATUR"),
                       q.str("TIPO_GRUPO"), q.str("TIPO_DIVIDA"), law, q.str("STN"), q.str("DATA_STN"),
                       q.str("DSDIVIDA"), q.str("DTASSI"), q.str("NRCONTRATO"), balance.toString(),
                       q.str("NRQUANTIDADEPARCELASCONTRATO"), q.str("NRQUANTIDADEPARCELASPAGAS")});
  });
}

// ---- BaixaDivida, EstornoBaixaDivida ----

// The month's payment shares A of commitments that pay a funded debt M,
// without discount lines, with the paying account B, the commitment D, its
// allocation E, the sub-commitment I and its settlement J.
std::string debtPayments(const generator::RunState& s, const std::string& joins, const std::string& sign) {
  return " FROM RATEIO_PAGAMENTO A INNER JOIN DESCON B ON B.CONTA = A.CONTA INNER JOIN DESPES D ON D.PKEMP = A.PKEMP "
         "INNER JOIN DESDIS E ON E.FICHA = D.FICHA INNER JOIN TABEMPRESA F ON F.EMPRESA = E.EMPRESA "
         "INNER JOIN DESSUB I ON I.PKEMP = A.PKEMP AND I.NUMSUB = A.NUMSUB "
         "INNER JOIN VIEWLIQ J ON J.PKEMP = I.PKEMP AND J.NUMSUB = I.NUMLIQ "
         "INNER JOIN CADDIVIDA_FUNDADA M ON M.CODIGO = D.CODDIVIDA_FUNDADA " + joins +
         "WHERE A.VALOR " + sign + " 0 AND TRIM(A.CHEQN) <> 'DESCONTO' AND D.CODDIVIDA_FUNDADA IS NOT NULL "
         "AND F.CODAUDESP = " + s.IDPESSOA + " AND" + inMonth("A.DTLAN", s) + "AND " + budgetLine("E") + " ORDER BY 1 ";
}

// The account parts sit between QTDE and the closing Mexer field. The writer below fills them in
// that same order.
const RecordLayout kBaixaDivida{"BaixaDivida", joined<LayoutField>({{{"IDPESSOA", "S", 7},
                                                                      {"SEQ_BAIXA", "N", 9},
                                                                      {"Mexer"},
                                                                      {"idDivida", "N", 9},
                                                                      {"Mexer"},
                                                                      {"DTLAN", "DTRACO", 10},
                                                                      {"TIPOOPER", "S", 2},
                                                                      {"VALOR", "V", 16},
                                                                      {"SEQ_CAIXABANCO", "S", 9},
                                                                      {"Mexer"},
                                                                      {"QTDE", "S", 4}},
                                                                     accountFields(),
                                                                     {{"Mexer", "N", 4}}})};

// Writes one line per distinct payment share of a funded debt in the month. The layout is built
// from debtPayments with a positive value.
void BaixaDivida(MonthlyRun& run) {
  // When Cria_Arquivo refuses the file, nothing is queried or written.
  if (!run.Cria_Arquivo("BaixaDivida")) return;
  const auto& s = run.state();
  // A payment from a cash account has the cash movement's number, any
  // other the bank movement's.
  run.query("SELECT DISTINCT A.SEQ_BAIXADIVIDA AS SEQ_BAIXA, M.CODIGO AS IDDIVIDA, M.BALCO_TCE, A.DTLAN, '1' AS QTDE, "
            "CASE WHEN B.BALCO LIKE '3111%' THEN '1' ELSE '2' END AS TIPOOPER, "
            "CASE WHEN B.BALCO LIKE '3111%' THEN MC.CODIGO ELSE MB.CODIGO END AS SEQ_CAIXABANCO, "
            "CAST(A.VALOR AS NUMERIC(18,2)) AS VALOR, " + accountPartsSql("M.BALCO_TCE") +
            debtPayments(s,
                         "LEFT JOIN CHEQORD K ON K.CHEQORD = A.CHEQORDR LEFT JOIN ORDCAI L ON L.CHEQORD = K.CHEQORD "
                         "LEFT JOIN PR_MOVIMENTODIARIOBANCO MB ON MB.ORDCAIREG = L.REG "
                         "LEFT JOIN PR_MOVIMENTODIARIOCAIXA MC ON MC.ORDCAIREG = L.REG ",
                         ">"));
  // QTDE is always the literal '1' from the query. SEQ_CAIXABANCO stays null when no cash or bank
  // movement matches, because those joins are LEFT JOINs.
  run.eachRow([&](db::Dataset& q) {
    run.line(kBaixaDivida, joined<FieldValue>({{s.IDPESSOA, q.str("SEQ_BAIXA"), s.Mexer, q.str("IDDIVIDA"), s.Mexer,
                                                q.str("DTLAN"), q.str("TIPOOPER"), q.str("VALOR"),
                                                q.str("SEQ_CAIXABANCO"), s.Mexer, q.str("QTDE")},
                                               accountParts(q),
                                               {s.Mexer}}));
  });
}

// Each reversal line points back to the payment it undoes through SEQ_BAIXA.
const RecordLayout kEstornoBaixaDivida{"EstornoBaixaDivida",
                                       {{"IDPESSOA", "S", 7},
                                        {"SEQ_BAIXAEST", "N", 9},
                                        {"Mexer"},
                                        {"SEQ_BAIXA", "N", 9},
                                        {"Mexer"},
                                        {"DTLAN", "DTRACO", 10},
                                        {"VALOR", "V", 16},
                                        {"MOTIVO", "S", 250}}};

// Reversals are the shares with a negative value. The query multiplies by -1, so a share of
// -120.50 is sent as 120.50, and every line carries the same fixed reason text.
void EstornoBaixaDivida(MonthlyRun& run) {
  if (!run.Cria_Arquivo("EstornoBaixaDivida")) return;
  const auto& s = run.state();
  // G: the share of the payment the reversal takes back.
  run.query("SELECT DISTINCT A.SEQ_BAIXADIVIDAEST AS SEQ_BAIXAEST, G.SEQ_BAIXADIVIDA AS SEQ_BAIXA, A.DTLAN, "
            "CAST((A.VALOR * -1) AS NUMERIC(18,2)) AS VALOR, 'ESTORNO DE PAGAMENTO DE DIVIDA' AS MOTIVO" +
            debtPayments(s, "INNER JOIN RATEIO_PAGAMENTO G ON G.PKEMP = I.PKEMP AND G.NUMSUB = I.NUMSUBA ", "<"));
  // Rows come in order of the first selected column, the reversal's sequence. DISTINCT removes
  // repeats caused by the joins.
  run.eachRow([&](db::Dataset& q) {
    run.line(kEstornoBaixaDivida, {s.IDPESSOA, q.str("SEQ_BAIXAEST"), s.Mexer, q.str("SEQ_BAIXA"), s.Mexer,
                                   q.str("DTLAN"), q.str("VALOR"), q.str("MOTIVO")});
  });
}

// ---- Convenio, SituacaoConvenio, ConvenioXFonte, FonteXConvenioSIT ----

const RecordLayout kConvenio{"Convenio",
                             {{"IDPESSOA", "S", 7},
                              {"CONVENIO", "S", 9},
                              {"ANO", "N", 4},
                              {"TIPOESFERA"},
                              {"NUMTERMO", "S", 9},
                              {"DATA", "DTRACO", 10},
                              {"DATA", "DTRACO", 10},
                              {"DTVENC", "DTRACO", 10},
                              {"NUMEDICAOPUB", "S", 9},
                              {"ANOPUB", "N", 4},
                              {"DTPUB", "DTRACO", 10},
                              {"CNPJ_IDPESSOA", "S", 15},
                              {"VALOR", "V", 16},
                              {"valorcontrapartida", "V", 16},
                              {"tipo"},
                              {"METAFISICA", "V", 16},
                              {"ESPECIF", "S", 255}}};

// Writes one line per federal agreement received in the month, ordered by its chronological
// sequence.
void Convenio(MonthlyRun& run) {
  if (!run.Cria_Arquivo("Convenio")) return;
  const auto& s = run.state();
  // Missing value, counterpart and physical goal amounts become 0 before the cast, so these fields
  // are never sent empty. The CNPJ loses its dots, slash and dash.
  run.query("SELECT DISTINCT A.CONVENIO, A.NUMTERMO, A.ANO, A.DATA, A.DTVENC, EXTRACT(YEAR FROM A.DTPUB) AS ANOPUB, "
            "A.DTPUB, A.NUMEDICAOPUB, A.TIPOESFERA, A.ESPECIF, "
            "REPLACE(REPLACE(REPLACE(B.CGC, '.',''), '/',''), '-','') AS CNPJ_IDPESSOA, "
            "CAST(COALESCE(A.VALOR,0) AS NUMERIC(18,2)) AS VALOR, "
            "CAST(COALESCE(A.VALORCONTRAPARTIDA,0) AS NUMERIC(18,2)) AS VALORCONTRAPARTIDA, "
            "CAST(COALESCE(A.METAFISICA,0) AS NUMERIC(18,2)) AS METAFISICA, A.SEQ_ORDCRO "
            "FROM CADCONV A INNER JOIN TABEMPRESA B ON B.EMPRESA = A.EMPRESA WHERE B.CODAUDESP = " + s.IDPESSOA +
            " AND " + federalAgreement("A") + "AND" + inMonth("A.DATA", s) + "ORDER BY A.SEQ_ORDCRO ");
  run.eachRow([&](db::Dataset& q) {
    // The check runs on every row before its line is written, and the line is written whatever the
    // check finds.
    run.check(TMSG::Convenio_MSG(q));
    run.line(kConvenio, {s.IDPESSOA, q.str("CONVENIO"), q.str("ANO"), q.str("TIPOESFERA"), q.str("NUMTERMO"),
                         q.str("DATA"), q.str("DATA"), q.str("DTVENC"), q.str("NUMEDICAOPUB"), q.str("ANOPUB"),
                         q.str("DTPUB"), q.str("CNPJ_IDPESSOA"), q.str("VALOR"), q.str("VALORCONTRAPARTIDA"), "8",
                         q.str("METAFISICA"), q.str("ESPECIF")});
  });
}

// Unlike the other layouts here, IDPESSOA is declared with type "N", and ANO and SEQ are declared
// as "S".
const RecordLayout kSituacaoConvenio{"SituacaoConvenio",
                                     {{"IDPESSOA", "N", 7},
                                      {"CONVENIO", "S", 9},
                                      {"ANO", "S", 4},
                                      {"SEQ", "S", 4},
                                      {"DTOPER", "DTRACO", 10},
                                      {"TIPO", "S", 2},
                                      {"MOTIVO", "S", 250}}};

// Lists the month's status changes of agreements, ordered by agreement, year and sequence. The
// agreement's year comes from CADCONV.
void SituacaoConvenio(MonthlyRun& run) {
  if (!run.Cria_Arquivo("SituacaoConvenio")) return;
  const auto& s = run.state();
  // The query joins on the agreement only, with no entity or sphere filter.
  run.query("SELECT A.CONVENIO, B.ANO, A.SEQ, A.DTOPER, A.TIPO, A.MOTIVO FROM CADCONVSITUACAO A "
            "INNER JOIN CADCONV B ON B.CONVENIO = A.CONVENIO WHERE" + inMonth("A.DTOPER", s) +
            "ORDER BY A.CONVENIO, B.ANO, A.SEQ ");
  run.eachRow([&](db::Dataset& q) {
    run.line(kSituacaoConvenio, {s.IDPESSOA, q.str("CONVENIO"), q.str("ANO"), q.str("SEQ"), q.str("DTOPER"),
                                 q.str("TIPO"), q.str("MOTIVO")});
  });
}

// Links each agreement to the application code it is funded from.
const RecordLayout kConvenioXFonte{"ConvenioXFonte",
                                   {{"IDPESSOA", "S", 7}, {"CONVENIO", "S", 9}, {"ANO", "N", 4}, {"FONTE", "S", 5}}};

// The opening package lists the federal agreements of every earlier year.
void ConvenioXFonte(MonthlyRun& run) {
  if (!run.Cria_Arquivo("ConvenioXFonte")) return;
  const auto& s = run.state();
  // Outside the opening package, only agreements dated in the run's month and year are taken.
  const std::string period =
      s.Abertura ? " AND EXTRACT(YEAR FROM A.DATA) < " + s.Mexer
                 : " AND EXTRACT(MONTH FROM A.DATA) = " + s.Mes + " AND EXTRACT(YEAR FROM A.DATA) = '" + s.Mexer + "'";
  // FONTE is the agreement's own VINCODIGO. The court source columns from PR_ASSOCIAFONTES are
  // selected only so the check can read them, and they are null when no association exists.
  run.query("SELECT DISTINCT A.CONVENIO, A.VINGRUPO, A.VINCODIGO, AF.ORIGEM, AF.DETALHAMENTO, A.ANO, "
            "A.VINCODIGO AS FONTE FROM CADCONV A INNER JOIN TABEMPRESA B ON B.EMPRESA = A.EMPRESA "
            "LEFT JOIN VINCODIGO VI ON VI.VINGRUPO = A.VINGRUPO AND VI.VINCODIGO = A.VINCODIGO "
            "LEFT JOIN PR_ASSOCIAFONTES AF ON AF.CODIGO = VI.VINCODIGO_TCE2 WHERE B.CODAUDESP = " + s.IDPESSOA +
            " AND " + federalAgreement("A") + period + " ORDER BY A.CONVENIO ");
  run.eachRow([&](db::Dataset& q) {
    run.check(TMSG::ConvenioXFonte_MSG(q));
    run.line(kConvenioXFonte, {s.IDPESSOA, q.str("CONVENIO"), q.str("ANO"), q.str("FONTE")});
  });
}

// Serves the agreements that do carry a PR_CODSIT, which is the opposite of the federalAgreement
// filter.
const RecordLayout kFonteXConvenioSIT{"FonteXConvenioSIT", {{"IDPESSOA", "S", 7}, {"FONTE", "S", 5}, {"SEQ", "S", 9}}};

void FonteXConvenioSIT(MonthlyRun& run) {
  if (!run.Cria_Arquivo("FonteXConvenioSIT")) return;
  const auto& s = run.state();
  // The INNER JOIN on VINCODIGO drops agreements without an application code. Because null never
  // compares unequal, the test AF.DETALHAMENTO <> '02' also drops rows with no associated court
  // source.
  run.query("SELECT DISTINCT A.PR_CODSIT AS SEQ, A.ANO, A.VINCODIGO AS FONTE FROM CADCONV A "
            "INNER JOIN TABEMPRESA B ON B.EMPRESA = A.EMPRESA "
            "INNER JOIN VINCODIGO VI ON VI.VINGRUPO = A.VINGRUPO AND VI.VINCODIGO = A.VINCODIGO "
            "LEFT JOIN PR_ASSOCIAFONTES AF ON AF.CODIGO = VI.VINCODIGO_TCE2 WHERE B.CODAUDESP = " + s.IDPESSOA +
            " AND A.TIPOESFERA = 'F' AND AF.DETALHAMENTO <> '02' AND COALESCE(A.PR_CODSIT,'') <> '' AND" +
            inMonth("A.DATA", s) + "ORDER BY A.PR_CODSIT ");
  // The values follow the layout's order, FONTE before SEQ, although the query selects SEQ first.
  run.eachRow([&](db::Dataset& q) { run.line(kFonteXConvenioSIT, {s.IDPESSOA, q.str("FONTE"), q.str("SEQ")}); });
}

// ---- AditivoConvenio ----

const RecordLayout kAditivoConvenio{"AditivoConvenio",
                                    {{"IDPESSOA", "S", 7},
                                     {"SEQ", "N", 9},
                                     {"Mexer"},
                                     {"CONVENIO", "S", 9},
                                     {"ANO_CONV", "N", 4},
                                     {"TIPO", "N", 2},
                                     {"TERMO", "N", 9},
                                     {"DTLAN", "DTRACO", 10},
                                     {"DATAENCERRAMENTO", "DTRACO", 10},
                                     {"vazio 1"},
                                     {"vazio 2"},
                                     {"vazio 3"},
                                     {"vazio 4"},
                                     {"VALORTOTAL", "V", 16},
                                     {"VALORCONTRAPARTIDA", "V", 16},
                                     {"DESCRICAO", "S", 250}}};

// The amendment's type: 1 closes the agreement without changing its value,
// 2 changes the value, 3 does both, 99 neither; trimmed, so that type 1 is
// not sent as "01 ".
void AditivoConvenio(MonthlyRun& run) {
  // When Cria_Arquivo refuses the file, nothing is queried or written.
  if (!run.Cria_Arquivo("AditivoConvenio")) return;
  const auto& s = run.state();
  // A missing term is sent as '1', and any other term is cut to its first five characters. The
  // totals add the amendment's value to the agreement's value and to its counterpart. For example,
  // 500.00 on an agreement of 2000.00 gives 2500.00. If either value is null the sum is null, and
  // it is sent as 0.
  run.query("SELECT A.SEQ_ORDCRO AS SEQ, B.ANO AS ANO_CONV, A.CONVENIO, "
            "COALESCE(SUBSTRING(A.TERMO FROM 1 FOR 5), '1') AS TERMO, A.DATAENCERRAMENTO, A.DTLAN, "
            "SUBSTRING(A.DESCRICAO FROM 1 FOR 255) AS DESCRICAO, "
            "TRIM(CASE WHEN A.DATAENCERRAMENTO IS NOT NULL AND COALESCE(A.VALOR,0) = 0 THEN '1' "
            "WHEN A.DATAENCERRAMENTO IS NULL AND COALESCE(A.VALOR,0) <> 0 THEN '2' "
            "WHEN A.DATAENCERRAMENTO IS NOT NULL AND COALESCE(A.VALOR,0) <> 0 THEN '3' ELSE '99' END) AS TIPO, "
            "CAST(COALESCE((A.VALOR + B.VALOR),0) AS NUMERIC(18,2)) AS VALORTOTAL, "
            "CAST(COALESCE((A.VALOR + B.VALORCONTRAPARTIDA),0) AS NUMERIC(18,2)) AS VALORCONTRAPARTIDA "
            "FROM CADCONVADITAMENTO A INNER JOIN CADCONV B ON B.CONVENIO = A.CONVENIO "
            "INNER JOIN TABEMPRESA C ON C.EMPRESA = B.EMPRESA WHERE COALESCE(B.PR_CODSIT,'') = '' "
            "AND CAST(B.TIPO AS INTEGER) IN (4,5,6) AND C.CODAUDESP = " + s.IDPESSOA + " AND" + inMonth("A.DTLAN", s) +
            "ORDER BY A.SEQ_ORDCRO, A.CONVENIO");
  run.eachRow([&](db::Dataset& q) {
    // The four fields named "vazio" are always sent as emptyField.
    run.line(kAditivoConvenio, {s.IDPESSOA, q.str("SEQ"), s.Mexer, q.str("CONVENIO"), q.str("ANO_CONV"),
                                q.str("TIPO"), q.str("TERMO"), q.str("DTLAN"), q.str("DATAENCERRAMENTO"), emptyField,
                                emptyField, emptyField, emptyField, q.str("VALORTOTAL"), q.str("VALORCONTRAPARTIDA"),
                                q.str("DESCRICAO")});
  });
}

// ---- EmpenhoXConvenio, EmpenhoXConvenioSIT ----

// The month's commitments A of the entity paid from an agreement B, with
// the court source AF of the agreement's application code.
std::string agreementCommitments(const generator::RunState& s, const std::string& conditions) {
  // Returns the part from " FROM" through "ORDER BY A.NEMPG", and the caller supplies the SELECT
  // list. `conditions` goes first in the WHERE clause. It should be a complete predicate, because
  // the entity and month filters follow it joined with AND.
  return " FROM DESPES A INNER JOIN CADCONV B ON B.CONVENIO = A.CONVENIO INNER JOIN DESDIS C ON C.FICHA = A.FICHA "
         "INNER JOIN TABEMPRESA D ON D.EMPRESA = C.EMPRESA "
         "INNER JOIN VINCODIGO VI ON VI.VINGRUPO = B.VINGRUPO AND VI.VINCODIGO = B.VINCODIGO "
         "LEFT JOIN PR_ASSOCIAFONTES AF ON AF.CODIGO = VI.VINCODIGO_TCE2 WHERE " + conditions +
         " AND D.CODAUDESP = " + s.IDPESSOA + " AND" + inMonth("A.DATAE", s) + "ORDER BY A.NEMPG";
}

// NEMPG is 15 digits wide here, against 9 in the contract link file.
const RecordLayout kEmpenhoXConvenio{"EmpenhoXConvenio",
                                     {{"IDPESSOA", "S", 7},
                                      {"NEMPG", "N", 15},
                                      {"ANOEMPENHO", "N", 4},
                                      {"IDPESSOA", "S", 7},
                                      {"CONVENIO", "S", 9},
                                      {"ANO_CONV", "N", 4}}};

// Commitments of agreements whose court source has detail '02' and no PR_CODSIT go here.
void EmpenhoXConvenio(MonthlyRun& run) {
  if (!run.Cria_Arquivo("EmpenhoXConvenio")) return;
  const auto& s = run.state();
  // Together with EmpenhoXConvenioSIT, this condition splits the commitments. A commitment whose
  // source has detail '02' but does carry a PR_CODSIT matches neither file, and neither does one
  // whose detail is null.
  run.query("SELECT EXTRACT(YEAR FROM A.DATAE) AS ANOEMPENHO, A.NEMPG, B.CONVENIO, B.ANO AS ANO_CONV" +
            agreementCommitments(s, "AF.DETALHAMENTO = '02' AND COALESCE(B.PR_CODSIT,'') = ''"));
  run.eachRow([&](db::Dataset& q) {
    run.line(kEmpenhoXConvenio, {s.IDPESSOA, q.str("NEMPG"), q.str("ANOEMPENHO"), s.IDPESSOA, q.str("CONVENIO"),
                                 q.str("ANO_CONV")});
  });
}

// Identifies the agreement only by its PR_CODSIT sequence and not by number and year.
const RecordLayout kEmpenhoXConvenioSIT{"EmpenhoXConvenioSIT",
                                        {{"IDPESSOA", "S", 7},
                                         {"NEMPG", "N", 15},
                                         {"ANOEMPENHO", "N", 4},
                                         {"IDPESSOA", "S", 7},
                                         {"SEQ_CONV", "S", 9}}};

void EmpenhoXConvenioSIT(MonthlyRun& run) {
  if (!run.Cria_Arquivo("EmpenhoXConvenioSIT")) return;
  const auto& s = run.state();
  // ANO_CONV is selected but not written, because the layout ends with the sequence.
  run.query("SELECT EXTRACT(YEAR FROM A.DATAE) AS ANOEMPENHO, A.NEMPG, B.PR_CODSIT AS SEQ_CONV, B.ANO AS ANO_CONV" +
            agreementCommitments(s, "AF.DETALHAMENTO <> '02' AND COALESCE(B.PR_CODSIT,'') <> ''"));
  run.eachRow([&](db::Dataset& q) {
    run.line(kEmpenhoXConvenioSIT,
             {s.IDPESSOA, q.str("NEMPG"), q.str("ANOEMPENHO"), s.IDPESSOA, q.str("SEQ_CONV")});
  });
}

// ---- SaldoExercicioAnteriorContrapExecAntecipada ----

const RecordLayout kSaldoExercicioAnteriorContrapExecAntecipada{"SaldoExercicioAnteriorContrapExecAntecipada",
                                                                {{"IDPESSOA", "S", 7},
                                                                 {"Mexer", "N", 4},
                                                                 {"TIPOEXECANTEC", "S", 2},
                                                                 {"tipo"},
                                                                 {"FONTEORIG", "S", 5},
                                                                 {"FONTEDEST", "S", 5},
                                                                 {"VALOR", "V", 16}}};

// The agreements' counterpart and advanced execution brought from earlier
// years: their movements of 1 January, by source.
void SaldoExercicioAnteriorContrapExecAntecipada(MonthlyRun& run) {
  // Returns before Cria_Arquivo outside the opening package, so other packages never create this
  // file at all.
  if (!run.state().Abertura) return;
  // When Cria_Arquivo refuses the file, nothing is queried or written.
  if (!run.Cria_Arquivo("SaldoExercicioAnteriorContrapExecAntecipada")) return;
  const auto& s = run.state();
  // The date is built by concatenating '01.01.' with MEXER from CADCLI, so it follows that table's
  // year rather than s.Mexer. The movements are summed per origin source, destination source and
  // execution type, which GROUP BY 1,2,3 refers to by position.
  run.query("SELECT A.VINCODIGO AS FONTEORIG, B.VINCODIGO AS FONTEDEST, A.TIPOEXECANTEC, "
            "CAST(SUM(A.VALOR) AS NUMERIC(16,2)) AS VALOR FROM CADCONVMOV A "
            "INNER JOIN CADCONV B ON B.CONVENIO = A.CONVENIO INNER JOIN TABEMPRESA C ON C.EMPRESA = B.EMPRESA "
            "WHERE A.DTLAN = '01.01.'||(SELECT MEXER FROM CADCLI) AND C.CODAUDESP = " + s.IDPESSOA +
            " GROUP BY 1,2,3 ");
  run.eachRow([&](db::Dataset& q) {
    // The field named "tipo" is always the literal "1".
    run.line(kSaldoExercicioAnteriorContrapExecAntecipada,
             {s.IDPESSOA, s.Mexer, q.str("TIPOEXECANTEC"), "1", q.str("FONTEORIG"), q.str("FONTEDEST"),
              q.str("VALOR")});
  });
}

}  // namespace

// Each add pairs a layout with its writer function. Each addEmpty registers a file by name only,
// with no layout and no writer in this file.
void registerContabilDividaConvenio(Registry& r) {
  r.add(kDivida, &Divida);
  // This name and the others given to addEmpty have no query here, so they carry no data lines
  // from this code.
  r.addEmpty("IngressoAtualizacaoDivida");
  r.add(kBaixaDivida, &BaixaDivida);
  r.add(kEstornoBaixaDivida, &EstornoBaixaDivida);
  r.add(kConvenio, &Convenio);
  r.add(kSituacaoConvenio, &SituacaoConvenio);
  r.add(kConvenioXFonte, &ConvenioXFonte);
  r.add(kFonteXConvenioSIT, &FonteXConvenioSIT);
  r.add(kAditivoConvenio, &AditivoConvenio);
  r.addEmpty("CancelamentoAditivoConvenio");
  r.addEmpty("ContrapartidaExecAntConvenio");
  r.add(kEmpenhoXConvenio, &EmpenhoXConvenio);
  r.add(kEmpenhoXConvenioSIT, &EmpenhoXConvenioSIT);
  r.addEmpty("ContrapartidaExecAntConvenioSIT");
  r.addEmpty("RegularizacaoTransferenciaSIT");
  r.addEmpty("EstornoContrapartidaExecAntConvenioSIT");
  r.addEmpty("EstornoContrapartidaExecAntConvenio");
  r.addEmpty("ExecucaoAntecipadaOperacaoCredito");
  r.addEmpty("EstornoExecucaoAntecipadaOperacaoCredito");
  r.addEmpty("EstornoIngressoAtualizacaoDivida");
  // This is registered like the others, but its writer returns before Cria_Arquivo unless the
  // state's Abertura flag is set.
  r.add(kSaldoExercicioAnteriorContrapExecAntecipada, &SaldoExercicioAnteriorContrapExecAntecipada);
  r.addEmpty("RegistroPermutativoStatusDivida");
  r.addEmpty("EstornoRegistroPermutativoStatusDivida");
}

}  // namespace quirana::records
