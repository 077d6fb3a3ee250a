// The Cadastros module: people and firms, laws and acts, expense
// authorisers, official publication organs and the accountant responsible
// for each of the court's modules.
#include <fmt/format.h>

#include <string>

#include "common/text.hpp"
#include "database/lei_ato.hpp"
#include "generator/monthly_run.hpp"
#include "records/procurement_sql.hpp"
#include "records/writers.hpp"
#include "validation/checks_cadastros.hpp"

namespace quirana::records {
namespace {

using generator::emptyField;
using generator::FieldValue;
using generator::MonthlyRun;

// The court registers the accountant once per module, 1 to 11.
constexpr int kCourtModules = 11;

// An act code found by the look-up; a code that was not found is written
// as an empty field, never as another act's code or as zeros.
FieldValue actCode(const std::string& code) { return code.empty() ? emptyField : FieldValue(code); }

// Looks up the act for the authoriser's PORT in the TABAUTORIZADOR act table; actCode turns an
// empty result into an empty field.
std::string authoriserAct(MonthlyRun& run, const db::Dataset& q) {
  return db::LeiAto(run.CdsLeiAto(), db::kLeiAtoIndex, {q.str("PORT"), "TABAUTORIZADOR", "N"});
}

// The entity number in two digits and the last two digits of the year.
constexpr const char* kRegistrationCode =
    "RIGHT('00'||A.EMPRESA,2) || SUBSTRING((SELECT MEXER FROM CADCLI) FROM 3 FOR 2)";

// Each entry gives a field name and, where present, a type and width; a layout is registered along
// with its writer in registerCadastros.
const RecordLayout kPessoaAM{"PessoaAM",
                             {{"TIPODOC", "N", 2},
                              {"DOC", "S", 15},
                              {"NOME", "S", 100},
                              {"ENDERECO", "S", 250},
                              {"CEP", "N", 8},
                              {"IBGE", "N", 5},
                              {"UF", "S", 2}}};

void PessoaAM(MonthlyRun& run) {
  // A false result from Cria_Arquivo leaves the file unwritten, and no query is made; every writer
  // below starts this way.
  if (!run.Cria_Arquivo("PessoaAM")) return;
  run.query(
      "SELECT A.ENVIADO, A.DTENVIO, A.EXCLUIDO_SIMAM, "
      "REPLACE(REPLACE(REPLACE(A.DOC,'.',''),'-',''),'/','') AS DOC, A.TIPODOC, A.NOME, A.ENDERECO, A.IBGE, A.UF, "
      "REPLACE(REPLACE(A.cep,'-',''),'.','') AS CEP "
      "FROM PR_PESSOAAM A WHERE A.TIPODOC IN (2,3)");
  // Only people of document types 2 and 3 are read, with '.', '-' and '/' already stripped from
  // DOC and CEP in the SQL.
  run.eachRow([&](db::Dataset& q) {
    run.check(TMSG::PessoaAM_MSG(q));
    run.line(kPessoaAM,
             {q.str("TIPODOC"), q.str("DOC"), q.str("NOME"), q.str("ENDERECO"),
              std::string(leftChars(trimBlanks(q.str("CEP")), 8)), midChars(q.str("IBGE"), 3, 5), q.str("UF")});
  });
}

// LEI is listed twice: the first is the number within the law's own columns, the second holds the
// number alone for number-only types.
const RecordLayout kLeiAto{"LeiAto",
                           {{"IDPESSOA", "S", 7},
                            {"COD", "S", 7},
                            {"IDPESSOA_EXECUTORA", "S", 7},
                            {"TIPO", "S", 3},
                            {"ESCOPO", "S", 4},
                            {"LEI", "S", 7},
                            {"ANO_LEI", "N", 4},
                            {"DTLEI", "DTRACO", 10},
                            {"LEI", "S", 7},
                            {"ANO_APLIC", "N", 4}}};

void LeiAto(MonthlyRun& run) {
  if (!run.Cria_Arquivo("LeiAto")) return;
  // Acts not yet sent are read, plus acts already sent in this same package, so the package can be
  // generated again.
  run.query(
      "SELECT DISTINCT CAST(A.CODIGO AS INTEGER) AS COD, CAST(A.QORN_LEIATO AS VARCHAR(7)) AS LEI, "
      "A.TIPO_COD AS TIPO, A.ESCOPO_COD AS ESCOPO, A.ANOLEI AS ANO_LEI, CAST(A.DTLEI as date) AS DTLEI, "
      "A.ANOINICIAL AS ANO_APLIC "
      "FROM PR_LEIATO A "
      "WHERE COALESCE(A.EXCLUIDO_SIMAM,'N') = 'N' AND (COALESCE(A.ENVIADO_TCE,'N') <> 'S' OR A.ENVIADO_TCE_PACOTE = ?)",
      {db::Value(run.state().PACOTE)});
  // std::stoi throws on text that is not a number.
  const int Mexer = std::stoi(run.state().Mexer);
  run.eachRow([&](db::Dataset& q) {
    run.check(TMSG::LeiAto_MSG(q, run.state().TIPO_IDPESSOA, Mexer));
    const db::Value& tipo = q.field("TIPO");
    // A NULL type becomes 0, which is never number-only.
    const int TIPO = tipo.isNull() ? 0 : static_cast<int>(tipo.asInt());
    // These types carry the act's number alone, in its own field; the daily
    // package gives only type 304 so.
    const bool numberOnly = TIPO == 304 || (!run.state().periodo && TIPO >= 104 && TIPO <= 109);
    const std::string LEI = q.str("LEI");
    // For example, type 105 in a run where periodo is false writes LEI, ANO_LEI and DTLEI empty
    // and the act number in the second LEI column; type 301 writes them the other way round.
    run.line(kLeiAto, {run.state().IDPESSOA, q.str("COD"), run.state().IDPESSOA_EXECUTORA, q.str("TIPO"),
                       q.str("ESCOPO"), numberOnly ? emptyField : LEI, numberOnly ? emptyField : q.str("ANO_LEI"),
                       numberOnly ? emptyField : q.str("DTLEI"), numberOnly ? LEI : emptyField, q.str("ANO_APLIC")});
    // Stores the package and run start with each act; the query's package test depends on these
    // values.
    run.markSent("UPDATE PR_LEIATO Z SET Z.ENVIADO_TCE = 'S', Z.ENVIADO_TCE_PACOTE = ?, Z.ENVIADO_TCE_EM = ? "
                 "WHERE Z.CODIGO = ?",
                 {db::Value(run.state().PACOTE), db::Value(run.state().inicio), q.field("COD")});
  });
}

const RecordLayout kDocumentoPessoaAM{"DocumentoPessoaAM",
                                      {{"TIPODOC", "S", 2}, {"CPF", "S", 15}, {"TIPOOUTRO", "S", 2}, {"DOC", "S", 15}}};

void DocumentoPessoaAM(MonthlyRun& run) {
  if (!run.Cria_Arquivo("DocumentoPessoaAM")) return;
  // Each row gets type 2 for the CPF and other-document type 5 for the CREA; DISTINCT drops
  // repeated pairs.
  run.query(
      "SELECT DISTINCT 2 AS TIPODOC, REPLACE(REPLACE(REPLACE(A.cpf,'.',''),'-',''),'/','') AS CPF, "
      "5 AS TIPOOUTRO, REPLACE(REPLACE(REPLACE(A.CREA,'.',''),'-',''),'/','') AS DOC "
      "FROM cadfiscal A");
  run.eachRow([&](db::Dataset& q) {
    run.line(kDocumentoPessoaAM, {q.str("TIPODOC"), q.str("CPF"), q.str("TIPOOUTRO"), q.str("DOC")});
  });
}

const RecordLayout kCadastroSecretario{"CadastroSecretario",
                                       {{"IDPESSOA", "S", 7},
                                        {"SEQ", "N", 7},
                                        {"ORGAO", "N", 2},
                                        {"Mexer"},
                                        {"CPF", "S", 15},
                                        {"DTINI", "DTRACO", 10},
                                        {"código do ato", "N", 7}}};

void CadastroSecretario(MonthlyRun& run) {
  if (!run.Cria_Arquivo("CadastroSecretario")) return;
  const auto& s = run.state();
  // When the month text equals '01', every authoriser is written; in other months only those whose
  // DTINI falls in that month and year.
  run.query(
      "SELECT DISTINCT A.seq, A.orgao, A.PORT, REPLACE(REPLACE(REPLACE(A.cpf,'.',''),'-',''),'/','') AS CPF, A.dtini "
      "FROM tabautorizador A "
      "WHERE '01' = " + s.Mes + " OR (EXTRACT(MONTH FROM A.DTINI) = " + s.Mes +
      " AND EXTRACT(YEAR FROM A.DTINI) = " + s.Mexer + ")");
  run.eachRow([&](db::Dataset& q) {
    run.check(TMSG::CadastroSecretario_MSG(q));
    run.line(kCadastroSecretario, {s.IDPESSOA, q.str("SEQ"), q.str("ORGAO"), s.Mexer, q.str("CPF"), q.str("DTINI"),
                                   actCode(authoriserAct(run, q))});
  });
}

const RecordLayout kBaixaSecretario{
    "BaixaSecretario",
    {{"IDPESSOA", "S", 7}, {"SEQ", "N", 7}, {"DTFIM", "DTRACO", 10}, {"código do ato", "N", 7}, {"MOTIVO", "S", 250}}};

void BaixaSecretario(MonthlyRun& run) {
  if (!run.Cria_Arquivo("BaixaSecretario")) return;
  const auto& s = run.state();
  // The authoriser check reads a start date and a CPF. Authorisers of one
  // unit share their number, so these come from one of the rows behind each
  // line (one without start date first) and never add lines of their own.
  const std::string sameLine =
      " FROM tabautorizador X WHERE X.seq IS NOT DISTINCT FROM D.seq AND X.PORT IS NOT DISTINCT FROM D.PORT"
      " AND X.DTFIM = D.DTFIM ORDER BY X.dtini NULLS FIRST, X.cpf)";
  // Both subqueries share sameLine's ORDER BY, which ends with cpf, so DTINI and CPF come from the
  // same authoriser row.
  run.query(
      "SELECT D.seq, D.PORT, D.DTFIM, D.MOTIVO, (SELECT FIRST 1 X.dtini" + sameLine +
      " AS DTINI, (SELECT FIRST 1 REPLACE(REPLACE(REPLACE(X.cpf,'.',''),'-',''),'/','')" + sameLine +
      " AS CPF FROM (SELECT DISTINCT A.seq, A.PORT, A.DTFIM, 'BAIXA DE SECRETÁRIO' AS MOTIVO "
      "FROM tabautorizador A "
      "WHERE EXTRACT(MONTH FROM A.DTFIM) = " + s.Mes + "AND EXTRACT(YEAR FROM A.DTFIM) = " + s.Mexer + ") D");
  run.eachRow([&](db::Dataset& q) {
    run.check(TMSG::CadastroSecretario_MSG(q));
    run.line(kBaixaSecretario,
             {s.IDPESSOA, q.str("SEQ"), q.str("DTFIM"), actCode(authoriserAct(run, q)), q.str("MOTIVO")});
  });
}

const RecordLayout kOrgaoOficial{"OrgaoOficial",
                                 {{"IDPESSOA", "S", 7},
                                  {"CODIGO", "N", 7},
                                  {"TIPODOC", "S", 2},
                                  {"DOC", "S", 15},
                                  {"DTINI", "DTRACO", 10},
                                  {"TEMLICIT", "S", 1},
                                  {"IDPESSOA_LIC", "S", 7},
                                  {"NUMPRO", "S", 9},
                                  {"ANO_LIC", "S", 4},
                                  {"MODALI", "S", 2},
                                  {"TIPOORGAO", "S", 2},
                                  {"CODLEI", "S", 7},
                                  {"OBS", "S", 250}}};

void OrgaoOficial(MonthlyRun& run) {
  if (!run.Cria_Arquivo("OrgaoOficial")) return;
  const auto& s = run.state();
  // TIPODOC maps supplier type 1 to 3 and 2 to 2, and any other type to NULL. The LEFT JOINs keep
  // organs that have no procurement or supplier, whose fields then come back NULL.
  run.query(
      "SELECT A.idpessoa, A.codigo, A.dtini, A.tipoorgao, A.obs, B.numpro, B.ano AS ANO_LIC, "
      "D.codaudesp AS IDPESSOA_LIC, "
      "CASE WHEN C.codtip = 1 THEN 3 WHEN C.codtip = 2 THEN 2 END AS TIPODOC, "
      "REPLACE(REPLACE(REPLACE(C.insmf,'.',''),'-',''),'/','') AS DOC, "
      "CASE WHEN A.numlic IS NOT NULL THEN 'S' ELSE 'N' END AS TEMLICIT, " +
      modalityCode("B.LICIT") + " AS MODALI, "
      "CASE WHEN A.tipoorgao <> 4 THEN COALESCE((SELECT FIRST 1 Z.codigo FROM pr_leiato Z             "
      "WHERE Z.tb = 'PR_ORGAOOFICIAL' AND Z.escopo_cod = 17), '') ELSE '' END AS CODLEI "
      "FROM pr_orgaooficial A "
      "LEFT JOIN cadlic B ON B.numlic = A.numlic "
      "LEFT JOIN desfor C ON C.codif = A.codif "
      "LEFT JOIN TABEMPRESA D ON D.empresa = B.empresa "
      "WHERE A.dtbaixa IS NULL  AND A.IDPESSOA = " + s.IDPESSOA);
  run.eachRow([&](db::Dataset& q) {
    run.line(kOrgaoOficial, {s.IDPESSOA, q.str("CODIGO"), q.str("TIPODOC"), q.str("DOC"), q.str("DTINI"),
                             q.str("TEMLICIT"), q.str("IDPESSOA_LIC"), q.str("NUMPRO"), q.str("ANO_LIC"),
                             q.str("MODALI"), q.str("TIPOORGAO"), q.str("CODLEI"), q.str("OBS")});
  });
}

const RecordLayout kResponsavelModulo{"ResponsavelModulo",
                                      {{"IDPESSOA", "S", 7},
                                       {"código do cadastro", "S", 7},
                                       {"TIPODOC", "S", 2},
                                       {"CPF", "S", 15},
                                       {"número do módulo", "S", 2},
                                       {"DTINI"},
                                       {"TIPOPESSOA"}}};

void ResponsavelModulo(MonthlyRun& run) {
  if (!run.Cria_Arquivo("ResponsavelModulo")) return;
  const auto& s = run.state();
  // The query yields rows only when the package's month compares equal to '01', and only for
  // companies of the current IDPESSOA.
  run.query(std::string("SELECT A.empresa, ") + kRegistrationCode +
            " AS CODIGO, '2' AS TIPODOC, A.inimandato_cont AS DTINI, "
            "REPLACE(REPLACE(REPLACE(A.cpf_cont,'.',''),'-',''),'/','') AS CPF, '3' AS TIPOPESSOA "
            "FROM tabempresa A WHERE A.codaudesp = " + s.IDPESSOA + " AND '01' =  " + s.Mes);
  run.eachRow([&](db::Dataset& q) {
    run.check(TMSG::ResponsavelModulo_MSG(q));
    // One line per court module: CODIGO "0124" and module 3 give the code "012403", and a DTINI
    // year of "2021" becomes "2021-01-01".
    for (int modulo = 1; modulo <= kCourtModules; ++modulo)
      run.line(kResponsavelModulo,
               {s.IDPESSOA, q.str("CODIGO") + fmt::format("{:02}", modulo), q.str("TIPODOC"), q.str("CPF"),
                std::to_string(modulo), q.str("DTINI") + "-01-01", q.str("TIPOPESSOA")});
  });
}

const RecordLayout kBaixaResponsavelModulo{
    "BaixaResponsavelModulo", {{"IDPESSOA", "S", 7}, {"código do cadastro", "S", 7}, {"DTFIM"}, {"motivo", "S", 250}}};

void BaixaResponsavelModulo(MonthlyRun& run) {
  if (!run.Cria_Arquivo("BaixaResponsavelModulo")) return;
  const auto& s = run.state();
  // Rows come only when the month is '12' and the term's end year equals Mexer; each row's DTFIM
  // year becomes that year's 31 December.
  run.query(std::string("SELECT A.empresa, ") + kRegistrationCode +
            " AS CODIGO, A.Fimmandato_cont AS DTFIM "
            "FROM tabempresa A WHERE A.codaudesp = " + s.IDPESSOA + " AND '12' =  " + s.Mes +
            " AND A.Fimmandato_cont = '" + s.Mexer + "' ");
  run.eachRow([&](db::Dataset& q) {
    for (int modulo = 1; modulo <= kCourtModules; ++modulo)
      run.line(kBaixaResponsavelModulo, {s.IDPESSOA, q.str("CODIGO") + fmt::format("{:02}", modulo),
                                         q.str("DTFIM") + "-12-31", "FIM DO MANDATO"});
  });
}

}  // namespace

void registerCadastros(Registry& r) {
  r.add(kPessoaAM, &PessoaAM);
  r.add(kLeiAto, &LeiAto);
  // The names given to addEmpty come with no layout or writer here, unlike those given to add.
  r.addEmpty("InexistenciaDocumentoPessoa");
  r.add(kDocumentoPessoaAM, &DocumentoPessoaAM);
  r.addEmpty("PublicacaoOrgaoOficial");
  r.add(kCadastroSecretario, &CadastroSecretario);
  r.add(kBaixaSecretario, &BaixaSecretario);
  r.add(kOrgaoOficial, &OrgaoOficial);
  r.addEmpty("BaixaOrgaoOficial");
  r.addEmpty("InexistenciaOrgaoOficial");
  r.add(kResponsavelModulo, &ResponsavelModulo);
  r.add(kBaixaResponsavelModulo, &BaixaResponsavelModulo);
}

}  // namespace quirana::records
