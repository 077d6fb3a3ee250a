// Checks of the treasury files: the bank accounts and their agencies, the
// suppliers' bank accounts, the treasurer of the entity, the reconciliation
// items and the regularisation of the bank movements. The row checks take
// the writer's dataset on the current row, log with that row's number and
// answer true when they logged anything.
#pragma once

#include <string_view>

#include "database/dataset.hpp"
#include "database/firebird.hpp"
#include "validation/tmsg.hpp"

namespace quirana::TMSG {

// Every bank account's reduced code and every agency of the database, once
// per file (and by the checker).
bool ContaBancaria_MSG(db::Connection& db);

// Fields CODIF, CONTA, IBGE, UF.
bool ContaBancariaCredor_MSG(const db::Dataset& cds);

// Fields EMPRESA, DTINI, CPF.
bool ResponsavelContaBancaria_MSG(const db::Dataset& cds);

// Fields TIPODOCFINAN, CHEQN, DESCRICAO, CONTA, VALOR, DATAOPERACAO.
bool Conciliacao_MSG(const db::Dataset& cds);

// Fields TIPO_OPER, TIPODOCFINAN, CHEQN, LANC, CONTA, NOME, DTLAN. `tipo` is
// the entity's type ("2" the chamber).
bool RegularizacaoMovimentoDiarioContaBancaria_MSG(const db::Dataset& cds, std::string_view tipo);

}  // namespace quirana::TMSG
