// Checks of the public works files: the works begun before the year, the
// works of the month, their inspectors and the follow-up of measurements.
#pragma once

#include <string>

#include "database/dataset.hpp"
#include "database/firebird.hpp"
#include "validation/tmsg.hpp"

namespace quirana::TMSG {

// Record checks: the writer's dataset positioned on the row, with the work's
// NUMERO; LINHA is its record number.
bool AssociacaoIntervencaoAnterior_MSG(const db::Dataset& cds);
bool Intervencao_MSG(const db::Dataset& cds);
bool Acompanhamento_MSG(const db::Dataset& cds);

// Period check: the construction works (category 2) registered in month M
// of year A need an inspector with CPF and CREA. The entity's court code,
// the month as the generator quotes it and the year are digits.
bool ResponsabilidadeTecnica_MSG(db::Connection& db, const std::string& IDPESSOA, const std::string& M,
                                 const std::string& A);

}  // namespace quirana::TMSG
