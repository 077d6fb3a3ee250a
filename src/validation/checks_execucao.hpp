// Checks of the budget execution files: the settlements, their fiscal
// documents and their quantities. Each takes the writer's dataset on the
// current row, logs its messages with that row's number and answers true
// when it logged any.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "common/wait_indicator.hpp"
#include "database/dataset.hpp"
#include "database/firebird.hpp"
#include "validation/tmsg.hpp"

namespace quirana::TMSG {

// Fields LIQUIDANTE, NOME, NEMPG.
bool Liquidacao_MSG(const db::Dataset& cds);

// Fields TABELA, TIPOSERIE, SERIE, NUMDOC, NEMPG, NUMSUB.
bool DocumentoFiscalLiquidacao_MSG(const db::Dataset& cds);
bool EstornoDocumentoFiscalLiquidacao_MSG(const db::Dataset& cds);

// Fields CATEG_DESP, OBJETO_DESP, UNIDMED, NEMPG, NUMSUB.
bool LiquidacaoQuantitativaEmpenho_MSG(const db::Dataset& cds);

// Period checks of the checker: the month's commitments, settlements and
// payments against the ledger, and the settlements against their fiscal
// documents. The entity's court code, the month as the caller passes it
// ("'03'") and the year are digits.
bool Empenho_MSG(db::Connection& db, const std::string& IDPESSOA, const std::string& M, const std::string& A,
                 WaitIndicator* wait = nullptr);
bool Liquidacao_MSG(db::Connection& db, const std::string& IDPESSOA, const std::string& M, const std::string& A,
                    WaitIndicator* wait = nullptr);
bool EstornoLiquidacao_MSG(db::Connection& db, const std::string& IDPESSOA, const std::string& M,
                           const std::string& A, WaitIndicator* wait = nullptr);
bool Pagamento_MSG(db::Connection& db, const std::string& IDPESSOA, const std::string& M, const std::string& A,
                   WaitIndicator* wait = nullptr);
// The daily commitment detail. Fields TIPODOC, CNPJCREDOR, NEMPG, FICHA,
// CODIF; `personFound` says whether the register of people holds the
// creditor's document type and number.
bool DetalheEmpenho_MSG(const db::Dataset& cds, bool personFound);

// The expense authoriser of the commitment's budget unit (fields PODER,
// ORGAO, UNIDADE, NEMPG, FICHA) in `CdsTabAutorizador`: ("F", its CPF) when
// there is one; otherwise ("T", "") after logging under `Arquivo`.
std::pair<std::string, std::string> AutorizadorDespesa_MSG(const db::Dataset& cds, std::string_view Arquivo,
                                                           const db::Dataset& CdsTabAutorizador);

}  // namespace quirana::TMSG
