// Checks of the budget execution files: the settlements, their fiscal
// documents and their quantities. Each takes the writer's dataset on the
// current row, logs its messages with that row's number and answers true
// when it logged any.
#pragma once

#include "database/dataset.hpp"
#include "validation/tmsg.hpp"

namespace quirana::TMSG {

// Fields LIQUIDANTE, NOME, NEMPG.
bool Liquidacao_MSG(const db::Dataset& cds);

// Fields TABELA, TIPOSERIE, SERIE, NUMDOC, NEMPG, NUMSUB.
bool DocumentoFiscalLiquidacao_MSG(const db::Dataset& cds);
bool EstornoDocumentoFiscalLiquidacao_MSG(const db::Dataset& cds);

// Fields CATEG_DESP, OBJETO_DESP, UNIDMED, NEMPG, NUMSUB.
bool LiquidacaoQuantitativaEmpenho_MSG(const db::Dataset& cds);

}  // namespace quirana::TMSG
