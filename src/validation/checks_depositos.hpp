// Checks of the restitutable deposits, the daily allowances and the
// commitments tied to contracts.
#pragma once

#include "database/dataset.hpp"
#include "validation/tmsg.hpp"

namespace quirana::TMSG {

// A consignment inscription (TIPO_DEPOSRESTITU 1) must come from source
// 094; FICHA names the budget line to correct.
bool DepositoRestituivelPassivo_MSG(const db::Dataset& cds);

// The allowance's destination (IBGE, UF), its dates (DTINICIO, DTFIM) and
// its concession act (ATOCONC); NEMPG and NUMSUB name the settlement.
bool Diaria_MSG(const db::Dataset& cds);

// The contract's detailed number (CONTRATONUM): given, and without "/";
// NEMPG and CONTRATO name the commitment and the contract.
bool EmpenhoXContrato_MSG(const db::Dataset& cds);

}  // namespace quirana::TMSG
