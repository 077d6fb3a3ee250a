// Checks of the funded debt and of the agreements received.
#pragma once

#include <string>

#include "common/wait_indicator.hpp"
#include "database/dataset.hpp"
#include "database/firebird.hpp"
#include "validation/tmsg.hpp"

namespace quirana::TMSG {

// The debt of the row (IDDIVIDA, NRCONTRATO, the four classification codes,
// DTASSI): its contract must be given, exist in CONTRATOS (read through
// `db`) and carry a signature date, and its consolidation data be complete.
bool Divida_MSG(const db::Dataset& cds, db::Connection& db);

// The agreement's sphere of government (TIPOESFERA) against the court's
// table TipoEsferaGoverno.
bool Convenio_MSG(const db::Dataset& cds);

// The source of the agreement's application code (ORIGEM, DETALHAMENTO of
// the related court source, VINGRUPO-VINCODIGO, ANO): origin 03 or 09, and
// from 2013 on the detail 02.
bool ConvenioXFonte_MSG(const db::Dataset& cds);
// Period check of the checker: agreements of month M of year A not yet
// numbered by the sequence update, then every agreement of the entity
// without situation whose sphere of government is not in the court's table.
bool Convenio_INCONS(db::Connection& db, const std::string& IDPESSOA, const std::string& M, const std::string& A,
                     WaitIndicator* wait = nullptr);

}  // namespace quirana::TMSG
