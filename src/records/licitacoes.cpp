// The Licitações module, last of the run: the procurements' situation and
// discarding, budget lines, item map, notice publications, participants,
// invited firms and their situation, legal opinions, partners of the
// bidding firms, proposals, links to agreements, winners, suppliers'
// certificates and the members of the procurement commission. Most files
// read the procurements of the month plus those marked for it; the resend
// package reads only the marked ones.
#include <string>

#include "common/text.hpp"
#include "database/lei_ato.hpp"
#include "generator/monthly_run.hpp"
#include "records/procurement_sql.hpp"
#include "records/writers.hpp"
#include "validation/checks_licitacoes.hpp"

namespace quirana::records {
namespace {

using generator::emptyField;
using generator::FieldValue;
using generator::MonthlyRun;

// Every file but the certificates names the procurement first: the
// entity, the process number, its year and the modality.
RecordLayout procurementLayout(const std::string& file, std::vector<LayoutField> fields,
                               const std::string& year = "ANO") {
  // The four key fields go before the file's own fields. `year` only names the third field. The
  // agreement files pass "ANOLIC" because their queries alias the year that way, and
  // procurementKey must then be given the same name.
  return {file, joined<LayoutField>({{{"IDPESSOA", "S", 7}, {"NUMPRO", "S", 9}, {year, "N", 4}, {"MODALI", "S", 2}},
                                     std::move(fields)})};
}

std::vector<FieldValue> procurementKey(const generator::RunState& s, const db::Dataset& q,
                                       const std::string& year = "ANO") {
  // The entity comes from the run state and the other three values from the row. So every query
  // feeding a procurement layout must select NUMPRO, the named year column and MODALI.
  return {s.IDPESSOA, q.str("NUMPRO"), q.str(year), q.str("MODALI")};
}

// An empty code, as from a LeiAto lookup that finds no act, becomes emptyField instead of an empty
// string value.
FieldValue actCode(const std::string& code) { return code.empty() ? emptyField : FieldValue(code); }

// The quantity as the court reads it: 1 for an item without quantity,
// otherwise the server's text of the quantity with three decimals.
std::string quantity(const std::string& quan1) {
  // `quan1` is an SQL expression, not a value. A null or zero quantity gives '1', and a quantity
  // of 2.5 gives 2.500.
  return "CASE WHEN COALESCE(" + quan1 + ",0) = 0 THEN '1' ELSE CAST(" + quan1 + " AS NUMERIC(18,3)) END";
}

// This is built once from A.LICIT, so each query that uses it must alias CADLIC as A. Queries on
// other aliases call modalityCode with their own column.
const std::string kModali = modalityCode("A.LICIT");

// The entity's procurements and their participants of the last session.
std::string participants(const std::string& prolics) {
  // `prolics` is the alias given to PROLICS. The procurement is A, its company D and the
  // participant's supplier C, so callers must not reuse these aliases. The text ends with a space
  // and no WHERE, and callers append their own joins and then their WHERE clause.
  return " FROM CADLIC A INNER JOIN TABEMPRESA D ON D.EMPRESA = A.EMPRESA INNER JOIN PROLICS " + prolics + " ON " +
         prolics + ".NUMLIC = A.NUMLIC AND " + latestSession(prolics) + " INNER JOIN DESFOR C ON C.CODIF = " + prolics +
         ".CODIF ";
}

// Reads the supplier's document from alias C, the DESFOR joined by participants. It yields two
// columns, CNPJCREDOR then TIPODOC, in that order in the select list.
const std::string kCredor = documentDigits("C.INSMF") + " AS CNPJCREDOR, " + supplierDocumentType("C") + " AS TIPODOC";

// ---- SituacaoLicitacao ----

const RecordLayout kSituacaoLicitacao = procurementLayout("SituacaoLicitacao", {{"SITUACAO", "N", 1},
                                                                                {"TIPODOC_PARECER", "S", 2},
                                                                                {"DOC_PARECER", "S", 15},
                                                                                {"DTREAL", "DTRACO", 10},
                                                                                {"MOTIVO", "S", 250}});

void SituacaoLicitacao(MonthlyRun& run) {
  if (!run.Cria_Arquivo("SituacaoLicitacao")) return;
  const auto& s = run.state();
  // The opening package sends the earlier years' procurements still open.
  const std::string filter =
      s.Abertura ? " AND A.ENVIOTCE = '00' AND A.COMP IN (0,1,2,3) AND EXTRACT(YEAR FROM A.DATAE) < " + s.Mexer
                 : procurementSelection(s, "A");
  // DOC_PARECER is the first opinion by session and then by opinion code, or null when there is
  // none. SITUACAO maps COMP as follows: 0, 1 or 2 give '1'; 4 gives '2'; 7 gives '3'; 5 gives
  // '4'; 6 gives '5'; 3 gives '6'; any other value gives '1'.
  run.query("SELECT A.PROCLIC, A.NUMPRO, A.ANO, A.DATAE AS DTEDITAL, A.LICIT, A.DTREAL, " + kModali +
            " AS MODALI, '2' AS TIPODOC_PARECER, (SELECT FIRST 1 " + documentDigits("Z.PARECERRESPDOC") +
            " FROM PARECERLIC Z WHERE Z.NUMLIC = A.NUMLIC ORDER BY Z.NUMLIC, Z.SESSAO, Z.CODPARECER) AS DOC_PARECER, "
            "SUBSTRING(A.MOTIVO FROM 1 FOR 250) AS MOTIVO, "
            "CASE WHEN A.COMP IN (0,1,2) THEN '1' WHEN A.COMP = 4 THEN '2' WHEN A.COMP = 7 THEN '3' "
            "WHEN A.COMP = 5 THEN '4' WHEN A.COMP = 6 THEN '5' WHEN A.COMP = 3 THEN '6' ELSE '1' END AS SITUACAO "
            "FROM CADLIC A INNER JOIN TABEMPRESA B ON B.EMPRESA = A.EMPRESA WHERE B.CODAUDESP = " +
            s.IDPESSOA + filter);
  run.eachRow([&](db::Dataset& q) {
    // The row's validation result is passed to check before the line is written. The line is
    // written whatever that result is.
    run.check(TMSG::SituacaoLicitacao_MSG(q));
    run.line(kSituacaoLicitacao, joined<FieldValue>({procurementKey(s, q),
                                                     {q.str("SITUACAO"), q.str("TIPODOC_PARECER"), q.str("DOC_PARECER"),
                                                      q.str("DTREAL"), q.str("MOTIVO")}}));
  });
}

// ---- DescarteLicitacao ----

const RecordLayout kDescarteLicitacao =
    procurementLayout("DescarteLicitacao", {{"código do ato", "S", 7}, {"MOTIVO", "S", 250}});

void DescarteLicitacao(MonthlyRun& run) {
  if (!run.Cria_Arquivo("DescarteLicitacao")) return;
  const auto& s = run.state();
  // The act that rules the discarding of procurement numbers.
  const FieldValue act =
      actCode(db::LeiAto(run.CdsLeiAto(), {"TB", "ESCOPO_COD", "EXCLUIDO_SIMAM"}, {"CAD_LEISDIVERSAS", "57", "N"}));
  // COMP = -1 selects the discarded procurements. periodParams(s) goes with the query as its
  // parameters for the day-range condition.
  run.query(
      "SELECT A.NUMPRO, A.ANO, SUBSTRING(A.MOTIVO FROM 1 FOR 250) AS MOTIVO, " + kModali +
      " AS MODALI FROM CADLIC A INNER JOIN TABEMPRESA B ON B.EMPRESA = A.EMPRESA WHERE B.CODAUDESP = " + s.IDPESSOA +
      " AND A.COMP = -1 AND " +
          // The daily package reads the days whatever their year.
          (s.periodo ? inDays("A.DATAE") : "EXTRACT(MONTH FROM A.DATAE) = " + s.Mes + " AND EXTRACT(YEAR FROM A.DATAE) = " + s.Mexer),
      periodParams(s));
  run.eachRow([&](db::Dataset& q) {
    run.line(kDescarteLicitacao, joined<FieldValue>({procurementKey(s, q), {act, q.str("MOTIVO")}}));
  });
}

// ---- LicitacaoXFuncionalProgramatica ----

const RecordLayout kLicitacaoXFuncionalProgramatica =
    procurementLayout("LicitacaoXFuncionalProgramatica", {{"ORGAO", "N", 2},
                                                          {"UNIDADE", "N", 3},
                                                          {"FUNCAO", "S", 2},
                                                          {"SUBFUNCAO", "S", 3},
                                                          {"PROGRAMA", "S", 4},
                                                          {"PROJATIV", "S", 4},
                                                          {"Mexer", "N", 4},
                                                          {"CATEGORIA", "S", 1},
                                                          {"GRUPO", "S", 1},
                                                          {"MODALIDADE", "S", 2},
                                                          {"ELEMENTO", "S", 2},
                                                          {"DESDOBRO", "S", 2},
                                                          {"DETALHE", "S", 2},
                                                          {"Mexer", "N", 4}});

// Reads the allocations (FICHA) of each item of the selected procurements. DESDOBRO and DETALHE
// are fixed at '00'. DISTINCT gives one row per procurement and allocation. ORDER BY 3, 1, 2, 4
// sorts by year, modality, process number and allocation. Although the joins are LEFT, the
// condition on B.CODAUDESP drops items whose procurement or company is missing.
void LicitacaoXFuncionalProgramatica(MonthlyRun& run) {
  if (!run.Cria_Arquivo("LicitacaoXFuncionalProgramatica")) return;
  const auto& s = run.state();
  // Price registrations count only when they carry a works execution code.
  run.query("SELECT DISTINCT " + modalityCode("L.LICIT") +
            " AS MODALI, L.NUMPRO, L.ANO, I.FICHA, L.PROCLIC, L.LICIT, C.UNIDADE, C.ORGAO, C.FUNCAO, C.SUBFUNCAO, "
            "C.PROGRAMA, C.PROJATIV, C.CATEGORIA, C.GRUPO, C.MODALIDADE, C.ELEMENTO, '00' AS DESDOBRO, "
            "'00' AS DETALHE FROM CADPROLIC I LEFT JOIN CADLIC L ON L.NUMLIC = I.NUMLIC "
            "LEFT JOIN DESDIS C ON C.FICHA = I.FICHA LEFT JOIN TABEMPRESA B ON B.EMPRESA = L.EMPRESA "
            "WHERE B.CODAUDESP = " +
            s.IDPESSOA + " AND (L.REGISTROPRECO <> 'S' OR TRIM(L.EXECUCAO_OBRA) IN (1,2,3,4,5,6,7))" +
            procurementSelection(s, "L") + " ORDER BY 3, 1, 2, 4");
  run.eachRow([&](db::Dataset& q) {
    run.check(TMSG::LicitacaoXFuncionalProgramatica_MSG(q));
    // Both Mexer fields take the run's year, not the procurement's.
    run.line(
        kLicitacaoXFuncionalProgramatica,
        joined<FieldValue>({procurementKey(s, q),
                            {q.str("ORGAO"), q.str("UNIDADE"), q.str("FUNCAO"), q.str("SUBFUNCAO"), q.str("PROGRAMA"),
                             q.str("PROJATIV"), s.Mexer, q.str("CATEGORIA"), q.str("GRUPO"), q.str("MODALIDADE"),
                             q.str("ELEMENTO"), q.str("DESDOBRO"), q.str("DETALHE"), s.Mexer}}));
  });
}

// ---- MapaEditalLicitacao ----

const RecordLayout kMapaEditalLicitacao = procurementLayout("MapaEditalLicitacao", {{"LOTELIC", "N", 9},
                                                                                    {"ITEMLIC", "N", 9},
                                                                                    {"QTD"},
                                                                                    {"MEDIDA", "S", 3},
                                                                                    {"VALUNI_MENOR", "V", 16},
                                                                                    {"VALTOT_MENOR", "V", 16},
                                                                                    {"VALUNI_MAIOR", "V", 16},
                                                                                    {"VALTOT_MAIOR", "V", 16},
                                                                                    {"CATEG_DESP", "S", 3},
                                                                                    {"OBJ_DESP", "S", 9},
                                                                                    {"DESCRICAO", "S", 250},
                                                                                    {"PAGAMENTO", "S", 75},
                                                                                    {"PRAZOEX", "N", 3},
                                                                                    {"tipo do valor"}});

// A value of the item's valid quotations from bidders of the last session:
// `order` and `condition` choose the quotation.
std::string quotation(const std::string& value, const std::string& condition, const std::string& order) {
  // The subquery is correlated with the outer query's A (CADLIC) and Z (CADPROLIC), so it works
  // only inside MapaEditalLicitacao's select. It reads quotations of the item with status C, a
  // null counting as C, from last-session participants with status A, a null counting as A.
  // `condition` must be a full predicate, and `order` is either empty or an ORDER BY. FIRST 1
  // keeps a single value, and 0 is returned when none matches.
  return "COALESCE((SELECT FIRST 1 CAST(CA." + value +
         " AS NUMERIC(18,2)) FROM CADPRO CA INNER JOIN PROLICS PR ON PR.NUMLIC = CA.NUMLIC AND PR.CODIF = CA.CODIF "
         "AND " +
         latestSession("PR") +
         " WHERE CA.NUMLIC = A.NUMLIC AND CA.ITEMORCPED = Z.ITEM AND COALESCE(CA.STATUS,'C') = 'C' "
         "AND COALESCE(PR.STATUS,'A') = 'A' AND " +
         condition + order + "), 0)";
}

void MapaEditalLicitacao(MonthlyRun& run) {
  if (!run.Cria_Arquivo("MapaEditalLicitacao")) return;
  const auto& s = run.state();
  // With FIRST 1, this ordering picks the quotation with the largest SUBEM among those with a
  // nonzero value. The lower columns take the SUBEM = 1 quotation and need no order. Example:
  // SUBEM 1, 2 and 3 with unit values 10, 12 and 15 give VALUNI_MENOR 10 and VALUNI_MAIOR 15.
  const std::string highest = " ORDER BY CA.SUBEM DESC";
  // A null lot becomes '1'. CATEG_DESP and OBJ_DESP are fixed texts. MEDIDA comes from the unit
  // register through a LEFT join, so it is null when the item's unit has no row there.
  run.query("SELECT DISTINCT A.PROCLIC, A.NUMPRO, A.ANO, A.NUMLIC, A.LICIT, A.PRAZOEX, U.TCEMT_COD AS MEDIDA, " +
            kModali + " AS MODALI, " + quantity("Z.QUAN1") +
            " AS QTD, Z.ITEM AS ITEMLIC, COALESCE(Z.LOTELIC,'1') AS LOTELIC, '999' AS CATEG_DESP, "
            "'999999999' AS OBJ_DESP, SUBSTRING(X.DISC1 FROM 1 FOR 250) AS DESCRICAO, "
            "SUBSTRING(A.DISCR9 FROM 1 FOR 75) AS PAGAMENTO, " +
            quotation("VAUN1", "CA.SUBEM = 1", "") + " AS VALUNI_MENOR, " + quotation("VATO1", "CA.SUBEM = 1", "") +
            " AS VALTOT_MENOR, " + quotation("VAUN1", "CA.SUBEM > 0 AND CA.VAUN1 <> 0", highest) +
            " AS VALUNI_MAIOR, " + quotation("VATO1", "CA.SUBEM > 0 AND CA.VATO1 <> 0", highest) +
            " AS VALTOT_MAIOR "
            "FROM CADLIC A INNER JOIN CADPROLIC Z ON Z.NUMLIC = A.NUMLIC INNER JOIN CADEST X ON X.CADPRO = Z.CADPRO "
            "LEFT JOIN CADUNIMEDIDA U ON U.SIGLA = X.UNID1 INNER JOIN TABEMPRESA T ON T.EMPRESA = A.EMPRESA "
            "WHERE T.CODAUDESP = " +
            s.IDPESSOA + procurementSelection(s, "A"));
  run.eachRow([&](db::Dataset& q) {
    run.check(TMSG::MapaEditalLicitacao_MSG(q));
    // OBJ_DESP is written as its first five characters through leftChars. The last field, the type
    // of value, is always "2".
    run.line(
        kMapaEditalLicitacao,
        joined<FieldValue>({procurementKey(s, q),
                            {q.str("LOTELIC"), q.str("ITEMLIC"), q.str("QTD"), q.str("MEDIDA"), q.str("VALUNI_MENOR"),
                             q.str("VALTOT_MENOR"), q.str("VALUNI_MAIOR"), q.str("VALTOT_MAIOR"), q.str("CATEG_DESP"),
                             std::string(leftChars(q.str("OBJ_DESP"), 5)), q.str("DESCRICAO"), q.str("PAGAMENTO"),
                             q.str("PRAZOEX"), "2"}}));
  });
}

// ---- PublicacaoEditalLicitacao and PublicacaoEditalLicitacaoMural ----

// The notice publications, on the notice board or elsewhere.
std::string publications(bool noticeBoard) {
  // Compares the first six characters of the upper-cased publication type with QUADRO. A type of
  // "Quadro de avisos" goes to the notice-board file, and "Jornal local" goes to the other. A null
  // TIPOPUBL satisfies neither = nor <> in SQL, so such a publication appears in neither file.
  return std::string(" SUBSTRING(UPPER(B.TIPOPUBL) FROM 1 FOR 6) ") + (noticeBoard ? "=" : "<>") + " 'QUADRO'";
}

const RecordLayout kPublicacaoEditalLicitacao =
    procurementLayout("PublicacaoEditalLicitacao", {{"TIPO_ORGAOOFICIAL", "S", 2},
                                                    {"CODOPER", "S", 7},
                                                    {"TIPODOC", "S", 2},
                                                    {"CNPJCREDOR", "S", 15},
                                                    {"DTPUB", "DTRACO", 10}});

// The same publication filter is handed to procurementSelection as its added condition, so both
// files split the publications the same way. TIPO_ORGAOOFICIAL is 'N' only for TIPOORGAO 4. A
// publication with no registered organ has a null TIPOORGAO and so gets 'S'.
void PublicacaoEditalLicitacao(MonthlyRun& run) {
  if (!run.Cria_Arquivo("PublicacaoEditalLicitacao")) return;
  const auto& s = run.state();
  // The organ is this entity's register of it: another entity's code for
  // the same vehicle would be a second, wrong line.
  run.query(
      "SELECT DISTINCT A.PROCLIC, A.NUMPRO, A.ANO, "
      "CASE WHEN E.TIPOORGAO = 4 THEN 'N' ELSE 'S' END AS TIPO_ORGAOOFICIAL, B.DTPUB, A.LICIT, "
      "E.CODIGO AS CODOPER, " +
      kModali + " AS MODALI, " + kCredor +
      " FROM PUBLICLIC B INNER JOIN CADLIC A ON A.NUMLIC = B.NUMLIC "
      "INNER JOIN TABEMPRESA D ON D.EMPRESA = A.EMPRESA LEFT JOIN DESFOR C ON C.CODIF = B.CODIF "
      "LEFT JOIN PR_ORGAOOFICIAL E ON E.CODIF = C.CODIF AND E.DTBAIXA IS NULL AND E.IDPESSOA = D.CODAUDESP "
      "WHERE" +
      publications(false) + " AND D.CODAUDESP = " + s.IDPESSOA +
      procurementSelection(s, "A", " AND" + publications(false)));
  run.eachRow([&](db::Dataset& q) {
    run.check(TMSG::PublicacaoEditalLicitacao_MSG(q));
    // A registered organ stands for the vehicle's document.
    const bool organ = !q.str("CODOPER").empty();
    // With an organ code, TIPODOC and CNPJCREDOR are left empty. Without one, the vehicle's
    // supplier document is sent and CODOPER stays empty.
    run.line(kPublicacaoEditalLicitacao,
             joined<FieldValue>({procurementKey(s, q),
                                 {q.str("TIPO_ORGAOOFICIAL"), q.str("CODOPER"), organ ? emptyField : q.str("TIPODOC"),
                                  organ ? emptyField : q.str("CNPJCREDOR"), q.str("DTPUB")}}));
  });
}

const RecordLayout kPublicacaoEditalLicitacaoMural =
    procurementLayout("PublicacaoEditalLicitacaoMural", {{"DTPUB", "DTRACO", 10}, {"DESCR", "S", 250}});

void PublicacaoEditalLicitacaoMural(MonthlyRun& run) {
  if (!run.Cria_Arquivo("PublicacaoEditalLicitacaoMural")) return;
  const auto& s = run.state();
  // Only notice-board publications are read. DESCR is the publication's name cut to 250
  // characters.
  run.query("SELECT DISTINCT A.PROCLIC, A.NUMPRO, A.ANO, B.DTPUB, A.LICIT, " + kModali +
            " AS MODALI, SUBSTRING(B.NOMPUBL FROM 1 FOR 250) AS DESCR "
            "FROM PUBLICLIC B INNER JOIN CADLIC A ON A.NUMLIC = B.NUMLIC "
            "INNER JOIN TABEMPRESA D ON D.EMPRESA = A.EMPRESA WHERE" +
            publications(true) + " AND D.CODAUDESP = " + s.IDPESSOA +
            procurementSelection(s, "A", " AND" + publications(true)));
  run.eachRow([&](db::Dataset& q) {
    run.check(TMSG::PublicacaoEditalLicitacaoMural_MSG(q));
    run.line(kPublicacaoEditalLicitacaoMural,
             joined<FieldValue>({procurementKey(s, q), {q.str("DTPUB"), q.str("DESCR")}}));
  });
}

// ---- ParticipanteLicitacao, ConvidadoLicitacao ----

const RecordLayout kParticipanteLicitacao =
    procurementLayout("ParticipanteLicitacao", {{"TIPODOC", "S", 2}, {"CNPJCREDOR", "S", 15}});

void ParticipanteLicitacao(MonthlyRun& run) {
  if (!run.Cria_Arquivo("ParticipanteLicitacao")) return;
  const auto& s = run.state();
  // Every participant of the last session except those with status N is read, one row per
  // procurement and supplier document thanks to DISTINCT.
  run.query("SELECT DISTINCT A.NUMPRO, A.ANO, " + kModali + " AS MODALI, " + kCredor + participants("E") +
            "WHERE D.CODAUDESP = " + s.IDPESSOA + " AND E.STATUS <> 'N'" +
            procurementSelection(s, "A", " AND E.STATUS <> 'N'"));
  run.eachRow([&](db::Dataset& q) {
    run.line(kParticipanteLicitacao,
             joined<FieldValue>({procurementKey(s, q), {q.str("TIPODOC"), q.str("CNPJCREDOR")}}));
  });
}

const RecordLayout kConvidadoLicitacao =
    procurementLayout("ConvidadoLicitacao", {{"TIPODOC", "S", 2}, {"CNPJCREDOR", "S", 15}, {"DTREAL", "DTRACO", 10}});

void ConvidadoLicitacao(MonthlyRun& run) {
  if (!run.Cria_Arquivo("ConvidadoLicitacao")) return;
  const auto& s = run.state();
  // MODALI is the constant 1 here rather than kModali. Only procurements whose LICIT contains
  // CONVITE are read. DTREAL is the procurement's date, the same for every guest.
  run.query("SELECT DISTINCT A.NUMPRO, A.ANO, 1 AS MODALI, A.DTREAL, " + kCredor + participants("E") +
            "WHERE D.CODAUDESP = " + s.IDPESSOA + " AND A.LICIT LIKE '%CONVITE%'" +
            procurementSelection(s, "A", " AND A.LICIT LIKE '%CONVITE%'"));
  run.eachRow([&](db::Dataset& q) {
    run.line(kConvidadoLicitacao,
             joined<FieldValue>({procurementKey(s, q), {q.str("TIPODOC"), q.str("CNPJCREDOR"), q.str("DTREAL")}}));
  });
}

// ---- SituacaoParticipanteLicitacao ----

const RecordLayout kSituacaoParticipanteLicitacao =
    procurementLayout("SituacaoParticipanteLicitacao",
                      {{"TIPODOC", "S", 2}, {"CNPJCREDOR", "S", 15}, {"TIPO"}, {"DTREAL", "DTRACO", 10}});

void SituacaoParticipanteLicitacao(MonthlyRun& run) {
  if (!run.Cria_Arquivo("SituacaoParticipanteLicitacao")) return;
  const auto& s = run.state();
  // `columns` and `where` are shared by both halves of the UNION ALL. `where` ends at "A.LICIT ",
  // so each half completes it with NOT LIKE or LIKE '%PREGÃO%'. The two halves therefore never
  // hold the same procurement.
  const std::string columns = "SELECT DISTINCT A.PROCLIC, A.NUMPRO, A.ANO, A.DTREAL, ";
  const std::string where = "WHERE D.CODAUDESP = " + s.IDPESSOA + " AND F.STATUS <> 'N' AND A.LICIT ";
  // A trading session tells the situation by qualification and proposal,
  // and is always read by the month of its notice.
  run.query(columns + kModali +
            " AS MODALI, CASE WHEN F.STATUS = 'I' THEN 4 WHEN F.STATUS = 'N' THEN 2 ELSE 3 END AS TIPO, " + kCredor +
            participants("F") + where + "NOT LIKE '%PREGÃO%'" + procurementSelection(s, "A", " AND F.STATUS <> 'N'") +
            " UNION ALL " + columns +
            "6 AS MODALI, CASE WHEN F.HABILITADO = 'N' THEN 4 WHEN NOT EXISTS (SELECT 1 FROM CADPRO_PROPOSTA Z "
            "WHERE Z.NUMLIC = F.NUMLIC AND Z.CODIF = F.CODIF AND Z.SESSAO = F.SESSAO AND Z.STATUS = 'C') THEN 2 "
            "ELSE 3 END AS TIPO, " +
            kCredor + participants("F") + where +
            "LIKE '%PREGÃO%' AND EXTRACT(MONTH FROM "
            "A.DATAE) = " +
            s.Mes + " AND EXTRACT(YEAR FROM A.DATAE) = " + s.Mexer);
  run.eachRow([&](db::Dataset& q) {
    run.line(kSituacaoParticipanteLicitacao,
             joined<FieldValue>(
                 {procurementKey(s, q), {q.str("TIPODOC"), q.str("CNPJCREDOR"), q.str("TIPO"), q.str("DTREAL")}}));
  });
}

// ---- ParecerLicitacao ----

const RecordLayout kParecerLicitacao = procurementLayout(
    "ParecerLicitacao",
    {{"SEQ", "N", 4}, {"TIPODOC", "S", 2}, {"CPF", "S", 15}, {"TIPOPARECER", "S", 2}, {"PARECERDT", "DTRACO", 10}});

// Writes one line per opinion of each session of the procurement, with SEQ taken from the opinion
// code. TIPOPARECER maps the PARECER letter: 'T' gives 1, 'J' gives 3, 'C' gives 0, and 'O' or any
// unknown letter gives 99. TIPODOC is always '2', and CPF holds the responsible person's document
// digits.
void ParecerLicitacao(MonthlyRun& run) {
  if (!run.Cria_Arquivo("ParecerLicitacao")) return;
  const auto& s = run.state();
  run.query("SELECT DISTINCT A.NUMPRO, A.ANO, C.CODPARECER AS SEQ, C.PARECERDT, " + kModali +
            " AS MODALI, '2' AS TIPODOC, " + documentDigits("C.PARECERRESPDOC") +
            " AS CPF, CASE C.PARECER WHEN 'T' THEN 1 WHEN 'E' THEN 2 WHEN 'J' THEN 3 WHEN 'D' THEN 4 "
            "WHEN 'I' THEN 5 WHEN 'O' THEN 99 WHEN 'C' THEN 0 ELSE 99 END AS TIPOPARECER "
            "FROM CADLIC A INNER JOIN TABEMPRESA D ON D.EMPRESA = A.EMPRESA "
            "INNER JOIN CADLIC_SESSAO B ON B.NUMLIC = A.NUMLIC "
            "INNER JOIN PARECERLIC C ON C.NUMLIC = B.NUMLIC AND C.SESSAO = B.SESSAO WHERE D.CODAUDESP = " +
            s.IDPESSOA + procurementSelection(s, "A"));
  run.eachRow([&](db::Dataset& q) {
    run.line(
        kParecerLicitacao,
        joined<FieldValue>({procurementKey(s, q),
                            {q.str("SEQ"), q.str("TIPODOC"), q.str("CPF"), q.str("TIPOPARECER"), q.str("PARECERDT")}}));
  });
}

// ---- QuadroSocietario ----

const RecordLayout kQuadroSocietario = procurementLayout("QuadroSocietario", {{"TIPODOC_EMPRESA", "S", 2},
                                                                              {"DOC_EMPRESA", "S", 15},
                                                                              {"TIPODOC_SOCIO", "S", 2},
                                                                              {"DOC_SOCIO", "S", 15},
                                                                              {"CARGOSOCIO", "N", 2},
                                                                              {"TIPOREGISTRO", "N", 1},
                                                                              {"DT_JUNTACOMER", "DTRACO", 10},
                                                                              {"NUMREGISTRO", "N", 15}});

// Reads the partners registered for each participant of the last session, except participants with
// status N. P is LEFT joined, but C.INSMF <> P.INSMF sits in the WHERE, so a partner with no
// DESFOR row or a null document drops out. So does a partner whose document equals the firm's.
// ORDER BY 3, 13, 2, 6 sorts by year, partner name, process number and firm document.
void QuadroSocietario(MonthlyRun& run) {
  if (!run.Cria_Arquivo("QuadroSocietario")) return;
  const auto& s = run.state();
  run.query("SELECT DISTINCT C.CODIF, A.NUMPRO, A.ANO, " + modalityCode("UPPER(A.LICIT)") + " AS MODALI, " +
            supplierDocumentType("C") + " AS TIPODOC_EMPRESA, " + documentDigits("C.INSMF") + " AS DOC_EMPRESA, " +
            supplierDocumentType("P") + " AS TIPODOC_SOCIO, " + documentDigits("P.INSMF") +
            " AS DOC_SOCIO, S.DT_JUNTACOMER, S.NUMREGISTRO, S.TIPOREGISTRO, S.CARGOSOCIO, P.NOME" + participants("B") +
            "INNER JOIN DESFOR_SOCIOS S ON S.CODIF = C.CODIF LEFT JOIN DESFOR P ON P.CODIF = S.CODIF_SOCIO "
            "WHERE (C.INSMF <> P.INSMF) AND B.STATUS <> 'N' AND D.CODAUDESP = " +
            s.IDPESSOA + procurementSelection(s, "A", " AND B.STATUS <> 'N'") + " ORDER BY 3, 13, 2, 6");
  run.eachRow([&](db::Dataset& q) {
    run.line(kQuadroSocietario,
             joined<FieldValue>(
                 {procurementKey(s, q),
                  {q.str("TIPODOC_EMPRESA"), q.str("DOC_EMPRESA"), q.str("TIPODOC_SOCIO"), q.str("DOC_SOCIO"),
                   q.str("CARGOSOCIO"), q.str("TIPOREGISTRO"), q.str("DT_JUNTACOMER"), q.str("NUMREGISTRO")}}));
  });
}

// ---- PropostaLicitacao ----

const RecordLayout kPropostaLicitacao = procurementLayout("PropostaLicitacao", {{"LOTELIC", "N", 9},
                                                                                {"ITEMLIC", "N", 9},
                                                                                {"TIPODOC", "S", 2},
                                                                                {"CNPJCREDOR", "S", 15},
                                                                                {"QTD"},
                                                                                {"VALOR_UNIT", "V", 16},
                                                                                {"DTVALIDADE", "DTRACO", 10},
                                                                                {"DTENTREGA", "DTRACO", 10}});

// The participants' quotations (CADPRO L) and the items they quote (Z).
const std::string kQuotations =
    "INNER JOIN CADPRO L ON L.NUMLIC = B.NUMLIC AND L.CODIF = B.CODIF "
    "INNER JOIN CADPROLIC Z ON Z.NUMLIC = A.NUMLIC AND Z.ITEM = L.ITEMORCPED ";

void PropostaLicitacao(MonthlyRun& run) {
  if (!run.Cria_Arquivo("PropostaLicitacao")) return;
  const auto& s = run.state();
  // Only participants with status A are read. DTVALIDADE and DTENTREGA are the procurement's DTENV
  // and DTREAL, the same for every proposal of that procurement.
  run.query("SELECT DISTINCT A.NUMPRO, A.ANO, " + kModali +
            " AS MODALI, A.DTENV AS DTVALIDADE, A.DTREAL AS DTENTREGA, Z.ITEM AS ITEMLIC, "
            "COALESCE(Z.LOTELIC,'1') AS LOTELIC, " +
            kCredor + ", " + quantity("L.QUAN1") + " AS QTD, L.VAUN1 AS VALOR_UNIT" + participants("B") + kQuotations +
            "WHERE B.STATUS = 'A' AND D.CODAUDESP = " + s.IDPESSOA +
            procurementSelection(s, "A", " AND B.STATUS = 'A'"));
  run.eachRow([&](db::Dataset& q) {
    run.line(kPropostaLicitacao,
             joined<FieldValue>({procurementKey(s, q),
                                 {q.str("LOTELIC"), q.str("ITEMLIC"), q.str("TIPODOC"), q.str("CNPJCREDOR"),
                                  q.str("QTD"), q.str("VALOR_UNIT"), q.str("DTVALIDADE"), q.str("DTENTREGA")}}));
  });
}

// ---- LicitacaoXConvenio, LicitacaoXConvenioSIT ----

// An allocation's source of funds bound to an agreement, of the SIT (with
// its code) or not.
std::string agreementKind(bool sit) {
  // Both kinds need VINCULADO 'S'. A null PR_CODSIT counts as empty, so sit false takes agreements
  // without a code and sit true takes those with one.
  return std::string(" AND D.VINCULADO = 'S' AND COALESCE(F.PR_CODSIT,'') ") + (sit ? "<> ''" : "= ''");
}

// The items' allocations of the entity paid by such an agreement of the
// allocation's entity.
std::string agreements(bool sit, const std::string& IDPESSOA) {
  // The text ends with agreementKind, so callers can append further AND conditions. The entity is
  // the allocation's company, matched to `IDPESSOA`. The agreement must belong to that same
  // company and source of funds.
  return " FROM CADPROLIC A INNER JOIN CADLIC B ON B.NUMLIC = A.NUMLIC INNER JOIN DESDIS C ON C.FICHA = A.FICHA "
         "INNER JOIN VINCODIGO D ON D.VINGRUPO = C.VINGRUPO AND D.VINCODIGO = C.VINCODIGO "
         "INNER JOIN TABEMPRESA E ON E.EMPRESA = C.EMPRESA "
         "INNER JOIN CADCONV F ON F.VINGRUPO = C.VINGRUPO AND F.VINCODIGO = C.VINCODIGO AND F.EMPRESA = C.EMPRESA "
         "WHERE E.CODAUDESP = " +
         IDPESSOA + agreementKind(sit);
}

const RecordLayout kLicitacaoXConvenio = procurementLayout("LicitacaoXConvenio", {{"SEQ_CONV", "N", 9}}, "ANOLIC");

void LicitacaoXConvenio(MonthlyRun& run) {
  if (!run.Cria_Arquivo("LicitacaoXConvenio")) return;
  const auto& s = run.state();
  // procurementSelection receives the same agreement condition for the procurements it brings in.
  run.query("SELECT DISTINCT B.NUMPRO, B.NUMLIC, B.ANO AS ANOLIC, " + modalityCode("B.LICIT") +
            " AS MODALI, F.CONVENIO AS NUMCONV, F.SEQ_ORDCRO AS SEQ_CONV" + agreements(false, s.IDPESSOA) +
            procurementSelection(s, "B", agreementKind(false), true));
  run.eachRow([&](db::Dataset& q) {
    run.line(kLicitacaoXConvenio, joined<FieldValue>({procurementKey(s, q, "ANOLIC"), {q.str("SEQ_CONV")}}));
  });
}

const RecordLayout kLicitacaoXConvenioSIT = procurementLayout("LicitacaoXConvenioSIT", {{"SEQ", "S", 9}}, "ANOLIC");

// The SIT code is written as SEQ, a 9-character text field, where the non-SIT file writes the
// numeric SEQ_ORDCRO.
void LicitacaoXConvenioSIT(MonthlyRun& run) {
  if (!run.Cria_Arquivo("LicitacaoXConvenioSIT")) return;
  const auto& s = run.state();
  // Always the procurements of the month, in the resend package too.
  run.query("SELECT DISTINCT B.NUMPRO, B.ANO AS ANOLIC, " + modalityCode("B.LICIT") + " AS MODALI, F.PR_CODSIT AS SEQ" +
            agreements(true, s.IDPESSOA) + " AND EXTRACT(MONTH FROM B.DATAE) IN (" + s.Mes +
            ") AND EXTRACT(YEAR FROM B.DATAE) = " + s.Mexer);
  run.eachRow([&](db::Dataset& q) {
    run.line(kLicitacaoXConvenioSIT, joined<FieldValue>({procurementKey(s, q, "ANOLIC"), {q.str("SEQ")}}));
  });
}

// ---- VencedorLicitacao ----

const RecordLayout kVencedorLicitacao = procurementLayout("VencedorLicitacao", {{"LOTELIC", "N", 9},
                                                                                {"ITEMLIC", "N", 9},
                                                                                {"TIPODOC", "S", 2},
                                                                                {"CNPJCREDOR", "S", 15},
                                                                                {"QTD"},
                                                                                {"VALOR_UNIT", "V", 16},
                                                                                {"CLASSIF", "S", 3},
                                                                                {"DTHOMOLOGADO", "DTRACO", 10}});

void VencedorLicitacao(MonthlyRun& run) {
  if (!run.Cria_Arquivo("VencedorLicitacao")) return;
  const auto& s = run.state();
  // The lots are read as integers: a lot that is no number keeps the file
  // empty, and the package is not reported as sound.
  if (TMSG::VencedorLicitacao_INCON(run.dm().Conexao(), s.IDPESSOA, s.Mes, s.Mexer, s.LICITACAO_SEL, s.REENVIO)) {
    run.check(true);
    return;
  }
  // There is no DISTINCT here, so each ranked quotation (SUBEM of 1 or more) of a last-session
  // participant becomes a line. The CADEST join keeps only quotations whose product is registered.
  // ORDER BY 2, 3, 4, 5, 6, 11, 7 sorts by process number, year, modality, integer lot, item,
  // classification and supplier document.
  run.query("SELECT A.NUMLIC, A.NUMPRO, A.ANO, " + kModali +
            " AS MODALI, CAST(COALESCE(Z.LOTELIC,'1') AS INTEGER) AS LOTELIC, Z.ITEM AS ITEMLIC, " + kCredor + ", " +
            quantity("L.QUAN1") + " AS QTD, L.VAUN1 AS VALOR_UNIT, L.SUBEM AS CLASSIF, A.DTHOM AS DTHOMOLOGADO" +
            participants("B") + kQuotations +
            "INNER JOIN CADEST P ON P.CADPRO = L.CADPRO "
            "WHERE D.CODAUDESP = " +
            s.IDPESSOA + " AND (L.SUBEM >= 1)" + procurementSelection(s, "A", " AND (L.SUBEM >= 1)") +
            " ORDER BY 2, 3, 4, 5, 6, 11, 7");
  run.eachRow([&](db::Dataset& q) {
    run.line(kVencedorLicitacao,
             joined<FieldValue>({procurementKey(s, q),
                                 {q.str("LOTELIC"), q.str("ITEMLIC"), q.str("TIPODOC"), q.str("CNPJCREDOR"),
                                  q.str("QTD"), q.str("VALOR_UNIT"), q.str("CLASSIF"), q.str("DTHOMOLOGADO")}}));
  });
}

// ---- Certidao ----

const RecordLayout kCertidao{"Certidao",
                             {{"IDPESSOA", "S", 7},
                              {"tipocert_tce", "S", 2},
                              {"TIPODOC", "S", 2},
                              {"CNPJCREDOR", "S", 15},
                              {"docnumcrc", "S", 30},
                              {"dataemicrc", "DTRACO", 10},
                              {"DATAFIM", "DTRACO", 10}}};

void Certidao(MonthlyRun& run) {
  // Certificates belong to the regular package only.
  if (run.state().REENVIO) return;
  if (!run.Cria_Arquivo("Certidao")) return;
  const auto& s = run.state();
  // Every supplier's certificates of the month, whichever entity hired it.
  run.query("SELECT A.DATAEMICRC, A.DOCNUMCRC, A.TIPOCERT_TCE, A.DATAFIM, '3' AS TIPODOC, " +
            documentDigits("B.INSMF") +
            " AS CNPJCREDOR FROM DESFORCRC A INNER JOIN DESFOR B ON B.CODIF = A.CODIF "
            "WHERE A.TIPOCERT_TCE IS NOT NULL AND EXTRACT(MONTH FROM A.DATAEMICRC) = " +
            s.Mes + " AND EXTRACT(YEAR FROM A.DATAEMICRC) = " + s.Mexer);
  // TIPODOC is always '3'. Only certificates with a TCE type and an emission date in the run's
  // month and year are read. The run's IDPESSOA heads every line.
  run.eachRow([&](db::Dataset& q) {
    run.line(kCertidao, {s.IDPESSOA, q.str("TIPOCERT_TCE"), q.str("TIPODOC"), q.str("CNPJCREDOR"), q.str("DOCNUMCRC"),
                         q.str("DATAEMICRC"), q.str("DATAFIM")});
  });
}

// ---- ComponenteComissaoLicitacao ----

const RecordLayout kComponenteComissaoLicitacao =
    procurementLayout("ComponenteComissaoLicitacao", {{"código do ato", "S", 7},
                                                      {"TIPODOC", "S", 2},
                                                      {"CPF", "S", 15},
                                                      {"ATRIBUICAO", "S", 1},
                                                      {"CARGONAT", "S", 2},
                                                      {"CARGO", "S", 50}});

void ComponenteComissaoLicitacao(MonthlyRun& run) {
  if (!run.Cria_Arquivo("ComponenteComissaoLicitacao")) return;
  const auto& s = run.state();
  // CARGO is sent only when CARGOTP contains OUTRA, and is empty otherwise. ATRIBUICAO takes the
  // first keyword found in CARGO, in the order LEILO, MEMBR, PRESI, SECRE, DESIG, so a CARGO of
  // "PRESIDENTE E MEMBRO" gives 2, not 3. CARGONAT has no ELSE, so an unmatched CARGOTP gives
  // null. Members without a name are left out. ORDER BY 3, 1, 2 sorts by year, member name and
  // process number.
  run.query(
      "SELECT DISTINCT B.NOME, A.NUMPRO, A.ANO, A.PROCLIC, A.LICIT, C.CODCOMISS, '2' AS TIPODOC, "
      "CASE WHEN UPPER(B.CARGOTP) LIKE '%OUTRA%' THEN B.CARGO ELSE '' END AS CARGO, " +
      modalityCode("UPPER(A.LICIT)") +
      " AS MODALI, REPLACE(REPLACE(B.CPF,'.',''),'-','') AS CPF, "
      "CASE WHEN UPPER(B.CARGO) LIKE '%LEILO%' THEN 1 WHEN UPPER(B.CARGO) LIKE '%MEMBR%' THEN 2 "
      "WHEN UPPER(B.CARGO) LIKE '%PRESI%' THEN 3 WHEN UPPER(B.CARGO) LIKE '%SECRE%' THEN 4 "
      "WHEN UPPER(B.CARGO) LIKE '%DESIG%' THEN 5 ELSE 6 END AS ATRIBUICAO, "
      "CASE WHEN UPPER(B.CARGOTP) LIKE '%SERVIDOR EFETIVO%' THEN 1 "
      "WHEN UPPER(B.CARGOTP) LIKE '%EMPREGO TEMP%' THEN 2 WHEN UPPER(B.CARGOTP) LIKE '%CARGO COMISS%' THEN 3 "
      "WHEN UPPER(B.CARGOTP) LIKE '%AGENTE POL%' THEN 4 WHEN UPPER(B.CARGOTP) LIKE '%OUTRA%' THEN 99 "
      "END AS CARGONAT "
      "FROM CADLIC A INNER JOIN LICITCOMISS D ON D.NUMLIC = A.NUMLIC "
      "INNER JOIN COMISSAO C ON C.CODCOMISS = D.CODCOMISS INNER JOIN MEMBROS B ON B.CODCOMISS = C.CODCOMISS "
      "INNER JOIN TABEMPRESA E ON E.EMPRESA = A.EMPRESA WHERE (NOT B.NOME IS NULL) AND E.CODAUDESP = " +
      s.IDPESSOA + procurementSelection(s, "A") + " ORDER BY 3, 1, 2 ");
  run.eachRow([&](db::Dataset& q) {
    // The act that designated the commission.
    const std::string act = db::LeiAto(run.CdsLeiAto(), db::kLeiAtoIndex, {q.str("CODCOMISS"), "COMISSAO", "N"});
    // A missing act is logged with the procurement and the row number, and the package is marked
    // through check. The line is still written, with emptyField as the act.
    if (act.empty()) {
      run.Log("ComponenteComissaoLicitacao",
              "O código de controle do ato de designação da comissão de licitações não foi importado no cadastro de "
              "Leis e Atos do TCE PR\r ou não foi informado no cadastro da licitação.",
              "MÓDULO TCE PR - CADASTRO DE LEIS E ATOS \rMÓDULO COMPRAS - CADASTRO DE LICITAÇÕES (LICITAÇÃO Nº " +
                  q.str("PROCLIC") + " MODALIDADE " + q.str("LICIT") + ")",
              static_cast<int>(q.recNo()));
      run.check(true);
    }
    run.line(kComponenteComissaoLicitacao,
             joined<FieldValue>({procurementKey(s, q),
                                 {actCode(act), q.str("TIPODOC"), q.str("CPF"), q.str("ATRIBUICAO"), q.str("CARGONAT"),
                                  q.str("CARGO")}}));
  });
}

}  // namespace

// Each file name is registered with its layout and writer. LicitacaoXAcao and
// CancelamentoVencedorLicitacao are registered by name only through addEmpty, with no layout or
// query here.
void registerLicitacoes(Registry& r) {
  r.add(kSituacaoLicitacao, &SituacaoLicitacao);
  r.add(kDescarteLicitacao, &DescarteLicitacao);
  r.add(kLicitacaoXFuncionalProgramatica, &LicitacaoXFuncionalProgramatica);
  r.add(kMapaEditalLicitacao, &MapaEditalLicitacao);
  r.add(kPublicacaoEditalLicitacao, &PublicacaoEditalLicitacao);
  r.add(kPublicacaoEditalLicitacaoMural, &PublicacaoEditalLicitacaoMural);
  r.add(kParticipanteLicitacao, &ParticipanteLicitacao);
  r.add(kConvidadoLicitacao, &ConvidadoLicitacao);
  r.add(kSituacaoParticipanteLicitacao, &SituacaoParticipanteLicitacao);
  r.add(kParecerLicitacao, &ParecerLicitacao);
  r.add(kQuadroSocietario, &QuadroSocietario);
  r.add(kPropostaLicitacao, &PropostaLicitacao);
  r.add(kLicitacaoXConvenio, &LicitacaoXConvenio);
  r.addEmpty("LicitacaoXAcao");
  r.add(kVencedorLicitacao, &VencedorLicitacao);
  r.addEmpty("CancelamentoVencedorLicitacao");
  r.add(kCertidao, &Certidao);
  r.add(kComponenteComissaoLicitacao, &ComponenteComissaoLicitacao);
  r.add(kLicitacaoXConvenioSIT, &LicitacaoXConvenioSIT);
}

}  // namespace quirana::records
