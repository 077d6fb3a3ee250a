#include "validation/checks_controle_interno.hpp"

#include <string>

#include "common/decimal.hpp"
#include "common/text.hpp"

namespace quirana::TMSG {
namespace {

// a < b, whatever the scales of the two numbers.
bool lessThan(Decimal a, Decimal b) {
  const auto widen = [](Decimal& d, int scale) {
    for (; d.scale < scale; ++d.scale) d.units *= 10;
  };
  widen(a, b.scale);
  widen(b, a.scale);
  return a.units < b.units;
}

}  // namespace

bool HodometroHorimetro_MSG(const db::Dataset& cds) {
  const std::string vehicle = "(PLACA Nº " + cds.str("PLACA") + ", DESCRIÇÃO " + cds.str("MODELO") + ")";
  const int line = static_cast<int>(cds.recNo());
  bool logged = false;
  if (isBlank(cds.str("CODIGO_BEM_PAR"))) {
    Log("HodometroHorimetro", "Veículo não possui código de Bem Patrimonial informado.",
        "MÓDULO COMPRAS - CADASTRO DE VEÍCULOS. \r" + vehicle, line);
    logged = true;
  }
  // A reading that goes backwards is a KM typed wrong in a requisition, or an
  // initial KM of the vehicle above its first requisitions.
  const Decimal HINICIAL = cds.field("HINICIAL").asDecimal();
  const Decimal HFINAL = cds.field("HFINAL").asDecimal();
  if (lessThan(HFINAL, HINICIAL)) {
    Log("HodometroHorimetro",
        "Leitura final do hodômetro/horímetro (" + HFINAL.toString() + ") menor que a leitura inicial (" +
            HINICIAL.toString() + ").",
        "MÓDULO COMPRAS - REQUISIÇÕES (KM) E CADASTRO DE VEÍCULOS (KM INICIAL). \r" + vehicle, line);
    logged = true;
  }
  return logged;
}

}  // namespace quirana::TMSG
