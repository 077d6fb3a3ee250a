// The Obras Públicas module: the commitments that pay for each work, the
// works begun in earlier years (opening package), the works of the month
// with their assets, inspectors and budget spreadsheets, the follow-up and
// measurements, indirect execution by contract, stoppages, follow-up
// documents and the plan's actions behind each work. Works are named to the
// court by their number within the year (SEQ_ORDCRO) and their year.
#include <string>

#include "database/lei_ato.hpp"
#include "generator/ledger_preparation.hpp"
#include "generator/monthly_run.hpp"
#include "records/procurement_sql.hpp"
#include "records/writers.hpp"
#include "validation/checks_obras.hpp"

namespace quirana::records {
namespace {

using generator::emptyField;
using generator::FieldValue;
using generator::MonthlyRun;
using generator::RunState;

// Looks the key up in the given table through the run's act index and returns its code; an empty
// result becomes emptyField rather than an empty string. The layouts call this value "código do
// ato".
FieldValue actCode(MonthlyRun& run, const std::string& key, const std::string& table) {
  const std::string code = db::LeiAto(run.CdsLeiAto(), db::kLeiAtoIndex, {key, table, "N"});
  return code.empty() ? emptyField : FieldValue(code);
}

// The entity's works (A, with its entity B) registered in the month.
std::string worksOfTheMonth(const RunState& s, const std::string& joins = "") {
  // The work's entity comes from TABEMPRESA.CODAUDESP, and the month and year come from the work's
  // own DATA. The run's values are pasted into the SQL text as they are. Extra joins are placed
  // before WHERE, so they can refer to A and B.
  return " FROM CADOBRA A INNER JOIN TABEMPRESA B ON B.EMPRESA = A.EMPRESA " + joins +
         " WHERE B.CODAUDESP = " + s.IDPESSOA + " AND EXTRACT(MONTH FROM A.DATA) = " + s.Mes +
         " AND EXTRACT(YEAR FROM A.DATA) = " + s.Mexer;
}

// The entity's works with their measurements (C) dated in the month.
std::string measurementsOfTheMonth(const RunState& s, const std::string& joins = "") {
  // This filters on the measurement's date (C.DTMED), not on the work's DATA, so a work registered
  // in an earlier month still shows up in each month that has a measurement. Extra joins come
  // after C, so they can use C's columns, as Acompanhamento's join on C.NUMFISCAL1 does.
  return " FROM CADOBRA A INNER JOIN TABEMPRESA B ON B.EMPRESA = A.EMPRESA "
         "INNER JOIN CADOBRAMEDICAO C ON C.NUMOBRA = A.SEQUENCIAL " +
         joins + " WHERE B.CODAUDESP = " + s.IDPESSOA + " AND EXTRACT(MONTH FROM C.DTMED) = " + s.Mes +
         " AND EXTRACT(YEAR FROM C.DTMED) = " + s.Mexer;
}

// The work's inspectors (C) and their register (D), joined by `join`
// ("INNER" or "LEFT").
std::string inspectors(const std::string& join) {
  // Both joins use the same kind. With "INNER", works without an inspector drop out. With "LEFT",
  // they stay with null inspector columns. A work with two inspectors yields two rows.
  return join + " JOIN CADOBRAFISCAL C ON C.NUMOBRA = A.SEQUENCIAL " + join +
         " JOIN CADFISCAL D ON D.CODIGO = C.NUMFISCAL ";
}

// This needs the inspector register to be aliased D in every query that uses it: through
// inspectors(), or through Acompanhamento's own join.
const std::string kCpfResp = documentDigits("D.CPF") + " AS CPFRESP";

// Most files name the work first: the entity, the work's number within its
// year and the year; those about measurements go on with the origin and the
// measurement's number within the work.
RecordLayout workLayout(const std::string& file, std::vector<LayoutField> fields) {
  // The three key fields are prepended to the given fields, in the same order that workKey
  // prepends their values. The two must stay in step, or every value shifts one column.
  return {file, joined<LayoutField>({{{"IDPESSOA", "S", 7}, {"SEQ", "N", 4}, {"ANO", "N", 4}}, std::move(fields)})};
}

RecordLayout measurementLayout(const std::string& file, std::vector<LayoutField> fields) {
  // TIPOORIG and SEQMEDOBRA sit between the work key and the file's own fields, matching the order
  // measurementKey builds.
  return workLayout(file, joined<LayoutField>({{{"TIPOORIG"}, {"SEQMEDOBRA", "S", 4}}, std::move(fields)}));
}

// The query must alias the work's number as SEQ and its year as ANO; the entity comes from the
// run, not the row.
std::vector<FieldValue> workKey(const RunState& s, const db::Dataset& q, std::vector<FieldValue> values) {
  return joined<FieldValue>({{s.IDPESSOA, q.str("SEQ"), q.str("ANO")}, std::move(values)});
}

std::vector<FieldValue> measurementKey(const RunState& s, const db::Dataset& q, std::vector<FieldValue> values) {
  // Besides SEQ and ANO, the query must return TIPOORIG and SEQMEDOBRA columns.
  return workKey(s, q, joined<FieldValue>({{q.str("TIPOORIG"), q.str("SEQMEDOBRA")}, std::move(values)}));
}

// ---- EmpenhoXIntervencao ----

const RecordLayout kEmpenhoXIntervencao{"EmpenhoXIntervencao",
                                        {{"IDPESSOA", "S", 7},
                                         {"NEMPG", "N", 9},
                                         {"ANOEMPENHO", "N", 4},
                                         {"IDPESSOA da obra", "S", 7},
                                         {"SEQOBRA", "N", 4},
                                         {"ANOOBRA", "N", 4}}};

// Lists the month's commitments with ELEMENTO '51' and a positive VADEM that point to a work
// through CODOBRA. The entity is written twice, once for the commitment and once for the work.
// DISTINCT keeps one row per commitment year, commitment and work.
void EmpenhoXIntervencao(MonthlyRun& run) {
  // When Cria_Arquivo reports false, no query runs and nothing is written; every writer here
  // starts this way.
  if (!run.Cria_Arquivo("EmpenhoXIntervencao")) return;
  const auto& s = run.state();
  // An extra-budgetary allocation counts only for the commitments of
  // restos a pagar (ledger account 3211).
  run.query(
      "SELECT DISTINCT EXTRACT(YEAR FROM A.DATAE) AS ANOEMPENHO, A.NEMPG, D.SEQ_ORDCRO AS SEQOBRA, D.ANO AS ANOOBRA "
      "FROM DESPES A INNER JOIN DESDIS B ON B.FICHA = A.FICHA INNER JOIN TABEMPRESA C ON C.EMPRESA = B.EMPRESA "
      "INNER JOIN CADOBRA D ON D.SEQUENCIAL = A.CODOBRA "
      "WHERE (B.EXTRA = 'N' OR (B.EXTRA = 'S' AND B.BALCO LIKE '3211%')) AND A.VADEM > 0 "
      "AND EXTRACT(MONTH FROM A.DATAE) = " +
      s.Mes + " AND EXTRACT(YEAR FROM A.DATAE) = " + s.Mexer + " AND C.CODAUDESP = " + s.IDPESSOA +
      " AND A.ELEMENTO = '51' ORDER BY 1,2");
  // Each result row becomes one line, laid out by kEmpenhoXIntervencao.
  run.eachRow([&](db::Dataset& q) {
    run.line(kEmpenhoXIntervencao,
             {s.IDPESSOA, q.str("NEMPG"), q.str("ANOEMPENHO"), s.IDPESSOA, q.str("SEQOBRA"), q.str("ANOOBRA")});
  });
}

// ---- AssociacaoLocalidadeAnterior (opening package) ----

const RecordLayout kAssociacaoLocalidadeAnterior{
    "AssociacaoLocalidadeAnterior", {{"IDPESSOA", "S", 7}, {"CODLOCALIDADE", "S", 7}, {"CODBEM", "N", 10}}};

void AssociacaoLocalidadeAnterior(MonthlyRun& run) {
  // This file belongs only to the opening package. The test comes before Cria_Arquivo, so outside
  // an opening run the file is not even created.
  if (!run.state().Abertura) return;
  if (!run.Cria_Arquivo("AssociacaoLocalidadeAnterior")) return;
  const auto& s = run.state();
  // This selects works whose ANO is before the run's year. DISTINCT leaves one line per locality
  // and asset pair, however many works share them.
  run.query(
      "SELECT DISTINCT A.COD_TCE AS CODLOCALIDADE, A.CODBEM FROM CADOBRA A "
      "INNER JOIN TABEMPRESA B ON B.EMPRESA = A.EMPRESA WHERE A.ANO < " +
      s.Mexer + " AND B.CODAUDESP = " + s.IDPESSOA + " ORDER BY 1, 2");
  run.eachRow([&](db::Dataset& q) {
    run.line(kAssociacaoLocalidadeAnterior, {s.IDPESSOA, q.str("CODLOCALIDADE"), q.str("CODBEM")});
  });
}

// ---- AssociacaoIntervencaoAnterior (opening package) ----

const RecordLayout kAssociacaoIntervencaoAnterior{"AssociacaoIntervencaoAnterior",
                                                  {{"IDPESSOA", "S", 7},
                                                   {"CODLOCALIDADE", "S", 7},
                                                   {"INTERVENCAO_ANT", "S", 3},
                                                   {"SEQ_OBRA", "S", 4},
                                                   {"ANOINI", "N", 4}}};

void AssociacaoIntervencaoAnterior(MonthlyRun& run) {
  if (!run.state().Abertura) return;
  if (!run.Cria_Arquivo("AssociacaoIntervencaoAnterior")) return;
  const auto& s = run.state();
  // The court knows the earlier works by their number within their start
  // year, given afresh before they are listed.
  generator::NUMERA_OBRAS_ANTERIORES(run.dm().Conexao(), s.IDPESSOA, s.Mexer, run.waitIndicator());
  // Unlike AssociacaoLocalidadeAnterior, this filters on the start year (DATAINI), not on ANO, so
  // the two opening files can cover different works. Rows come by start year, then by the number
  // just assigned.
  run.query(
      "SELECT DISTINCT A.NUMERO, A.COD_TCE AS CODLOCALIDADE, A.INTERVENCAO_ANT, A.SEQ_ORDCRO AS SEQ_OBRA, "
      "EXTRACT(YEAR FROM A.DATAINI) AS ANOINI FROM CADOBRA A "
      "INNER JOIN TABEMPRESA B ON B.EMPRESA = A.EMPRESA WHERE EXTRACT(YEAR FROM A.DATAINI) < " +
      s.Mexer + " AND B.CODAUDESP = " + s.IDPESSOA + " ORDER BY 5, 4");
  run.eachRow([&](db::Dataset& q) {
    // The check runs on each row before its line is written; the line is written whatever the
    // check records.
    run.check(TMSG::AssociacaoIntervencaoAnterior_MSG(q));
    run.line(kAssociacaoIntervencaoAnterior,
             {s.IDPESSOA, q.str("CODLOCALIDADE"), q.str("INTERVENCAO_ANT"), q.str("SEQ_OBRA"), q.str("ANOINI")});
  });
}

// ---- Intervencao ----

const RecordLayout kIntervencao = workLayout("Intervencao", {{"constante 1"},
                                                             {"TIPO", "S", 1},
                                                             {"NOME", "S", 100},
                                                             {"TIPOOBRA", "S", 1},
                                                             {"CLASSOBRA", "S", 2},
                                                             {"OBJETO", "S", 250},
                                                             {"DIMENSAO", "V", 8},
                                                             {"UNID", "S", 3},
                                                             {"VALOR", "V", 16},
                                                             {"DATA", "DTRACO", 10},
                                                             {"PRAZO", "N", 4},
                                                             {"DATAINI", "DTRACO", 10},
                                                             {"REGIME", "S", 1}});

void Intervencao(MonthlyRun& run) {
  if (!run.Cria_Arquivo("Intervencao")) return;
  const auto& s = run.state();
  // REGIME is 1 only when REG_EXEC starts with '01'; any other value, including null, gives 2.
  // CLASSOBRA is the two characters starting two after the '|' in TIPO, so "03 | 12 ..." (with '|'
  // at position 4) yields "12". A null UNID becomes '0', and a null DIMENSAO, VALOR or PRAZO
  // becomes 0. NOME and OBJETO both come from DESCRICAO.
  run.query(
      "SELECT A.NUMERO, A.DATA, A.SEQ_ORDCRO AS SEQ, A.ANO, A.DESCRICAO AS NOME, A.DESCRICAO AS OBJETO, "
      "COALESCE(A.QUANT,0) AS DIMENSAO, CAST(COALESCE(A.VALOR,0) AS NUMERIC(18,2)) AS VALOR, A.DATAINI, "
      "COALESCE(A.PRAZO,0) AS PRAZO, "
      "CASE SUBSTRING(A.CATEGORIA FROM 1 FOR 2) WHEN '1' THEN '2' WHEN '2' THEN '1' WHEN '4' THEN '3' ELSE '4' END "
      "AS TIPO, SUBSTRING(A.TIPO FROM 1 FOR 2) AS TIPOOBRA, "
      "SUBSTRING(A.TIPO FROM POSITION('|',A.TIPO) + 2 FOR 2) AS CLASSOBRA, "
      "COALESCE(SUBSTRING(A.UNIDADE FROM 1 FOR 2),'0') AS UNID, "
      "CASE WHEN SUBSTRING(A.REG_EXEC FROM 1 FOR 2) = '01' THEN 1 ELSE 2 END AS REGIME" +
      worksOfTheMonth(s) + " ORDER BY A.SEQ_ORDCRO, A.SEQUENCIAL");
  run.eachRow([&](db::Dataset& q) {
    run.check(TMSG::Intervencao_MSG(q));
    // "1" fills the layout's "constante 1" field, right after the work key.
    run.line(kIntervencao, workKey(s, q,
                                   {"1", q.str("TIPO"), q.str("NOME"), q.str("TIPOOBRA"), q.str("CLASSOBRA"),
                                    q.str("OBJETO"), q.str("DIMENSAO"), q.str("UNID"), q.str("VALOR"), q.str("DATA"),
                                    q.str("PRAZO"), q.str("DATAINI"), q.str("REGIME")}));
  });
}

// ---- IntervencaoXBem ----

const RecordLayout kIntervencaoXBem = workLayout("IntervencaoXBem", {{"CODBEM", "N", 10}});

void IntervencaoXBem(MonthlyRun& run) {
  if (!run.Cria_Arquivo("IntervencaoXBem")) return;
  const auto& s = run.state();
  // Writes one line per work of the month, carrying the asset recorded on the work.
  run.query("SELECT A.SEQ_ORDCRO AS SEQ, A.ANO, A.CODBEM" + worksOfTheMonth(s) +
            " ORDER BY A.SEQ_ORDCRO, A.SEQUENCIAL");
  run.eachRow([&](db::Dataset& q) { run.line(kIntervencaoXBem, workKey(s, q, {q.str("CODBEM")})); });
}

// ---- ResponsabilidadeTecnica ----

const RecordLayout kResponsabilidadeTecnica = workLayout(
    "ResponsabilidadeTecnica", {{"TIPORESP", "S", 2}, {"CPFRESP", "S", 15}, {"ART"}, {"NUMART", "S", 20}, {"TIPOTEC"}});

void ResponsabilidadeTecnica(MonthlyRun& run) {
  if (!run.Cria_Arquivo("ResponsabilidadeTecnica")) return;
  const auto& s = run.state();
  // This check runs once for the whole month, against the connection, before the rows are read,
  // rather than per row as in Intervencao.
  run.check(TMSG::ResponsabilidadeTecnica_MSG(run.dm().Conexao(), s.IDPESSOA, s.Mes, s.Mexer));
  // The inner inspector join means a work of the month with no inspector gets no line. Each
  // inspector gives one line, ordered by NUMFISCAL. TIPORESP, ART and TIPOTEC are constants.
  run.query("SELECT A.SEQ_ORDCRO AS SEQ, A.ANO, 2 AS TIPORESP, " + kCpfResp + ", '1' AS ART, '5' AS TIPOTEC, " +
            documentDigits("C.ART") + " AS NUMART" + worksOfTheMonth(s, inspectors("INNER")) +
            " ORDER BY A.SEQ_ORDCRO, A.SEQUENCIAL, C.NUMFISCAL");
  run.eachRow([&](db::Dataset& q) {
    run.line(kResponsabilidadeTecnica,
             workKey(s, q, {q.str("TIPORESP"), q.str("CPFRESP"), q.str("ART"), q.str("NUMART"), q.str("TIPOTEC")}));
  });
}

// ---- PlanilhaOrcamento ----

const RecordLayout kPlanilhaOrcamento = workLayout("PlanilhaOrcamento", {{"TIPORESP", "S", 2},
                                                                         {"CPFRESP", "S", 15},
                                                                         {"código do ato", "S", 7},
                                                                         {"VALOR", "V", 16},
                                                                         {"DATA", "DTRACO", 10},
                                                                         {"TIPOPLANIL", "S", 2}});

void PlanilhaOrcamento(MonthlyRun& run) {
  if (!run.Cria_Arquivo("PlanilhaOrcamento")) return;
  const auto& s = run.state();
  // TIPOPLANIL is the first two characters of REG_EXEC read as an integer, so "02…" becomes 2.
  // Because of the inner inspector join, a work with several inspectors repeats its value and date
  // once per inspector.
  run.query(
      "SELECT A.SEQ_ORDCRO AS SEQ, A.ANO, A.DATA, CAST(SUBSTRING(A.REG_EXEC FROM 1 FOR 2) AS INTEGER) "
      "AS TIPOPLANIL, '2' AS TIPORESP, " +
      kCpfResp +
      ", A.CODLEI_DIVERSAS AS CODLEI, "
      "CAST(A.VALOR AS NUMERIC(18,2)) AS VALOR" +
      worksOfTheMonth(s, inspectors("INNER")) + " ORDER BY A.SEQ_ORDCRO, A.SEQUENCIAL, C.NUMFISCAL");
  // CODLEI is turned into the court's act code through CAD_LEISDIVERSAS; when no code is found,
  // the field is written as empty.
  run.eachRow([&](db::Dataset& q) {
    run.line(kPlanilhaOrcamento,
             workKey(s, q,
                     {q.str("TIPORESP"), q.str("CPFRESP"), actCode(run, q.str("CODLEI"), "CAD_LEISDIVERSAS"),
                      q.str("VALOR"), q.str("DATA"), q.str("TIPOPLANIL")}));
  });
}

// ---- Acompanhamento ----

const RecordLayout kAcompanhamento = measurementLayout(
    "Acompanhamento",
    {{"DTMED", "DTRACO", 10}, {"TIPOACOMP", "S", 1}, {"TIPORESP", "S", 2}, {"CPFRESP", "S", 15}, {"OBS", "S", 800}});

// Measurements in the order of their works and of their number.
constexpr const char* kMeasurementOrder = " ORDER BY A.SEQ_ORDCRO, A.SEQUENCIAL, C.SEQMEDOBRA, C.NUMMED";

// The responsible person comes from NUMFISCAL1 through a LEFT JOIN, so a measurement without an
// inspector is still listed, with a null CPF. TIPOACOMP maps M, P and C to 1, 2 and 3; any other
// type gives the literal 'NINF'. OBS is cut to 250 characters in SQL, though the layout allows
// 800.
void Acompanhamento(MonthlyRun& run) {
  if (!run.Cria_Arquivo("Acompanhamento")) return;
  const auto& s = run.state();
  run.query(
      "SELECT A.NUMERO, A.SEQ_ORDCRO AS SEQ, A.ANO, '1' AS TIPOORIG, C.NUMMED AS SEQ_MEDICAO, C.DTMED, "
      "C.SEQMEDOBRA, CASE C.TIPOMED WHEN 'M' THEN '1' WHEN 'P' THEN '2' WHEN 'C' THEN '3' ELSE 'NINF' END "
      "AS TIPOACOMP, '2' AS TIPORESP, " +
      kCpfResp + ", SUBSTRING(C.OBS FROM 1 FOR 250) AS OBS" +
      measurementsOfTheMonth(s, "LEFT JOIN CADFISCAL D ON D.CODIGO = C.NUMFISCAL1") + kMeasurementOrder);
  run.eachRow([&](db::Dataset& q) {
    // Each measurement is checked before its line is written.
    run.check(TMSG::Acompanhamento_MSG(q));
    run.line(
        kAcompanhamento,
        measurementKey(s, q, {q.str("DTMED"), q.str("TIPOACOMP"), q.str("TIPORESP"), q.str("CPFRESP"), q.str("OBS")}));
  });
}

// ---- Medicao ----

const RecordLayout kMedicao = measurementLayout("Medicao", {{"TIPOMEDICAO"}, {"PERCMED", "V", 6}});

void Medicao(MonthlyRun& run) {
  if (!run.Cria_Arquivo("Medicao")) return;
  const auto& s = run.state();
  // Each of the month's measurements is written with the constant measurement type '3'. A null
  // PERCMED becomes 0.
  run.query(
      "SELECT A.SEQ_ORDCRO AS SEQ, A.ANO, '1' AS TIPOORIG, C.NUMMED AS SEQ_MEDICAO, '3' AS TIPOMEDICAO, "
      "C.SEQMEDOBRA, CAST(COALESCE(C.PERCMED,0) AS NUMERIC(18,2)) AS PERCMED" +
      measurementsOfTheMonth(s) + kMeasurementOrder);
  run.eachRow([&](db::Dataset& q) {
    run.line(kMedicao, measurementKey(s, q, {q.str("TIPOMEDICAO"), q.str("PERCMED")}));
  });
}

// ---- PlanilhaExecucaoIndiretaContrato ----

const RecordLayout kPlanilhaExecucaoIndiretaContrato =
    workLayout("PlanilhaExecucaoIndiretaContrato", {{"TIPORESP", "S", 2},
                                                    {"CPFRESP", "S", 15},
                                                    {"código do ato", "S", 7},
                                                    {"TIPOATO", "N", 1},
                                                    {"TIPOORIG", "N", 1},
                                                    {"CONTRATONUM", "S", 9},
                                                    {"ANO_CONTR", "N", 4},
                                                    {"IDPESSOA_CONTR", "S", 7}});

void PlanilhaExecucaoIndiretaContrato(MonthlyRun& run) {
  if (!run.Cria_Arquivo("PlanilhaExecucaoIndiretaContrato")) return;
  const auto& s = run.state();
  // Works reach their contracts through their commitments (DESPES) with inner joins, so only works
  // with a commitment tied to a contract appear. DISTINCT collapses the many commitments of one
  // contract into one row. The LEFT inspector join keeps works without an inspector. ORDER BY 2,
  // 1, 7, 11, 12 sorts by SEQ, SEQUENCIAL, CPFRESP, ANO_CONTR and CONTRATONUM. A contract flagged
  // ATAREGPRECO 'S' gets TIPOATO 2; any other flag gets 1.
  run.query(
      "SELECT DISTINCT A.SEQUENCIAL, A.SEQ_ORDCRO AS SEQ, A.ANO, A.DATA, SUBSTRING(A.REG_EXEC FROM 1 FOR 2) "
      "AS TIPOPLANIL, '2' AS TIPORESP, " +
      kCpfResp +
      ", A.CODLEI_DIVERSAS AS CODLEI, "
      "CASE WHEN F.ATAREGPRECO = 'S' THEN '2' ELSE '1' END AS TIPOATO, '1' AS TIPOORIG, F.ANO AS ANO_CONTR, " +
      contractNumber("F") + " AS CONTRATONUM, G.CODAUDESP AS IDPESSOA_CONTR" +
      worksOfTheMonth(s, inspectors("LEFT") + "INNER JOIN DESPES E ON E.CODOBRA = A.SEQUENCIAL "
                                              "INNER JOIN CONTRATOS F ON F.CODIGO = E.CONTRATO "
                                              "INNER JOIN TABEMPRESA G ON G.EMPRESA = F.EMPRESA") +
      " ORDER BY 2, 1, 7, 11, 12");
  // Like PlanilhaOrcamento, this resolves CODLEI through CAD_LEISDIVERSAS.
  run.eachRow([&](db::Dataset& q) {
    run.line(kPlanilhaExecucaoIndiretaContrato,
             workKey(s, q,
                     {q.str("TIPORESP"), q.str("CPFRESP"), actCode(run, q.str("CODLEI"), "CAD_LEISDIVERSAS"),
                      q.str("TIPOATO"), q.str("TIPOORIG"), q.str("CONTRATONUM"), q.str("ANO_CONTR"),
                      q.str("IDPESSOA_CONTR")}));
  });
}

// ---- Paralisacao ----

const RecordLayout kParalisacao = measurementLayout("Paralisacao", {{"TIPOPARALISACAO"}});

void Paralisacao(MonthlyRun& run) {
  if (!run.Cria_Arquivo("Paralisacao")) return;
  const auto& s = run.state();
  // Only measurements of type 'P' are listed: the same ones that Acompanhamento writes with
  // TIPOACOMP 2.
  run.query(
      "SELECT A.NUMERO, A.SEQ_ORDCRO AS SEQ, A.ANO, '1' AS TIPOORIG, C.NUMMED AS SEQ_MEDICAO, C.SEQMEDOBRA, "
      "C.TIPOPARALISACAO" +
      measurementsOfTheMonth(s) + " AND C.TIPOMED = 'P'" + kMeasurementOrder);
  run.eachRow([&](db::Dataset& q) { run.line(kParalisacao, measurementKey(s, q, {q.str("TIPOPARALISACAO")})); });
}

// ---- DocumentoAcompanhamento ----

const RecordLayout kDocumentoAcompanhamento = measurementLayout("DocumentoAcompanhamento", {{"código do ato", "S", 7}});

void DocumentoAcompanhamento(MonthlyRun& run) {
  if (!run.Cria_Arquivo("DocumentoAcompanhamento")) return;
  const auto& s = run.state();
  // Measurements without a SEQMEDOBRA are skipped, so each written line has its measurement number
  // within the work.
  run.query("SELECT A.NUMERO, A.SEQ_ORDCRO AS SEQ, A.ANO, '1' AS TIPOORIG, C.NUMMED AS SEQ_MEDICAO, C.SEQMEDOBRA" +
            measurementsOfTheMonth(s) + " AND C.SEQMEDOBRA IS NOT NULL " + kMeasurementOrder);
  run.eachRow([&](db::Dataset& q) {
    // The act code is looked up with the measurement's NUMMED in CADOBRAMEDICAO, not with a law
    // code.
    run.line(kDocumentoAcompanhamento, measurementKey(s, q, {actCode(run, q.str("SEQ_MEDICAO"), "CADOBRAMEDICAO")}));
  });
}

// ---- AcaoXIntervencao ----

const RecordLayout kAcaoXIntervencao{"AcaoXIntervencao",
                                     {{"IDPESSOA", "S", 7},
                                      {"CODAUDESP", "S", 7},
                                      {"CODACAO", "N", 4},
                                      {"código do ato", "S", 7},
                                      {"SEQOBRA", "N", 4},
                                      {"ANO", "S", 4}}};

void AcaoXIntervencao(MonthlyRun& run) {
  if (!run.Cria_Arquivo("AcaoXIntervencao")) return;
  const auto& s = run.state();
  // The action's entity (E, through PPA_ACOES) can differ from the work's entity (C), and its
  // CODAUDESP is what is written. Works are picked by their own registration month. Rows sort by
  // work number, year, action, law and then the action's entity.
  run.query(
      "SELECT DISTINCT E.CODAUDESP, B.SEQ_ORDCRO AS SEQOBRA, B.ANO, A.CODACAO, A.CODLEI "
      "FROM CADOBRA_ACOES A INNER JOIN CADOBRA B ON B.SEQUENCIAL = A.CODOBRA "
      "INNER JOIN TABEMPRESA C ON C.EMPRESA = B.EMPRESA "
      "INNER JOIN PPA_ACOES D ON D.CODACAO = A.CODACAO AND D.CODLEI = A.CODLEI "
      "INNER JOIN TABEMPRESA E ON E.EMPRESA = D.EMPRESA "
      "WHERE C.CODAUDESP = " +
      s.IDPESSOA + " AND EXTRACT(MONTH FROM B.DATA) = " + s.Mes + " AND EXTRACT(YEAR FROM B.DATA) = " + s.Mexer +
      " ORDER BY 2, 3, 4, 5, 1");
  // CODLEI is resolved as an act through PPA_CADASTRO, not CAD_LEISDIVERSAS.
  run.eachRow([&](db::Dataset& q) {
    run.line(kAcaoXIntervencao, {s.IDPESSOA, q.str("CODAUDESP"), q.str("CODACAO"),
                                 actCode(run, q.str("CODLEI"), "PPA_CADASTRO"), q.str("SEQOBRA"), q.str("ANO")});
  });
}

}  // namespace

// Pairs each layout with the writer that fills it. addEmpty registers a file name for which this
// module has no layout and no writer.
void registerObras(Registry& r) {
  r.add(kEmpenhoXIntervencao, &EmpenhoXIntervencao);
  r.add(kAssociacaoLocalidadeAnterior, &AssociacaoLocalidadeAnterior);
  r.add(kAssociacaoIntervencaoAnterior, &AssociacaoIntervencaoAnterior);
  r.add(kIntervencao, &Intervencao);
  r.add(kIntervencaoXBem, &IntervencaoXBem);
  r.add(kResponsabilidadeTecnica, &ResponsabilidadeTecnica);
  r.add(kPlanilhaOrcamento, &PlanilhaOrcamento);
  r.addEmpty("MatriculaINSS");
  r.addEmpty("CancelamentoMatriculaINSS");
  r.addEmpty("CNDObra");
  r.add(kAcompanhamento, &Acompanhamento);
  r.add(kMedicao, &Medicao);
  r.add(kPlanilhaExecucaoIndiretaContrato, &PlanilhaExecucaoIndiretaContrato);
  r.addEmpty("PlanilhaExecucaoIndiretaAditivo");
  r.addEmpty("ExecucaoIndiretaContrato");
  r.addEmpty("ExecucaoIndiretaAditivo");
  r.add(kParalisacao, &Paralisacao);
  r.add(kDocumentoAcompanhamento, &DocumentoAcompanhamento);
  r.add(kAcaoXIntervencao, &AcaoXIntervencao);
}

}  // namespace quirana::records
