// Numbers the court's layouts ask for that the accounting database does not
// keep in that form, filled into the database just before the writers that
// read them. Each step runs in one transaction: a failure leaves the ledger
// as it was and reaches the caller, and running a step again gives the same
// numbers. Each shows the wait window, when there is one, with a step per
// row.
#pragma once

#include <cstdint>
#include <string>

#include "common/wait_indicator.hpp"
#include "database/firebird.hpp"

namespace quirana::generator {

// Closed entries of the month (CONDIA_TCE.SEQ_SAGRES): the month's numbers
// are cleared, then every run of movement lines with the same event, date
// and kind gets one number, after the highest still standing in the table.
// `Mes` is the month as the run holds it ("'03'" or 12); every argument is
// digits already checked. Answers how many lines were numbered.
size_t ATUALIZA_LANCTO_FECHADO(db::Connection& db, const std::string& IDPESSOA, const std::string& Mes,
                               const std::string& Mexer, WaitIndicator* wait);

// Chronological numbers (CONDIA_TCE.SEQ_ORDCRO) of the opening lines of the
// month, from 1 in date and line order. Answers the last number, 0 if none.
int64_t ATUALIZA_DIARIO_ORDCRO_ABERTURA(db::Connection& db, const std::string& IDPESSOA, const std::string& Mes,
                                        WaitIndicator* wait);

// Chronological numbers of December's closing lines, continuing December's
// last ledger number in the register; without one, after the highest number
// of the year's movement lines, or from 1. The last number is stored in the
// register under month "13". Answers it, 0 if there was no closing line.
int64_t ATUALIZA_DIARIO_ORDCRO_ENCERRAMENTO(db::Connection& db, const std::string& IDPESSOA, WaitIndicator* wait);

// Identifying numbers (DESFOR_BANCO.SEQ_ORDCRO) for the supplier bank
// accounts that have none, after the highest in use. Answers how many.
size_t PREENCHE_SEQCONTACREDOR(db::Connection& db, WaitIndicator* wait);

// Numbers (CADOBRA.SEQ_ORDCRO) of the entity's works begun before the year
// `Mexer`: from 1 within each start year, in the order of their keys.
// Answers how many works were numbered.
size_t NUMERA_OBRAS_ANTERIORES(db::Connection& db, const std::string& IDPESSOA, const std::string& Mexer,
                               WaitIndicator* wait);

}  // namespace quirana::generator
