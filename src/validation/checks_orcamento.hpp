// Checks of the budget-guidelines annexes (LDO) and of the annual budget
// (LOA): record checks that take the writer's dataset on the current row and
// log with that row's number; table checks over the product's LDO annex files
// in the data folder; checks of the sources of funds and of the financial
// programming law; and the comparisons of the budget's totals with the
// ledger. Each answers true when it logged any message.
#pragma once

#include <filesystem>
#include <string>

#include "database/dataset.hpp"
#include "database/firebird.hpp"
#include "common/wait_indicator.hpp"
#include "common/decimal.hpp"
#include "validation/tmsg.hpp"

namespace quirana::TMSG {

// ---- record checks ----

// Fields TIPO, VANO1, VANO2, DESC2 of a fiscal-risk row.
bool RiscosFiscaisLDO_MSG(const db::Dataset& cds);
// Field COD of a revenue-waiver row; `valor` is the waiver of the year being
// written.
bool RenunciaReceitaLDO_MSG(const db::Dataset& cds, const Decimal& valor);
// Fields TIPO_CAT, CATECSUB.
bool PlanoDespOrcamentaria_MSG(const db::Dataset& cds);
// Fields TIPO, CODRE.
bool PlanoRecOrcamentaria_MSG(const db::Dataset& cds);
// Fields TOTAL, OPER.
bool ConsolidacaoLOA_MSG(const db::Dataset& cds);
// Fields TIPO_TCE, CODRE.
bool PrevisaoAtualizadaReceita_MSG(const db::Dataset& cds);
// Field FONTE.
bool ProgramacaoFinanceira_MSG(const db::Dataset& cds);

// ---- table checks ----

// The LDO annexes of the product in the data folder (found without regard to
// case). A missing file is an annex not informed. Messages carry line 0.
bool RenunciaReceitaLDO_MSG(const std::filesystem::path& dataFolder);
bool MetasAnuaisLDO_MSG(const std::filesystem::path& dataFolder);
bool ExpansaoDespesaContinuada_MSG(const std::filesystem::path& dataFolder);

// Every source of funds must be related to a court source that exists.
bool FonteReceita_MSG(db::Connection& db);

// The code of the miscellaneous law of scope "Instrumento de Programação
// Financeira" in the laws-and-acts relation; empty, with its message logged,
// when there is none.
std::string ProgramacaoFinanceira_MSG271(const db::Dataset& CdsLeiAto);

// ---- the budget's totals against the ledger ----
// `IDPESSOA` is the entity's court code; `M` the month as the generator
// passes it ("'03'"). `wait`, when given, shows the check working.

bool ConsolidacaoLOA_MSG(db::Connection& db, const std::string& IDPESSOA, WaitIndicator* wait = nullptr);
bool PrevisaoInicialReceita_MSG(db::Connection& db, const std::string& IDPESSOA, WaitIndicator* wait = nullptr);
bool PrevisaoAtualizadaReceita_MSG(db::Connection& db, const std::string& IDPESSOA, WaitIndicator* wait = nullptr);
bool PrevisaoInicialDespesa_MSG(db::Connection& db, const std::string& IDPESSOA, WaitIndicator* wait = nullptr);
bool ProgramacaoFinanceira_MSG(db::Connection& db, const std::string& IDPESSOA, const std::string& M,
                               WaitIndicator* wait = nullptr);

}  // namespace quirana::TMSG
