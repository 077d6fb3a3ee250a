// Checks of the procurement files. The record checks take the writer's
// dataset on the current row (PROCLIC and LICIT name the procurement in
// every message), log with that row's number and answer true when they
// logged anything.
#pragma once

#include <string>

#include "database/dataset.hpp"
#include "database/firebird.hpp"
#include "validation/tmsg.hpp"

namespace quirana::TMSG {

// Fields DTREAL, TIPODOC_PARECER, DOC_PARECER, SITUACAO, MOTIVO.
bool SituacaoLicitacao_MSG(const db::Dataset& cds);

// Field FICHA.
bool LicitacaoXFuncionalProgramatica_MSG(const db::Dataset& cds);

// Field MEDIDA, the court's unit of measure of the item.
bool MapaEditalLicitacao_MSG(const db::Dataset& cds);

// Fields TIPODOC, CNPJCREDOR, DTPUB.
bool PublicacaoEditalLicitacao_MSG(const db::Dataset& cds);

// The daily notice. Fields NUM_PROCESSO, CLASSIF_OBJETO, REGIME_EXEC, MODALI,
// NATUREZA, DTEDITAL, DTABERTURA.
bool Licitacao_MSG(const db::Dataset& cds);

// Field DTPUB.
bool PublicacaoEditalLicitacaoMural_MSG(const db::Dataset& cds);

// Period check: the lot numbers of the winning items of the entity's
// procurements dated in month M of year A must be numbers. The winners'
// file casts them to integers, so it is written only when this finds
// nothing. `LICITACAO_SEL` (quoted numbers, or "0") adds the procurements
// marked for the month, as the file selects them; with `REENVIO` only those
// are read. All values are digits or quoted digits checked by the run.
bool VencedorLicitacao_INCON(db::Connection& db, const std::string& IDPESSOA, const std::string& M,
                             const std::string& A, const std::string& LICITACAO_SEL = "0", bool REENVIO = false);

}  // namespace quirana::TMSG
