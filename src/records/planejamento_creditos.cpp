// The Planejamento files of the expense budget and its changes (initial
// appropriation, its updates, budget alterations by decree and their acts,
// the laws and rules of additional credits) and of the plan's correlations,
// its December appraisal and its revenue projection.
#include <fmt/format.h>

#include <optional>
#include <string>

#include "common/text.hpp"
#include "database/lei_ato.hpp"
#include "generator/monthly_run.hpp"
#include "records/procurement_sql.hpp"
#include "records/writers.hpp"
#include "validation/checks_creditos.hpp"

namespace quirana::records {
namespace {

using generator::FieldValue;
using generator::MonthlyRun;

// Resource type, credit type and value of the alteration queries (B the
// allocation change, C the allocation). `creditCondition` is how the
// file tests a supplementation by resource ("<> 0" or "> 0").
constexpr const char* kTipoRecurso = "CASE WHEN B.IE > 5 THEN 1 ELSE B.IE END";
// Chooses the credit type in order. A value of resource type above 5 that meets creditCondition
// gives 3; an allocation with no initial appropriation then gives 2 for credit 'ES' and 6 for
// 'EX'; anything else gives 1. Under "> 0", a negative change of resource type 7 is not 3 and
// falls through to the later tests. The same text goes into SELECT and GROUP BY, so both must come
// from one call.
std::string tipoCredito(const char* creditCondition) {
  return std::string("CASE WHEN B.IE > 5 AND B.VALOR ") + creditCondition +
         " THEN 3 WHEN C.DOTAC = 0 AND C.CREDITO = 'ES' THEN 2 WHEN C.DOTAC = 0 AND C.CREDITO = 'EX' THEN 6 ELSE 1 END";
}
// The absolute total of each group, with NULL changes counting as 0, so the written value never
// has a sign. kTipoRecurso writes every resource type above 5 as 1: 7 becomes 1, while 3 stays 3.
constexpr const char* kValor = "ABS(SUM(COALESCE(B.VALOR,0)))";

std::string planAct(MonthlyRun& run, const db::Dataset& q) {
  // Looks up the plan law act through db::kLeiAtoIndex with the row's CODLEI, the PPA_CADASTRO
  // table and "N", and returns the lookup's default column.
  return db::LeiAto(run.CdsLeiAto(), db::kLeiAtoIndex, {q.str("CODLEI"), "PPA_CADASTRO", "N"});
}

std::string budgetLawAct(MonthlyRun& run, const std::string& result = "CODIGO") {
  // The act whose table is PARAMORC and that is not excluded. `result` picks the returned column:
  // CODIGO unless the caller asks for another, as AlteracaoOrcamentaria does with QORN_LEIATO.
  return db::LeiAto(run.CdsLeiAto(), {"TB", "EXCLUIDO_SIMAM"}, {"PARAMORC", "N"}, result);
}

std::string decreeAct(MonthlyRun& run, const db::Dataset& q) {
  // The decree's act, keyed by the row's DECRETO in CADDECRETO with TIPO_COD 3 and not excluded.
  return db::LeiAto(run.CdsLeiAto(), {"QORN_CODIGO", "TB", "TIPO_COD", "EXCLUIDO_SIMAM"},
                           {q.str("DECRETO"), "CADDECRETO", "3", "N"});
}

// The daily package leaves out the allocations whose fund code is not in
// the register of fund codes.
std::string knownFund(const generator::RunState& s) {
  // periodo marks the daily package. The EXISTS reads C.VINCODIGO, so the enclosing query must
  // alias the allocation as C. The monthly package gets an empty string.
  return s.periodo ? " AND EXISTS (SELECT 1 FROM VINCODIGO V WHERE V.VINCODIGO = C.VINCODIGO)" : "";
}

// The allocation's entity, not a deleted or extra-budget one, with an
// initial appropriation.
std::string appropriationCondition(const generator::RunState& s) {
  // IDPESSOA is quoted as a string literal. B and C must be the caller's entity and allocation
  // aliases.
  return "C.EXTRA = 'N' AND C.DOTAC <> 0 AND B.CODAUDESP = '" + s.IDPESSOA + "'";
}

constexpr const char* kAppropriationColumns =
    "B.CODAUDESP AS IDPESSOA, C.UNIDADE, C.ORGAO, C.FUNCAO, C.SUBFUNCAO, C.PROGRAMA, C.PROJATIV, "
    "C.VINCODIGO AS FONTE, C.CATEGORIA, C.GRUPO, C.MODALIDADE, C.ELEMENTO, '00' AS DESDOBRO, '00' AS DETALHE";
// Must hold every non-constant column of kAppropriationColumns, or the grouped query fails.
constexpr const char* kAppropriationGroup =
    "B.CODAUDESP, C.UNIDADE, C.ORGAO, C.FUNCAO, C.SUBFUNCAO, C.PROGRAMA, C.PROJATIV, C.VINCODIGO, C.CATEGORIA, "
    "C.GRUPO, C.MODALIDADE, C.ELEMENTO, C.DESDOBRO";

// Fields 1 to 8 of the appropriation lines: entity, expense category and year.
const std::vector<LayoutField> kAppropriationHead = {
    {"IDPESSOA", "S", 7}, {"CATEGORIA", "N", 1}, {"GRUPO", "N", 1},   {"MODALIDADE", "N", 2},
    {"ELEMENTO", "N", 2}, {"DESDOBRO", "N", 2},  {"DETALHE", "N", 2}, {"Mexer", "N", 4}};

std::vector<FieldValue> appropriationHead(const generator::RunState& s, const db::Dataset& q) {
  // Eight values in the order of kAppropriationHead; the year comes from the run, not from a
  // column.
  return {s.IDPESSOA,        q.str("CATEGORIA"), q.str("GRUPO"),   q.str("MODALIDADE"),
          q.str("ELEMENTO"), q.str("DESDOBRO"),  q.str("DETALHE"), s.Mexer};
}

// The allocation's organ, unit and functional classification, its source
// and the amount.
const std::vector<LayoutField> kAppropriationTail = {{"ORGAO", "N", 2},     {"UNIDADE", "N", 3},  {"FUNCAO", "N", 2},
                                                     {"SUBFUNCAO", "N", 3}, {"PROGRAMA", "N", 4}, {"PROJATIV", "N", 4},
                                                     {"FONTE", "S", 5},     {"DOTAC", "V", 16}};

std::vector<FieldValue> appropriationTail(const db::Dataset& q) {
  // Eight values matching kAppropriationTail. DOTAC is the total the query computed.
  return {q.str("ORGAO"),    q.str("UNIDADE"),  q.str("FUNCAO"), q.str("SUBFUNCAO"),
          q.str("PROGRAMA"), q.str("PROJATIV"), q.str("FONTE"),  q.str("DOTAC")};
}

const RecordLayout kPrevisaoInicialDespesa{"PrevisaoInicialDespesa",
                                           joined({kAppropriationHead, {{"constante 1"}}, kAppropriationTail})};

void PrevisaoInicialDespesa(MonthlyRun& run) {
  if (!run.Cria_Arquivo("PrevisaoInicialDespesa")) return;
  const auto& s = run.state();
  // GROUP BY merges the allocations that share a classification into one line with their summed
  // initial appropriation.
  run.query(std::string("SELECT DISTINCT ") + kAppropriationColumns +
            ", SUM(C.DOTAC) AS DOTAC "
            "FROM DESDIS C INNER JOIN TABEMPRESA B ON B.EMPRESA = C.EMPRESA "
            "WHERE " +
            appropriationCondition(s) + knownFund(s) + " GROUP BY " + kAppropriationGroup);
  run.eachRow([&](db::Dataset& q) {
    // The check receives the run's entity type along with each row.
    run.check(TMSG::PrevisaoInicialDespesa_MSG(q, s.TIPO_IDPESSOA));
    run.line(kPrevisaoInicialDespesa, joined({appropriationHead(s, q), {"1"}, appropriationTail(q)}));
  });
}

const RecordLayout kAtualizacaoPrevisaoDespesa{"AtualizacaoPrevisaoDespesa",
                                               joined({kAppropriationHead,
                                                       {{"constante 5"}, {"constante 1"}},
                                                       kAppropriationTail,
                                                       {{"MESLANC", "N", 2}, {"ANOLANC", "N", 4}}})};

void AtualizacaoPrevisaoDespesa(MonthlyRun& run) {
  if (!run.Cria_Arquivo("AtualizacaoPrevisaoDespesa")) return;
  const auto& s = run.state();
  // Sums per classification and per month and year of the change date, within the run's period;
  // inPeriod's parameters are bound through periodParams. DOTAC adds the total of the changes to
  // the appropriation summed over the same joined rows.
  run.query(std::string("SELECT DISTINCT ") + kAppropriationColumns +
            ", EXTRACT(MONTH FROM D.DTLAN) AS MESLANC, EXTRACT(YEAR FROM D.DTLAN) AS ANOLANC, C.CATEC, "
            "(SUM(C.DOTAC) + SUM(D.VALOR)) AS DOTAC "
            "FROM DESALD D INNER JOIN DESDIS C ON C.FICHA = D.FICHA INNER JOIN TABEMPRESA B ON B.EMPRESA = C.EMPRESA "
            "WHERE " +
            appropriationCondition(s) + knownFund(s) + " AND " + inPeriod(s, "D.DTLAN") + " GROUP BY " +
                kAppropriationGroup + ", EXTRACT(MONTH FROM D.DTLAN), EXTRACT(YEAR FROM D.DTLAN), C.CATEC",
            periodParams(s));
  run.eachRow([&](db::Dataset& q) {
    // The constants 5 and 1 sit between head and tail, and the change's month and year end the
    // line.
    run.line(kAtualizacaoPrevisaoDespesa,
             joined({appropriationHead(s, q), {"5", "1"}, appropriationTail(q), {q.str("MESLANC"), q.str("ANOLANC")}}));
  });
}

// The limit control of an alteration: the authorisation rule that exempts it
// from the limit of the budget law, in four digits.
std::string limitRuleCode(std::string_view code) {
  const std::optional<int64_t> value = parseInteger(code);
  // A code that parseInteger reads is padded with zeros to four digits, so "12" becomes "0012".
  // Any other code is only trimmed, so " AB " becomes "AB".
  return value ? fmt::format("{:04}", *value) : std::string(trimBlanks(code));
}

const RecordLayout kAlteracaoOrcamentaria{"AlteracaoOrcamentaria",
                                          {{"IDPESSOA", "S", 7},
                                           {"código do decreto", "S", 7},
                                           {"TIPOCREDITO", "S", 2},
                                           {"TIPORECURSO", "S", 2},
                                           {"TIPOALT", "S", 2},
                                           {"ORGAO", "N", 2},
                                           {"UNIDADE", "N", 3},
                                           {"FUNCAO", "N", 2},
                                           {"SUBFUNCAO", "N", 3},
                                           {"PROGRAMA", "N", 4},
                                           {"PROJATIV", "N", 4},
                                           {"Mexer", "N", 4},
                                           {"CATEGORIA", "N", 1},
                                           {"GRUPO", "N", 1},
                                           {"MODALIDADE", "N", 2},
                                           {"ELEMENTO", "N", 2},
                                           {"DESDOBRO", "N", 2},
                                           {"DETALHE", "N", 2},
                                           {"Mexer", "N", 4},
                                           {"FONTE", "S", 5},
                                           {"vazio"},
                                           {"TipoOperacaoCreditoAdicional", "N", 2},
                                           {"VALOR", "V", 16},
                                           {"controle de limite"}}};

void AlteracaoOrcamentaria(MonthlyRun& run) {
  if (!run.Cria_Arquivo("AlteracaoOrcamentaria")) return;
  const auto& s = run.state();
  // The trimmed QORN_LEIATO of the budget law's act. When it is empty no row matches below, and
  // every limit-control field stays empty.
  const std::string budgetLaw(trimBlanks(budgetLawAct(run, "QORN_LEIATO")));
  // Reopened credits give 3 for resource type up to 5 and 2 above it; any credit not reopened
  // gives 1.
  const std::string tipoOperacao =
      "CASE WHEN C.REABERTURA = 'S' AND B.IE <= 5 THEN 3 WHEN C.REABERTURA = 'S' AND B.IE > 5 THEN 2 ELSE 1 END";
  // "<> 0" makes every non-zero change of resource type above 5 credit type 3, decreases included.
  const std::string credito = tipoCredito("<> 0");
  // GROUP BY splits on the sign of each change row, while SELECT tests the sign of the group's
  // sum, so each group holds changes of one sign. +100 and -30 on one allocation give one line
  // with TIPOALT 1 and 100 and another with TIPOALT 2 and 30. EXCECAO_JUST is 'NC' when no
  // authorisation rule matches, and the left joins keep changes without a justification.
  run.query("SELECT DISTINCT D.LEI, D.DECRETO, " + std::string(kTipoRecurso) + " AS TIPORECURSO, " + credito +
            " AS TIPOCREDITO, CASE WHEN SUM(COALESCE(B.VALOR,0)) < 0 THEN 2 ELSE 1 END AS TIPOALT, "
            "C.ORGAO, C.UNIDADE, C.FUNCAO, C.SUBFUNCAO, C.PROGRAMA, C.PROJATIV, C.CATEGORIA, C.GRUPO, C.MODALIDADE, "
            "C.ELEMENTO, '00' AS DESDOBRO, '00' AS DETALHE, C.VINCODIGO AS FONTE, E.EXCLULIM, "
            "COALESCE(F.CODIGO,'NC') AS EXCECAO_JUST, " +
            tipoOperacao + " AS TipoOperacaoCreditoAdicional, " + kValor +
            " AS VALOR "
            "FROM DESALD B INNER JOIN DESDIS C ON C.FICHA = B.FICHA INNER JOIN CADDECRETO D ON D.DECRETO = B.DECRETO "
            "INNER JOIN TABPROJATIV A ON A.PROJATIV = C.PROJATIV INNER JOIN TABEMPRESA T ON T.EMPRESA = C.EMPRESA "
            "LEFT JOIN DESALD_EXCECAO_JUST E ON E.CODJUST = B.EXCECAO_JUST "
            "LEFT JOIN AUTORCAM F ON F.TIPOEXCLU = E.TIPOEXCLU "
            "WHERE T.CODAUDESP = '" +
            s.IDPESSOA + "'" + knownFund(s) + " AND " + inPeriod(s, "D.DTLAN") + " GROUP BY D.LEI, D.DECRETO, " +
            kTipoRecurso + ", " + credito +
            ", CASE WHEN COALESCE(B.VALOR,0) < 0 THEN 2 ELSE 1 END, C.ORGAO, C.UNIDADE, C.FUNCAO, C.SUBFUNCAO, "
            "C.PROGRAMA, C.PROJATIV, C.CATEGORIA, C.GRUPO, C.MODALIDADE, C.ELEMENTO, C.VINCODIGO, E.EXCLULIM, "
            "COALESCE(F.CODIGO,'NC'), " +
            tipoOperacao,
            periodParams(s));
  run.eachRow([&](db::Dataset& q) {
    // Stays empty unless the decree's law is the budget law. In that case a change without a rule
    // is logged with its decree and row number and written as "000", while one whose justification
    // excludes it from the limit gets the rule's four-digit code.
    std::string limitControl;
    // Both laws are compared trimmed, and an empty budget law never matches.
    if (!budgetLaw.empty() && trimBlanks(q.str("LEI")) == budgetLaw) {
      const std::string rule(trimBlanks(q.str("EXCECAO_JUST")));
      if (rule == "NC") {
        run.Log("AlteracaoOrcamentaria", "CAMPO CONTROLE DE LIMITE DE CREDITO ADICIONAL NÃO PODE SER VAZIO",
                "MÓDULO CONTAS - SUPLEMENTAÇÃO \r (DECRETO Nº " + q.str("DECRETO") + ")", static_cast<int>(q.recNo()));
        limitControl = "000";
        run.check(true);
      } else if (trimBlanks(q.str("EXCLULIM")) == "S") {
        limitControl = limitRuleCode(rule);
      }
    }
    // The decree act is looked up per row. The financial year fills both year fields, and an empty
    // text fills the "vazio" field.
    run.line(kAlteracaoOrcamentaria, {s.IDPESSOA,
                                      decreeAct(run, q),
                                      q.str("TIPOCREDITO"),
                                      q.str("TIPORECURSO"),
                                      q.str("TIPOALT"),
                                      q.str("ORGAO"),
                                      q.str("UNIDADE"),
                                      q.str("FUNCAO"),
                                      q.str("SUBFUNCAO"),
                                      q.str("PROGRAMA"),
                                      q.str("PROJATIV"),
                                      s.Mexer,
                                      q.str("CATEGORIA"),
                                      q.str("GRUPO"),
                                      q.str("MODALIDADE"),
                                      q.str("ELEMENTO"),
                                      q.str("DESDOBRO"),
                                      q.str("DETALHE"),
                                      s.Mexer,
                                      q.str("FONTE"),
                                      "",
                                      q.str("TipoOperacaoCreditoAdicional"),
                                      q.str("VALOR"),
                                      limitControl});
  });
}

// The decrees of the month with their changes, for the entity.
std::string decreeSource(const generator::RunState& s) {
  // Starts at FROM and ends with the period test, so callers append further " AND" conditions and
  // the GROUP BY. Callers must also pass periodParams(s) for inPeriod's parameters. knownFund is
  // not applied here.
  return "FROM DESALD B INNER JOIN DESDIS C ON C.FICHA = B.FICHA INNER JOIN CADDECRETO D ON D.DECRETO = B.DECRETO "
         "INNER JOIN TABEMPRESA T ON T.EMPRESA = C.EMPRESA "
         "WHERE T.CODAUDESP = '" +
         s.IDPESSOA + "' AND " + inPeriod(s, "D.DTLAN");
}
constexpr const char* kNonZero = " HAVING CAST(SUM(COALESCE(B.VALOR,0)) AS NUMERIC(18,2)) <> 0 ";

const RecordLayout kAtoAlteracaoOrcamentaria{"AtoAlteracaoOrcamentaria",
                                             {{"IDPESSOA", "S", 7},
                                              {"código do decreto", "S", 7},
                                              {"TIPOCREDITO", "S", 2},
                                              {"TIPORECURSO", "S", 2},
                                              {"código da lei autorizadora", "S", 7},
                                              {"VALOR", "V", 16}}};

void AtoAlteracaoOrcamentaria(MonthlyRun& run) {
  if (!run.Cria_Arquivo("AtoAlteracaoOrcamentaria")) return;
  const auto& s = run.state();
  const std::string credito = tipoCredito("> 0");
  // Only increases (positive values) of the period enter, grouped by law, decree, exception,
  // resource type and credit type.
  run.query("SELECT DISTINCT D.LEI, D.DECRETO, B.EXCECAO_JUST AS EXCECAO, " + std::string(kTipoRecurso) +
            " AS TIPORECURSO, " + credito + " AS TIPOCREDITO, " + kValor + " AS VALOR " + decreeSource(s) +
            " AND COALESCE(B.VALOR, 0) > 0 GROUP BY D.LEI, D.DECRETO, B.EXCECAO_JUST, " + kTipoRecurso + ", " +
                credito + kNonZero,
            periodParams(s));
  // For rows without an exception, the act is found by the decree's law as QORN_LEIATO, in
  // CADDECRETO, with TIPO_COD 1 and ESCOPO_COD 21, not excluded.
  run.eachRow([&](db::Dataset& q) {
    // A change under a limit exception is authorised by the budget law itself.
    const std::string law =
        !q.str("EXCECAO").empty()
            ? budgetLawAct(run)
            : db::LeiAto(run.CdsLeiAto(), {"QORN_LEIATO", "TB", "TIPO_COD", "ESCOPO_COD", "EXCLUIDO_SIMAM"},
                                {q.str("LEI"), "CADDECRETO", "1", "21", "N"});
    const std::string decree = decreeAct(run, q);
    // Each row is checked after both lookups and before its line is written.
    run.check(TMSG::AtoAlteracaoOrcamentaria_MSG(q));
    run.line(kAtoAlteracaoOrcamentaria,
             {s.IDPESSOA, decree, q.str("TIPOCREDITO"), q.str("TIPORECURSO"), law, q.str("VALOR")});
  });
}

const RecordLayout kLeiCreditoAdicional{"LeiCreditoAdicional",
                                        {{"IDPESSOA", "S", 7},
                                         {"código da lei", "S", 7},
                                         {"IDPESSOA_EXECUTORA", "S", 7},
                                         {"TIPOCREDITO", "S", 2},
                                         {"TIPORECURSO", "S", 2},
                                         {"VALOR", "V", 16}}};

void LeiCreditoAdicional(MonthlyRun& run) {
  if (!run.Cria_Arquivo("LeiCreditoAdicional")) return;
  const auto& s = run.state();
  const std::string credito = tipoCredito("> 0");
  // Takes decrees of the period whose law is not the one in PARAMORC. The comparison reads that
  // subquery as a single value, so PARAMORC is expected to hold one row. Grouping by decree,
  // resource type and credit type gives one line per combination whose total is non-zero.
  run.query("SELECT DISTINCT D.DECRETO, " + std::string(kTipoRecurso) + " AS TIPORECURSO, " + credito +
            " AS TIPOCREDITO, " + kValor + " AS VALOR " + decreeSource(s) +
            " AND D.LEI <> (SELECT LEI FROM PARAMORC) GROUP BY D.DECRETO, " + kTipoRecurso + ", " + credito + kNonZero,
            periodParams(s));
  run.eachRow([&](db::Dataset& q) {
    // The law act is found by the decree's own code as QORN_CODIGO with TIPO_COD 1, not by the
    // decree's law. The executing entity comes from the run state.
    const std::string law = db::LeiAto(run.CdsLeiAto(), {"QORN_CODIGO", "TB", "EXCLUIDO_SIMAM", "TIPO_COD"},
                                              {q.str("DECRETO"), "CADDECRETO", "N", "1"});
    run.check(TMSG::LeiCreditoAdicional_MSG(q));
    run.line(kLeiCreditoAdicional,
             {s.IDPESSOA, law, s.IDPESSOA_EXECUTORA, q.str("TIPOCREDITO"), q.str("TIPORECURSO"), q.str("VALOR")});
  });
}

// January's rules; the daily package reads longer justifications.
std::string creditRuleSource(const generator::RunState& s, const char* extraColumns) {
  // The daily package reads up to 1000 characters of justification, the monthly one 255. When Mes
  // is not '01' the WHERE is false and no rows come back. `extraColumns` follows SELECT DISTINCT
  // directly, so it must be empty or end with ", ".
  const std::string justification = s.periodo ? "1000" : "255";
  return std::string("SELECT DISTINCT ") + extraColumns +
         "A.tipolei, A.tipocredito, A.artigo, A.autperc, "
         "CAST(SUBSTRING(A.justificativa FROM 1 FOR " + justification + ") AS VARCHAR(" + justification +
         ")) AS JUSTIFICATIVA "
         "FROM autorcam A WHERE '01' = " +
         s.Mes;
}

std::string scopeAct(MonthlyRun& run, const db::Dataset& q) {
  // The act whose scope is the rule's TIPOLEI and that is not excluded.
  return db::LeiAto(run.CdsLeiAto(), {"ESCOPO", "EXCLUIDO_SIMAM"}, {q.str("TIPOLEI"), "N"});
}

const RecordLayout kAutorizacaoCreditoAdicional{"AutorizacaoCreditoAdicional",
                                                {{"IDPESSOA", "S", 7},
                                                 {"código da lei", "S", 7},
                                                 {"IDPESSOA", "S", 7},
                                                 {"TIPOCREDITO", "S", 2},
                                                 {"ARTIGO", "S", 20},
                                                 {"constante 9"},
                                                 {"constante 3"},
                                                 {"AUTPERC", "V", 16},
                                                 {"JUSTIFICATIVA"}}};

void AutorizacaoCreditoAdicional(MonthlyRun& run) {
  if (!run.Cria_Arquivo("AutorizacaoCreditoAdicional")) return;
  const auto& s = run.state();
  run.query(creditRuleSource(s, ""));
  // Looked up at most once per run of this file, on the first monthly row whose TIPOLEI is "LOA",
  // and reused for every later one.
  std::optional<std::string> budgetLaw;
  run.eachRow([&](db::Dataset& q) {
    std::string law;
    // The daily package takes every law by its scope.
    if (q.str("TIPOLEI") == "LOA" && !s.periodo) {
      if (!budgetLaw) {
        // The first act with ESCOPO_COD 3 that is not excluded, with NULL counting as not
        // excluded. When none is found the cached code is an empty string.
        const db::Dataset CdsAux4 = run.dm().Conexao().query(
            "SELECT FIRST 1 CODIGO FROM PR_LEIATO WHERE ESCOPO_COD = 3 AND COALESCE(EXCLUIDO_SIMAM,'N') <> 'S' ");
        budgetLaw = CdsAux4.empty() ? std::string() : CdsAux4.at(0, "CODIGO").asString();
      }
      law = *budgetLaw;
    } else {
      law = scopeAct(run, q);
    }
    // IDPESSOA fills both entity fields, and "9" and "3" fill the two constant fields.
    run.line(kAutorizacaoCreditoAdicional, {s.IDPESSOA, law, s.IDPESSOA, q.str("TIPOCREDITO"), q.str("ARTIGO"), "9",
                                            "3", q.str("AUTPERC"), q.str("JUSTIFICATIVA")});
  });
}

const RecordLayout kExclusaoCreditoAdicional{"ExclusaoCreditoAdicional",
                                             {{"IDPESSOA", "S", 7},
                                              {"CODIGO", "N", 4},
                                              {"código da lei", "S", 7},
                                              {"IDPESSOA", "S", 7},
                                              {"TIPOCREDITO", "S", 2},
                                              {"ARTIGO", "S", 20},
                                              {"TIPOEXCLU", "N", 2},
                                              {"JUSTIFICATIVA", "S", 255}}};

void ExclusaoCreditoAdicional(MonthlyRun& run) {
  if (!run.Cria_Arquivo("ExclusaoCreditoAdicional")) return;
  const auto& s = run.state();
  run.query(creditRuleSource(s, "A.CODIGO, A.TIPOEXCLU, "));
  run.eachRow([&](db::Dataset& q) {
    // The justification is trimmed before it is written.
    const std::string justificativa(trimBlanks(q.str("JUSTIFICATIVA")));
    run.line(kExclusaoCreditoAdicional, {s.IDPESSOA, q.str("CODIGO"), scopeAct(run, q), s.IDPESSOA,
                                         q.str("TIPOCREDITO"), q.str("ARTIGO"), q.str("TIPOEXCLU"), justificativa});
  });
}

// ---- plan and budget correlations ----

const RecordLayout kAcaoXAcao2012{"AcaoXAcao2012",
                                  {{"IDPESSOA", "S", 7},
                                   {"CODACAO", "N", 4},
                                   {"código da lei", "S", 7},
                                   {"escopo da lei", "S", 10},
                                   {"ANOINI", "N", 4},
                                   {"versao2012_pr", "N", 2},
                                   {"PROGRAMA", "N", 4},
                                   {"acao2012_pr", "N", 4},
                                   {"IDEXEC", "S", 7},
                                   {"FUNCAO", "N", 2},
                                   {"SUBFUNCAO", "N", 3}}};

void AcaoXAcao2012(MonthlyRun& run) {
  // Outside an opening run the function returns before Cria_Arquivo, so no file is created at all.
  if (!run.state().Abertura) return;
  if (!run.Cria_Arquivo("AcaoXAcao2012")) return;
  const auto& s = run.state();
  const std::string columns =
      "SELECT '2010' AS ANOINI, A.codacao, B.programa, A.FUNCAO, A.subfuncao, A.acao2012_pr, A.versao2012_pr, "
      "E.CODAUDESP AS IDEXEC, ";
  const std::string joins =
      "FROM ppa_acoes A INNER JOIN ppa_programa B ON B.codprog = A.codprog "
      "INNER JOIN tabacao C ON C.projativ = A.projativ INNER JOIN TABEMPRESA E ON E.EMPRESA = A.EMPRESA ";
  // UNION ALL of plan-law actions and of actions with a miscellaneous law, the latter read with
  // that law. An action with a miscellaneous law therefore appears once for each table. ANOINI is
  // the constant '2010', and the '01' = Mes test leaves both halves empty outside January.
  run.query(columns + "'PPA_CADASTRO' AS TB, B.codlei AS CODLEI " + joins + "WHERE '01' = " + s.Mes + " UNION ALL " +
            columns + "'CAD_LEISDIVERSAS' AS TB, D.codlei AS CODLEI " + joins +
            "INNER JOIN cad_leisdiversas D ON D.codlei = A.codlei_diversas "
            "WHERE A.codlei_diversas IS NOT NULL AND '01' = " +
            s.Mes);
  run.eachRow([&](db::Dataset& q) {
    // The same keys give both the act's code and its ESCOPO_COD, for the law field and the scope
    // field.
    const std::vector<std::string> keys = {q.str("CODLEI"), q.str("TB"), "N"};
    run.line(kAcaoXAcao2012, {s.IDPESSOA, q.str("CODACAO"), db::LeiAto(run.CdsLeiAto(), db::kLeiAtoIndex, keys),
                              db::LeiAto(run.CdsLeiAto(), db::kLeiAtoIndex, keys, "ESCOPO_COD"), q.str("ANOINI"),
                              q.str("VERSAO2012_PR"), q.str("PROGRAMA"), q.str("ACAO2012_PR"), q.str("IDEXEC"),
                              q.str("FUNCAO"), q.str("SUBFUNCAO")});
  });
}

// The correlated law of a change: the guidelines law when the program is
// in both plan and guidelines law, else the program's miscellaneous law.
constexpr const char* kChangeLawTable = "CASE WHEN B.ppa = B.ldo THEN 'PPA_CADASTRO' ELSE 'CAD_LEISDIVERSAS' END";
// Both CASEs test B.ppa = B.ldo, so the table name from kChangeLawTable and the code from
// kChangeLaw always agree; the two are used together.
constexpr const char* kChangeLaw = "CASE WHEN B.ppa = B.ldo THEN B.codlei_ldo ELSE E.CODLEI END";

std::string inMonth(const std::string& column, const generator::RunState& s) {
  // Tests the month only, without the year, and adds no surrounding spaces, so callers put " AND "
  // around it themselves.
  return "EXTRACT(MONTH FROM " + column + ") = " + s.Mes;
}

const RecordLayout kCorrelacaoAcao{"CorrelacaoAcao",
                                   {{"IDPESSOA", "S", 7},
                                    {"CODACAO", "N", 4},
                                    {"código da lei da ação", "S", 7},
                                    {"CDACAOCOR", "N", 4},
                                    {"código da lei correlacionada", "S", 7}}};

void CorrelacaoAcao(MonthlyRun& run) {
  if (!run.Cria_Arquivo("CorrelacaoAcao")) return;
  const auto& s = run.state();
  // Every branch of the union below ends with this test on the running entity.
  const std::string entity = " AND C.CODAUDESP = '" + s.IDPESSOA + "'";
  const std::string actions =
      "FROM ppa_acoes A INNER JOIN ppa_programa B ON B.codprog = A.codprog "
      "INNER JOIN tabempresa C ON C.empresa = A.empresa INNER JOIN ppa_cadastro D ON D.codlei = A.codlei ";
  const std::string columns = "A.codacao, A.CODLEI, A.codacao AS CDACAOCOR, ";
  // The union has four branches: actions with a miscellaneous law in January; new ('NV') actions
  // of programs in both plan and guidelines law, also in January; included ('IN') actions in the
  // month their law starts; and changes not excluded in that month. UNION removes rows repeated
  // across branches. CDACAOCOR is the action's own code.
  run.query("SELECT 'CAD_LEISDIVERSAS' AS TIPO, " + columns + "A.CODLEI_DIVERSAS AS LEI_DIVERSA " + actions +
            "WHERE A.CODLEI_DIVERSAS IS NOT NULL AND D.modulo IN ('PPA','LDO') AND '01' = " + s.Mes + entity +
            " UNION SELECT 'PPA_CADASTRO' AS TIPO, " + columns + "b.codlei_ldo AS LEI_DIVERSA " + actions +
            "WHERE B.ppa = B.ldo AND A.tipo_lanc = 'NV' AND D.modulo IN ('PPA','LDO') AND '01' = " + s.Mes + entity +
            " UNION SELECT 'PPA_CADASTRO' AS TIPO, " + columns + "b.codlei_ldo AS LEI_DIVERSA " + actions +
            "WHERE B.ppa = B.ldo AND A.tipo_lanc = 'IN' AND " + inMonth("D.dtinialt", s) + entity + " UNION SELECT " +
            kChangeLawTable + " AS TIPO, " + columns + kChangeLaw +
            " AS LEI_DIVERSA "
            "FROM ppa_acaoalt A INNER JOIN ppa_programa B ON B.codprog = A.codprog "
            "INNER JOIN ppa_acoes H ON H.codacao = A.codacao INNER JOIN tabempresa C ON C.empresa = H.empresa "
            "INNER JOIN ppa_cadastro D ON D.codlei = A.codlei "
            "INNER JOIN cad_leisdiversas E ON E.codlei = B.codlei_subtipo "
            "WHERE (B.ppa = B.ldo OR B.codlei_subtipo IS NOT NULL) AND A.situacao <> 'EX' AND " +
            inMonth("D.dtinialt", s) + entity);
  run.eachRow([&](db::Dataset& q) {
    // The correlated law is looked up in the table that each branch named in TIPO.
    run.line(kCorrelacaoAcao,
             {s.IDPESSOA, q.str("CODACAO"), planAct(run, q), q.str("CDACAOCOR"),
              db::LeiAto(run.CdsLeiAto(), db::kLeiAtoIndex, {q.str("LEI_DIVERSA"), q.str("TIPO"), "N"})});
  });
}

// Cancelled correlations: changes that exclude an action in the month.
// `join` is how the plan law and the miscellaneous law are joined.
std::string cancelledCorrelations(const generator::RunState& s, const std::string& join) {
  // `join` is placed before both ppa_cadastro and cad_leisdiversas. The month test on D.dtinialt
  // already drops changes without a plan-law row, so only the miscellaneous law is affected by the
  // choice. With INNER JOIN an action without a miscellaneous law is dropped; with LEFT JOIN it is
  // kept. JUSTIFICA is cut to 250 characters.
  return std::string("SELECT A.codacao, A.CODLEI, A.codacao AS CDACAOCOR, ") + kChangeLaw +
         " AS LEI_DIVERSA, D.DTINIALT, SUBSTRING(D.JUSTIFICA FROM 1 FOR 250) AS JUSTIFICA "
         "FROM ppa_acaoalt A INNER JOIN ppa_programa B ON B.codprog = A.codprog "
         "INNER JOIN ppa_acoes H ON H.codacao = A.codacao INNER JOIN tabempresa C ON C.empresa = H.empresa " +
         join + " ppa_cadastro D ON D.codlei = A.codlei " + join +
         " cad_leisdiversas E ON E.codlei = H.CODLEI_DIVERSAS "
         "WHERE (B.ppa = B.ldo OR H.CODLEI_DIVERSAS IS NOT NULL) AND A.situacao = 'EX' AND " +
         inMonth("D.dtinialt", s) + " AND C.CODAUDESP = '" + s.IDPESSOA + "'";
}

std::string miscellaneousAct(MonthlyRun& run, const db::Dataset& q) {
  // Looked up by the row's CODLEI in the CAD_LEISDIVERSAS table, among acts not excluded.
  return db::LeiAto(run.CdsLeiAto(), db::kLeiAtoIndex, {q.str("CODLEI"), "CAD_LEISDIVERSAS", "N"});
}

const RecordLayout kCancelamentoCorrelacaoAcao{"CancelamentoCorrelacaoAcao",
                                               {{"IDPESSOA", "S", 7},
                                                {"CODACAO", "N", 4},
                                                {"código da lei da ação", "S", 7},
                                                {"CDACAOCOR", "N", 4},
                                                {"código da lei correlacionada", "S", 7},
                                                {"DTINIALT", "DTRACO", 10},
                                                {"JUSTIFICA", "S", 250}}};

void CancelamentoCorrelacaoAcao(MonthlyRun& run) {
  if (!run.Cria_Arquivo("CancelamentoCorrelacaoAcao")) return;
  const auto& s = run.state();
  // The left joins keep exclusions whose action has no miscellaneous law.
  run.query(cancelledCorrelations(s, "LEFT JOIN"));
  run.eachRow([&](db::Dataset& q) {
    run.line(kCancelamentoCorrelacaoAcao, {s.IDPESSOA, q.str("CODACAO"), planAct(run, q), q.str("CDACAOCOR"),
                                           miscellaneousAct(run, q), q.str("DTINIALT"), q.str("JUSTIFICA")});
  });
}

// Actions of programs outside the guidelines law and without a
// miscellaneous law, in their sequence among the non-correlated actions.
std::string uncorrelatedActions(const generator::RunState& s) {
  // Every branch keeps only the running entity's actions of programs outside the guidelines law
  // and without a miscellaneous law.
  const std::string entity = " AND C.CODAUDESP = '" + s.IDPESSOA + "'";
  const std::string columns = "SELECT DISTINCT A.SEQ_ORDCRO_NCORR, A.codacao, A.CODLEI, ";
  const std::string actions =
      "FROM ppa_acoes A INNER JOIN ppa_programa B ON B.codprog = A.codprog "
      "INNER JOIN tabempresa C ON C.empresa = A.empresa LEFT JOIN ppa_cadastro D ON D.codlei = A.codlei "
      "WHERE B.ppa <> B.ldo AND A.CODLEI_DIVERSAS IS NULL AND ";
  // The first two branches, plan and guidelines actions in January and included actions in the
  // month their law starts, give TIPOACAO '1'. The third, changes in that month, gives '2' when
  // the change excludes the action. UNION drops repeats, and the final ORDER BY 1, 2, 3, 4 sorts
  // the whole union by non-correlated sequence, action, law and type.
  return columns + "'1' AS TIPOACAO " + actions + "D.modulo IN ('PPA','LDO') AND '01' = " + s.Mes + entity + " UNION " +
         columns + "'1' AS TIPOACAO " + actions + "A.tipo_lanc = 'IN' AND " + inMonth("D.dtinialt", s) + entity +
         " UNION " + columns + "CASE WHEN A.situacao = 'EX' THEN '2' ELSE '1' END AS TIPOACAO " +
         "FROM ppa_acaoalt A INNER JOIN ppa_programa B ON B.codprog = A.codprog "
         "INNER JOIN ppa_acoes H ON H.codacao = A.codacao INNER JOIN tabempresa C ON C.empresa = H.empresa "
         "LEFT JOIN ppa_cadastro D ON D.codlei = A.codlei "
         "WHERE B.ppa <> B.ldo AND H.CODLEI_DIVERSAS IS NULL AND " +
         inMonth("D.dtinialt", s) + entity + " ORDER BY 1, 2, 3, 4";
}

// The motive written on every line of both non-correlated files.
constexpr const char* kNaoCorrelacionado = "NÃO CORRELACIONADO";

const RecordLayout kAcaoNaoCorrelacionada{"AcaoNaoCorrelacionada",
                                          {{"IDPESSOA", "S", 7},
                                           {"SEQ_ORDCRO_NCORR", "N", 4},
                                           {"CODACAO", "N", 4},
                                           {"código da lei", "S", 7},
                                           {"TIPOACAO"},
                                           {"motivo", "S", 250}}};

void AcaoNaoCorrelacionada(MonthlyRun& run) {
  if (!run.Cria_Arquivo("AcaoNaoCorrelacionada")) return;
  const auto& s = run.state();
  run.query(uncorrelatedActions(s));
  run.eachRow([&](db::Dataset& q) {
    run.line(kAcaoNaoCorrelacionada, {s.IDPESSOA, q.str("SEQ_ORDCRO_NCORR"), q.str("CODACAO"), planAct(run, q),
                                      q.str("TIPOACAO"), kNaoCorrelacionado});
  });
}

const RecordLayout kCorrelacaoAcaoAno{"CorrelacaoAcaoAno",
                                      {{"IDPESSOA", "S", 7},
                                       {"CODACAO", "N", 4},
                                       {"código da lei da ação", "S", 7},
                                       {"Mexer"},
                                       {"CDACAOCOR", "N", 4},
                                       {"código da lei correlacionada", "S", 7},
                                       {"Mexer"}}};

void CorrelacaoAcaoAno(MonthlyRun& run) {
  if (!run.Cria_Arquivo("CorrelacaoAcaoAno")) return;
  const auto& s = run.state();
  const std::string columns = "SELECT A.codacao, A.CODLEI, A.codacao AS CDACAOCOR, ";
  const std::string actions =
      "FROM ppa_acoes A INNER JOIN ppa_programa B ON B.codprog = A.codprog "
      "INNER JOIN tabempresa C ON C.empresa = A.empresa ";
  // The same four kinds of action as CorrelacaoAcao, with the table carried in TB_CORR. No branch
  // tests the running entity, so actions of every entity are written.
  run.query(columns + "b.codlei_ldo AS LEI_DIVERSA, 'PPA_CADASTRO' AS TB_CORR " + actions +
            "INNER JOIN ppa_cadastro D ON D.codlei = A.codlei "
            "WHERE B.ppa = B.ldo AND A.tipo_lanc = 'NV' AND D.modulo IN ('PPA','LDO') AND '01' = " +
            s.Mes + " UNION " + columns + "b.codlei_ldo AS LEI_DIVERSA, 'PPA_CADASTRO' AS TB_CORR " + actions +
            "INNER JOIN ppa_cadastro D ON D.codlei = A.codlei "
            "WHERE B.ppa = B.ldo AND A.tipo_lanc = 'IN' AND " +
            inMonth("D.dtinialt", s) + " UNION " + columns + kChangeLaw + " AS LEI_DIVERSA, " + kChangeLawTable +
            " AS TB_CORR "
            "FROM ppa_acaoalt A INNER JOIN ppa_programa B ON B.codprog = A.codprog "
            "INNER JOIN ppa_acoes H ON H.codacao = A.codacao INNER JOIN tabempresa C ON C.empresa = H.empresa "
            "INNER JOIN ppa_cadastro D ON D.codlei = A.codlei "
            "INNER JOIN cad_leisdiversas E ON E.codlei = H.CODLEI_DIVERSAS "
            "WHERE (B.ppa = B.ldo OR H.CODLEI_DIVERSAS IS NOT NULL) AND A.situacao <> 'EX' AND " +
            inMonth("D.dtinialt", s) + " UNION " + columns +
            "A.CODLEI_DIVERSAS AS LEI_DIVERSA, 'CAD_LEISDIVERSAS' AS TB_CORR " + actions +
            "LEFT JOIN ppa_cadastro D ON D.codlei = A.codlei "
            "WHERE A.CODLEI_DIVERSAS IS NOT NULL AND D.modulo IN ('PPA','LDO') AND '01' = " +
            s.Mes);
  run.eachRow([&](db::Dataset& q) {
    // The financial year fills both year fields.
    run.line(kCorrelacaoAcaoAno,
             {s.IDPESSOA, q.str("CODACAO"), planAct(run, q), s.Mexer, q.str("CDACAOCOR"),
              db::LeiAto(run.CdsLeiAto(), db::kLeiAtoIndex, {q.str("LEI_DIVERSA"), q.str("TB_CORR"), "N"}), s.Mexer});
  });
}

const RecordLayout kCancelamentoCorrelacaoAcaoAno{"CancelamentoCorrelacaoAcaoAno",
                                                  {{"IDPESSOA", "S", 7},
                                                   {"CODACAO", "N", 4},
                                                   {"código da lei da ação", "S", 7},
                                                   {"Mexer"},
                                                   {"CDACAOCOR", "N", 4},
                                                   {"código da lei correlacionada", "S", 7},
                                                   {"Mexer"},
                                                   {"DTINIALT", "DTRACO", 10},
                                                   {"JUSTIFICA", "S", 250},
                                                   {"vazio"}}};

void CancelamentoCorrelacaoAcaoAno(MonthlyRun& run) {
  if (!run.Cria_Arquivo("CancelamentoCorrelacaoAcaoAno")) return;
  const auto& s = run.state();
  // Inner joins: an exclusion is written only when its action has a miscellaneous law.
  run.query(cancelledCorrelations(s, "INNER JOIN"));
  run.eachRow([&](db::Dataset& q) {
    // An empty text fills the trailing "vazio" field.
    run.line(kCancelamentoCorrelacaoAcaoAno,
             {s.IDPESSOA, q.str("CODACAO"), planAct(run, q), s.Mexer, q.str("CDACAOCOR"), miscellaneousAct(run, q),
              s.Mexer, q.str("DTINIALT"), q.str("JUSTIFICA"), ""});
  });
}

const RecordLayout kAcaoAnoNaoCorrelacionada{"AcaoAnoNaoCorrelacionada",
                                             {{"IDPESSOA", "S", 7},
                                              {"SEQ_ORDCRO_NCORR", "N", 4},
                                              {"CODACAO", "N", 4},
                                              {"código da lei", "S", 7},
                                              {"Mexer"},
                                              {"TIPOACAO"},
                                              {"motivo", "S", 250}}};

void AcaoAnoNaoCorrelacionada(MonthlyRun& run) {
  if (!run.Cria_Arquivo("AcaoAnoNaoCorrelacionada")) return;
  const auto& s = run.state();
  // The same rows as AcaoNaoCorrelacionada; only the extra year field in the line differs.
  run.query(uncorrelatedActions(s));
  run.eachRow([&](db::Dataset& q) {
    run.line(kAcaoAnoNaoCorrelacionada, {s.IDPESSOA, q.str("SEQ_ORDCRO_NCORR"), q.str("CODACAO"), planAct(run, q),
                                         s.Mexer, q.str("TIPOACAO"), kNaoCorrelacionado});
  });
}

// ---- appraisal and projection ----

// A classification part of the commitment's earlier-year columns when they
// are set, else of the allocation.
std::string earlier(const std::string& column, int from, int count, const std::string& current) {
  // earlier("CFPRO_ANT", 4, 3, "SUBFUNCAO") gives "CASE WHEN COALESCE(BB.CFPRO_ANT,'') <> '' THEN
  // SUBSTRING(BB.CFPRO_ANT FROM 4 FOR 3) ELSE CC.SUBFUNCAO END". `from` is 1-based, and the
  // aliases BB and CC are fixed.
  return fmt::format("CASE WHEN COALESCE(BB.{0},'') <> '' THEN SUBSTRING(BB.{0} FROM {1} FOR {2}) ELSE CC.{3} END",
                     column, from, count, current);
}

const RecordLayout kAvaliacaoAcaoAno{"AvaliacaoAcaoAno",
                                     {{"IDPESSOA", "S", 7},
                                      {"CODACAO", "N", 4},
                                      {"código da lei", "S", 7},
                                      {"Mexer", "N", 4},
                                      {"METAREALIZADA", "Q", 14},
                                      {"valor liquidado", "V", 16}}};

void AvaliacaoAcaoAno(MonthlyRun& run) {
  if (!run.Cria_Arquivo("AvaliacaoAcaoAno")) return;
  const auto& s = run.state();
  // Liquidated totals per ten-part classification, read before the month test, so this query runs
  // every month even though lines come only in December. The entity table is joined but not
  // tested. Extra-budget allocations count only for accounts starting 3211.
  const db::Dataset CdsAux2 = run.dm().Conexao().query(
      "SELECT " + earlier("CODLO_ANT", 1, 2, "PODER") + " AS PODER, " + earlier("CODLO_ANT", 3, 2, "ORGAO") +
      " AS ORGAO, " + earlier("CODLO_ANT", 5, 2, "UNIDADE") + " AS UNIDADE, " +
      earlier("CATEC_ANT", 1, 1, "CATEGORIA") + " AS CATEGORIA, " + earlier("CFPRO_ANT", 1, 2, "FUNCAO") +
      " AS FUNCAO, " + earlier("CFPRO_ANT", 4, 3, "SUBFUNCAO") + " AS SUBFUNCAO, " +
      earlier("CFPRO_ANT", 8, 4, "PROGRAMA") + " AS PROGRAMA, " + earlier("CFPRO_ANT", 13, 4, "PROJATIV") +
      " AS PROJATIV, CASE WHEN COALESCE(BB.FRG,'') <> '' THEN BB.FRG ELSE CC.FONGRUPO END AS FONGRUPO, "
      "CASE WHEN COALESCE(BB.FRC,'') <> '' THEN BB.FRC ELSE CC.FONCODIGO END AS FONCODIGO, "
      "CAST(SUM(AA.VADEM) AS NUMERIC(18,2)) AS VALORREALIZADO "
      "FROM VIEWLIQ AA INNER JOIN DESPES BB ON BB.PKEMP = AA.PKEMP INNER JOIN DESDIS CC ON CC.FICHA = BB.FICHA "
      "INNER JOIN TABEMPRESA DD ON DD.EMPRESA = CC.EMPRESA "
      "WHERE (CC.EXTRA = 'N' OR (CC.extra = 'S' AND CC.balco LIKE '3211%')) GROUP BY 1,2,3,4,5,6,7,8,9,10");
  // Actions of plan laws (module PPA) with their realised goals summed, 0 when there are none. The
  // '12' = Mes test yields rows only in December.
  const std::string sql =
      "SELECT DISTINCT A.CODACAO, A.CODLEI, A.PODER, A.ORGAO, A.UNIDADE, A.categoria, A.funcao, A.subfuncao, "
      "D.programa, A.projativ, A.fongrupo, A.foncodigo, "
      "COALESCE((SELECT SUM(X.METAREALIZADA) FROM ppa_acoes_apura X WHERE X.codacao = A.codacao), 0) AS METAREALIZADA "
      "FROM PPA_ACOES A INNER JOIN PPA_CADASTRO B ON B.CODLEI = A.CODLEI "
      "INNER JOIN TABEMPRESA C ON C.EMPRESA = A.EMPRESA INNER JOIN ppa_programa D ON D.codprog = A.codprog "
      "WHERE B.MODULO IN ('PPA') AND '12' = " +
      s.Mes;
  run.query(sql);
  // The ten keys in the order find compares them. They match CdsAux2's columns by name, not by
  // position.
  static const std::vector<std::string> classification = {"PODER",    "ORGAO",    "UNIDADE",   "FUNCAO",   "SUBFUNCAO",
                                                          "PROGRAMA", "PROJATIV", "CATEGORIA", "FONGRUPO", "FONCODIGO"};
  run.eachRow([&](db::Dataset& q) {
    std::vector<std::string> values;
    for (const auto& c : classification) values.push_back(q.str(c));
    // A negative result means the classification has no liquidated total, and "0" is written.
    // Values are compared as the text q.str returns.
    const long settled = CdsAux2.find(classification, values);
    run.line(kAvaliacaoAcaoAno,
             {s.IDPESSOA, q.str("CODACAO"), planAct(run, q), s.Mexer, q.str("METAREALIZADA"),
              settled < 0 ? "0" : CdsAux2.at(static_cast<size_t>(settled), "VALORREALIZADO").asString()});
  });
}

const RecordLayout kAvaliacaoIndicadorAno{"AvaliacaoIndicadorAno",
                                          {{"IDPESSOA", "S", 7},
                                           {"CODMETA", "S", 4},
                                           {"código da lei", "S", 7},
                                           {"ANOBASE", "N", 4},
                                           {"METAREALIZADA", "V", 14}}};

void AvaliacaoIndicadorAno(MonthlyRun& run) {
  if (!run.Cria_Arquivo("AvaliacaoIndicadorAno")) return;
  const auto& s = run.state();
  // ANOBASE is the final year of a plan law and the initial year of any other law. Only goals with
  // a non-zero realised value are read: plan-law goals in December and included ('IN') goals in
  // the month their law starts. The inner join to ppa_metas_apura drops goals with no appraisal.
  run.query(
      "SELECT A.codmeta, A.codlei, CASE WHEN B.MODULO = 'PPA' THEN B.ANOFIM ELSE B.ANOINI END AS ANOBASE, "
      "COALESCE(C.METAREALIZADA,0) AS METAREALIZADA "
      "FROM ppa_metas A INNER JOIN ppa_cadastro B ON B.codlei = A.codlei "
      "INNER JOIN ppa_metas_apura C ON C.CODMETA = A.CODMETA "
      "WHERE COALESCE(C.METAREALIZADA,0) <> 0 AND ((B.modulo = 'PPA' AND '12' = " +
      s.Mes + ") OR (A.tipo_lanc = 'IN' AND " + inMonth("B.dtinialt", s) + "))");
  run.eachRow([&](db::Dataset& q) {
    run.line(kAvaliacaoIndicadorAno,
             {s.IDPESSOA, q.str("CODMETA"), planAct(run, q), q.str("ANOBASE"), q.str("METAREALIZADA")});
  });
}

const RecordLayout kProjecaoReceita{"ProjecaoReceita",
                                    {{"IDPESSOA", "S", 7},
                                     {"código da lei do PPA", "S", 7},
                                     {"CODRECEITA (1)", "N", 1},
                                     {"CODRECEITA (2)", "N", 1},
                                     {"CODRECEITA (3)", "N", 1},
                                     {"CODRECEITA (4)", "N", 1},
                                     {"CODRECEITA (5)", "N", 2},
                                     {"CODRECEITA (6)", "N", 2},
                                     {"CODRECEITA (7)", "N", 2},
                                     {"CODRECEITA (8)", "N", 2},
                                     {"Mexer", "N", 4},
                                     {"IDPESSOA_EXECUTORA", "S", 7},
                                     {"AREA", "S", 2},
                                     {"ANOPROJ", "N", 4},
                                     {"VALOR", "V", 16}}};

void ProjecaoReceita(MonthlyRun& run) {
  if (!run.Cria_Arquivo("ProjecaoReceita")) return;
  const auto& s = run.state();
  // The plan law act is looked up once, before the rows.
  const std::string planLaw =
      db::LeiAto(run.CdsLeiAto(), {"ESCOPO", "TB", "EXCLUIDO_SIMAM"}, {"PPA", "PPA_CADASTRO", "N"});
  const db::Dataset cdsAUXILIAR = run.dm().Conexao().query("SELECT * FROM TABEMPRESA WHERE EMPRESA = " + s.entidade);
  // The entity's ADM value, or empty when the entity has no TABEMPRESA row.
  const std::string ADM = cdsAUXILIAR.empty() ? std::string() : cdsAUXILIAR.at(0, "ADM").asString();
  // std::stoi throws when Mexer does not start with a number.
  const int year = std::stoi(s.Mexer);
  std::string sql;
  db::Params params;
  // Builds four branches, one per column ano1 to ano4, each projecting year - 4 + n: with Mexer
  // 2022 the years are 2019, 2020, 2021 and 2022. Each branch has one placeholder for ADM, so the
  // parameter list gets one copy per branch, in the same order.
  for (int n = 1; n <= 4; ++n) {
    if (n > 1) sql += " UNION ALL ";
    // The revenue code is the origin code when set, otherwise the plan's own code, with dots
    // removed and cut to 12 characters. AREA is 6 for codes starting 9510 or 9710 and 3 otherwise.
    sql +=
        "SELECT SUBSTRING(REPLACE(COALESCE(C.codre_origem,B.CODRECEITA),'.','') FROM 1 FOR 12) AS CODRECEITA, "
        "A.adm, CASE WHEN SUBSTRING(B.codreceita FROM 1 FOR 4) IN ('9510','9710') THEN 6 ELSE 3 END AS AREA, " +
        std::to_string(year - 4 + n) + " AS ANOPROJ, SUM(A.ano" + std::to_string(n) +
        ") AS VALOR FROM ppa_receita A INNER JOIN ppa_cadrec B ON B.codigo = A.codigo "
        "INNER JOIN rectab C ON C.codre = B.codreceita WHERE A.adm = ? GROUP BY 1,2,3,4";
    params.emplace_back(ADM);
  }
  // The ORDER BY applies to the whole union: by revenue code, then projected year.
  run.query(sql + " ORDER BY 1,4 ", params);
  run.eachRow([&](db::Dataset& q) {
    // The 12-character code is split into parts of 1, 1, 1, 1, 2, 2, 2 and 2 characters from
    // 1-based positions, so "123456789012" gives 1, 2, 3, 4, 56, 78, 90 and 12.
    const std::string code = q.str("CODRECEITA");
    run.line(kProjecaoReceita,
             {s.IDPESSOA, planLaw, midChars(code, 1, 1), midChars(code, 2, 1), midChars(code, 3, 1),
              midChars(code, 4, 1), midChars(code, 5, 2), midChars(code, 7, 2), midChars(code, 9, 2),
              midChars(code, 11, 2), s.Mexer, s.IDPESSOA_EXECUTORA, q.str("AREA"), q.str("ANOPROJ"), q.str("VALOR")});
  });
}

}  // namespace

// The four addEmpty files are registered without a generator function.
void registerPlanejamentoCreditos(Registry& r) {
  r.add(kPrevisaoInicialDespesa, &PrevisaoInicialDespesa);
  r.add(kAtualizacaoPrevisaoDespesa, &AtualizacaoPrevisaoDespesa);
  r.add(kAlteracaoOrcamentaria, &AlteracaoOrcamentaria);
  r.add(kAtoAlteracaoOrcamentaria, &AtoAlteracaoOrcamentaria);
  r.add(kLeiCreditoAdicional, &LeiCreditoAdicional);
  r.add(kAutorizacaoCreditoAdicional, &AutorizacaoCreditoAdicional);
  r.add(kExclusaoCreditoAdicional, &ExclusaoCreditoAdicional);
  r.add(kAcaoXAcao2012, &AcaoXAcao2012);
  r.add(kCorrelacaoAcao, &CorrelacaoAcao);
  r.add(kCancelamentoCorrelacaoAcao, &CancelamentoCorrelacaoAcao);
  r.add(kAcaoNaoCorrelacionada, &AcaoNaoCorrelacionada);
  r.add(kCorrelacaoAcaoAno, &CorrelacaoAcaoAno);
  r.add(kCancelamentoCorrelacaoAcaoAno, &CancelamentoCorrelacaoAcaoAno);
  r.add(kAcaoAnoNaoCorrelacionada, &AcaoAnoNaoCorrelacionada);
  r.add(kAvaliacaoAcaoAno, &AvaliacaoAcaoAno);
  r.add(kAvaliacaoIndicadorAno, &AvaliacaoIndicadorAno);
  r.addEmpty("AvaliacaoIndicadorXObjetivoMilenio");
  r.addEmpty("AvaliacaoObjetivoMilenio");
  r.add(kProjecaoReceita, &ProjecaoReceita);
  r.addEmpty("RevisaoPrevisaoInicialDespesa");
  r.addEmpty("RevisaoAlteracaoOrcamentaria");
}

}  // namespace quirana::records
