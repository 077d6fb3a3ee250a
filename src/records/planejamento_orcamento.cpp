// The Planejamento files of the budget-guidelines law (LDO), taken from the
// annex files that the product's PPA module keeps in the data folder, and of
// the annual budget (LOA): sources of funds, organs and units, programs, the
// expense and revenue plans, the budget's consolidation, the revenue
// forecasts and the financial programming.
#include <fmt/format.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "config/config.hpp"
#include "common/data_packet.hpp"
#include "database/packet_dataset.hpp"
#include "common/field_formatter.hpp"
#include "common/helpers.hpp"
#include "common/text.hpp"
#include "database/lei_ato.hpp"
#include "generator/monthly_run.hpp"
#include "records/code_parts.hpp"
#include "records/procurement_sql.hpp"
#include "records/writers.hpp"
#include "validation/checks_orcamento.hpp"

namespace quirana::records {
namespace {

namespace fs = std::filesystem;
using generator::emptyField;
using generator::FieldValue;
using generator::MonthlyRun;

// ---- the LDO annexes ----

std::filesystem::path dataFolder(MonthlyRun& run) { return utf8Path(run.dm().config().CaminhoDB("D")); }

// The code of the LDO law, written in every line of the four annex files.
std::string ldoLaw(MonthlyRun& run) {
  // The law is looked up in run.CdsLeiAto() with ESCOPO set to LDO and EXCLUIDO_SIMAM set to N,
  // and the same code is written in every line of the LDO annex records.
  return db::LeiAto(run.CdsLeiAto(), {"ESCOPO", "EXCLUIDO_SIMAM"}, {"LDO", "N"});
}

// The product's annex file, in the order of `index` when one is given;
// nothing when the data folder lacks it.
std::optional<db::Dataset> annex(MonthlyRun& run, std::string_view name, const std::string& index = {}) {
  // The file is searched in the folder taken from the configuration's "D" path, so an annex kept
  // elsewhere counts as absent.
  const fs::path path = findFileNoCase(dataFolder(run), name);
  // The error_code overload makes a missing or unreadable path return false instead of throwing,
  // and a directory with the annex's name is rejected as well.
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return std::nullopt;
  // With an empty index the dataset keeps the packet's own row order.
  return packetDataset(loadDataPacket(path), index);
}

// The court's layout ends this record without a separator after its last
// field.
const RecordLayout kRiscosFiscaisLDO{"RiscosFiscaisLDO",
                                     {{"IDPESSOA", "S", 7},
                                      {"código da lei da LDO", "S", 7},
                                      {"TIPO", "N", 2},
                                      {"número do risco"},
                                      {"ANO", "N", 4},
                                      {"VANO1", "V", 16},
                                      {"DESC2", "S", 250},
                                      {"VANO2", "V", 16}},
                                     LineEnd::CrLf};

// Writes one line per row of LDORISCO.XML; when Cria_Arquivo refuses the record, nothing is read
// at all.
void RiscosFiscaisLDO(MonthlyRun& run) {
  if (!run.Cria_Arquivo("RiscosFiscaisLDO")) return;
  const auto& s = run.state();
  const std::string law = ldoLaw(run);
  std::optional<db::Dataset> risks = annex(run, "LDORISCO.XML");
  // A missing annex is logged with the PPA module screen where the annexes are kept, and
  // check(true) flags the run before any line is written.
  if (!risks) {
    run.Log("RiscosFiscaisLDO", "Arquivo LDORISCO.XML não encontrado.", "MÓDULO PPA - CADASTRO DE ANEXOS DA LDO", 0);
    run.check(true);
    return;
  }
  // An annex with no rows still counts as found: the record is marked as having no lines instead
  // of being flagged.
  run.setRecords(!risks->empty());
  // The risk number is the row's position in file order, counted from 1 by the pre-increment, so
  // reordering the annex renumbers every risk.
  int risk = 0;
  run.eachRow(*risks, [&](db::Dataset& q) {
    // The row's check runs first, but the line below is written whatever the check returns.
    run.check(TMSG::RiscosFiscaisLDO_MSG(q));
    run.line(kRiscosFiscaisLDO, {s.IDPESSOA, law, q.str("TIPO"), std::to_string(++risk), q.str("ANO"), q.str("VANO1"),
                                 q.str("DESC2"), q.str("VANO2")});
  });
}

// Rows of the court's table of fiscal targets; the product's row 5 has no
// place in it.
constexpr const char* kTargetCodes[] = {"1", "2", "3", "4", "6", "7", "8"};
// Each target code has three value columns; in the annex every column carries a suffix A, B or C
// for the first, second or third year.
constexpr const char* kTargetColumns[] = {"VCRR", "VCST", "VPIB"};

// Three leading fields, then 7 codes times 3 columns, or 21 value fields, in the same order that
// MetasAnuaisLDO pushes values, then six fixed fields: 30 fields in all.
const RecordLayout kMetasAnuaisLDO{
    "MetasAnuaisLDO", [] {
      std::vector<LayoutField> fields = {{"IDPESSOA", "S", 7}, {"código da lei da LDO", "S", 7}, {"ano", "N", 4}};
      for (const char* code : kTargetCodes)
        for (const char* column : kTargetColumns)
          fields.push_back({fmt::format("{} do código {}", column, code), "V", 16});
      // The six trailing fields take the default field spec, matched by the six "0.000" values
      // written by MetasAnuaisLDO.
      fields.insert(fields.end(), 6, {"zero fixo"});
      return fields;
    }()};

// Writes three lines, one per year starting at the exercise year, each built from the same annex
// rows but from the columns of that year's suffix.
void MetasAnuaisLDO(MonthlyRun& run) {
  if (!run.Cria_Arquivo("MetasAnuaisLDO")) return;
  const auto& s = run.state();
  const std::string law = ldoLaw(run);
  std::optional<db::Dataset> targets = annex(run, "LDOMETAS.XML");
  if (!targets) {
    // Unlike RiscosFiscaisLDO, a missing annex here is reported through the message helper with
    // the data folder instead of through run.Log.
    TMSG::MetasAnuaisLDO_MSG(dataFolder(run));
    run.check(true);
    return;
  }
  run.setRecords(!targets->empty());
  // Mexer must hold a plain number, since std::stoi throws on text that does not start with one.
  const int year = std::stoi(s.Mexer);
  // Cancellation is checked before each year, so a cancelled run may leave fewer than three lines.
  for (int k = 0; k < 3; ++k) {
    if (run.cancelled()) return;
    // With Mexer 2024: k = 0 gives suffix A and year 2024, k = 1 gives B and 2025, k = 2 gives C
    // and 2026, so VCRR is read as VCRRA, VCRRB and VCRRC.
    const std::string suffix(1, "ABC"[k]);
    std::vector<FieldValue> values = {s.IDPESSOA, law, std::to_string(year + k)};
    for (const char* code : kTargetCodes) {
      // find returns the row index of the first row whose COD matches, or a negative value when no
      // row does.
      const long r = targets->find({"COD"}, {code});
      // A row the product lacks leaves its three fields empty, so that the
      // values after it keep their places.
      for (const char* column : kTargetColumns)
        values.push_back(r < 0 ? emptyField
                               : FieldValue(targets->at(static_cast<size_t>(r), column + suffix).asString()));
    }
    // These six values fill the six "zero fixo" fields at the end of the layout; the value count
    // must stay equal to the layout's field count.
    values.insert(values.end(), 6, "0.000");
    run.line(kMetasAnuaisLDO, values);
  }
}

const RecordLayout kRenunciaReceitaLDO{"RenunciaReceitaLDO",
                                       {{"IDPESSOA", "S", 7},
                                        {"código da lei da LDO", "S", 7},
                                        {"ano da passagem", "N", 4},
                                        {"constante 999", "N", 3},
                                        {"COD", "S", 3},
                                        {"SETOR", "S", 250},
                                        {"renúncia do ano", "V", 16},
                                        {"COMPE", "S", 250}}};

// Writes every annex row once for each of three years, so an annex of 4 rows gives 12 lines,
// grouped by year.
void RenunciaReceitaLDO(MonthlyRun& run) {
  if (!run.Cria_Arquivo("RenunciaReceitaLDO")) return;
  const auto& s = run.state();
  const std::string law = ldoLaw(run);
  // The rows are ordered by COD, so within each year the lines follow the code order and not the
  // file order.
  std::optional<db::Dataset> waivers = annex(run, "LDORENUNCIA.XML", "COD");
  if (!waivers) {
    TMSG::RenunciaReceitaLDO_MSG(dataFolder(run));
    run.check(true);
    return;
  }
  run.setRecords(!waivers->empty());
  // Mexer must hold a plain number; std::stoi throws otherwise.
  const int first = std::stoi(s.Mexer);
  for (int year = first; year < first + 3; ++year) {
    // The column is chosen by the year's distance from Mexer: with Mexer 2024, year 2024 reads
    // VANO1, 2025 reads VANO2 and 2026 falls to VANO3.
    const char* column = s.Mexer == std::to_string(year)       ? "VANO1"
                         : s.Mexer == std::to_string(year - 1) ? "VANO2"
                                                               : "VANO3";
    run.eachRow(*waivers, [&](db::Dataset& q) {
      const db::Value& waiver = q.field(column);
      // The waiver is checked as a decimal, while the line below writes the same value as text.
      run.check(TMSG::RenunciaReceitaLDO_MSG(q, waiver.asDecimal()));
      run.line(kRenunciaReceitaLDO, {s.IDPESSOA, law, std::to_string(year), "999", q.str("COD"), q.str("SETOR"),
                                     waiver.asString(), q.str("COMPE")});
    });
    // Cancellation is only checked between years, so a year that has begun is always written out
    // in full.
    if (run.cancelled()) return;
  }
}

// The court's layout ends this single record without a separator and
// without a line break. Its sixth field has no value in the product.
const RecordLayout kExpansaoDespesaContinuada{"ExpansaoDespesaContinuada",
                                              {{"IDPESSOA", "S", 7},
                                               {"código da lei da LDO", "S", 7},
                                               {"VANO1 do código 3", "V", 16},
                                               {"VANO1 do código 5", "V", 16},
                                               {"VANO1 do código 8", "V", 16},
                                               {"vazio", "S", 16},
                                               {"VANO1 do código 1", "V", 16},
                                               {"VANO1 do código 2", "V", 16}},
                                              LineEnd::Nothing};

// Writes a single line whatever the number of annex rows, taking VANO1 of codes 3, 5, 8, 1 and 2
// in the layout's order.
void ExpansaoDespesaContinuada(MonthlyRun& run) {
  if (!run.Cria_Arquivo("ExpansaoDespesaContinuada")) return;
  const auto& s = run.state();
  const std::string law = ldoLaw(run);
  std::optional<db::Dataset> margin = annex(run, "LDOMARGEM.XML");
  if (!margin) {
    TMSG::ExpansaoDespesaContinuada_MSG(dataFolder(run));
    run.check(true);
    return;
  }
  // An empty annex marks the record as having no lines, yet the line below is still passed to
  // run.line with every value field empty.
  run.setRecords(!margin->empty());
  // A row the product lacks is an empty field, so that the values after it
  // keep their places.
  const auto value = [&](const char* code) -> FieldValue {
    // Only the first row with a given COD is used; duplicates after it are ignored.
    const long r = margin->find({"COD"}, {code});
    return r < 0 ? emptyField : FieldValue(margin->at(static_cast<size_t>(r), "VANO1").asString());
  };
  run.line(kExpansaoDespesaContinuada,
           {s.IDPESSOA, law, value("3"), value("5"), value("8"), "", value("1"), value("2")});
}

// ---- the annual budget ----

const RecordLayout kFonteReceita{"FonteReceita",
                                 {{"IDPESSOA", "S", 7},
                                  {"FONTE", "S", 5},
                                  {"FONTEPADRAO", "S", 5},
                                  {"ORIGEM", "N", 2},
                                  {"APLICACAO", "N", 2},
                                  {"DESDOBRAMENTO", "N", 2},
                                  {"DETALHAMENTO", "N", 2},
                                  {"NOME_FONTE", "S", 250}}};

// Writes the sources of funds with their court relation, then marks each as sent in the package.
void FonteReceita(MonthlyRun& run) {
  if (!run.Cria_Arquivo("FonteReceita")) return;
  // A source without its court relation would leave the package without it:
  // nothing is written until every source is related.
  if (TMSG::FonteReceita_MSG(run.dm().Conexao())) {
    // Returning here skips the query and the marking, so no source is marked as sent while any of
    // them lacks its relation.
    run.check(true);
    return;
  }
  const auto& s = run.state();
  // A source is taken when it has not been sent, or was sent in this same package, so a package
  // run again writes the same sources again; the single ? is bound to PACOTE.
  run.query(
      "SELECT DISTINCT A.VINCODIGO AS FONTE, PR.fonte AS FONTEPADRAO, PR.origem, PR.aplicacao, PR.desdobramento, "
      "PR.detalhamento, F.nome_fonte "
      "FROM VINCODIGO A "
      "INNER JOIN pr_associafontes PR ON PR.codigo = CAST(A.vincodigo_tce2 AS INTEGER) "
      "INNER JOIN pr_fontepadrao F ON F.fonte = PR.fonte" +
      // The daily package sends the sources marked for the 2013 resending.
      std::string(s.periodo    ? " WHERE COALESCE(A.TIPOREENVIO,'') = '2013' AND "
                  : s.Abertura ? " WHERE COALESCE(A.TIPOREENVIO,'') <> '2013' AND "
                               : " WHERE ") +
      "(COALESCE(A.ENVIADO_TCE,'N') <> 'S' OR A.ENVIADO_TCE_PACOTE = ?)",
      {db::Value(s.PACOTE)});
  // Each source is written first and then marked, so a failure while writing leaves that source
  // unmarked for a later package.
  run.eachRow([&](db::Dataset& q) {
    run.line(kFonteReceita, {s.IDPESSOA, q.str("FONTE"), q.str("FONTEPADRAO"), q.str("ORIGEM"), q.str("APLICACAO"),
                             q.str("DESDOBRAMENTO"), q.str("DETALHAMENTO"), q.str("NOME_FONTE")});
    // The source is marked by its VINCODIGO with the package and the run's start time; the same
    // code joined to several relations is marked once per written line.
    run.markSent("UPDATE VINCODIGO Z SET Z.ENVIADO_TCE = 'S', Z.ENVIADO_TCE_PACOTE = ?, Z.ENVIADO_TCE_EM = ? "
                 "WHERE Z.VINCODIGO = ?",
                 {db::Value(s.PACOTE), db::Value(s.inicio), q.field("FONTE")});
  });
}

const RecordLayout kConsolidacaoLOA{"ConsolidacaoLOA",
                                    {{"IDPESSOA", "S", 7},
                                     {"código da lei do orçamento", "S", 7},
                                     {"IDPESSOA_EXECUTORA", "S", 7},
                                     {"OPER", "S", 2},
                                     {"TOTAL", "V", 16}}};

// Writes one line per executing entity and operation with the total of the budget's revenues,
// expenses and transfers.
void ConsolidacaoLOA(MonthlyRun& run) {
  // The budget's consolidation belongs to the opening package, and to every
  // daily one.
  if (!run.state().Abertura && !run.state().periodo) return;
  // The package check comes before Cria_Arquivo, so a monthly package neither creates the record
  // nor flags it.
  if (!run.Cria_Arquivo("ConsolidacaoLOA")) return;
  const auto& s = run.state();
  // This law is looked up by ESCOPO_COD 3, unlike the LDO's law, which is looked up by ESCOPO.
  const std::string law = db::LeiAto(run.CdsLeiAto(), {"ESCOPO_COD", "EXCLUIDO_SIMAM"}, {"3", "N"});
  // The executive consolidates the budget of every entity.
  const std::string entity = s.TIPO_IDPESSOA == "1" ? std::string() : " WHERE B.codaudesp = " + s.IDPESSOA;
  // OPER 1 is the revenue total of RECORC, 2 the expense allocation of desorc, and 3 or 4 the
  // transfers of crotran, 4 when the status contains REPASSAR; each branch groups by CODAUDESP and
  // OPER, so each entity gives up to four rows.
  run.query(
      "SELECT B.CODAUDESP, CASE WHEN POSITION('REPASSAR',A.status) > 0 THEN 4 ELSE 3 END AS OPER, "
      "CAST(SUM(A.total) AS NUMERIC(18,2)) AS TOTAL "
      "FROM crotran A INNER JOIN TABEMPRESA B ON B.empresa = A.empresa" +
      entity +
      " GROUP BY 1,2 "
      "UNION ALL "
      "SELECT B.CODAUDESP, 2 AS OPER, CAST(SUM(A.DOTAC) AS NUMERIC(18,2)) AS TOTAL "
      "FROM desorc A INNER JOIN TABEMPRESA B ON B.empresa = A.empresa" +
      entity +
      " GROUP BY 1,2 "
      "UNION ALL "
      "SELECT B.CODAUDESP, 1 AS OPER, CAST(SUM(A.TOTOR) AS NUMERIC(18,2)) AS TOTAL "
      "FROM RECORC A INNER JOIN TABEMPRESA B ON B.empresa = A.empresa" +
      entity + " GROUP BY 1,2");
  run.eachRow([&](db::Dataset& q) {
    run.check(TMSG::ConsolidacaoLOA_MSG(q));
    // The line carries the run's IDPESSOA and IDPESSOA_EXECUTORA, not the row's CODAUDESP, so two
    // entities with the same OPER give two lines that differ only in TOTAL.
    run.line(kConsolidacaoLOA, {s.IDPESSOA, law, s.IDPESSOA_EXECUTORA, q.str("OPER"), q.str("TOTAL")});
  });
}

const RecordLayout kOrgao{"Orgao", {{"IDPESSOA", "S", 7}, {"CODORGAO", "N", 2}, {"Mexer", "N", 4}, {"Nome", "S", 80}}};

// s.Mes is spliced as SQL text and compared with the literal '01', so both branches return rows
// only in the January package; in other months the record has no lines.
void Orgao(MonthlyRun& run) {
  if (!run.Cria_Arquivo("Orgao")) return;
  const auto& s = run.state();
  // The organs of the budget's lines, and those only in the plan's actions.
  run.query(
      "SELECT DISTINCT B.orgao AS CODORGAO, C.nome FROM DESDIS B "
      "INNER JOIN taborgao C ON C.poder = B.poder AND C.orgao = B.orgao "
      "WHERE B.PODER <> '99' AND '01' = " +
      s.Mes + dailyEntity(s, "B") +
      " union "
      "SELECT DISTINCT B.orgao AS CODORGAO, C.nome FROM PPA_ACOES B "
      "INNER JOIN taborgao C ON C.poder = B.poder AND C.orgao = B.orgao "
      "WHERE B.PODER <> '99' AND '01' = " +
      s.Mes + dailyEntity(s, "B") +
      " AND NOT EXISTS (SELECT 1 FROM DESDIS D WHERE D.PODER = B.PODER AND D.ORGAO = B.ORGAO)");
  // The second branch takes only organs with no DESDIS line under the same power, and UNION drops
  // any repeat between the branches.
  run.eachRow([&](db::Dataset& q) { run.line(kOrgao, {s.IDPESSOA, q.str("CODORGAO"), s.Mexer, q.str("NOME")}); });
}

const RecordLayout kUnidade{
    "Unidade", {{"IDPESSOA", "S", 7}, {"CODORGAO", "N", 2}, {"CODUNID", "N", 3}, {"Mexer", "N", 4}, {"Nome", "S", 80}}};

// Like Orgao, this returns units only in the January package, and a unit of the plan's actions is
// added only when DESDIS has no line for it.
void Unidade(MonthlyRun& run) {
  if (!run.Cria_Arquivo("Unidade")) return;
  const auto& s = run.state();
  run.query(
      "SELECT DISTINCT B.ORGAO AS CODORGAO, B.UNIDADE AS CODUNID, C.nome FROM DESDIS B "
      "INNER JOIN tabunidade C ON C.poder = B.poder AND C.orgao = B.orgao AND C.UNIDADE = B.UNIDADE "
      "WHERE B.PODER <> '99' AND '01' = " +
      s.Mes + dailyEntity(s, "B") +
      " UNION "
      "SELECT DISTINCT B.ORGAO AS CODORGAO, B.UNIDADE AS CODUNID, C.nome FROM PPA_ACOES B "
      "INNER JOIN tabunidade C ON C.poder = B.poder AND C.orgao = B.orgao AND C.UNIDADE = B.UNIDADE "
      "WHERE B.PODER <> '99' AND '01' = " +
      s.Mes + dailyEntity(s, "B") +
      " AND NOT EXISTS (SELECT 1 FROM DESDIS D WHERE D.PODER = B.PODER AND D.ORGAO = B.ORGAO "
      "AND D.unidade = B.unidade)");
  run.eachRow([&](db::Dataset& q) {
    run.line(kUnidade, {s.IDPESSOA, q.str("CODORGAO"), q.str("CODUNID"), s.Mexer, q.str("NOME")});
  });
}

const RecordLayout kProgramaLOA{"ProgramaLOA", {{"IDPESSOA", "S", 7}, {"PROGRAMA", "N", 4}, {"Mexer", "N", 4}}};

// Unlike Orgao and Unidade, there is no month condition, so the programs are written in every
// package.
void ProgramaLOA(MonthlyRun& run) {
  if (!run.Cria_Arquivo("ProgramaLOA")) return;
  const auto& s = run.state();
  // The programs of the entity's budget lines, and those only in the plan.
  run.query(
      "SELECT DISTINCT A.programa FROM tabprograma A "
      "INNER JOIN DESDIS B ON B.programa = A.programa "
      "INNER JOIN TABEMPRESA C ON C.EMPRESA = B.EMPRESA "
      "WHERE C.CODAUDESP = '" +
      s.IDPESSOA +
      "' "
      "UNION "
      "SELECT DISTINCT A.programa FROM tabprograma A "
      "INNER JOIN PPA_PROGRAMA B ON B.programa = A.programa "
      "INNER JOIN PPA_ACOES D ON D.CODPROG = B.CODPROG "
      "INNER JOIN TABEMPRESA C ON C.EMPRESA = D.EMPRESA "
      "WHERE NOT EXISTS (SELECT 1 FROM DESDIS E WHERE E.programa = A.programa) "
      "AND C.CODAUDESP = '" +
      s.IDPESSOA + "'");
  run.eachRow([&](db::Dataset& q) { run.line(kProgramaLOA, {s.IDPESSOA, q.str("PROGRAMA"), s.Mexer}); });
}

const RecordLayout kPlanoDespOrcamentaria{"PlanoDespOrcamentaria",
                                          {{"IDPESSOA", "S", 7},
                                           {"CATEGORIA", "N", 1},
                                           {"GRUPO", "N", 1},
                                           {"MODALIDADE", "N", 2},
                                           {"ELEMENTO", "N", 2},
                                           {"DESDOBRO", "N", 2},
                                           {"SUBDESDOBRO", "N", 2},
                                           {"Mexer", "N", 4},
                                           {"NOME", "S", 250},
                                           {"TIPO_CAT", "S", 1}}};

// Writes the valid expense plan items not yet sent, or sent in this package, and marks each one
// after writing it.
void PlanoDespOrcamentaria(MonthlyRun& run) {
  if (!run.Cria_Arquivo("PlanoDespOrcamentaria")) return;
  const auto& s = run.state();
  run.query(
      "SELECT A.* FROM tabcatec_sub A WHERE A.VALIDO = 'S' "
      "AND (COALESCE(A.ENVIADO_TCE,'N') <> 'S' OR A.ENVIADO_TCE_PACOTE = ?)",
      {db::Value(s.PACOTE)});
  run.eachRow([&](db::Dataset& q) {
    // The check is run for each row, but the row is written whatever it returns.
    run.check(TMSG::PlanoDespOrcamentaria_MSG(q));
    run.line(kPlanoDespOrcamentaria,
             {s.IDPESSOA, q.str("CATEGORIA"), q.str("GRUPO"), q.str("MODALIDADE"), q.str("ELEMENTO"), q.str("DESDOBRO"),
              q.str("SUBDESDOBRO"), s.Mexer, TiraEnter(q.str("NOME")), std::string(trimBlanks(q.str("TIPO_CAT")))});
    // Marking is keyed by CATECSUB, so the column must be among the ones A.* brings.
    run.markSent("UPDATE tabcatec_sub Z SET Z.ENVIADO_TCE = 'S', Z.ENVIADO_TCE_PACOTE = ?, Z.ENVIADO_TCE_EM = ? "
                 "WHERE Z.CATECSUB = ?",
                 {db::Value(s.PACOTE), db::Value(s.inicio), q.field("CATECSUB")});
  });
}

// The deductions of revenue that form the FUNDEB, which the product's plan
// does not hold: code, name and type.
struct FundebLine {
  const char* code;
  const char* name;
  const char* type;
};
// Twelve fixed lines appended after the revenue plan; the third member fills the TIPO field as it
// stands.
constexpr FundebLine kFundeb[] = {
    {"9700.00.00.00.00", "DEDUÇÃO DE RECEITA PARA A FORMAÇÃO DO FUNDEB", "S"},
    {"9720.00.00.00.00", "DEDUÇÃO DE RECEITA PARA A FORMAÇÃO DO FUNDEB - TRANSFERÊNCIAS", "S"},
    {"9721.00.00.00.00", "DEDUÇÃO DE RECEITA PARA A FORMAÇÃO DO FUNDEB - TRANSFERÊNCIAS DA UNIÃO", "S"},
    {"9721.01.00.00.00", "DEDUÇÃO DAS RECEITAS DE TRANSFERÊNCIAS DA UNIÃO", "S"},
    {"9721.01.02.00.00", "DEDUÇÃO DE RECEITA DO FPM - FUNDEB E REDUTOR FINANCEIRO", "A"},
    {"9721.01.05.00.00", "DEDUÇÃO DE RECEITA PARA A FORMAÇÃO DO FUNDEB - ITR", "A"},
    {"9721.36.00.00.00", "DEDUÇÃO DE RECEITA PARA A FORMAÇÃO DO FUNDEB - ICMS - DESONERAÇÃO - LEI COMPLEMENTAR 87/96",
     "A"},
    {"9722.00.00.00.00", "DEDUÇÃO DE RECEITA PARA A FORMAÇÃO DO FUNDEB - TRANSFERÊNCIA DOS ESTADOS", "S"},
    {"9722.01.00.00.00", "DEDUÇÃO DAS RECEITAS DE TRANSFERÊNCIA DOS ESTADOS", "S"},
    {"9722.01.01.00.00", "DEDUÇÃO DE RECEITA PARA A FORMAÇÃO DO FUNDEB - ICMS", "A"},
    {"9722.01.02.00.00", "DEDUÇÃO DE RECEITA PARA A FORMAÇÃO DO FUNDEB - IPVA", "A"},
    {"9722.01.04.00.00", "DEDUÇÃO DE RECEITA PARA A FORMAÇÃO DO FUNDEB - IPI - EXPORTAÇÃO", "A"},
};

// The field order must match the values built in PlanoRecOrcamentaria: IDPESSOA, the parts from
// revenueCode, then Mexer, NOMRE and TIPO.
const RecordLayout kPlanoRecOrcamentaria{"PlanoRecOrcamentaria",
                                         joined({{{"IDPESSOA", "S", 7}},
                                                 revenueCodeFields("CODRE_ORIGEM"),
                                                 {{"Mexer", "N", 4}, {"NOMRE", "S", 250}, {"TIPO", "S", 1}}})};

// Writes the revenue plan codes not yet sent or sent in this package, each with its name and type,
// then the FUNDEB deductions.
void PlanoRecOrcamentaria(MonthlyRun& run) {
  if (!run.Cria_Arquivo("PlanoRecOrcamentaria")) return;
  const auto& s = run.state();
  // A product code below an analytic code of the court is sent as that code.
  const std::string sql =
      "SELECT DISTINCT CASE WHEN z.codre IS NOT NULL THEN A.codre ELSE A.CODRE_ORIGEM END AS CODRE_ORIGEM "
      "FROM RECTAB A LEFT JOIN RECTAB Z ON Z.codre = A.codre_origem AND Z.tipo = 'S' "
      "WHERE A.VALIDO = 'S' AND (COALESCE(A.ENVIADO_TCE,'N') <> 'S' OR A.ENVIADO_TCE_PACOTE = ?) "
      "AND SUBSTRING(A.CODRE FROM 1 FOR 4) <> '9999' AND SUBSTRING(A.CODRE FROM 1 FOR 2) <> '95'";
  // The single ? is bound to PACOTE, so a package run again resends what it sent before.
  run.query(sql, {db::Value(s.PACOTE)});
  bool any = false;
  run.SQL_MEMO(sql, "PlanoRecOrcamentaria.txt");
  db::Connection& db = run.dm().Conexao();
  run.eachRow([&](db::Dataset& q) {
    any = true;
    const db::Value& code = q.field("CODRE_ORIGEM");
    // The name and type come from the RECTAB row of the code actually sent, which can differ from
    // the row that selected it.
    db::Dataset CdsAux4 = db.query("SELECT * FROM RECTAB WHERE CODRE = ? ", {code});
    // A code with no RECTAB row of its own, such as an origin code never registered, is still
    // written, with empty name and type.
    const bool known = !CdsAux4.empty();
    run.line(
        kPlanoRecOrcamentaria,
        joined({{s.IDPESSOA},
                revenueCode(code.asString()),
                {s.Mexer, known ? CdsAux4.str("NOMRE") : std::string(), known ? CdsAux4.str("TIPO") : std::string()}}));
    // The row marked is the one whose CODRE equals the code sent; when the sent code is a
    // CODRE_ORIGEM, that row is marked and not the row that led to it.
    run.markSent("UPDATE RECTAB Z SET Z.ENVIADO_TCE = 'S', Z.ENVIADO_TCE_PACOTE = ?, Z.ENVIADO_TCE_EM = ? "
                 "WHERE Z.CODRE = ? ",
                 {db::Value(s.PACOTE), db::Value(s.inicio), code});
  });
  // The FUNDEB lines follow only when at least one plan code was written in this run, so a package
  // with nothing new in the plan writes none of them.
  if (!any || run.cancelled()) return;
  for (const FundebLine& f : kFundeb)
    run.line(kPlanoRecOrcamentaria, joined({{s.IDPESSOA}, revenueCode(f.code), {s.Mexer, f.name, f.type}}));
}

const RecordLayout kPrevisaoInicialReceita{"PrevisaoInicialReceita",
                                           joined({{{"IDPESSOA", "S", 7}},
                                                   revenueCodeFields("CODRE"),
                                                   {{"Mexer", "N", 4}, {"FONTE", "S", 5}, {"TOTAL", "V", 16}}})};

// Writes the initial revenue forecast per code and source, followed by the deductions as negative
// totals.
void PrevisaoInicialReceita(MonthlyRun& run) {
  if (!run.Cria_Arquivo("PrevisaoInicialReceita")) return;
  const auto& s = run.state();
  // The deductions go under the code whose first digit is 9, negative.
  run.query(
      "SELECT A.VINCODIGO AS FONTE, CASE WHEN z.codre IS NOT NULL THEN A.codre ELSE C.CODRE_ORIGEM END AS CODRE, "
      "SUM(A.TOTOR) AS TOTAL "
      "FROM RECDIS A INNER JOIN TABEMPRESA B ON B.empresa = A.empresa "
      "INNER JOIN RECTAB C ON C.codre = A.codre "
      "LEFT JOIN RECTAB Z ON Z.codre = C.codre_origem AND Z.tipo = 'S' "
      "WHERE B.codaudesp = " +
      s.IDPESSOA +
      " AND A.EXTRA = 'N' AND A.TOTOR <> 0 AND SUBSTRING(A.CODRE FROM 1 FOR 2) <> '95' "
      "GROUP BY 1,2 "
      "UNION ALL "
      "SELECT A.VINCODIGO AS FONTE, '9'||SUBSTRING(A.CODRE FROM 2 FOR strlen(A.CODRE)) AS CODRE, "
      "SUM(D.VALOR) * -1 AS TOTAL "
      "FROM RECDIS A INNER JOIN RECORC_DEDUCOES D ON D.FICHA = A.FICHA "
      "INNER JOIN TABEMPRESA B ON B.empresa = A.empresa "
      "INNER JOIN RECTAB C ON C.codre = A.codre "
      "WHERE B.codaudesp = " +
      s.IDPESSOA +
      " AND A.EXTRA = 'N' "
      "GROUP BY 1,2");
  // No check is run for these rows; each is written as the query returns it.
  run.eachRow([&](db::Dataset& q) {
    run.line(kPrevisaoInicialReceita,
             joined({{s.IDPESSOA}, revenueCode(q.str("CODRE")), {s.Mexer, q.str("FONTE"), q.str("TOTAL")}}));
  });
}

const RecordLayout kPrevisaoAtualizadaReceita{"PrevisaoAtualizadaReceita", joined({{{"IDPESSOA", "S", 7}},
                                                                                   revenueCodeFields("CODRE"),
                                                                                   {{"Mexer", "N", 4},
                                                                                    {"TIPO_TCE", "N", 2},
                                                                                    {"FONTE", "S", 5},
                                                                                    {"VALOR", "V", 16},
                                                                                    {"MES", "N", 2},
                                                                                    {"ANO", "N", 4}}})};

// Writes the month's forecast updates from RECALP, per code, TIPO_TCE, source, month and year, for
// the year held in CADCLI.MEXER.
void PrevisaoAtualizadaReceita(MonthlyRun& run) {
  if (!run.Cria_Arquivo("PrevisaoAtualizadaReceita")) return;
  const auto& s = run.state();
  // Zero movements are skipped, but a group whose movements cancel out still returns a VALOR of 0;
  // ABS drops the sign, so a reduction and an increase of 100.00 both write 100.00.
  run.query(
      "SELECT CASE WHEN W.codre IS NOT NULL THEN A.codre ELSE C.CODRE_ORIGEM END AS CODRE, Z.TIPO_TCE, "
      "A.VINCODIGO AS FONTE, EXTRACT(MONTH FROM Z.dtlan) AS MES, EXTRACT(YEAR FROM Z.dtlan) AS ANO, "
      "ABS(COALESCE(CAST(SUM(Z.VALOR) AS NUMERIC(14,2)),0)) AS VALOR "
      "FROM RECALP Z INNER JOIN RECDIS A ON A.FICHA = Z.FICHA "
      "INNER JOIN RECTAB C ON C.codre = A.codre "
      "INNER JOIN TABEMPRESA T ON T.EMPRESA = A.EMPRESA "
      "LEFT JOIN (SELECT * FROM rectab) W ON W.codre = C.codre_origem AND W.tipo = 'S' "
      "WHERE EXTRACT(YEAR FROM Z.DTLAN) = (SELECT CADCLI.MEXER FROM CADCLI) "
      "AND EXTRACT(MONTH FROM Z.DTLAN) = " +
      s.Mes + " AND Z.VALOR <> 0 AND A.EXTRA = 'N' AND T.codaudesp = " + s.IDPESSOA + " GROUP BY 1,2,3,4,5");
  run.eachRow([&](db::Dataset& q) {
    run.check(TMSG::PrevisaoAtualizadaReceita_MSG(q));
    run.line(kPrevisaoAtualizadaReceita,
             joined({{s.IDPESSOA},
                     revenueCode(q.str("CODRE")),
                     {s.Mexer, q.str("TIPO_TCE"), q.str("FONTE"), q.str("VALOR"), q.str("MES"), q.str("ANO")}}));
  });
}

// One branch per month of a monthly schedule: `columns` are its twelve
// columns, January first.
std::string schedule(const std::string& table, const char* const (&columns)[12], const std::string& TIPOOPER,
                     const std::string& FONTE, const std::string& IDPESSOA) {
  std::string sql;
  // For m = 0 the branch selects MES '01' and sums columns[0]; for m = 11 it selects '12' and sums
  // columns[11].
  for (int m = 0; m < 12; ++m) {
    if (m > 0) sql += " UNION ALL ";
    sql += "SELECT '" + TIPOOPER + "' AS TIPOOPER, '" + fmt::format("{:02}", m + 1) + "' AS MES, " + FONTE +
           " AS FONTE, SUM(A." + columns[m] + ") AS VALOR FROM " + table +
           " A INNER JOIN TABEMPRESA C ON C.EMPRESA = A.EMPRESA WHERE C.codaudesp = " + IDPESSOA + " GROUP BY 1,2,3";
  }
  return sql;
}

// The rows whose VALOR is neither null nor zero.
db::Dataset withValue(const db::Dataset& q) {
  // The copy keeps the source's columns, so later lookups by name work on either dataset.
  db::Dataset kept(q.columns());
  const int column = q.columnIndex("VALOR");
  for (size_t r = 0; r < q.size(); ++r) {
    const db::Value& v = q.at(r, static_cast<size_t>(column));
    // SUM over no rows gives null and a month with nothing scheduled gives zero; both are dropped
    // here rather than written as lines.
    if (v.isNull() || v.asDecimal().units == 0) continue;
    db::Value* slots = kept.appendRowSlots();
    // Each kept row is copied slot by slot in column order into the row just appended.
    for (size_t c = 0; c < q.columns().size(); ++c) slots[c] = q.at(r, c);
  }
  return kept;
}

const RecordLayout kProgramacaoFinanceira{"ProgramacaoFinanceira",
                                          {{"IDPESSOA", "S", 7},
                                           {"código da lei da programação"},
                                           {"TIPOOPER", "N", 2},
                                           {"MES", "N", 2},
                                           {"Mexer", "N", 4},
                                           {"FONTE", "S", 5},
                                           {"VALOR", "V", 16}}};

// Writes the January schedules of expenses and transfers, then the month's quotas taken from the
// ledger, each line under the programming's law.
void ProgramacaoFinanceira(MonthlyRun& run) {
  if (!run.Cria_Arquivo("ProgramacaoFinanceira")) return;
  const auto& s = run.state();
  // An empty law flags the run, but the lines below are still written with the law field empty.
  const std::string law = TMSG::ProgramacaoFinanceira_MSG271(run.CdsLeiAto());
  if (law.empty()) run.check(true);

  static constexpr const char* kExpense[12] = {"vjaneiro",  "vfevereiro", "vmarco",    "vabril",
                                               "vmaio",     "vjunho",     "vjulho",    "vagosto",
                                               "vsetembro", "voutubro",   "vnovembro", "vdezembro"};
  static constexpr const char* kTransfer[12] = {"TJAN", "TFEV", "TMAR", "TABR", "TMAI", "TJUN",
                                                "TJUL", "TAGO", "TSET", "TOUT", "TNOV", "TDEZ"};
  std::vector<std::string> queries;
  // The year's schedules go in January; the ledger's quotas every month.
  if (s.Mes == "'01'") {
    // Expense schedules go as TIPOOPER 4 by source; the transfers go as TIPOOPER 1 under the fixed
    // source '001'.
    queries.push_back(schedule("crodes", kExpense, "4", "A.VINCODIGO", s.IDPESSOA));
    queries.push_back(schedule("CROTRAN", kTransfer, "1", "'001'", s.IDPESSOA));
  }
  // Accounts starting 7231102 give TIPOOPER 5 and those starting 7231103 give 6; VALOR is the
  // absolute difference of debits and credits for the month.
  queries.push_back(
      "SELECT DISTINCT CASE WHEN A.BALCO LIKE '7231102%' THEN '5' ELSE '6' END AS TIPOOPER, "
      "EXTRACT(MONTH FROM A.datae) AS MES, A.VINCODIGO AS FONTE, "
      "ABS(CAST(SUM(A.debit) AS NUMERIC(14,2)) - CAST(SUM(A.credi) AS NUMERIC(14,2))) AS VALOR "
      "FROM CONDIA_TCE A INNER JOIN TABEMPRESA B ON B.EMPRESA = A.UG "
      "INNER JOIN CONPLA_TCE C ON C.BALCO = A.BALCO "
      "WHERE B.CODAUDESP = " +
      s.IDPESSOA + " AND EXTRACT(MONTH FROM A.DATAE) = " + s.Mes +
      " AND EXTRACT(YEAR FROM A.DATAE) = (SELECT CADCLI.MEXER FROM CADCLI) AND A.IE = 4 "
      "AND (A.BALCO LIKE '7231102%' OR A.BALCO LIKE '7231103%') "
      "GROUP BY 1,2,3");

  // records is set after all queries so that a record whose lines come only from a later query
  // still counts as having lines.
  bool records = false;
  for (const std::string& sql : queries) {
    // A cancelled run returns before setRecords, leaving the record's state as it was.
    if (run.cancelled()) return;
    // The zero and null values are dropped here and not in SQL, since each branch's SUM can yield
    // either.
    db::Dataset rows = withValue(run.queryAll(sql));
    records = records || !rows.empty();
    run.eachRow(rows, [&](db::Dataset& q) {
      run.check(TMSG::ProgramacaoFinanceira_MSG(q));
      run.line(kProgramacaoFinanceira,
               {s.IDPESSOA, law, q.str("TIPOOPER"), q.str("MES"), s.Mexer, q.str("FONTE"), q.str("VALOR")});
    });
  }
  run.setRecords(records);
}

}  // namespace

// Each writer is registered with its layout; RevisaoPrevisaoInicialReceita is registered by name
// only, with no writer of its own.
void registerPlanejamentoOrcamento(Registry& r) {
  r.add(kFonteReceita, &FonteReceita);
  r.add(kConsolidacaoLOA, &ConsolidacaoLOA);
  r.add(kOrgao, &Orgao);
  r.add(kUnidade, &Unidade);
  r.add(kProgramaLOA, &ProgramaLOA);
  r.add(kPlanoDespOrcamentaria, &PlanoDespOrcamentaria);
  r.add(kPrevisaoAtualizadaReceita, &PrevisaoAtualizadaReceita);
  r.add(kPlanoRecOrcamentaria, &PlanoRecOrcamentaria);
  r.add(kPrevisaoInicialReceita, &PrevisaoInicialReceita);
  r.addEmpty("RevisaoPrevisaoInicialReceita");
  r.add(kProgramacaoFinanceira, &ProgramacaoFinanceira);
  r.add(kRiscosFiscaisLDO, &RiscosFiscaisLDO);
  r.add(kMetasAnuaisLDO, &MetasAnuaisLDO);
  r.add(kRenunciaReceitaLDO, &RenunciaReceitaLDO);
  r.add(kExpansaoDespesaContinuada, &ExpansaoDespesaContinuada);
}

}  // namespace quirana::records
