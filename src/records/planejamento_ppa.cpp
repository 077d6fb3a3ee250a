// Planejamento files of the multi-year plan (PPA): programs, indicators and
// actions, their movements, links and cancellations, the millennium goals,
// and the budget projects and activities.
#include <filesystem>
#include <functional>
#include <string>

#include "database/packet_dataset.hpp"
#include "common/text.hpp"
#include "database/lei_ato.hpp"
#include "generator/monthly_run.hpp"
#include "records/procurement_sql.hpp"
#include "records/writers.hpp"
#include "validation/checks_ppa.hpp"

namespace quirana::records {
namespace {

using generator::emptyField;
using generator::FieldValue;
using generator::MonthlyRun;

// The condition that holds only when the selected month is January.
std::string january(MonthlyRun& run) { return run.state().Mes + " = '01' "; }

// The month is spliced in unquoted and compared with the numeric result of EXTRACT. For example,
// with Mes "03" and column "A.DTMOV" the condition reads "EXTRACT(MONTH FROM A.DTMOV) = 03".
// Unlike january(), no trailing space is added, so whatever the caller appends after it must start
// with its own space.
std::string monthOf(MonthlyRun& run, const std::string& column) {
  return "EXTRACT(MONTH FROM " + column + ") = " + run.state().Mes;
}

// Narrows monthOf to the financial year as well, using Mexer from the run state. Branches built
// only with monthOf match the month in any year, while this one also requires the year to match.
std::string monthAndYearOf(MonthlyRun& run, const std::string& column) {
  return monthOf(run, column) + " AND EXTRACT(YEAR FROM " + column + ") = " + run.state().Mexer;
}

// The court's code of a law known to the accounting product by its code and
// table.
std::string lawCode(MonthlyRun& run, const std::string& codlei, const std::string& table) {
  // The key is the product's law code, the table that numbers it, and a fixed third value. The
  // table matters because PPA_CADASTRO and CAD_LEISDIVERSAS number their laws separately, which is
  // why most queries tag each row with a TB column and pass it here.
  return db::LeiAto(run.CdsLeiAto(), db::kLeiAtoIndex, {codlei, table, "N"});
}

// Inclusions (1) and exclusions (3) carry no law of their own.
std::string movementLaw(const std::string& tipoMovimento, const std::string& law) {
  // For example, a type-2 movement keeps its law in the "lei do movimento" field, while a type-1
  // or type-3 movement gets an empty string there. The law code field of the same line is still
  // filled.
  return tipoMovimento == "1" || tipoMovimento == "3" ? std::string() : law;
}

// Opening package: after the query's lines, the indicators of the previous
// year's plan that the user keeps in the data folder, in the order of their
// base date, each written with the plan law's code.
void previousYearIndicators(
    MonthlyRun& run, const RecordLayout& layout,
    const std::function<std::vector<FieldValue>(const db::Dataset&, const std::string&)>& values) {
  // Runs only in the opening package and is skipped once the run is cancelled. Outside the
  // opening, the writers emit only their query's lines.
  if (!run.state().Abertura || run.cancelled()) return;
  // The file is looked up in the folder configured under "D" without regard to letter case. A
  // missing file, or a path that is not a regular file, silently adds no lines.
  const std::filesystem::path file = findFileNoCase(utf8Path(run.dm().config().CaminhoDB("D")), "IndicadorExercicioAnterior.xml");
  if (!std::filesystem::is_regular_file(file)) return;
  // Only the first PPA plan row is used. When there is none, an empty law code goes to lawCode, so
  // every line from the file carries whatever that lookup returns for an empty code.
  const db::Dataset plan = run.dm().Conexao().query("SELECT CODLEI FROM PPA_CADASTRO WHERE MODULO = 'PPA' ");
  const std::string planLaw =
      lawCode(run, plan.empty() ? std::string() : plan.at(0, "CODLEI").asString(), "PPA_CADASTRO");
  // The file is read as a data packet and its "DATABASE" dataset becomes the rows. Each caller's
  // lambda decides which of that dataset's columns fill which layout fields.
  db::Dataset indicators = packetDataset(loadDataPacket(file), "DATABASE");
  // The values callback maps one file row plus the plan law to a vector in the layout's field
  // order. The loop goes through run.eachRow, so it follows the same per-row handling as the query
  // rows written before it.
  run.eachRow(indicators, [&](db::Dataset& r) { run.line(layout, values(r, planLaw)); });
}

// Each field entry pairs a name with a kind code and a size, and the values handed to run.line for
// this layout follow the same order: the entity, the program number, then the law code produced by
// lawCode.
const RecordLayout kPrograma{"Programa", {{"IDPESSOA", "S", 7}, {"PROGRAMA", "N", 4}, {"código da lei", "S", 7}}};

void Programa(MonthlyRun& run) {
  // When the file is not to be created, the writer returns before querying, so no check or line
  // runs for it.
  if (!run.Cria_Arquivo("Programa")) return;
  // The first two branches are guarded by january(), so they add rows only in January's run,
  // tagged PPA_CADASTRO with the program's LDO law and plan law respectively. The third branch has
  // no month guard and runs every month, taking the law of each action's other law. UNION ALL
  // keeps duplicates, and DISTINCT applies only inside the third branch.
  run.query("SELECT 'PPA_CADASTRO' AS TB, A.PROGRAMA, A.CODLEI_LDO AS CODLEI FROM PPA_PROGRAMA A WHERE " +
            january(run) +
            "UNION ALL "
            "SELECT 'PPA_CADASTRO' AS TB, A.PROGRAMA, A.CODLEI FROM PPA_PROGRAMA A WHERE " +
            january(run) +
            "UNION ALL "
            "SELECT DISTINCT 'CAD_LEISDIVERSAS' AS TB, A.PROGRAMA, B.CODLEI_DIVERSAS AS CODLEI FROM PPA_PROGRAMA A "
            "INNER JOIN PPA_ACOES B ON B.CODPROG = A.CODPROG WHERE B.CODLEI_DIVERSAS IS NOT NULL");
  const auto& s = run.state();
  run.eachRow([&](db::Dataset& q) {
    // Validation runs on the row before its line is written.
    run.check(TMSG::Programa_MSG(q));
    // TB comes from the query, so the law lookup uses the table that numbers that branch's law.
    run.line(kPrograma, {s.IDPESSOA, q.str("PROGRAMA"), lawCode(run, q.str("CODLEI"), q.str("TB"))});
  });
}

// The "constante 1" field is always written as the literal "1". "lei do movimento" is blank for
// inclusions and exclusions through movementLaw.
const RecordLayout kMovimentoPrograma{"MovimentoPrograma",
                                      {{"IDPESSOA", "S", 7},
                                       {"PROGRAMA", "N", 4},
                                       {"código da lei", "S", 7},
                                       {"constante 1", "S", 2},
                                       {"IDTipoMovimento", "N", 1},
                                       {"DATA", "DTRACO", 10},
                                       {"NOMEPROGRAMA", "S", 250},
                                       {"FINALISTICO", "S", 1},
                                       {"OBJETIVO", "S", 250},
                                       {"lei do movimento", "S", 7},
                                       {"NOTA", "S", 250}}};

void MovimentoPrograma(MonthlyRun& run) {
  if (!run.Cria_Arquivo("MovimentoPrograma")) return;
  const auto& s = run.state();
  // Only this entity's program movements dated in the selected month and year are read. The law
  // table comes from the movement's own TABELA column rather than a fixed name.
  run.query(
      "SELECT A.TABELA AS TB, A.PROGRAMA, A.CODLEI, A.FINALISTICO, A.OBJETIVO, A.TIPOMOV AS IDTipoMovimento, "
      "A.DESCRICAO AS NOMEPROGRAMA, A.DTMOV AS DATA, A.NOTA FROM PR_MOVIMENTOPROGRAMA A WHERE A.IDPESSOA = " +
      s.IDPESSOA + " AND " + monthAndYearOf(run, "A.DTMOV"));
  run.eachRow([&](db::Dataset& q) {
    // The law is looked up once and reused both as the line's law code and, through movementLaw,
    // as the movement's law.
    const std::string law = lawCode(run, q.str("CODLEI"), q.str("TB"));
    run.line(kMovimentoPrograma,
             {s.IDPESSOA, q.str("PROGRAMA"), law, "1", q.str("IDTipoMovimento"), q.str("DATA"), q.str("NOMEPROGRAMA"),
              q.str("FINALISTICO"), q.str("OBJETIVO"), movementLaw(q.str("IDTipoMovimento"), law), q.str("NOTA")});
  });
}

// Same shape as the program layout, with the indicator's goal code in the second field.
const RecordLayout kIndicador{"Indicador", {{"IDPESSOA", "S", 7}, {"INDICADOR", "S", 4}, {"código da lei", "S", 7}}};

void Indicador(MonthlyRun& run) {
  if (!run.Cria_Arquivo("Indicador")) return;
  const auto& s = run.state();
  // There is no month guard, so every run lists all indicators of laws registered under the PPA
  // module, not just new ones.
  run.query(
      "SELECT A.CODMETA AS INDICADOR, A.CODLEI FROM PPA_METAS A INNER JOIN PPA_CADASTRO B ON B.CODLEI = A.CODLEI "
      "WHERE B.MODULO = 'PPA'");
  run.eachRow([&](db::Dataset& q) {
    // Indicator laws always come from PPA_CADASTRO, so no TB column is selected.
    run.line(kIndicador, {s.IDPESSOA, q.str("INDICADOR"), lawCode(run, q.str("CODLEI"), "PPA_CADASTRO")});
  });
  // In the opening package, the previous year's indicators follow with the plan law in place of
  // their own.
  previousYearIndicators(run, kIndicador, [&](const db::Dataset& f, const std::string& planLaw) {
    return std::vector<FieldValue>{s.IDPESSOA, f.str("CODIGOINDICADOR"), planLaw};
  });
}

const RecordLayout kMovimentoIndicador{"MovimentoIndicador",
                                       {{"IDPESSOA", "S", 7},
                                        {"CODMETA", "S", 4},
                                        {"código da lei", "S", 7},
                                        {"constante 1", "S", 2},
                                        {"IDTipoMovimento", "N", 1},
                                        {"DTMOVIMENTO", "DTRACO", 10},
                                        {"TIPOINDIC", "S", 3},
                                        {"NATURINDIC", "S", 1},
                                        {"NOMEINDICADOR", "S", 250},
                                        {"TCE_PUBLICO", "S", 3},
                                        {"DTBASE", "DTRACO", 10},
                                        {"MEDIDA", "S", 3},
                                        {"MEDIDAINICIAL", "V", 14},
                                        {"lei do movimento", "S", 7},
                                        {"JUSTIFICA", "S", 250}}};

void MovimentoIndicador(MonthlyRun& run) {
  if (!run.Cria_Arquivo("MovimentoIndicador")) return;
  const auto& s = run.state();
  // Inner joins to PPA_METAS and PPA_PROGRAMA drop any movement whose goal or program row is
  // missing. The expected measure is cast to two decimals before being written into the
  // "MEDIDAINICIAL" field.
  run.query(
      "SELECT C.PROGRAMA, A.CODMETA, A.CODLEI, A.TIPOINDICADOR AS TIPOINDIC, A.TIPONATUREZA AS NATURINDIC, "
      "A.PUBLICOALVO AS TCE_PUBLICO, A.TIPOMOV AS IDTipoMovimento, A.DESCRICAO AS NOMEINDICADOR, "
      "A.DTMOV AS DTMOVIMENTO, A.NOTA AS JUSTIFICA, A.DTBASE, CAST(A.MEDIDAESPERADA AS NUMERIC(18,2)) AS "
      "MEDIDAINICIAL, A.MEDIDA FROM PR_MOVIMENTOINDICADOR A INNER JOIN PPA_METAS B ON B.CODMETA = A.CODMETA "
      "INNER JOIN PPA_PROGRAMA C ON C.CODPROG = B.CODPROG WHERE A.IDPESSOA = " +
      s.IDPESSOA + " AND " + monthAndYearOf(run, "A.DTMOV"));
  run.eachRow([&](db::Dataset& q) {
    // The law table is fixed to PPA_CADASTRO here, unlike program and action movements, which read
    // it from the row.
    const std::string law = lawCode(run, q.str("CODLEI"), "PPA_CADASTRO");
    run.line(kMovimentoIndicador,
             {s.IDPESSOA, q.str("CODMETA"), law, "1", q.str("IDTipoMovimento"), q.str("DTMOVIMENTO"),
              q.str("TIPOINDIC"), q.str("NATURINDIC"), q.str("NOMEINDICADOR"), q.str("TCE_PUBLICO"), q.str("DTBASE"),
              q.str("MEDIDA"), q.str("MEDIDAINICIAL"), movementLaw(q.str("IDTipoMovimento"), law), q.str("JUSTIFICA")});
  });
  // The file's movement law in CTRLLEIATOMOVIMENTO is written as it stands, without passing
  // through lawCode. It is still blanked for types 1 and 3.
  previousYearIndicators(run, kMovimentoIndicador, [&](const db::Dataset& f, const std::string& planLaw) {
    return std::vector<FieldValue>{s.IDPESSOA,
                                   f.str("CODIGOINDICADOR"),
                                   planLaw,
                                   "1",
                                   f.str("TIPOMOVIMENTO"),
                                   f.str("DATAMOVIMENTO"),
                                   f.str("TIPOINDICADOR"),
                                   f.str("NATUREZAINDICADOR"),
                                   f.str("DESCRICAO"),
                                   f.str("TIPOPUBLICOALVO"),
                                   f.str("DATABASE"),
                                   f.str("UNIDADEMEDIDA"),
                                   f.str("MEDIDAINICIAL"),
                                   movementLaw(f.str("TIPOMOVIMENTO"), f.str("CTRLLEIATOMOVIMENTO")),
                                   f.str("NOTAEXPLICATIVA")};
  });
}

// The indicator's measure for the financial year, among the four yearly
// columns of the plan, as a query column.
std::string measureOfTheYear(const std::string& a, const std::string& b) {
  // The case is the difference between the financial year in CADCLI and the law's first year, with
  // a the goal alias and b the law alias. For example, two years after ANOINI the difference is 2
  // and the branch for 2 yields ANO3. There is no ELSE, so a year outside the four gives NULL
  // rather than 0.
  std::string sql = "CASE (SELECT MEXER FROM CADCLI) - " + b + ".ANOINI";
  for (int i = 0; i < 4; ++i)
    sql += " WHEN " + std::to_string(i) + " THEN CAST(" + a + ".ANO" + std::to_string(i + 1) + " AS NUMERIC(18,2))";
  return sql + " END AS MEDIDA_ESPERADA";
}

// ANOBASE is a plan year taken from the law row, while MEDIDA_ESPERADA is the single yearly value
// chosen by measureOfTheYear.
const RecordLayout kMedidaEsperadaIndicador{"MedidaEsperadaIndicador",
                                            {{"IDPESSOA", "S", 7},
                                             {"CODMETA", "S", 4},
                                             {"código da lei", "S", 7},
                                             {"ANOBASE", "N", 4},
                                             {"MEDIDA_ESPERADA", "V", 14}}};

void MedidaEsperadaIndicador(MonthlyRun& run) {
  if (!run.Cria_Arquivo("MedidaEsperadaIndicador")) return;
  const auto& s = run.state();
  // For PPA laws the base year is the plan's last year; for any other module it is the law's first
  // year. The same column list is reused by both branches so their shapes match for the UNION ALL.
  const std::string columns =
      "SELECT A.CODMETA, A.CODLEI, CASE WHEN B.MODULO = 'PPA' THEN B.ANOFIM ELSE B.ANOINI END AS ANOBASE, " +
      measureOfTheYear("A", "B");
  // The first branch takes PPA goals in January, plus goals with TIPO_LANC 'IN' whose law changed
  // in the selected month. The second adds the altered goals of laws changed in that month. Both
  // month tests use monthOf, so the year of DTINIALT is not compared.
  run.query(columns +
            " FROM PPA_METAS A INNER JOIN PPA_CADASTRO B ON B.CODLEI = A.CODLEI WHERE (B.MODULO = 'PPA' AND " +
            january(run) + ") OR (A.TIPO_LANC = 'IN' AND " + monthOf(run, "B.DTINIALT") + ") UNION ALL " + columns +
            " FROM PPA_METAALT A INNER JOIN PPA_CADASTRO B ON B.CODLEI = A.CODLEI WHERE " + monthOf(run, "B.DTINIALT"));
  run.eachRow([&](db::Dataset& q) {
    run.line(kMedidaEsperadaIndicador, {s.IDPESSOA, q.str("CODMETA"), lawCode(run, q.str("CODLEI"), "PPA_CADASTRO"),
                                        q.str("ANOBASE"), q.str("MEDIDA_ESPERADA")});
  });
  // File rows use the run's financial year as base year instead of a year from the file.
  previousYearIndicators(run, kMedidaEsperadaIndicador, [&](const db::Dataset& f, const std::string& planLaw) {
    return std::vector<FieldValue>{s.IDPESSOA, f.str("CODIGOINDICADOR"), planLaw, s.Mexer, f.str("MEDIDAESPERADA")};
  });
}

const RecordLayout kProgramaXIndicador{"ProgramaXIndicador",
                                       {{"IDPESSOA", "S", 7},
                                        {"PROGRAMA", "N", 4},
                                        {"código da lei do programa", "S", 7},
                                        {"CODMETA", "S", 4},
                                        {"código da lei do indicador", "S", 7}}};

void ProgramaXIndicador(MonthlyRun& run) {
  if (!run.Cria_Arquivo("ProgramaXIndicador")) return;
  const auto& s = run.state();
  // The closing check runs once, against the connection, before any program–indicator row is read.
  run.check(TMSG::ProgramaXIndicador_MSG_FECHAMENTO(run.dm().Conexao(), s.IDPESSOA, s.Mes, s.Mexer));
  // The column list ends with "FROM " and the joins start with a space, so the source table name
  // can be spliced between them. This lets the current goals and the altered goals share one
  // SELECT text.
  const std::string columns =
      "SELECT B.PROGRAMA, A.CODMETA, A.CODLEI AS LEI_META, A.CODPROG, B.CODLEI AS LEI_PROG FROM ";
  const std::string joins =
      " A INNER JOIN PPA_PROGRAMA B ON B.CODPROG = A.CODPROG INNER JOIN PPA_CADASTRO C ON C.CODLEI = A.CODLEI ";
  // Current PPA goals come only in January. Altered goals come when their law's DTINIALT falls in
  // the selected month and year.
  run.query(columns + "PPA_METAS" + joins + "WHERE C.MODULO = 'PPA' AND " + january(run) + "UNION ALL " + columns +
            "PPA_METAALT" + joins + "WHERE " + monthAndYearOf(run, "C.DTINIALT"));
  run.eachRow([&](db::Dataset& q) {
    // The program law and the indicator law are both looked up in PPA_CADASTRO, each from its own
    // column.
    run.line(kProgramaXIndicador, {s.IDPESSOA, q.str("PROGRAMA"), lawCode(run, q.str("LEI_PROG"), "PPA_CADASTRO"),
                                   q.str("CODMETA"), lawCode(run, q.str("LEI_META"), "PPA_CADASTRO")});
  });
  previousYearIndicators(run, kProgramaXIndicador, [&](const db::Dataset& f, const std::string& planLaw) {
    // File rows carry no law of their own, so the plan law fills both the program and the
    // indicator law fields.
    return std::vector<FieldValue>{s.IDPESSOA, f.str("PROGRAMA"), planLaw, f.str("CODIGOINDICADOR"), planLaw};
  });
}

// The last field is always written empty.
const RecordLayout kCancelamentoProgramaXIndicador{"CancelamentoProgramaXIndicador",
                                                   {{"IDPESSOA", "S", 7},
                                                    {"PROGRAMA", "N", 4},
                                                    {"código da lei do programa", "S", 7},
                                                    {"CODMETA", "N", 4},
                                                    {"código da lei do indicador", "S", 7},
                                                    {"DTCANC", "DTRACO", 10},
                                                    {"JUSTIFICA", "S", 250},
                                                    {"vazio", "S", 7}}};

void CancelamentoProgramaXIndicador(MonthlyRun& run) {
  if (!run.Cria_Arquivo("CancelamentoProgramaXIndicador")) return;
  const auto& s = run.state();
  // Only alterations marked 'EX' whose law took effect in the selected month and year are read.
  // The justification is cut to its first 250 characters, matching the field's size.
  run.query(
      "SELECT A.CODMETA, A.CODLEI AS LEI_META, B.PROGRAMA, B.CODLEI AS LEI_PROG, C.DTINIALT AS DTCANC, "
      "CAST(SUBSTRING(C.JUSTIFICA FROM 1 FOR 250) AS VARCHAR(250)) AS JUSTIFICA FROM PPA_METAALT A "
      "INNER JOIN PPA_PROGRAMA B ON B.CODPROG = A.CODPROG INNER JOIN PPA_CADASTRO C ON C.CODLEI = A.CODLEI "
      "WHERE A.SITUACAO = 'EX' AND " +
      monthAndYearOf(run, "C.DTINIALT"));
  // The cancellation date is the law's DTINIALT, not a date on the altered goal itself.
  run.eachRow([&](db::Dataset& q) {
    run.line(kCancelamentoProgramaXIndicador,
             {s.IDPESSOA, q.str("PROGRAMA"), lawCode(run, q.str("LEI_PROG"), "PPA_CADASTRO"), q.str("CODMETA"),
              lawCode(run, q.str("LEI_META"), "PPA_CADASTRO"), q.str("DTCANC"), q.str("JUSTIFICA"), ""});
  });
}

// Links each indicator to its millennium goal under the indicator's law.
const RecordLayout kIndicadorXObjetivoMilenio{
    "IndicadorXObjetivoMilenio",
    {{"IDPESSOA", "S", 7}, {"CODMETA", "S", 4}, {"código da lei", "S", 7}, {"OBJET_MILENIO", "S", 2}}};

void IndicadorXObjetivoMilenio(MonthlyRun& run) {
  if (!run.Cria_Arquivo("IndicadorXObjetivoMilenio")) return;
  const auto& s = run.state();
  // The first branch is January-only and reads the goal's own objective. The second takes altered
  // goals of laws changed in the selected month, and their objective from the current goal row B.
  // DISTINCT works inside each branch, while UNION ALL keeps repeats across the two.
  run.query(
      "SELECT DISTINCT A.CODMETA, A.CODLEI, A.OBJET_MILENIO FROM PPA_METAS A WHERE A.OBJET_MILENIO IS NOT NULL AND " +
      january(run) +
      "UNION ALL "
      "SELECT DISTINCT A.CODMETA, A.CODLEI, B.OBJET_MILENIO FROM PPA_METAALT A "
      "INNER JOIN PPA_METAS B ON B.CODMETA = A.CODMETA INNER JOIN PPA_CADASTRO C ON C.CODLEI = A.CODLEI WHERE " +
      monthOf(run, "C.DTINIALT") + " AND B.OBJET_MILENIO IS NOT NULL");
  run.eachRow([&](db::Dataset& q) {
    // Each row is validated before it is written.
    run.check(TMSG::IndicadorXObjetivoMilenio_MSG(q));
    run.line(kIndicadorXObjetivoMilenio,
             {s.IDPESSOA, q.str("CODMETA"), lawCode(run, q.str("CODLEI"), "PPA_CADASTRO"), q.str("OBJET_MILENIO")});
  });
  previousYearIndicators(run, kIndicadorXObjetivoMilenio, [&](const db::Dataset& f, const std::string& planLaw) {
    // The objective code is read from the file's OBJET_MILENIO column under the same name.
    return std::vector<FieldValue>{s.IDPESSOA, f.str("CODIGOINDICADOR"), planLaw, f.str("OBJET_MILENIO")};
  });
}

// Aggregated per millennium goal and unit of measure rather than per indicator, so it has no law
// field.
const RecordLayout kMedidaEsperadaObjetivoMilenio{"MedidaEsperadaObjetivoMilenio",
                                                  {{"IDPESSOA", "S", 7},
                                                   {"OBJET_MILENIO", "S", 2},
                                                   {"Mexer", "N", 4},
                                                   {"MEDIDA", "S", 3},
                                                   {"valor do ano", "V", 14}}};

void MedidaEsperadaObjetivoMilenio(MonthlyRun& run) {
  if (!run.Cria_Arquivo("MedidaEsperadaObjetivoMilenio")) return;
  const auto& s = run.state();
  // The extra check against the connection runs only in the opening package.
  if (s.Abertura) run.check(TMSG::MedidaEsperadaObjetivoMilenio_MSG5025(run.dm().Conexao()));
  // January-only. The four yearly values are summed per objective, unit code and first plan year,
  // and GROUP BY 1,2,3 refers to those first three selected columns. Goals whose unit has no
  // CADUNIMEDIDA row are left out by the inner join.
  run.query(
      "SELECT A.OBJET_MILENIO, C.TCEMT_COD AS MEDIDA, B.ANOINI, CAST(SUM(A.ANO1) AS NUMERIC(14,2)) AS ANO1, "
      "CAST(SUM(A.ANO2) AS NUMERIC(14,2)) AS ANO2, CAST(SUM(A.ANO3) AS NUMERIC(14,2)) AS ANO3, "
      "CAST(SUM(A.ANO4) AS NUMERIC(14,2)) AS ANO4 FROM PPA_METAS A INNER JOIN PPA_CADASTRO B ON B.CODLEI = A.CODLEI "
      "INNER JOIN CADUNIMEDIDA C ON C.SIGLA = A.UNIDADE WHERE A.OBJET_MILENIO IS NOT NULL AND " +
      january(run) + "GROUP BY 1,2,3");
  run.eachRow([&](db::Dataset& q) {
    // A year outside the plan has no measure: the field stays empty rather
    // than repeating another goal's value.
    FieldValue measure = emptyField;
    // An empty ANOINI skips the loop, leaving the measure empty.
    const std::string anoini = q.str("ANOINI");
    // The comparison is between strings, so Mexer must match the decimal text of ANOINI plus the
    // offset exactly. For example, with Mexer two years after ANOINI the match comes at i = 2 and
    // ANO3 is taken.
    for (int i = 0; i < 4 && !anoini.empty(); ++i)
      if (s.Mexer == std::to_string(q.field("ANOINI").asInt() + i)) {
        measure = q.str("ANO" + std::to_string(i + 1));
        break;
      }
    // The check runs after the measure is chosen but does not receive it; it gets only the query
    // row.
    run.check(TMSG::MedidaEsperadaObjetivoMilenio_MSG(q));
    // The year field is the run's financial year even when no plan year matched.
    run.line(kMedidaEsperadaObjetivoMilenio, {s.IDPESSOA, q.str("OBJET_MILENIO"), s.Mexer, q.str("MEDIDA"), measure});
  });
}

const RecordLayout kAcao{"Acao", {{"IDPESSOA", "S", 7}, {"CODACAO", "N", 4}, {"código da lei", "S", 7}}};

// Lists actions with their law, merging every source of an action–law pair.
void Acao(MonthlyRun& run) {
  if (!run.Cria_Arquivo("Acao")) return;
  const auto& s = run.state();
  // There are five branches: LDO laws, other laws and PPA laws in January only, then actions with
  // TIPO_LANC 'IN' and altered actions whose law changed in the selected month. UNION removes
  // duplicate rows across all branches. IDPESSOA is selected from TABEMPRESA but the line writes
  // the run's entity instead.
  run.query(
      "SELECT DISTINCT 'PPA_CADASTRO' AS TB, B.CODAUDESP AS IDPESSOA, A.CODACAO, C.CODLEI_LDO AS CODLEI "
      "FROM PPA_ACOES A INNER JOIN TABEMPRESA B ON B.EMPRESA = A.EMPRESA "
      "INNER JOIN PPA_PROGRAMA C ON C.CODPROG = A.CODPROG INNER JOIN PPA_CADASTRO D ON D.CODLEI = C.CODLEI_LDO "
      "WHERE D.MODULO IN ('LDO') AND " +
      january(run) +
      "UNION "
      "SELECT DISTINCT 'CAD_LEISDIVERSAS' AS TB, B.CODAUDESP AS IDPESSOA, A.CODACAO, A.CODLEI_DIVERSAS AS CODLEI "
      "FROM PPA_ACOES A INNER JOIN TABEMPRESA B ON B.EMPRESA = A.EMPRESA "
      "INNER JOIN PPA_PROGRAMA C ON C.CODPROG = A.CODPROG WHERE A.CODLEI_DIVERSAS IS NOT NULL AND " +
      january(run) +
      "UNION "
      "SELECT DISTINCT 'PPA_CADASTRO' AS TB, B.CODAUDESP AS IDPESSOA, A.CODACAO, A.CODLEI "
      "FROM PPA_ACOES A INNER JOIN PPA_CADASTRO D ON D.CODLEI = A.CODLEI "
      "INNER JOIN TABEMPRESA B ON B.EMPRESA = A.EMPRESA WHERE D.MODULO IN ('PPA') AND " +
      january(run) +
      "UNION "
      "SELECT DISTINCT 'PPA_CADASTRO' AS TB, B.CODAUDESP AS IDPESSOA, A.CODACAO, A.CODLEI "
      "FROM PPA_ACOES A INNER JOIN PPA_CADASTRO D ON D.CODLEI = A.CODLEI "
      "INNER JOIN TABEMPRESA B ON B.EMPRESA = A.EMPRESA WHERE A.TIPO_LANC = 'IN' AND " +
      monthOf(run, "D.DTINIALT") +
      " UNION "
      "SELECT DISTINCT 'PPA_CADASTRO' AS TB, B.CODAUDESP AS IDPESSOA, A.CODACAO, A.CODLEI "
      "FROM PPA_ACAOALT A INNER JOIN PPA_CADASTRO D ON D.CODLEI = A.CODLEI "
      "INNER JOIN PPA_ACOES C ON C.CODACAO = A.CODACAO INNER JOIN TABEMPRESA B ON B.EMPRESA = C.EMPRESA WHERE " +
      monthOf(run, "D.DTINIALT"));
  run.eachRow([&](db::Dataset& q) {
    // Law codes are looked up in the table tagged by each branch.
    run.line(kAcao, {s.IDPESSOA, q.str("CODACAO"), lawCode(run, q.str("CODLEI"), q.str("TB"))});
  });
}

// IDPESSOA appears twice, and both fields receive the run's entity.
const RecordLayout kMovimentoAcao{"MovimentoAcao",
                                  {{"IDPESSOA", "S", 7},
                                   {"CODACAO", "N", 4},
                                   {"código da lei", "S", 7},
                                   {"constante 1", "N", 2},
                                   {"DTMOVIMENTO", "DTRACO", 10},
                                   {"IDTIPOMOVIMENTO", "N", 1},
                                   {"IDPESSOA", "S", 7},
                                   {"FUNCAO", "N", 2},
                                   {"SUBFUNCAO", "N", 3},
                                   {"Mexer", "N", 4},
                                   {"NATUREZAACAO", "N", 2},
                                   {"TIPOEXEC", "N", 2},
                                   {"TIPOACAO", "N", 1},
                                   {"ACAO_CONTINUA", "N", 1},
                                   {"DESCR_ACAO", "S", 250},
                                   {"CODPRODUTO", "S", 3},
                                   {"MEDIDA", "S", 3},
                                   {"INICIO", "DTRACO", 10},
                                   {"FIM", "DTRACO", 10},
                                   {"lei do movimento", "S", 7},
                                   {"JUSTIFICA", "S", 250}}};

void MovimentoAcao(MonthlyRun& run) {
  if (!run.Cria_Arquivo("MovimentoAcao")) return;
  const auto& s = run.state();
  // Builds one SELECT per law table. A movement qualifies when it is dated in the selected month
  // and year, or when its ENVIOTCE equals the selected month. The left joins keep movements whose
  // action, program or project row is missing, with those columns null.
  const auto branch = [&](const std::string& tabela, const std::string& codlei) {
    return "SELECT A.TABELA AS TB, A.IDPESSOA, C.PROGRAMA, B.PROJATIV, D.UNIDADE, A.CODACAO, " + codlei +
           " AS CODLEI, A.SEQ_ORDCRO AS SEQ, A.FUNCAO, A.SUBFUNCAO, A.TIPOMOV AS IDTIPOMOVIMENTO, "
           "A.DTMOV AS DTMOVIMENTO, A.NATUREZA AS NATUREZAACAO, A.TIPOEXECUCAO AS TIPOEXEC, A.TIPOACAO, "
           "A.ACAOCONTINUA AS ACAO_CONTINUA, A.DESCRICAO AS DESCR_ACAO, A.CODPRODUTO, A.MEDIDA, "
           "A.DTINICIO AS INICIO, A.DTFIM AS FIM, A.NOTA AS JUSTIFICA FROM PR_MOVIMENTOACAO A "
           "LEFT JOIN PPA_ACOES B ON B.CODACAO = A.CODACAO LEFT JOIN PPA_PROGRAMA C ON C.CODPROG = B.CODPROG "
           "LEFT JOIN TABPROJATIV D ON D.PROJATIV = B.PROJATIV WHERE A.TABELA = '" +
           tabela + "' AND ((" + monthAndYearOf(run, "A.DTMOV") + ") OR A.ENVIOTCE = " + s.Mes + ")";
  };
  // For CAD_LEISDIVERSAS movements the law comes from the action's CODLEI_DIVERSAS. For
  // PPA_CADASTRO movements it comes from the movement itself.
  run.query(branch("CAD_LEISDIVERSAS", "B.CODLEI_DIVERSAS") + " UNION ALL " + branch("PPA_CADASTRO", "A.CODLEI"));
  run.eachRow([&](db::Dataset& q) {
    const std::string law = lawCode(run, q.str("CODLEI"), q.str("TB"));
    // The year field is the run's financial year; PROGRAMA, PROJATIV, UNIDADE and SEQ are selected
    // but not written.
    run.line(kMovimentoAcao, {s.IDPESSOA,
                              q.str("CODACAO"),
                              law,
                              "1",
                              q.str("DTMOVIMENTO"),
                              q.str("IDTIPOMOVIMENTO"),
                              s.IDPESSOA,
                              q.str("FUNCAO"),
                              q.str("SUBFUNCAO"),
                              s.Mexer,
                              q.str("NATUREZAACAO"),
                              q.str("TIPOEXEC"),
                              q.str("TIPOACAO"),
                              q.str("ACAO_CONTINUA"),
                              q.str("DESCR_ACAO"),
                              q.str("CODPRODUTO"),
                              q.str("MEDIDA"),
                              q.str("INICIO"),
                              q.str("FIM"),
                              movementLaw(q.str("IDTIPOMOVIMENTO"), law),
                              q.str("JUSTIFICA")});
  });
}

// Law fields hold codes resolved by lawCode, one for the action and one for the program.
const RecordLayout kAcaoXPrograma{"AcaoXPrograma",
                                  {{"IDPESSOA", "S", 7},
                                   {"CODACAO", "N", 4},
                                   {"código da lei da ação", "7", 7},
                                   {"PROGRAMA", "N", 4},
                                   {"código da lei do programa", "7", 7}}};

void AcaoXPrograma(MonthlyRun& run) {
  if (!run.Cria_Arquivo("AcaoXPrograma")) return;
  const auto& s = run.state();
  // The branches are: LDO actions in January, with the program's LDO law used for both action and
  // program; other laws in January, with the same code in both; PPA actions in January, with the
  // program's own law; and altered actions whose law changed in the selected month. UNION ALL
  // keeps duplicates across branches.
  run.query(
      "SELECT DISTINCT 'PPA_CADASTRO' AS TB, A.CODACAO, B.CODLEI_LDO AS CODLEI, B.PROGRAMA, B.CODLEI_LDO AS LEI_PROG "
      "FROM PPA_ACOES A INNER JOIN PPA_PROGRAMA B ON B.CODPROG = A.CODPROG "
      "INNER JOIN TABEMPRESA C ON C.EMPRESA = A.EMPRESA INNER JOIN PPA_CADASTRO D ON D.CODLEI = B.CODLEI_LDO "
      "WHERE D.MODULO = 'LDO' AND " +
      january(run) +
      "UNION ALL "
      "SELECT DISTINCT 'CAD_LEISDIVERSAS' AS TB, A.CODACAO, A.CODLEI_DIVERSAS AS CODLEI, B.PROGRAMA, "
      "A.CODLEI_DIVERSAS AS LEI_PROG FROM PPA_ACOES A INNER JOIN PPA_PROGRAMA B ON B.CODPROG = A.CODPROG "
      "WHERE A.CODLEI_DIVERSAS IS NOT NULL AND " +
      january(run) +
      "UNION ALL "
      "SELECT DISTINCT 'PPA_CADASTRO' AS TB, A.CODACAO, A.CODLEI, B.PROGRAMA, B.CODLEI AS LEI_PROG "
      "FROM PPA_ACOES A INNER JOIN PPA_PROGRAMA B ON B.CODPROG = A.CODPROG "
      "INNER JOIN TABEMPRESA C ON C.EMPRESA = A.EMPRESA INNER JOIN PPA_CADASTRO D ON D.CODLEI = A.CODLEI "
      "WHERE D.MODULO = 'PPA' AND " +
      january(run) +
      "UNION ALL "
      "SELECT DISTINCT 'PPA_CADASTRO' AS TB, A.CODACAO, A.CODLEI, A.CODPROG, B.CODLEI AS LEI_PROG "
      "FROM PPA_ACAOALT A INNER JOIN PPA_PROGRAMA B ON B.CODPROG = A.CODPROG "
      "INNER JOIN PPA_CADASTRO C ON C.CODLEI = A.CODLEI INNER JOIN PPA_ACOES D ON D.CODACAO = A.CODACAO "
      "INNER JOIN TABEMPRESA E ON E.EMPRESA = D.EMPRESA WHERE " +
      monthOf(run, "C.DTINIALT"));
  run.eachRow([&](db::Dataset& q) {
    // Both the action law and the program law are looked up with the branch's TB.
    run.line(kAcaoXPrograma, {s.IDPESSOA, q.str("CODACAO"), lawCode(run, q.str("CODLEI"), q.str("TB")),
                              q.str("PROGRAMA"), lawCode(run, q.str("LEI_PROG"), q.str("TB"))});
  });
}

const RecordLayout kCancelamentoAcaoXPrograma{"CancelamentoAcaoXPrograma",
                                              {{"IDPESSOA", "S", 7},
                                               {"CODACAO", "N", 4},
                                               {"código da lei da ação", "S", 7},
                                               {"PROGRAMA", "N", 4},
                                               {"código da lei do programa", "S", 7},
                                               {"DTINIALT", "DTRACO", 10},
                                               {"JUSTIFICA", "S", 250},
                                               {"código da lei da ação", "S", 7}}};

void CancelamentoAcaoXPrograma(MonthlyRun& run) {
  if (!run.Cria_Arquivo("CancelamentoAcaoXPrograma")) return;
  const auto& s = run.state();
  // The first argument supplies the action and program law columns, the second the WHERE
  // condition. Everything else is shared by both branches.
  const auto branch = [](const std::string& laws, const std::string& condition) {
    return "SELECT DISTINCT A.CODACAO, " + laws +
           ", B.PROGRAMA, C.DTINIALT, CAST(SUBSTRING(C.JUSTIFICA FROM 1 FOR 250) AS VARCHAR(250)) AS JUSTIFICA "
           "FROM PPA_ACAOALT A INNER JOIN PPA_PROGRAMA B ON B.CODPROG = A.CODPROG "
           "INNER JOIN PPA_CADASTRO C ON C.CODLEI = A.CODLEI INNER JOIN PPA_ACOES D ON D.CODACAO = A.CODACAO WHERE " +
           condition;
  };
  // Actions with another law are read in January without a SITUACAO test. Altered actions marked
  // 'EX' are read when their law changed in the selected month. The "UNION ALL " after january()
  // relies on that function's trailing space.
  run.query(branch("D.CODLEI_DIVERSAS AS CODLEI, D.CODLEI_DIVERSAS AS LEI_PROG",
                   "D.CODLEI_DIVERSAS IS NOT NULL AND " + january(run)) +
            "UNION ALL " +
            branch("A.CODLEI, B.CODLEI AS LEI_PROG", monthOf(run, "C.DTINIALT") + " AND A.SITUACAO = 'EX'"));
  run.eachRow([&](db::Dataset& q) {
    // The action law is always looked up in PPA_CADASTRO, even for rows whose code came from
    // CODLEI_DIVERSAS. The same value fills both the third and the last field.
    const std::string actionLaw = lawCode(run, q.str("CODLEI"), "PPA_CADASTRO");
    run.line(kCancelamentoAcaoXPrograma,
             {s.IDPESSOA, q.str("CODACAO"), actionLaw, q.str("PROGRAMA"),
              lawCode(run, q.str("LEI_PROG"), "PPA_CADASTRO"), q.str("DTINIALT"), q.str("JUSTIFICA"), actionLaw});
  });
}

const RecordLayout kAcaoAno{"AcaoAno",
                            {{"IDPESSOA", "S", 7}, {"CODACAO", "N", 4}, {"código da lei", "S", 7}, {"Mexer", "N", 4}}};

// Lists each action once per financial year, with the run's year in the last field.
void AcaoAno(MonthlyRun& run) {
  if (!run.Cria_Arquivo("AcaoAno")) return;
  const auto& s = run.state();
  // The branches are LDO, other laws and PPA in January, plus altered actions whose law changed in
  // the selected month. Only the first two are joined with UNION, which removes duplicates between
  // them; the later branches are appended with UNION ALL.
  run.query(
      "SELECT DISTINCT 'PPA_CADASTRO' AS TB, A.CODACAO, C.CODLEI_LDO AS CODLEI FROM PPA_ACOES A "
      "INNER JOIN TABEMPRESA B ON B.EMPRESA = A.EMPRESA INNER JOIN PPA_PROGRAMA C ON C.CODPROG = A.CODPROG "
      "INNER JOIN PPA_CADASTRO D ON D.CODLEI = C.CODLEI_LDO WHERE D.MODULO IN ('LDO') AND " +
      january(run) +
      "UNION "
      "SELECT DISTINCT 'CAD_LEISDIVERSAS' AS TB, A.CODACAO, A.CODLEI_DIVERSAS AS CODLEI FROM PPA_ACOES A "
      "INNER JOIN PPA_PROGRAMA B ON B.CODPROG = A.CODPROG INNER JOIN TABEMPRESA C ON C.EMPRESA = A.EMPRESA "
      "WHERE A.CODLEI_DIVERSAS IS NOT NULL AND " +
      january(run) +
      "UNION ALL "
      "SELECT DISTINCT 'PPA_CADASTRO' AS TB, A.CODACAO, A.CODLEI FROM PPA_ACOES A "
      "INNER JOIN PPA_CADASTRO B ON B.CODLEI = A.CODLEI INNER JOIN TABEMPRESA C ON C.EMPRESA = A.EMPRESA "
      "WHERE B.MODULO IN ('PPA') AND " +
      january(run) +
      "UNION ALL "
      "SELECT DISTINCT 'PPA_CADASTRO' AS TB, A.CODACAO, A.CODLEI FROM PPA_ACAOALT A "
      "INNER JOIN PPA_CADASTRO C ON C.CODLEI = A.CODLEI INNER JOIN PPA_ACOES D ON D.CODACAO = A.CODACAO "
      "INNER JOIN TABEMPRESA B ON B.EMPRESA = D.EMPRESA WHERE " +
      monthOf(run, "C.DTINIALT"));
  run.eachRow([&](db::Dataset& q) {
    // The year written is Mexer from the run state, not a year from the law.
    run.line(kAcaoAno, {s.IDPESSOA, q.str("CODACAO"), lawCode(run, q.str("CODLEI"), q.str("TB")), s.Mexer});
  });
}

// The action's value of the financial year among its four yearly columns,
// 0 when the year is outside the law's four years.
std::string valueOfTheYear(const std::string& column, const std::string& alias) {
  // The aliases are fixed: the law must be joined as E and the action as B. For example, with the
  // financial year two years after E.ANOINI, the value is B.<column>3. Any other year, and any
  // null value, gives 0.
  std::string sql = "CASE (SELECT MEXER FROM CADCLI) - E.ANOINI";
  for (int i = 0; i < 4; ++i)
    sql += " WHEN " + std::to_string(i) + " THEN COALESCE(B." + column + std::to_string(i + 1) + ",0)";
  return sql + " ELSE 0 END AS " + alias;
}

// META and RECURSO are the action's yearly target and resource for the financial year, chosen by
// valueOfTheYear.
const RecordLayout kMovimentoAcaoAno{"MovimentoAcaoAno",
                                     {{"IDPESSOA", "S", 7},
                                      {"CODACAO", "N", 4},
                                      {"código da lei", "S", 7},
                                      {"Mexer", "N", 4},
                                      {"constante 1", "N", 2},
                                      {"dtMovimento", "DTRACO", 10},
                                      {"IDTipoMovimento", "N", 1},
                                      {"META", "V", 14},
                                      {"RECURSO", "V", 16},
                                      {"lei do movimento", "S", 7},
                                      {"JUSTIFICA", "S", 250}}};

void MovimentoAcaoAno(MonthlyRun& run) {
  if (!run.Cria_Arquivo("MovimentoAcaoAno")) return;
  const auto& s = run.state();
  // The inconsistency check runs only in the opening package, before the movements are read.
  if (s.Abertura) run.check(TMSG::MovimentoAcaoAno_INCONS(run.dm().Conexao(), s.IDPESSOA, s.Mes, s.Mexer));
  // lawJoin must join the law table as E, because valueOfTheYear reads E.ANOINI. The yearly META
  // and ANO columns come from the action row B.
  const auto branch = [&](const std::string& tabela, const std::string& codlei, const std::string& lawJoin) {
    return "SELECT A.TABELA AS TB, A.SEQ_ORDCRO AS SEQ, A.CODACAO, " + codlei +
           " AS CODLEI, A.NOTA AS JUSTIFICA, A.TIPOMOV AS IDTipoMovimento, A.DTMOV AS dtMovimento, " +
           valueOfTheYear("META", "META") + ", " + valueOfTheYear("ANO", "RECURSO") +
           " FROM PR_MOVIMENTOACAO A LEFT JOIN PPA_ACOES B ON B.CODACAO = A.CODACAO "
           "LEFT JOIN PPA_PROGRAMA C ON C.CODPROG = B.CODPROG LEFT JOIN TABPROJATIV D ON D.PROJATIV = B.PROJATIV "
           "LEFT JOIN " +
           lawJoin + " WHERE A.TABELA = '" + tabela + "' AND " + monthAndYearOf(run, "A.DTMOV");
  };
  // In the order of the chronological sequence.
  run.query(branch("CAD_LEISDIVERSAS", "B.CODLEI_DIVERSAS", "CAD_LEISDIVERSAS E ON E.CODLEI = B.CODLEI_DIVERSAS") +
            " UNION ALL " + branch("PPA_CADASTRO", "A.CODLEI", "PPA_CADASTRO E ON E.CODLEI = A.CODLEI") +
            " ORDER BY 2");
  // Each row is checked before its line is written. Because of ORDER BY 2, rows arrive sorted by
  // SEQ.
  run.eachRow([&](db::Dataset& q) {
    const std::string law = lawCode(run, q.str("CODLEI"), q.str("TB"));
    const std::string tipo = q.str("IDTipoMovimento");
    run.check(TMSG::MovimentoAcaoAno_MSG(q));
    // The same type feeds both the IDTipoMovimento field and movementLaw, so inclusions and
    // exclusions get a blank movement law.
    run.line(kMovimentoAcaoAno, {s.IDPESSOA, q.str("CODACAO"), law, s.Mexer, "1", q.str("dtMovimento"), tipo,
                                 q.str("META"), q.str("RECURSO"), movementLaw(tipo, law), q.str("JUSTIFICA")});
  });
}

const RecordLayout kProjetoAtividade{
    "ProjetoAtividade", {{"IDPESSOA", "S", 7}, {"PROJATIV", "N", 4}, {"Mexer", "N", 4}, {"NOME", "S", 250}}};

// Sends each project or activity at most once, unless the same package is rebuilt.
void ProjetoAtividade(MonthlyRun& run) {
  if (!run.Cria_Arquivo("ProjetoAtividade")) return;
  const auto& s = run.state();
  // The first branch takes projects used in DESDIS. The second takes projects of plan actions that
  // have no DESDIS row with the same unit, organ, function, subfunction, program and project. Both
  // keep only projects never marked as sent or marked with this package, so rerunning the same
  // package writes them again. The two placeholders each receive PACOTE.
  run.query(
      "SELECT DISTINCT A.PROJATIV, B.NOME FROM DESDIS A INNER JOIN TABPROJATIV B ON B.PROJATIV = A.PROJATIV "
      "WHERE (COALESCE(B.ENVIADO_TCE,'N') <> 'S' OR B.ENVIADO_TCE_PACOTE = ?)" +
          dailyEntity(s, "A") +
          " UNION "
      "SELECT DISTINCT A.PROJATIV, B.NOME FROM PPA_ACOES A INNER JOIN PPA_PROGRAMA D ON D.CODPROG = A.CODPROG "
      "INNER JOIN TABPROJATIV B ON B.PROJATIV = A.PROJATIV WHERE NOT EXISTS (SELECT 1 FROM DESDIS Z "
      "WHERE Z.UNIDADE = A.UNIDADE AND Z.ORGAO = A.ORGAO AND Z.FUNCAO = A.FUNCAO AND Z.SUBFUNCAO = A.SUBFUNCAO "
      "AND Z.PROGRAMA = D.PROGRAMA AND Z.PROJATIV = A.PROJATIV) "
      "AND (COALESCE(B.ENVIADO_TCE,'N') <> 'S' OR B.ENVIADO_TCE_PACOTE = ?)" +
          dailyEntity(s, "A"),
      {db::Value(s.PACOTE), db::Value(s.PACOTE)});
  // The mark is queued per written row, with the package and the run's start time, keyed by the
  // project code.
  run.eachRow([&](db::Dataset& q) {
    run.line(kProjetoAtividade, {s.IDPESSOA, q.str("PROJATIV"), s.Mexer, q.str("NOME")});
    // Sent once: the mark commits with the file.
    run.markSent("UPDATE TABPROJATIV Z SET Z.ENVIADO_TCE = 'S', Z.ENVIADO_TCE_PACOTE = ?, Z.ENVIADO_TCE_EM = ? "
                 "WHERE Z.PROJATIV = ?",
                 {db::Value(s.PACOTE), db::Value(s.inicio), q.field("PROJATIV")});
  });
}

const RecordLayout kCorrelacaoAcaoXProjetoAtividade{"CorrelacaoAcaoXProjetoAtividade",
                                                    {{"IDPESSOA", "S", 7},
                                                     {"ORIGEM", "S", 7},
                                                     {"CODACAO", "N", 4},
                                                     {"código da lei", "S", 7},
                                                     {"ANO_ACAO", "N", 4},
                                                     {"PROJATIV", "N", 4},
                                                     {"Mexer", "N", 4},
                                                     {"ORGAO", "N", 2},
                                                     {"UNIDADE", "N", 3},
                                                     {"FUNCAO", "N", 2},
                                                     {"SUBFUNCAO", "N", 3},
                                                     {"PROGRAMA", "N", 4}}};

void CorrelacaoAcaoXProjetoAtividade(MonthlyRun& run) {
  if (!run.Cria_Arquivo("CorrelacaoAcaoXProjetoAtividade")) return;
  const auto& s = run.state();
  // c names the alias that supplies PROJATIV, FUNCAO, SUBFUNCAO, ORGAO and UNIDADE. ANO_ACAO is
  // the financial year from CADCLI, and ORIGEM is the CODAUDESP of the TABEMPRESA row with TIPO 1,
  // so that subquery must yield one row.
  const auto columns = [](const std::string& tb, const std::string& codlei, const std::string& c) {
    return "SELECT DISTINCT '" + tb + "' AS TB, A.CODACAO, " + codlei +
           " AS CODLEI, (SELECT MEXER FROM CADCLI) AS ANO_ACAO, " + c +
           ".PROJATIV, (SELECT CODAUDESP FROM TABEMPRESA WHERE TIPO = 1) AS ORIGEM, E.PROGRAMA, " + c + ".FUNCAO, " +
           c + ".SUBFUNCAO, " + c + ".ORGAO, " + c + ".UNIDADE ";
  };
  // The branches are LDO actions, other-law actions and PPA actions in January, taking their
  // classification from the action A. The last branch takes altered actions of laws changed in the
  // selected month, with the classification from the current action B, since A is PPA_ACAOALT
  // there. The second branch's "AND" follows january()'s trailing space.
  run.query(columns("PPA_CADASTRO", "E.CODLEI_LDO", "A") +
            "FROM PPA_ACOES A INNER JOIN TABEMPRESA C ON C.EMPRESA = A.EMPRESA "
            "INNER JOIN PPA_PROGRAMA E ON E.CODPROG = A.CODPROG INNER JOIN PPA_CADASTRO D ON D.CODLEI = E.CODLEI_LDO "
            "WHERE D.MODULO = 'LDO' AND " +
            january(run) + "UNION ALL " + columns("CAD_LEISDIVERSAS", "A.CODLEI_DIVERSAS", "A") +
            "FROM PPA_ACOES A INNER JOIN CAD_LEISDIVERSAS D ON D.CODLEI = A.CODLEI_DIVERSAS "
            "INNER JOIN TABEMPRESA C ON C.EMPRESA = A.EMPRESA INNER JOIN PPA_PROGRAMA E ON E.CODPROG = A.CODPROG "
            "WHERE " +
            january(run) +
            "AND A.CODLEI_DIVERSAS IS NOT NULL "
            "UNION ALL " +
            columns("PPA_CADASTRO", "A.CODLEI", "A") +
            "FROM PPA_ACOES A INNER JOIN PPA_CADASTRO D ON D.CODLEI = A.CODLEI "
            "INNER JOIN TABEMPRESA C ON C.EMPRESA = A.EMPRESA INNER JOIN PPA_PROGRAMA E ON E.CODPROG = A.CODPROG "
            "WHERE D.MODULO = 'PPA' AND " +
            january(run) + "UNION ALL " + columns("PPA_CADASTRO", "A.CODLEI", "B") +
            "FROM PPA_ACAOALT A INNER JOIN PPA_ACOES B ON B.CODACAO = A.CODACAO "
            "INNER JOIN PPA_CADASTRO D ON D.CODLEI = A.CODLEI INNER JOIN TABEMPRESA C ON C.EMPRESA = B.EMPRESA "
            "INNER JOIN PPA_PROGRAMA E ON E.CODPROG = A.CODPROG WHERE " +
            monthOf(run, "D.DTINIALT"));
  run.eachRow([&](db::Dataset& q) {
    // Values are read by column name, so the layout's order of organ, unit, function and
    // subfunction does not depend on the SELECT order.
    run.line(kCorrelacaoAcaoXProjetoAtividade,
             {s.IDPESSOA, q.str("ORIGEM"), q.str("CODACAO"), lawCode(run, q.str("CODLEI"), q.str("TB")),
              q.str("ANO_ACAO"), q.str("PROJATIV"), s.Mexer, q.str("ORGAO"), q.str("UNIDADE"), q.str("FUNCAO"),
              q.str("SUBFUNCAO"), q.str("PROGRAMA")});
  });
}

const RecordLayout kCancelamentoCorrelacaoAcaoXProjetoAtividade{"CancelamentoCorrelacaoAcaoXProjetoAtividade",
                                                                {{"IDPESSOA", "S", 7},
                                                                 {"CODACAO", "N", 4},
                                                                 {"código da lei", "S", 7},
                                                                 {"ANO_ACAO", "N", 4},
                                                                 {"PROJATIV", "N", 4},
                                                                 {"Mexer", "N", 4},
                                                                 {"DTINIALT", "DTRACO", 10},
                                                                 {"NOTA", "S", 250},
                                                                 {"código da lei", "S", 7}}};

void CancelamentoCorrelacaoAcaoXProjetoAtividade(MonthlyRun& run) {
  if (!run.Cria_Arquivo("CancelamentoCorrelacaoAcaoXProjetoAtividade")) return;
  const auto& s = run.state();
  // Reads only this entity's altered actions marked 'EX' whose law changed in the selected month
  // and year. The join text must end with a space so that WHERE follows it. ANO_ACAO is the law's
  // first year, unlike the correlation writer, which uses the financial year.
  const auto branch = [&](const std::string& codlei, const std::string& join, const std::string& condition) {
    return "SELECT DISTINCT A.CODACAO, " + codlei +
           " AS CODLEI, D.ANOINI AS ANO_ACAO, B.PROJATIV, D.DTINIALT, "
           "CAST(SUBSTRING(D.JUSTIFICA FROM 1 FOR 250) AS VARCHAR(250)) AS NOTA FROM PPA_ACAOALT A "
           "INNER JOIN PPA_ACOES B ON B.CODACAO = A.CODACAO INNER JOIN PPA_CADASTRO D ON D.CODLEI = A.CODLEI "
           "INNER JOIN TABEMPRESA C ON C.EMPRESA = B.EMPRESA " +
           join + "WHERE C.CODAUDESP = " + s.IDPESSOA + " AND " + monthAndYearOf(run, "D.DTINIALT") +
           " AND A.SITUACAO = 'EX'" + condition;
  };
  // The first branch requires the action to have another law with a CAD_LEISDIVERSAS row and takes
  // that law's code. The second takes the alteration's own law for every such row. UNION ALL lets
  // the same action appear once per branch.
  run.query(branch("B.CODLEI_DIVERSAS", "INNER JOIN CAD_LEISDIVERSAS E ON E.CODLEI = B.CODLEI_DIVERSAS ",
                   " AND B.CODLEI_DIVERSAS IS NOT NULL") +
            " UNION ALL " + branch("A.CODLEI", "", ""));
  run.eachRow([&](db::Dataset& q) {
    // The law is looked up in PPA_CADASTRO for both branches, and the same value fills the third
    // and the last field.
    const std::string law = lawCode(run, q.str("CODLEI"), "PPA_CADASTRO");
    run.line(kCancelamentoCorrelacaoAcaoXProjetoAtividade,
             {s.IDPESSOA, q.str("CODACAO"), law, q.str("ANO_ACAO"), q.str("PROJATIV"), s.Mexer, q.str("DTINIALT"),
              q.str("NOTA"), law});
  });
}

}  // namespace

// Pairs each of the eighteen layouts above with the writer that fills it, so a new file needs both
// a layout constant and an entry here.
void registerPlanejamentoPpa(Registry& r) {
  r.add(kPrograma, &Programa);
  r.add(kMovimentoPrograma, &MovimentoPrograma);
  r.add(kIndicador, &Indicador);
  r.add(kMovimentoIndicador, &MovimentoIndicador);
  r.add(kMedidaEsperadaIndicador, &MedidaEsperadaIndicador);
  r.add(kProgramaXIndicador, &ProgramaXIndicador);
  r.add(kCancelamentoProgramaXIndicador, &CancelamentoProgramaXIndicador);
  r.add(kIndicadorXObjetivoMilenio, &IndicadorXObjetivoMilenio);
  r.add(kMedidaEsperadaObjetivoMilenio, &MedidaEsperadaObjetivoMilenio);
  r.add(kAcao, &Acao);
  r.add(kMovimentoAcao, &MovimentoAcao);
  r.add(kAcaoXPrograma, &AcaoXPrograma);
  r.add(kCancelamentoAcaoXPrograma, &CancelamentoAcaoXPrograma);
  r.add(kAcaoAno, &AcaoAno);
  r.add(kMovimentoAcaoAno, &MovimentoAcaoAno);
  r.add(kProjetoAtividade, &ProjetoAtividade);
  r.add(kCorrelacaoAcaoXProjetoAtividade, &CorrelacaoAcaoXProjetoAtividade);
  r.add(kCancelamentoCorrelacaoAcaoXProjetoAtividade, &CancelamentoCorrelacaoAcaoXProjetoAtividade);
}

}  // namespace quirana::records
