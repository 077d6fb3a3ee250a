// The Contratos module: the contracts and price-registration minutes signed
// in the month, with their agreements, parties, values, budget resources
// and procurements; the addenda dated in the month by kind; and the
// publications of both. Contracts are named by five fields (act type,
// origin, number, year and the entity's CNPJ) that every file repeats.
#include <string>

#include "common/text.hpp"
#include "generator/monthly_run.hpp"
#include "records/procurement_sql.hpp"
#include "records/writers.hpp"
#include "validation/checks_contratos.hpp"

namespace quirana::records {
namespace {

using generator::emptyField;
using generator::FieldValue;
using generator::MonthlyRun;
using generator::RunState;

// The contract key of the CONTRATOS alias `c`, with the entity TABEMPRESA
// D. `plain`: the detailed number as it is, even for a contract of an
// earlier year. The publication files name the entity's document
// nrCNPJOrigem.
std::string contractKey(const std::string& c, bool plain, const std::string& cnpj = "CNPJ") {
  // TIPOATO is 2 for a price-registration minute (ATAREGPRECO = 'S') and 1 for any other contract,
  // and TIPOORIG is always 1. The five columns come out in the order keyFields lists them and key
  // reads them, so the three must change together.
  return "CASE WHEN " + c + ".ATAREGPRECO = 'S' THEN '2' ELSE '1' END AS TIPOATO, '1' AS TIPOORIG, " +
         (plain ? c + ".CONTRATONUM" : contractNumber(c)) + " AS CONTRATONUM, " + c + ".ANO, " +
         documentDigits("TRIM(D.CGC)") + " AS " + cnpj;
}

// The layout of the five key columns: one digit each for act type and origin, nine characters of
// number, a four-digit year and fifteen characters of document. `cnpj` renames only the last
// field, for the publication files.
std::vector<LayoutField> keyFields(const std::string& cnpj = "CNPJ") {
  return {{"TIPOATO", "N", 1}, {"TIPOORIG", "N", 1}, {"CONTRATONUM", "S", 9}, {"ANO", "N", 4}, {cnpj, "S", 15}};
}

// Reads the key columns in keyFields order; `cnpj` must be the alias that contractKey was given,
// for example "NRCNPJORIGEM" in the publication files.
std::vector<FieldValue> key(const db::Dataset& q, const std::string& cnpj = "CNPJ") {
  return {q.str("TIPOATO"), q.str("TIPOORIG"), q.str("CONTRATONUM"), q.str("ANO"), q.str(cnpj)};
}

// The contracts of the entity signed in the month, CONTRATOS A.
std::string signedInMonth(const RunState& s) {
  // Needs the query to alias CONTRATOS as A and TABEMPRESA as D. The month comes from DTASSI, but
  // the year tested is A.ANO, the contract's own year, not the year of DTASSI.
  return " WHERE D.CODAUDESP = " + s.IDPESSOA + " AND EXTRACT(MONTH FROM A.DTASSI) = " + s.Mes +
         " AND A.ANO = " + s.Mexer;
}

// ---- addenda: CONTRATOSADITAMENTO A of the contract B ----

const std::string kTerm = beforeSlash("A.TERMO") + " AS TERMO, EXTRACT(YEAR FROM A.DTLAN) AS ANO_ADIT";

// The first two characters of the addendum's history: its kind.
const std::string kKind = "SUBSTRING(A.TIPOHIST FROM 1 FOR 2)";

// The contractor E as the party of an addendum.
const std::string kParty = "'1' AS TIPOPARTE, " + supplierDocumentType("E") + " AS TIPODOC_RESP, " +
                           documentDigits("TRIM(E.INSMF)") + " AS DOC_RESP";

// Widths of the three party columns that kParty selects; party reads them in this same order.
const std::vector<LayoutField> kPartyFields = {{"TIPOPARTE", "S", 2}, {"TIPODOC_RESP", "S", 2}, {"DOC_RESP", "S", 15}};

// Returns the party's three values in kPartyFields order, for queries that selected kParty or
// columns with the same aliases.
std::vector<FieldValue> party(const db::Dataset& q) {
  return {q.str("TIPOPARTE"), q.str("TIPODOC_RESP"), q.str("DOC_RESP")};
}

// The entity's addenda dated in the month, with their contract B; the
// contractor E joins in when `contractor`, and `kinds` limits the kinds.
std::string addendaOfTheMonth(const RunState& s, bool contractor, const std::string& kinds = "") {
  // Returns a clause that starts at FROM, so callers put it right after their column list and may
  // append more AND conditions. Callers using kParty must pass contractor true, since kParty reads
  // E. An empty `kinds` keeps every kind; otherwise it is an SQL list, so "'5', '6', '98'" adds
  // AND SUBSTRING(A.TIPOHIST FROM 1 FOR 2) IN ('5', '6', '98').
  return " FROM CONTRATOSADITAMENTO A INNER JOIN CONTRATOS B ON B.CODIGO = A.CONTRATO "
         "INNER JOIN TABEMPRESA D ON D.EMPRESA = B.EMPRESA " +
         std::string(contractor ? "INNER JOIN DESFOR E ON E.CODIF = B.CODIF " : "") +
         "WHERE D.CODAUDESP = " + s.IDPESSOA + " AND EXTRACT(MONTH FROM A.DTLAN) = " + s.Mes +
         " AND EXTRACT(YEAR FROM A.DTLAN) = " + s.Mexer +
         (kinds.empty() ? "" : " AND " + kKind + " IN (" + kinds + ")");
}

// An addendum file: the entity, the addendum's number, its type and
// operation, the contract, the contractor and the file's own fields.
RecordLayout addendumLayout(const std::string& file, const std::string& operation, std::vector<LayoutField> fields) {
  // Every addendum file shares thirteen leading fields: five of the addendum (entity, TERMO,
  // ANO_ADIT, TIPOADITIVO and the operation column under the file's own name), the five key fields
  // and the three party fields; `fields` follow them. AditivoContrato and addendaOfKinds write
  // their values in this same order.
  return {file, joined<LayoutField>({{{"IDPESSOA", "S", 7},
                                      {"TERMO", "S", 9},
                                      {"ANO_ADIT", "N", 4},
                                      {"TIPOADITIVO", "S", 2},
                                      {operation, "S", 2}},
                                     keyFields(),
                                     kPartyFields,
                                     std::move(fields)})};
}

// ---- Contrato ----

const RecordLayout kContrato{"Contrato", joined<LayoutField>({{{"IDPESSOA", "S", 7}},
                                                              keyFields(),
                                                              {{"DTASSI", "DTRACO", 10},
                                                               {"OBJETO", "S", 1500},
                                                               {"INICIO", "DTRACO", 10},
                                                               {"FIM", "DTRACO", 10},
                                                               {"regexe", "S", 2},
                                                               {"SUBCON", "S", 1},
                                                               {"CESSAO", "S", 1},
                                                               {"FORNECIMENTO", "S", 1},
                                                               {"TIPOFORPAG", "S", 2},
                                                               {"TIPOMULTA", "S", 2},
                                                               {"descrição da multa", "S", 1500},
                                                               {"TIPOGARANT", "S", 2},
                                                               {"DESCR_GARANT", "S", 250},
                                                               {"VALCON", "V", 16}}})};

// Writes one line per distinct contract signed in the month; when Cria_Arquivo returns false the
// writer returns at once and runs no query.
void Contrato(MonthlyRun& run) {
  if (!run.Cria_Arquivo("Contrato")) return;
  // The query maps the contract's codes: TIPOMULTA is 1 with a rescission fine, else 2 with a
  // default fine, else 3; guarantees CA, TI, SE, FI and SG become 1 to 5 and any other 99, which
  // alone gets the description OUTRAS GARANTIAS; FORNECIMENTO is S only for TIPOCO 3 or 03, and
  // CESSAO is always N.
  const auto& s = run.state();
  // The supply code is read as text: a code that is no number is no supply
  // instead of a failed run.
  run.query("SELECT DISTINCT " + contractKey("A", true) + ", A.CODIGO AS CONTRATO, " + beforeSlash("A.CODIGO") +
            " AS CODIGO, A.DTASSI, A.OBJETO, A.VIGENI AS INICIO, A.VIGENF AS FIM, A.REGEXE, A.SUBCON, "
            "'N' AS CESSAO, CASE WHEN TRIM(A.TIPOCO) IN ('3', '03') THEN 'S' ELSE 'N' END AS FORNECIMENTO, "
            "A.TIPOFORPAG, CASE WHEN TRIM(COALESCE(A.MULTA_RESCISORIA, '')) <> '' THEN 1 "
            "WHEN TRIM(COALESCE(A.MULTA_INADIMPLENCIA, '')) <> '' THEN 2 ELSE 3 END AS TIPOMULTA, "
            "CASE A.GARANT WHEN 'CA' THEN '1' WHEN 'TI' THEN '2' WHEN 'SE' THEN '3' WHEN 'FI' THEN '4' "
            "WHEN 'SG' THEN '5' ELSE '99' END AS TIPOGARANT, "
            "CASE WHEN A.GARANT IN ('CA', 'TI', 'SE', 'FI', 'SG') THEN '' ELSE 'OUTRAS GARANTIAS' END AS DESCR_GARANT, "
            "CAST(A.VALCON AS NUMERIC(18,2)) AS VALCON "
            "FROM CONTRATOS A INNER JOIN TABEMPRESA D ON D.EMPRESA = A.EMPRESA" +
            signedInMonth(s));
  // The year is parsed from text; a year that is not a number becomes 0 and skips the check, and
  // the line is written whether or not the check runs.
  run.eachRow([&](db::Dataset& q) {
    // The court validates only the contracts of the new layout's years.
    if (parseInteger(q.str("ANO")).value_or(0) > 2012) run.check(TMSG::Contrato_MSG(q));
    // The fourteen own values match the layout's fourteen fields one for one; the fine description
    // always goes empty, and CONTRATO and CODIGO, though selected, are not written.
    run.line(kContrato, joined<FieldValue>({{s.IDPESSOA},
                                            key(q),
                                            {q.str("DTASSI"), q.str("OBJETO"), q.str("INICIO"), q.str("FIM"),
                                             q.str("REGEXE"), q.str("SUBCON"), q.str("CESSAO"), q.str("FORNECIMENTO"),
                                             q.str("TIPOFORPAG"), q.str("TIPOMULTA"), emptyField, q.str("TIPOGARANT"),
                                             q.str("DESCR_GARANT"), q.str("VALCON")}}));
  });
}

// ---- ContratoXConvenio and ContratoXConvenioSIT ----

// The contracts of the month that are agreements (CADCONV B by number):
// those the court numbers by sequence, or those it knows by its SIT code.
std::string agreements(const RunState& s, const std::string& columns, bool sit) {
  // Joins an agreement whose NUMERO equals the contract's CODIGO. `sit` true keeps agreements with
  // a non-empty PR_CODSIT and false those with it null or empty, so each agreement goes to exactly
  // one of the two files. `columns` must alias the identifier the caller reads; ANO_CONV always
  // follows it.
  return "SELECT DISTINCT " + contractKey("A", false) + ", A.CODIGO AS CONTRATOCOD, " + columns +
         ", B.ANO AS ANO_CONV FROM CONTRATOS A INNER JOIN CADCONV B ON B.NUMERO = A.CODIGO "
         "INNER JOIN TABEMPRESA D ON D.EMPRESA = A.EMPRESA" +
         signedInMonth(s) + " AND COALESCE(B.PR_CODSIT, '') " + (sit ? "<>" : "=") + " ''";
}

// The agreement is named by a nine-digit sequence and its four-digit year.
const RecordLayout kContratoXConvenio{
    "ContratoXConvenio",
    joined<LayoutField>({{{"IDPESSOA", "S", 7}}, keyFields(), {{"SEQ_CONV", "N", 9}, {"ano do convênio", "N", 4}}})};

// Writes the agreements without a SIT code, taking the agreement's SEQ_ORDCRO as SEQ_CONV.
void ContratoXConvenio(MonthlyRun& run) {
  if (!run.Cria_Arquivo("ContratoXConvenio")) return;
  const auto& s = run.state();
  run.query(agreements(s, "B.SEQ_ORDCRO AS SEQ_CONV", false));
  run.eachRow([&](db::Dataset& q) {
    run.line(kContratoXConvenio, joined<FieldValue>({{s.IDPESSOA}, key(q), {q.str("SEQ_CONV"), q.str("ANO_CONV")}}));
  });
}

// For an agreement with a SIT code, that code, as nine characters of text, takes the place of
// sequence and year.
const RecordLayout kContratoXConvenioSIT{"ContratoXConvenioSIT",
                                         joined<LayoutField>({{{"IDPESSOA", "S", 7}}, keyFields(), {{"SEQ", "S", 9}}})};

// The same walk as ContratoXConvenio, over the agreements with a SIT code; no agreement year is
// written.
void ContratoXConvenioSIT(MonthlyRun& run) {
  if (!run.Cria_Arquivo("ContratoXConvenioSIT")) return;
  const auto& s = run.state();
  run.query(agreements(s, "B.PR_CODSIT AS SEQ", true));
  run.eachRow([&](db::Dataset& q) {
    run.line(kContratoXConvenioSIT, joined<FieldValue>({{s.IDPESSOA}, key(q), {q.str("SEQ")}}));
  });
}

// ---- ParteContrato ----

const RecordLayout kParteContrato{
    "ParteContrato", joined<LayoutField>({{{"IDPESSOA", "S", 7}},
                                          keyFields(),
                                          {{"TIPOPARTE", "S", 2}, {"TIPODOC_RESP", "S", 2}, {"DOC_RESP", "S", 15}}})};

// Writes one line per party of each contract, from five SELECT branches joined by UNION, which
// also drops rows repeated across branches.
void ParteContrato(MonthlyRun& run) {
  if (!run.Cria_Arquivo("ParteContrato")) return;
  const auto& s = run.state();
  // The contracts signed in the month and those of any year with an
  // addendum dated in it.
  const std::string contracts = " INNER JOIN TABEMPRESA D ON D.EMPRESA = A.EMPRESA ";
  // The LEFT JOIN keeps contracts with no addendum, which pass by their signing date alone; a
  // contract with several addenda repeats here, but DISTINCT in each branch collapses the repeats
  // because no addendum column is selected.
  const std::string filter =
      " LEFT JOIN CONTRATOSADITAMENTO CA ON CA.CONTRATO = A.CODIGO WHERE D.CODAUDESP = " + s.IDPESSOA +
      " AND ((EXTRACT(MONTH FROM A.DTASSI) = " + s.Mes + " AND A.ANO = " + s.Mexer +
      ") OR (EXTRACT(MONTH FROM CA.DTLAN) = " + s.Mes + " AND EXTRACT(YEAR FROM CA.DTLAN) = " + s.Mexer + ")) ";
  // Builds one branch: `tipo` becomes TIPOPARTE, `doctype` the document type, `document` the
  // column whose digits form the document, and `joins` the tables that column needs; every branch
  // shares the entity join and the filter.
  const auto branch = [&](const std::string& tipo, const std::string& doctype, const std::string& document,
                          const std::string& joins) {
    // The CAST gives the literal '2' and supplierDocumentType's result the same VARCHAR(2) type
    // across the UNION branches.
    return "SELECT DISTINCT A.CODIGO, " + contractKey("A", false) + ", '" + tipo + "' AS TIPOPARTE, CAST(" + doctype +
           " AS VARCHAR(2)) AS TIPODOC_RESP, " + documentDigits("TRIM(" + document + ")") +
           " AS DOC_RESP FROM CONTRATOS A" + contracts + joins + filter;
  };
  // Branches 5, 3, 1 and 2 inner-join the contractor, so a contract whose CODIF has no DESFOR row
  // gets none of their lines; branch 4 left-joins it instead.
  const std::string contractor = "INNER JOIN DESFOR E ON E.CODIF = A.CODIF";
  // The people index is built once, before the query, from the run's CdsPessoa data, and every
  // row's check shares it.
  const TMSG::PessoaIndex people(run.dm().CdsPessoa());
  // The accountant signs for the entity twice, as its representative and
  // as the contracting party.
  run.query(
      branch("5", "'2'", "D.CPF_CONT", contractor) + " UNION " + branch("3", "'2'", "D.CPF_CONT", contractor) +
      " UNION " + branch("1", supplierDocumentType("E"), "E.INSMF", contractor) + " UNION " +
      branch("2", supplierDocumentType("F"), "F.INSMF",
             contractor +
                 " INNER JOIN DESFOR_SOCIOS B ON B.CODIF = E.CODIF INNER JOIN DESFOR F ON F.CODIF = B.CODIF_SOCIO") +
      " UNION " +
      branch("4", "'2'", "B.CPF",
             "LEFT JOIN DESFOR E ON E.CODIF = A.CODIF INNER JOIN CPFCONTRATOS B ON B.CONTRATO = A.CODIGO"));
  // Rows carry TIPOPARTE 1 for the contractor E, 2 for each partner F listed in DESFOR_SOCIOS, 4
  // for each CPF in CPFCONTRATOS, and 3 and 5 for the accountant; each row is checked against the
  // people index, then written.
  run.eachRow([&](db::Dataset& q) {
    run.check(TMSG::ParteContrato_MSG(q, people));
    run.line(kParteContrato, joined<FieldValue>({{s.IDPESSOA}, key(q), party(q)}));
  });
}

// ---- ValorContratado ----

const RecordLayout kValorContratado{
    "ValorContratado",
    joined<LayoutField>({{{"IDPESSOA", "S", 7}},
                         keyFields(),
                         {{"TIPOPARTE", "S", 2}, {"TIPODOC", "S", 2}, {"CONTRATADO", "S", 15}, {"VALCON", "V", 16}}})};

// Writes one line per contract signed in the month that has a contractor, since the inner join on
// DESFOR drops the others; the contractor is party 1 and its value is the whole contract value.
void ValorContratado(MonthlyRun& run) {
  if (!run.Cria_Arquivo("ValorContratado")) return;
  const auto& s = run.state();
  // Uses the plain key, as Contrato does, so both files number a contract the same way.
  run.query("SELECT DISTINCT " + contractKey("A", true) + ", '1' AS TIPOPARTE, " + supplierDocumentType("E") +
            " AS TIPODOC, " + documentDigits("TRIM(E.INSMF)") +
            " AS CONTRATADO, CAST(A.VALCON AS NUMERIC(18,2)) AS VALCON FROM CONTRATOS A "
            "INNER JOIN TABEMPRESA D ON D.EMPRESA = A.EMPRESA INNER JOIN DESFOR E ON E.CODIF = A.CODIF" +
            signedInMonth(s));
  run.eachRow([&](db::Dataset& q) {
    run.line(kValorContratado,
             joined<FieldValue>(
                 {{s.IDPESSOA}, key(q), {q.str("TIPOPARTE"), q.str("TIPODOC"), q.str("CONTRATADO"), q.str("VALCON")}}));
  });
}

// ---- RecursoOrcamentarioContrato ----

const RecordLayout kRecursoOrcamentarioContrato{"RecursoOrcamentarioContrato",
                                                joined<LayoutField>({{{"IDPESSOA", "S", 7}},
                                                                     keyFields(),
                                                                     {{"FONTE", "S", 5},
                                                                      {"CATEGORIA", "N", 1},
                                                                      {"GRUPO", "N", 1},
                                                                      {"MODALIDADE", "N", 2},
                                                                      {"ELEMENTO", "N", 2},
                                                                      {"DESDOBRO", "N", 2},
                                                                      {"DETALHE", "N", 2},
                                                                      {"Mexer"},
                                                                      {"ORGAO", "N", 2},
                                                                      {"UNIDADE", "N", 3},
                                                                      {"FUNCAO", "N", 2},
                                                                      {"SUBFUNCAO", "N", 3},
                                                                      {"PROGRAMA", "N", 4},
                                                                      {"PROJATIV", "N", 4},
                                                                      {"Mexer"},
                                                                      {"VALOR", "V", 16}}})};

// Sums the contract's budget allocations from CONTRATOS_DOTACAO by key, resource source and
// classification, for contracts signed in the month; here the year comes from DTASSI, not from
// ANO.
void RecursoOrcamentarioContrato(MonthlyRun& run) {
  if (!run.Cria_Arquivo("RecursoOrcamentarioContrato")) return;
  const auto& s = run.state();
  // Builds a SUBSTRING term: part("A.CFPRO", 8, 4, "PROGRAMA") gives SUBSTRING(A.CFPRO FROM 8 FOR
  // 4) AS PROGRAMA, characters 8 to 11. The positions below skip one character between the parts
  // of CATEC and of CFPRO.
  const auto part = [](const std::string& column, int from, int length, const std::string& name) {
    return "SUBSTRING(" + column + " FROM " + std::to_string(from) + " FOR " + std::to_string(length) + ") AS " + name;
  };
  // GROUP BY names the 18 columns that are not summed: five from contractKey, FONTE and twelve
  // parts. Adding or removing a selected column means changing this count, or the query's groups
  // no longer match its columns.
  run.query("SELECT DISTINCT " + contractKey("B", true) + ", C.VINCODIGO AS FONTE, " +
            part("A.CATEC", 1, 1, "CATEGORIA") + ", " + part("A.CATEC", 3, 1, "GRUPO") + ", " +
            part("A.CATEC", 5, 2, "MODALIDADE") + ", " + part("A.CATEC", 8, 2, "ELEMENTO") + ", " +
            part("A.CATEC", 11, 2, "DESDOBRO") + ", " + part("A.CATEC", 14, 2, "DETALHE") + ", " +
            part("A.CODLO", 3, 2, "ORGAO") + ", " + part("A.CODLO", 5, 2, "UNIDADE") + ", " +
            part("A.CFPRO", 1, 2, "FUNCAO") + ", " + part("A.CFPRO", 4, 3, "SUBFUNCAO") + ", " +
            part("A.CFPRO", 8, 4, "PROGRAMA") + ", " + part("A.CFPRO", 13, 4, "PROJATIV") +
            ", SUM(CAST(A.VALOR AS NUMERIC(18,2))) AS VALOR FROM CONTRATOS_DOTACAO A "
            "INNER JOIN CONTRATOS B ON B.CODIGO = A.CONTRATO INNER JOIN TABEMPRESA D ON D.EMPRESA = B.EMPRESA "
            "INNER JOIN DESDIS C ON C.FICHA = A.FICHA WHERE D.CODAUDESP = " +
            s.IDPESSOA + " AND EXTRACT(MONTH FROM B.DTASSI) = " + s.Mes + " AND EXTRACT(YEAR FROM B.DTASSI) = " +
            s.Mexer + " GROUP BY 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18");
  run.eachRow([&](db::Dataset& q) {
    // The run's Mexer fills both Mexer positions of the layout; every other value comes from the
    // row, in layout order.
    run.line(kRecursoOrcamentarioContrato,
             joined<FieldValue>(
                 {{s.IDPESSOA},
                  key(q),
                  {q.str("FONTE"), q.str("CATEGORIA"), q.str("GRUPO"), q.str("MODALIDADE"), q.str("ELEMENTO"),
                   q.str("DESDOBRO"), q.str("DETALHE"), s.Mexer, q.str("ORGAO"), q.str("UNIDADE"), q.str("FUNCAO"),
                   q.str("SUBFUNCAO"), q.str("PROGRAMA"), q.str("PROJATIV"), s.Mexer, q.str("VALOR")}}));
  });
}

// ---- ContratoXLicitacao ----

const RecordLayout kContratoXLicitacao{
    "ContratoXLicitacao",
    joined<LayoutField>(
        {{{"IDPESSOA", "S", 7}},
         keyFields(),
         {{"EMPRESA_LIC", "N", 7}, {"NUMPRO", "S", 9}, {"ano da licitação", "N", 4}, {"MODALI", "S", 2}}})};

// Links each contract signed in the month to its procurement: NUMLIC leads through CADLICITACAO to
// CADLIC, whose own entity E gives EMPRESA_LIC, which can be another entity than the contract's D.
void ContratoXLicitacao(MonthlyRun& run) {
  if (!run.Cria_Arquivo("ContratoXLicitacao")) return;
  const auto& s = run.state();
  run.query("SELECT DISTINCT " + contractKey("A", false) + ", A.CODIGO AS CONTRATOCOD, " + beforeSlash("A.CODIGO") +
            " AS CONTRATO, B.NUMPRO, B.ANO AS ANO_LIC, E.CODAUDESP AS EMPRESA_LIC, " + modalityCode("B.LICIT") +
            " AS MODALI FROM CONTRATOS A INNER JOIN TABEMPRESA D ON D.EMPRESA = A.EMPRESA "
            "INNER JOIN CADLICITACAO C ON C.NLICITACAO = A.NUMLIC INNER JOIN CADLIC B ON B.NUMLIC = C.NUMLIC "
            "INNER JOIN TABEMPRESA E ON E.EMPRESA = B.EMPRESA" +
            signedInMonth(s));
  // A contract with no matching procurement is dropped by the inner joins and gets no line.
  run.eachRow([&](db::Dataset& q) {
    run.line(kContratoXLicitacao,
             joined<FieldValue>(
                 {{s.IDPESSOA}, key(q), {q.str("EMPRESA_LIC"), q.str("NUMPRO"), q.str("ANO_LIC"), q.str("MODALI")}}));
  });
}

// ---- NumeroAditivoContrato ----

const RecordLayout kNumeroAditivoContrato{
    "NumeroAditivoContrato",
    joined<LayoutField>({{{"IDPESSOA", "S", 7}, {"TERMO", "S", 9}, {"ANO_ADIT", "N", 4}}, keyFields()})};

// Lists each addendum dated in the month by number and year, with its contract's key. No
// contractor join applies, so addenda of a contract with no DESFOR row still appear here, unlike
// in AditivoContrato and the files built by addendaOfKinds.
void NumeroAditivoContrato(MonthlyRun& run) {
  if (!run.Cria_Arquivo("NumeroAditivoContrato")) return;
  const auto& s = run.state();
  run.query("SELECT DISTINCT " + contractKey("B", false) + ", " + kTerm + addendaOfTheMonth(s, false));
  run.eachRow([&](db::Dataset& q) {
    run.line(kNumeroAditivoContrato, joined<FieldValue>({{s.IDPESSOA, q.str("TERMO"), q.str("ANO_ADIT")}, key(q)}));
  });
}

// ---- AditivoContrato ----

const RecordLayout kAditivoContrato = addendumLayout("AditivoContrato", "TIPO", {{"DTLAN", "DTRACO", 10}});

// Writes each addendum of the month once, with its kind mapped to a type and an operation, except
// kind 98, which is written twice.
void AditivoContrato(MonthlyRun& run) {
  if (!run.Cria_Arquivo("AditivoContrato")) return;
  const auto& s = run.state();
  // K is only a short name for the two-character kind, used throughout the CASE texts.
  const std::string& K = kKind;
  const std::string history = "UPPER(A.TIPOHIST) LIKE ";
  // A branch selects the addenda that `kinds` picks, an SQL condition on K such as " = '98'", with
  // the given TIPOADITIVO and TIPO expressions; the raw kind rides along as TIPOPOER.
  const auto branch = [&](const std::string& tipoAditivo, const std::string& tipo, const std::string& kinds) {
    return "SELECT DISTINCT B.CODIGO, A.DTLAN, " + contractKey("B", false) + ", " + kTerm + ", " + tipoAditivo +
           " AS TIPOADITIVO, " + tipo + " AS TIPO, " + K + " AS TIPOPOER, " + kParty + addendaOfTheMonth(s, true) +
           " AND " + K + kinds;
  };
  // An addendum of value and term (98) is sent once as each.
  run.query(
      branch("CASE WHEN " + K + " IN ('1', '2', '3', '11') THEN '4' WHEN " + K + " IN ('5', '6') THEN '1' WHEN " + K +
                 " = '7' THEN '2' WHEN " + K + " = '8' THEN '3' WHEN " + K + " IN ('9', '10') THEN '5' ELSE '99' END",
             "CASE WHEN " + history + "'%PRORROGA%' OR " + history + "'%ACRÉSCIMO%' THEN '5' WHEN " + history +
                 "'%DIMINUI%' THEN '6' WHEN " + history + "'%EQUIL%' THEN '1' WHEN " + history +
                 "'%OUTROS%' THEN '99' WHEN " + history + "'%RESCIS%' THEN '10' WHEN " + K +
                 " IN ('1', '2', '3', '4', '5', '6', '7', '8', '9', '10', '11', '99') THEN " + K + " ELSE '99' END",
             " <> '98'") +
      " UNION ALL " + branch("'1'", "'5'", " = '98'") + " UNION ALL " + branch("'4'", "'2'", " = '98'"));
  // In the first branch TIPOADITIVO maps kinds 1, 2, 3 and 11 to 4, kinds 5 and 6 to 1, 7 to 2, 8
  // to 3, 9 and 10 to 5, and any other kind to 99. TIPO tests the history text first, in order, so
  // a history holding both PRORROGA and DIMINUI gets 5. Kind 98 comes back as (1, 5) and (4, 2),
  // the same pairs AditivoPrazoContrato and AditivoValorContrato give it. A null kind passes
  // neither <> nor =, so such an addendum appears in no branch.
  run.eachRow([&](db::Dataset& q) {
    run.check(TMSG::AditivoContrato_MSG(q));
    // Values follow addendumLayout's order; DTLAN is the file's one own field.
    run.line(kAditivoContrato,
             joined<FieldValue>({{s.IDPESSOA, q.str("TERMO"), q.str("ANO_ADIT"), q.str("TIPOADITIVO"), q.str("TIPO")},
                                 key(q),
                                 party(q),
                                 {q.str("DTLAN")}}));
  });
}

// ---- AditivoValorContrato, AditivoPrazoContrato, OutroAditivoContrato ----

// The addenda of some kinds, each once: the file's type, its operation and
// the file's own columns.
void addendaOfKinds(MonthlyRun& run, const RecordLayout& layout, const std::string& kinds,
                    const std::string& tipoAditivo, const std::string& operation, const std::string& columns,
                    const std::vector<std::string>& fields) {
  // The shared body of the three typed addendum files: `kinds` is the SQL list passed to
  // addendaOfTheMonth, `operation` an SQL expression aliased TIPOOPER, `columns` the extra SELECT
  // terms, and `fields` the aliases of those terms.
  const auto& s = run.state();
  run.query("SELECT DISTINCT B.CODIGO, " + contractKey("B", false) + ", " + kTerm + ", '" + tipoAditivo +
            "' AS TIPOADITIVO, " + operation + " AS TIPOOPER, " + kParty + ", " + columns +
            addendaOfTheMonth(s, true, kinds));
  // Each row goes through the same AditivoContrato check before its line is written.
  run.eachRow([&](db::Dataset& q) {
    run.check(TMSG::AditivoContrato_MSG(q));
    std::vector<FieldValue> own;
    // The own values are read in `fields` order, so that list must follow the order of the
    // layout's own fields.
    for (const std::string& f : fields) own.push_back(q.str(f));
    run.line(layout, joined<FieldValue>(
                         {{s.IDPESSOA, q.str("TERMO"), q.str("ANO_ADIT"), q.str("TIPOADITIVO"), q.str("TIPOOPER")},
                          key(q),
                          party(q),
                          own}));
  });
}

const RecordLayout kAditivoValorContrato =
    addendumLayout("AditivoValorContrato", "TIPOOPER", {{"VALOR", "V", 16}, {"VALOR_ATUAL", "V", 16}});

void AditivoValorContrato(MonthlyRun& run) {
  // Takes kinds 1, 2, 3, 11 and 98 as TIPOADITIVO 4; the operation is the kind, except 98, which
  // becomes 2. COALESCE wraps the whole sum, so VALCON 1000.00 and VALOR 250.00 give VALOR_ATUAL
  // 1250.00, but a null VALOR gives VALOR 0.00 and VALOR_ATUAL 0.00.
  if (!run.Cria_Arquivo("AditivoValorContrato")) return;
  // The value after the addendum is the contract's value plus this one.
  addendaOfKinds(run, kAditivoValorContrato, "'1', '2', '3', '11', '98'", "4",
                 "CASE WHEN " + kKind + " = '98' THEN '2' ELSE " + kKind + " END",
                 "CAST(COALESCE(A.VALOR, 0) AS NUMERIC(18,2)) AS VALOR, "
                 "CAST(COALESCE((B.VALCON + A.VALOR), 0) AS NUMERIC(18,2)) AS VALOR_ATUAL",
                 {"VALOR", "VALOR_ATUAL"});
}

// Cut to the first 250 characters, the width of the DESCR fields below.
const std::string kDescr = "SUBSTRING(A.DESCRICAO FROM 1 FOR 250) AS DESCR";

const RecordLayout kAditivoPrazoContrato =
    addendumLayout("AditivoPrazoContrato", "TIPOOPER", {{"dataencerramento", "DTRACO", 10}, {"DESCR", "S", 250}});

void AditivoPrazoContrato(MonthlyRun& run) {
  if (!run.Cria_Arquivo("AditivoPrazoContrato")) return;
  // Takes kinds 5, 6 and 98 as TIPOADITIVO 1, with 98's operation becoming 5; its own fields are
  // the end date and the cut description.
  addendaOfKinds(run, kAditivoPrazoContrato, "'5', '6', '98'", "1",
                 "CASE WHEN " + kKind + " = '98' THEN '5' ELSE " + kKind + " END", "A.DATAENCERRAMENTO, " + kDescr,
                 {"DATAENCERRAMENTO", "DESCR"});
}

const RecordLayout kOutroAditivoContrato = addendumLayout("OutroAditivoContrato", "TIPOOER", {{"DESCR", "S", 250}});

void OutroAditivoContrato(MonthlyRun& run) {
  if (!run.Cria_Arquivo("OutroAditivoContrato")) return;
  // Only kind 99, as TIPOADITIVO 99; the operation is the kind itself, which the filter makes 99
  // on every row.
  addendaOfKinds(run, kOutroAditivoContrato, "'99'", "99", kKind, kDescr, {"DESCR"});
}

// ---- PublicacaoContrato ----

const RecordLayout kPublicacaoContrato{
    "PublicacaoContrato",
    joined<LayoutField>(
        {{{"IDPESSOA", "S", 7}}, keyFields("nrCNPJOrigem"), {{"CDORGAOOFICIAL", "S", 7}, {"DTPUBL", "DTRACO", 10}}})};

// Writes the publications of the contracts signed in the month, each with the official organ code
// and the publication date; the entity's document goes under NRCNPJORIGEM in both the query and
// the key.
void PublicacaoContrato(MonthlyRun& run) {
  if (!run.Cria_Arquivo("PublicacaoContrato")) return;
  const auto& s = run.state();
  run.query("SELECT DISTINCT " + contractKey("A", true, "NRCNPJORIGEM") + ", A.CODIGO AS CONTRATO, " +
            beforeSlash("A.CODIGO") +
            " AS CODIGO, A.TCE_CODORGAOOFICIAL AS CDORGAOOFICIAL, A.DTPUBL FROM CONTRATOS A "
            "INNER JOIN TABEMPRESA D ON D.EMPRESA = A.EMPRESA" +
            signedInMonth(s));
  run.eachRow([&](db::Dataset& q) {
    run.check(TMSG::PublicacaoContrato_MSG(q));
    run.line(kPublicacaoContrato,
             joined<FieldValue>({{s.IDPESSOA}, key(q, "NRCNPJORIGEM"), {q.str("CDORGAOOFICIAL"), q.str("DTPUBL")}}));
  });
}

// ---- PublicacaoAditivoContrato ----

const RecordLayout kPublicacaoAditivoContrato{
    "PublicacaoAditivoContrato", joined<LayoutField>({{{"IDPESSOA", "S", 7}, {"TERMO", "S", 9}, {"ANO_ADIT", "N", 4}},
                                                      keyFields("nrCNPJOrigem"),
                                                      {{"CDORGAOOFICIAL", "S", 7}, {"dtpublicacao", "DTRACO", 10}}})};

void PublicacaoAditivoContrato(MonthlyRun& run) {
  if (!run.Cria_Arquivo("PublicacaoAditivoContrato")) return;
  const auto& s = run.state();
  // An addendum's publication uses the addendum's own organ code and DTPUBLICACAO, not the
  // contract's; as in NumeroAditivoContrato, no contractor join applies.
  run.query("SELECT DISTINCT " + kTerm + ", " + contractKey("B", true, "NRCNPJORIGEM") + ", B.CODIGO AS CONTRATO, " +
            beforeSlash("B.CODIGO") + " AS CODIGO, A.TCE_CODORGAOOFICIAL AS CDORGAOOFICIAL, A.DTPUBLICACAO" +
            addendaOfTheMonth(s, false));
  run.eachRow([&](db::Dataset& q) {
    run.check(TMSG::PublicacaoAditivoContrato_MSG(q));
    // The key must be read with the same "NRCNPJORIGEM" alias that contractKey was given above.
    run.line(kPublicacaoAditivoContrato, joined<FieldValue>({{s.IDPESSOA, q.str("TERMO"), q.str("ANO_ADIT")},
                                                             key(q, "NRCNPJORIGEM"),
                                                             {q.str("CDORGAOOFICIAL"), q.str("DTPUBLICACAO")}}));
  });
}

}  // namespace

// Each writer is registered with the layout whose name it passes to Cria_Arquivo.
void registerContratos(Registry& r) {
  r.add(kContrato, &Contrato);
  r.add(kContratoXConvenio, &ContratoXConvenio);
  r.add(kParteContrato, &ParteContrato);
  r.add(kValorContratado, &ValorContratado);
  r.add(kRecursoOrcamentarioContrato, &RecursoOrcamentarioContrato);
  r.add(kContratoXLicitacao, &ContratoXLicitacao);
  r.add(kNumeroAditivoContrato, &NumeroAditivoContrato);
  r.add(kAditivoContrato, &AditivoContrato);
  r.add(kAditivoValorContrato, &AditivoValorContrato);
  r.add(kAditivoPrazoContrato, &AditivoPrazoContrato);
  // These four addendum files are registered by name alone through addEmpty, with no layout or
  // writer in this module.
  r.addEmpty("AditivoCessaoContrato");
  r.addEmpty("AditivoSubContratacao");
  r.addEmpty("AditivoRescisaoContrato");
  r.addEmpty("AditivoRedimensionamentoContrato");
  r.add(kOutroAditivoContrato, &OutroAditivoContrato);
  r.add(kPublicacaoContrato, &PublicacaoContrato);
  r.add(kPublicacaoAditivoContrato, &PublicacaoAditivoContrato);
  r.add(kContratoXConvenioSIT, &ContratoXConvenioSIT);
}

}  // namespace quirana::records
