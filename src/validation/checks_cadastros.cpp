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

}  // namespace quirana::TMSG
