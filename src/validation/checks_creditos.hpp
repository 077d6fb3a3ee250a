// Checks of the expense budget files and their changes: the initial
// appropriation, the acts of budget alteration, the laws and exclusion rules
// of additional credits, and the comparison of the month's additional
// credits with the ledger. Each answers true when it logged any message.
#pragma once

#include <string_view>

#include "database/dataset.hpp"
#include "database/firebird.hpp"
#include "common/wait_indicator.hpp"
#include "validation/tmsg.hpp"

namespace quirana::TMSG {

// Fields FONTE, ORGAO, UNIDADE, CATEGORIA, GRUPO, MODALIDADE, ELEMENTO,
// DESDOBRO, DETALHE, FUNCAO, SUBFUNCAO, PROGRAMA, PROJATIV. `tipo` is the
// entity's type.
bool PrevisaoInicialDespesa_MSG(const db::Dataset& cds, std::string_view tipo);

// Fields TIPORECURSO, TIPOCREDITO, DECRETO.
bool AtoAlteracaoOrcamentaria_MSG(const db::Dataset& cds);
bool LeiCreditoAdicional_MSG(const db::Dataset& cds);

// Fields TIPOCREDITO, TIPOEXCLU, DECRETO; the decree's act is searched in
// the laws-and-acts relation `CdsLeiAto`, and `MEXER` is the working year.
bool ExclusaoCreditoAdicional_MSG(const db::Dataset& cds, const db::Dataset& CdsLeiAto, std::string_view MEXER);

// The additional credits of decrees of month `M` (quoted two digits, as the
// generator passes it) of year `A` against the ledger's supplementary,
// special and extraordinary credit accounts of that month; `wait`, when
// given, shows the comparisons' progress.
bool AlteracaoOrcamentaria_MSG(db::Connection& db, std::string_view IDPESSOA, std::string_view M, std::string_view A,
                               WaitIndicator* wait = nullptr);

}  // namespace quirana::TMSG
