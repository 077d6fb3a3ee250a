#include "validation/checks_cadastros.hpp"

#include <optional>
#include <string>

#include "common/date.hpp"
#include "common/helpers.hpp"
#include "common/text.hpp"

namespace quirana::TMSG {
namespace {

int line(const db::Dataset& cds) { return static_cast<int>(cds.recNo()); }

}  // namespace

bool PessoaAM_MSG(const db::Dataset& cds) {
  constexpr std::string_view A = "PessoaAM";
  const std::string DOC = cds.str("DOC");
  const std::string TIPODOC = cds.str("TIPODOC");
  const std::string NOME = cds.str("NOME");
  const std::string where = "MÓDULO RORUV - CADASTRO PESSOAAM\r (NOME: " + NOME + "\r" + " CPF/CNPJ Nº: " + DOC + ")";
  bool logged = false;
  auto log = [&](std::string_view descricao, const std::string& resolver) {
    Log(A, descricao, resolver, line(cds));
    logged = true;
  };

  if (isBlank(DOC)) log("CPF/CNPJ não informado.", "MÓDULO RORUV - CADASTRO PESSOAAM\r (NOME: " + NOME + ")");
  if (DOC.empty()) return logged;
  const std::string_view tipo = trimBlanks(TIPODOC);
  if (tipo == "2" && (charLength(DOC) != 11 || !cpf(DOC)))
    log("CPF Inválido.", "MÓDULO RORUV - CADASTRO PESSOAAM\r (CPF Nº: " + DOC + " NOME: " + NOME + ")");
  if (tipo == "3" && (charLength(DOC) != 14 || !cgc(DOC)))
    log("CNPJ Inválido.", "MÓDULO RORUV - CADASTRO PESSOAAM\r (CNPJ Nº: " + DOC + " NOME: " + NOME + ")");
  if (isBlank(NOME)) log("Nome não informado.", "MÓDULO RORUV - CADASTRO PESSOAAM\r (CPF/CNPJ Nº: " + DOC + ")");
  if (isBlank(cds.str("ENDERECO"))) log("Endereço não informado.", where);
  if (isBlank(cds.str("CEP"))) log("CEP não informado.", where);
  if (isBlank(cds.str("UF"))) log("UF não informado.", where);
  if (charLength(cds.str("IBGE")) < 7) log("IBGE não informado corretamente.", where);
  if (isBlank(TIPODOC)) log("Tipo de Documento não informado.", where);
  return logged;
}

bool LeiAto_MSG(const db::Dataset& cds, std::string_view tipo, int MEXER) {
  constexpr std::string_view A = "LeiAto";
  const std::string COD = cds.str("COD");
  const std::string LEI = cds.str("LEI");
  const std::string ESCOPO = cds.str("ESCOPO");
  const db::Value& DTLEI = cds.field("DTLEI");
  const std::optional<int64_t> ANO_APLIC = parseInteger(cds.str("ANO_APLIC"));
  const long firstPlanYear = MEXER - 3;

  std::string_view prefix;
  const std::optional<int64_t> scope = parseInteger(ESCOPO);
  if (ESCOPO == "11" || ESCOPO == "12" || ESCOPO == "13" || ESCOPO == "14" || ESCOPO == "15")
    prefix = " MÓDULO COMPRAS - CADASTRO DE COMISSÃO ";
  else if (ESCOPO == "62")
    prefix = " MÓDULO CONTAS - CADASTRO DE AUTORIZADOR DE DESPESA ";
  else if (ESCOPO == "3")
    prefix = " MÓDULO CONTAS - CADASTRO DE LEI DO ORÇAMENTO ";
  else if (ESCOPO == "1" || ESCOPO == "2")
    prefix = " MÓDULO PPA - CADASTRO DE LEI DO PPA E LDO ";
  else if (ESCOPO == "21")
    prefix = " MÓDULO CONTAS - CADASTRO DE SUPLEMENTAÇÃO ";
  else if (ESCOPO == "4" || ESCOPO == "5")
    prefix = " MÓDULOS RORUV/PPA - CADASTRO DE LEIS DIVERSAS ";
  const std::string key = " (CÓDIGO Nº " + COD + " LEI Nº " + LEI + ")";
  const std::string resolver = std::string(prefix) + key;

  bool logged = false;
  auto log = [&](std::string_view descricao, const std::string& where) {
    Log(A, descricao, where, line(cds));
    logged = true;
  };
  if (!DTLEI.isNull() && DTLEI.asDate() > Date::today()) log("ERRO 691: A data da lei é maior que a data atual.", resolver);
  if (cds.str("DTLEI").empty()) log("A data da lei não pode ser vazia.", resolver);
  if (LEI.empty()) log("O número da Lei não pode ser vazio.", resolver);
  if (ESCOPO == "1" && ANO_APLIC != firstPlanYear)
    log("ERRO 692: Ano inicial de aplicação diferente do primeiro ano do plano para o respectivo quadriênio ",
        " MÓDULO PPA - CADASTRO DE LEIS DO PPA" + key);
  if ((ESCOPO == "4" || ESCOPO == "5") && ANO_APLIC != firstPlanYear)
    log("ERRO 694/695: Ano inicial de aplicação diferente do primeiro ano do plano para o respectivo quadriênio ",
        " MÓDULOS RORUV/PPA - CADASTRO DE LEIS DIVERSAS" + key);
  if (!isBlank(ESCOPO) && (scope == 1 || scope == 2 || scope == 4 || scope == 5) && tipo != "1")
    log("ERRO 1487: O escopo da lei é 1,2,4 ou 5, portanto, aplica-se somente a prefeitura ", resolver);
  return logged;
}

bool CadastroSecretario_MSG(const db::Dataset& cds) {
  if (!cds.str("DTINI").empty()) return false;
  Log("CadastroSecretario", "A de Início de Vínculo não pode ser vazia.",
      " MÓDULO CONTAS - CADASTRO DE AUTORIZADOR DE DESPESA (CPF Nº " + cds.str("CPF") + ")", line(cds));
  return true;
}

bool ResponsavelModulo_MSG(const db::Dataset& cds) {
  constexpr std::string_view A = "ResponsavelModulo";
  const std::string where = "MÓDULO TCE-PR - CADASTRO DE ENTIDADES \r (ENTIDADE Nº " + cds.str("EMPRESA") + ")";
  bool logged = false;
  if (isBlank(cds.str("DTINI"))) {
    Log(A, "Data de início de mandato do Contador não informada.", where, line(cds));
    logged = true;
  }
  if (isBlank(cds.str("CPF"))) {
    Log(A, "CPF do Contador não informado.", where, line(cds));
    logged = true;
  }
  return logged;
}

bool LeiAto_MSG(const db::Dataset& CdsLeiAto, int ano) {
  struct Required {
    const char* scope;
    const char* descricao;
  };
  static constexpr Required kRequired[] = {
      {"59", "REGRAS 5389 e 5390: Ato de FIXAÇÃO/REFIXAÇÃO DOS SUBSÍDIOS DOS AGENTES POLÍTICOS não foi cadastrado."},
      {"7", "REGRA 5113: O Ato que tratou da Programação Financeira e do Cronograma de Desembolso não foi cadastrada."},
      {"16", "REGRA 5114: Ato do escopo \"Comissão de Recebimento de Bens\" não foi cadastrado."}};
  // The relation is read afresh for the check: its cursor is on the first row.
  const int linha = CdsLeiAto.empty() ? 0 : 1;
  bool found = false;
  for (const Required& r : kRequired) {
    if (std::string_view(r.scope) == "59" && ano != 2013) continue;
    if (CdsLeiAto.find({"ESCOPO_COD", "EXCLUIDO_SIMAM"}, {r.scope, "N"}) >= 0) continue;
    Log("LeiAto", r.descricao, " MÓDULO TCE PR/PPA - CADASTRO DE LEIS DIVERSAS.", linha);
    found = true;
  }
  return found;
}

bool CadastroSecretario_MSG(db::Connection& db) {
  // An authoriser row without a unit code matches no unit rather than
  // hiding them all.
  const std::string noAuthoriser =
      "NOT EXISTS (SELECT 1 FROM TABAUTORIZADOR T WHERE T.CODLO = ";
  const db::Dataset budget = db.query(
      "SELECT DISTINCT A.PODER, A.ORGAO, A.UNIDADE FROM DESDIS A WHERE A.CODLO IS NOT NULL AND " + noAuthoriser +
      "A.CODLO) AND A.PODER <> '99' ORDER BY 1, 2, 3");
  const db::Dataset plan = db.query(
      "SELECT DISTINCT B.PODER, B.ORGAO, B.UNIDADE FROM PPA_ACOES B INNER JOIN TABEMPRESA E ON E.EMPRESA = B.EMPRESA "
      "INNER JOIN TABUNIDADE U ON U.PODER = B.PODER AND U.ORGAO = B.ORGAO AND U.UNIDADE = B.UNIDADE "
      "WHERE B.PODER <> '99' AND NOT EXISTS (SELECT 1 FROM DESDIS D WHERE D.PODER = B.PODER AND D.ORGAO = B.ORGAO "
      "AND D.UNIDADE = B.UNIDADE) AND " + noAuthoriser + "B.PODER||B.ORGAO||B.UNIDADE) ORDER BY 1, 2, 3");
  int linha = 0;
  for (const db::Dataset* units : {&budget, &plan})
    for (size_t r = 0; r < units->size(); ++r)
      Log("CadastroSecretario",
          "REGRA 5117: O Poder: " + units->at(r, "PODER").asString() + " Órgão: " + units->at(r, "ORGAO").asString() +
              " Unidade: " + units->at(r, "UNIDADE").asString() + " não possui Autorizador de Despesa informado.",
          " MÓDULO CONTAS - CADASTRO DE AUTORIZADOR DE DESPESA POR UNIDADE.", ++linha);
  return linha > 0;
}

}  // namespace quirana::TMSG
