// Checks of the multi-year plan files: programs, indicators, actions and
// their movements.
#pragma once

#include <string>

#include "database/dataset.hpp"
#include "database/firebird.hpp"
#include "validation/tmsg.hpp"

namespace quirana::TMSG {

// Record checks: the writer's dataset positioned on the row; LINHA is its
// record number.

// The programs file has no rule of its own: records nothing.
bool Programa_MSG(const db::Dataset& cds);
// OBJET_MILENIO, CODMETA.
bool IndicadorXObjetivoMilenio_MSG(const db::Dataset& cds);
// OBJET_MILENIO, MEDIDA.
bool MedidaEsperadaObjetivoMilenio_MSG(const db::Dataset& cds);
// META, RECURSO, IDTipoMovimento, JUSTIFICA, CODLEI, CODACAO.
bool MovimentoAcaoAno_MSG(const db::Dataset& cds);

// Period checks: the entity's court code, the month as the generator quotes
// it ("'03'") and the year, each already checked to be digits.

// Movements of indicators, programs and actions of the month; a month
// without movements means the sequence update was not run.
bool MovimentoIndicador_INCONS(db::Connection& db, const std::string& IDPESSOA, const std::string& M,
                               const std::string& A);
bool MovimentoPrograma_MSG(db::Connection& db, const std::string& IDPESSOA, const std::string& M, const std::string& A);
bool MovimentoAcao_MSG(db::Connection& db, const std::string& IDPESSOA, const std::string& M, const std::string& A);
// Finalistic programs moved in the month that have no indicator.
bool ProgramaXIndicador_MSG_FECHAMENTO(db::Connection& db, const std::string& IDPESSOA, const std::string& M,
                                       const std::string& A);
// The plan's resources of the actions moved in the month against the ledger
// accounts 5.1.1 (PPA approved).
bool MovimentoAcaoAno_INCONS(db::Connection& db, const std::string& IDPESSOA, const std::string& M,
                             const std::string& A);

// Table check: every millennium goal has an indicator.
bool MedidaEsperadaObjetivoMilenio_MSG5025(db::Connection& db);

}  // namespace quirana::TMSG
