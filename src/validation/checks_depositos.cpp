/*
 * Record checks for restitutable deposits, daily allowances and commitments tied to contracts.
 * Each reads the current row, logs with its record number and answers whether it logged any
 * message.
 */
#include "validation/checks_depositos.hpp"

#include <string>

#include "common/text.hpp"

namespace quirana::TMSG {
namespace {

int line(const db::Dataset& cds) { return static_cast<int>(cds.recNo()); }

}  // namespace

bool DepositoRestituivelPassivo_MSG(const db::Dataset& cds) {
  // Only rows of deposit type "1" are checked. FONTE is trimmed before it is compared with 094,
  // while the type is compared as it stands.
  if (cds.str("TIPO_DEPOSRESTITU") != "1" || trimBlanks(cds.str("FONTE")) == "094") return false;
  Log("DepositoRestituivelPassivo",
      "A fonte para movimentos 1, 2 ou 3 - INSCRIÇÃO DE CONSIGNAÇÕES não pode ser diferente de 094.",
      "MÓDULO CONTAS - MANUTENÇÃO DE FICHAS\r(FICHA Nº " + cds.str("FICHA") + ") ", line(cds));
  return true;
}

bool Diaria_MSG(const db::Dataset& cds) {
  constexpr std::string_view A = "Diaria";
  const std::string resolver =
      "MÓDULO CONTAS - LIQUIDAÇÃO - \r (EMPENHO Nº " + cds.str("NEMPG") + " E LIQUIDAÇÃO Nº " + cds.str("NUMSUB") + ")";
  bool logged = false;
  auto log = [&](std::string_view descricao) {
    Log(A, descricao, resolver, line(cds));
    logged = true;
  };
  if (isBlank(cds.str("IBGE"))) log("Código do IBGE não informado na Diária.");
  if (isBlank(cds.str("UF"))) log("Código do IBGE não informado na Diária.");
  const db::Value& inicio = cds.field("DTINICIO");
  const db::Value& fim = cds.field("DTFIM");
  // The dates are compared only when both are present; equal dates pass.
  if (!inicio.isNull() && !fim.isNull() && inicio.asDate() > fim.asDate())
    log("A data Fim da Diária não pode ser menor que a data Inicial.");
  if (isBlank(cds.str("ATOCONC"))) log("Ato de Concessão não informado como Documento Fiscal na liquidação.");
  return logged;
}

bool EmpenhoXContrato_MSG(const db::Dataset& cds) {
  constexpr std::string_view A = "Contrato";
  const std::string numero = cds.str("CONTRATONUM");
  const std::string resolver = "MÓDULO CONTAS - CADASTRO DE CONTRATOS\r (EMPENHO Nº " + cds.str("NEMPG") + "\r" +
                               "  CONTRATO Nº " + cds.str("CONTRATO") + ")";
  bool logged = false;
  // The slash and blank tests are separate. A blank number holds no slash once trimmed, so at most
  // one of the two logs.
  if (trimBlanks(numero).find('/') != std::string_view::npos) {
    Log(A, "O Número Detalhado do Contrato possui caracter inválido.", resolver, line(cds));
    logged = true;
  }
  if (isBlank(numero)) {
    Log(A, "O Número Detalhado do Contrato não pode ser vazio.", resolver, line(cds));
    logged = true;
  }
  return logged;
}

}  // namespace quirana::TMSG
