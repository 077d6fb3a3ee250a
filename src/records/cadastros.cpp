// The Cadastros module: people and firms, laws and acts, expense
// authorisers, official publication organs and the accountant responsible
// for each of the court's modules.
#include <fmt/format.h>

#include <string>

#include "common/text.hpp"
#include "database/lei_ato.hpp"
#include "generator/monthly_run.hpp"
#include "validation/checks_cadastros.hpp"

namespace quirana::records {
namespace {

using generator::Field;
using generator::MonthlyRun;
using generator::raw;

// The court registers the accountant once per module, 1 to 11.
constexpr int kCourtModules = 11;

// An act code found by the look-up; a code that was not found is written
// as an empty field, never as another act's code or as zeros.
Field actCode(const std::string& code, int width) { return code.empty() ? raw("") : Field{code, "N", width}; }

std::string authoriserAct(MonthlyRun& run, const db::Dataset& q) {
  return db::LeiAto(run.CdsLeiAto(), db::kLeiAtoIndex, {q.str("PORT"), "TABAUTORIZADOR", "N"});
}

// The entity number in two digits and the last two digits of the year.
constexpr const char* kRegistrationCode =
    "RIGHT('00'||A.EMPRESA,2) || SUBSTRING((SELECT MEXER FROM CADCLI) FROM 3 FOR 2)";

void PessoaAM(MonthlyRun& run) {
  if (!run.Cria_Arquivo("PessoaAM")) return;
  run.query(
      "SELECT A.ENVIADO, A.DTENVIO, A.EXCLUIDO_SIMAM, "
      "REPLACE(REPLACE(REPLACE(A.DOC,'.',''),'-',''),'/','') AS DOC, A.TIPODOC, A.NOME, A.ENDERECO, A.IBGE, A.UF, "
      "REPLACE(REPLACE(A.cep,'-',''),'.','') AS CEP "
      "FROM PR_PESSOAAM A WHERE A.TIPODOC IN (2,3)");
  run.eachRow([&](db::Dataset& q) {
    run.check(TMSG::PessoaAM_MSG(q));
    run.line({{q.str("TIPODOC"), "N", 2},
              {q.str("DOC"), "S", 15},
              {q.str("NOME"), "S", 100},
              {q.str("ENDERECO"), "S", 250},
              {std::string(leftChars(trimBlanks(q.str("CEP")), 8)), "N", 8},
              {midChars(q.str("IBGE"), 3, 5), "N", 5},
              {q.str("UF"), "S", 2}});
  });
}

void LeiAto(MonthlyRun& run) {
  if (!run.Cria_Arquivo("LeiAto")) return;
  run.query(
      "SELECT DISTINCT CAST(A.CODIGO AS INTEGER) AS COD, CAST(A.QORN_LEIATO AS VARCHAR(7)) AS LEI, "
      "A.TIPO_COD AS TIPO, A.ESCOPO_COD AS ESCOPO, A.ANOLEI AS ANO_LEI, CAST(A.DTLEI as date) AS DTLEI, "
      "A.ANOINICIAL AS ANO_APLIC "
      "FROM PR_LEIATO A "
      "WHERE COALESCE(A.EXCLUIDO_SIMAM,'N') = 'N' AND COALESCE(A.ENVIADO_TCE,'N') <> 'S'");
  const int Mexer = std::stoi(run.state().Mexer);
  run.eachRow([&](db::Dataset& q) {
    run.check(TMSG::LeiAto_MSG(q, run.state().TIPO_IDPESSOA, Mexer));
    const db::Value& tipo = q.field("TIPO");
    const int TIPO = tipo.isNull() ? 0 : static_cast<int>(tipo.asInt());
    // These types carry the act's number alone, in its own field.
    const bool numberOnly = TIPO == 304 || (TIPO >= 104 && TIPO <= 109);
    const std::string LEI = q.str("LEI");
    run.line({{run.state().IDPESSOA, "S", 7},
              {q.str("COD"), "S", 7},
              {run.state().IDPESSOA_EXECUTORA, "S", 7},
              {q.str("TIPO"), "S", 3},
              {q.str("ESCOPO"), "S", 4},
              numberOnly ? raw("") : Field{LEI, "S", 7},
              numberOnly ? raw("") : Field{q.str("ANO_LEI"), "N", 4},
              numberOnly ? raw("") : Field{q.str("DTLEI"), "DTRACO", 10},
              numberOnly ? Field{LEI, "S", 7} : raw(""),
              {q.str("ANO_APLIC"), "N", 4}});
    run.markSent("UPDATE PR_LEIATO Z SET Z.ENVIADO_TCE = 'S' WHERE Z.CODIGO = ?", {q.field("COD")});
  });
}

void InexistenciaDocumentoPessoa(MonthlyRun& run) {
  if (!run.Cria_Arquivo("InexistenciaDocumentoPessoa")) return;
}

void DocumentoPessoaAM(MonthlyRun& run) {
  if (!run.Cria_Arquivo("DocumentoPessoaAM")) return;
  run.query(
      "SELECT DISTINCT 2 AS TIPODOC, REPLACE(REPLACE(REPLACE(A.cpf,'.',''),'-',''),'/','') AS CPF, "
      "5 AS TIPOOUTRO, REPLACE(REPLACE(REPLACE(A.CREA,'.',''),'-',''),'/','') AS DOC "
      "FROM cadfiscal A");
  run.eachRow([&](db::Dataset& q) {
    run.line({{q.str("TIPODOC"), "S", 2}, {q.str("CPF"), "S", 15}, {q.str("TIPOOUTRO"), "S", 2}, {q.str("DOC"), "S", 15}});
  });
}

void PublicacaoOrgaoOficial(MonthlyRun& run) {
  if (!run.Cria_Arquivo("PublicacaoOrgaoOficial")) return;
}

void CadastroSecretario(MonthlyRun& run) {
  if (!run.Cria_Arquivo("CadastroSecretario")) return;
  const auto& s = run.state();
  run.query(
      "SELECT DISTINCT A.seq, A.orgao, A.PORT, REPLACE(REPLACE(REPLACE(A.cpf,'.',''),'-',''),'/','') AS CPF, A.dtini "
      "FROM tabautorizador A "
      "WHERE '01' = " + s.Mes + " OR (EXTRACT(MONTH FROM A.DTINI) = " + s.Mes +
      " AND EXTRACT(YEAR FROM A.DTINI) = " + s.Mexer + ")");
  run.eachRow([&](db::Dataset& q) {
    run.check(TMSG::CadastroSecretario_MSG(q));
    run.line({{s.IDPESSOA, "S", 7},
              {q.str("SEQ"), "N", 7},
              {q.str("ORGAO"), "N", 2},
              raw(s.Mexer),
              {q.str("CPF"), "S", 15},
              {q.str("DTINI"), "DTRACO", 10},
              actCode(authoriserAct(run, q), 7)});
  });
}

void BaixaSecretario(MonthlyRun& run) {
  if (!run.Cria_Arquivo("BaixaSecretario")) return;
  const auto& s = run.state();
  // The start date and the CPF are read by the authoriser check.
  run.query(
      "SELECT DISTINCT A.seq, A.PORT, A.DTFIM, 'BAIXA DE SECRETÁRIO' AS MOTIVO, A.dtini, "
      "REPLACE(REPLACE(REPLACE(A.cpf,'.',''),'-',''),'/','') AS CPF "
      "FROM tabautorizador A "
      "WHERE EXTRACT(MONTH FROM A.DTFIM) = " + s.Mes + "AND EXTRACT(YEAR FROM A.DTFIM) = " + s.Mexer);
  run.eachRow([&](db::Dataset& q) {
    run.check(TMSG::CadastroSecretario_MSG(q));
    run.line({{s.IDPESSOA, "S", 7},
              {q.str("SEQ"), "N", 7},
              {q.str("DTFIM"), "DTRACO", 10},
              actCode(authoriserAct(run, q), 7),
              {q.str("MOTIVO"), "S", 250}});
  });
}

void OrgaoOficial(MonthlyRun& run) {
  if (!run.Cria_Arquivo("OrgaoOficial")) return;
  const auto& s = run.state();
  run.query(
      "SELECT A.idpessoa, A.codigo, A.dtini, A.tipoorgao, A.obs, B.numpro, B.ano AS ANO_LIC, "
      "D.codaudesp AS IDPESSOA_LIC, "
      "CASE WHEN C.codtip = 1 THEN 3 WHEN C.codtip = 2 THEN 2 END AS TIPODOC, "
      "REPLACE(REPLACE(REPLACE(C.insmf,'.',''),'-',''),'/','') AS DOC, "
      "CASE WHEN A.numlic IS NOT NULL THEN 'S' ELSE 'N' END AS TEMLICIT, "
      "CASE WHEN B.LICIT LIKE '%CONVITE%' THEN 1 WHEN B.LICIT LIKE '%TOMADA%' THEN 2 "
      "WHEN B.LICIT LIKE '%CONCORR%' THEN 3 WHEN B.LICIT LIKE '%CONCURSO%' THEN 4 "
      "WHEN B.LICIT LIKE '%LEILÃO%' THEN 5 WHEN B.LICIT LIKE '%PREGÃO%' THEN 6 "
      "WHEN B.LICIT LIKE '%DISPEN%' THEN 7 WHEN B.LICIT LIKE '%INEXIGIB%' THEN 8 END AS MODALI, "
      "CASE WHEN A.tipoorgao <> 4 THEN COALESCE((SELECT FIRST 1 Z.codigo FROM pr_leiato Z             "
      "WHERE Z.tb = 'PR_ORGAOOFICIAL' AND Z.escopo_cod = 17), '') ELSE '' END AS CODLEI "
      "FROM pr_orgaooficial A "
      "LEFT JOIN cadlic B ON B.numlic = A.numlic "
      "LEFT JOIN desfor C ON C.codif = A.codif "
      "LEFT JOIN TABEMPRESA D ON D.empresa = B.empresa "
      "WHERE A.dtbaixa IS NULL  AND A.IDPESSOA = " + s.IDPESSOA);
  run.eachRow([&](db::Dataset& q) {
    run.line({{s.IDPESSOA, "S", 7},
              {q.str("CODIGO"), "N", 7},
              {q.str("TIPODOC"), "S", 2},
              {q.str("DOC"), "S", 15},
              {q.str("DTINI"), "DTRACO", 10},
              {q.str("TEMLICIT"), "S", 1},
              {q.str("IDPESSOA_LIC"), "S", 7},
              {q.str("NUMPRO"), "S", 9},
              {q.str("ANO_LIC"), "S", 4},
              {q.str("MODALI"), "S", 2},
              {q.str("TIPOORGAO"), "S", 2},
              {q.str("CODLEI"), "S", 7},
              {q.str("OBS"), "S", 250}});
  });
}

void BaixaOrgaoOficial(MonthlyRun& run) {
  if (!run.Cria_Arquivo("BaixaOrgaoOficial")) return;
}

void InexistenciaOrgaoOficial(MonthlyRun& run) {
  if (!run.Cria_Arquivo("InexistenciaOrgaoOficial")) return;
}

void ResponsavelModulo(MonthlyRun& run) {
  if (!run.Cria_Arquivo("ResponsavelModulo")) return;
  const auto& s = run.state();
  run.query(std::string("SELECT A.empresa, ") + kRegistrationCode +
            " AS CODIGO, '2' AS TIPODOC, A.inimandato_cont AS DTINI, "
            "REPLACE(REPLACE(REPLACE(A.cpf_cont,'.',''),'-',''),'/','') AS CPF, '3' AS TIPOPESSOA "
            "FROM tabempresa A WHERE A.codaudesp = " + s.IDPESSOA + " AND '01' =  " + s.Mes);
  run.eachRow([&](db::Dataset& q) {
    run.check(TMSG::ResponsavelModulo_MSG(q));
    for (int modulo = 1; modulo <= kCourtModules; ++modulo)
      run.line({{s.IDPESSOA, "S", 7},
                {q.str("CODIGO") + fmt::format("{:02}", modulo), "S", 7},
                {q.str("TIPODOC"), "S", 2},
                {q.str("CPF"), "S", 15},
                {std::to_string(modulo), "S", 2},
                raw(q.str("DTINI") + "-01-01"),
                raw(q.str("TIPOPESSOA"))});
  });
}

void BaixaResponsavelModulo(MonthlyRun& run) {
  if (!run.Cria_Arquivo("BaixaResponsavelModulo")) return;
  const auto& s = run.state();
  run.query(std::string("SELECT A.empresa, ") + kRegistrationCode +
            " AS CODIGO, A.Fimmandato_cont AS DTFIM "
            "FROM tabempresa A WHERE A.codaudesp = " + s.IDPESSOA + " AND '12' =  " + s.Mes +
            " AND A.Fimmandato_cont = '" + s.Mexer + "' ");
  run.eachRow([&](db::Dataset& q) {
    for (int modulo = 1; modulo <= kCourtModules; ++modulo)
      run.line({{s.IDPESSOA, "S", 7},
                {q.str("CODIGO") + fmt::format("{:02}", modulo), "S", 7},
                raw(q.str("DTFIM") + "-12-31"),
                {"FIM DO MANDATO", "S", 250}});
  });
}

}  // namespace

void registerCadastros(generator::WriterTable& t) {
  t.insert({{"PessoaAM", &PessoaAM},
            {"LeiAto", &LeiAto},
            {"InexistenciaDocumentoPessoa", &InexistenciaDocumentoPessoa},
            {"DocumentoPessoaAM", &DocumentoPessoaAM},
            {"PublicacaoOrgaoOficial", &PublicacaoOrgaoOficial},
            {"CadastroSecretario", &CadastroSecretario},
            {"BaixaSecretario", &BaixaSecretario},
            {"OrgaoOficial", &OrgaoOficial},
            {"BaixaOrgaoOficial", &BaixaOrgaoOficial},
            {"InexistenciaOrgaoOficial", &InexistenciaOrgaoOficial},
            {"ResponsavelModulo", &ResponsavelModulo},
            {"BaixaResponsavelModulo", &BaixaResponsavelModulo}});
}

}  // namespace quirana::records
