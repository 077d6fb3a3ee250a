// Checks of the ledger files: the opening restos a pagar against the
// ledger and the creditors of the opening balances.
#pragma once

#include <string>

#include "database/dataset.hpp"
#include "database/firebird.hpp"
#include "validation/tmsg.hpp"

namespace quirana::TMSG {

// Record checks: the writer's dataset positioned on the row (CNPJCREDOR and
// the account, as BALCO or as its twelve parts); LINHA is its record number.
bool SaldoExercicioAnteriorContaDeposito_MSG(const db::Dataset& cds);
bool SaldoExercicioAnteriorRealizavel_MSG(const db::Dataset& cds);

// Period check: the restos a pagar inscribed in month M of year A against
// the opening postings of the accounts 5.3.1 and 5.3.2. The entity's court
// code, the month as the generator quotes it and the year are digits.
bool MovimentoContabilMensal_INCONS(db::Connection& db, const std::string& IDPESSOA, const std::string& M,
                                    const std::string& A);

}  // namespace quirana::TMSG
