// Checks of the asset files: the court's detail code of the asset types, the
// grouping of each asset in the court's table, the opening balances of the
// asset accounts against the ledger, third parties' assets, property
// registrations, the sectors' responsible persons and vehicles. The record
// checks take the writer's dataset on the current row, log their messages
// with that row's number and answer true when they logged any.
#pragma once

#include <string>

#include "database/dataset.hpp"
#include "database/firebird.hpp"
#include "validation/tmsg.hpp"

namespace quirana::TMSG {

// The four columns of the court's grouping table that an asset's codes must
// match together.
inline constexpr std::array<std::string_view, 4> kAgrupamentoBem = {"idTipoNaturezaBem", "idTipoCategoriaBem",
                                                                    "idTipoDetalhamentoBem", "idTipoUtilizacaoBem"};

// Asset types that some asset uses and that lack the court's detail code.
bool Bem_MSGDETALHE(db::Connection& db);

// Fields CODIGO_PAT, CONTA_PCASP, CHAPA_PAT, TIPO_NATUR, TIPO_DETALHE,
// TIPO_UTIL; `categoria` is the category the writer derived from the
// account, `CdsAgrupamentoBem_XML` the court's grouping table.
bool Bem_MSG(const db::Dataset& cds, const std::string& categoria, const db::Dataset& CdsAgrupamentoBem_XML);

// The movements before the working year of the entity's assets, summed per
// account, against the opening postings of month M of the asset accounts.
// The entity's court code and the month as the generator quotes it are
// digits.
bool SaldoAnteriorBem_INCONS(db::Connection& db, const std::string& IDPESSOA, const std::string& M);

// Fields CODIGO_PAT, TIPODOC, CNPJCREDOR.
bool PropriedadeBemTerceiro_MSG(const db::Dataset& cds);
bool ImovelXMatricula_MSG(const db::Dataset& cds);

// Field MOTIVO.
bool BaixaPropriedadeBemTerceiro_MSG(const db::Dataset& cds);

// Fields CDSETOR, CPF.
bool LocalizacaoBemMovel_MSG(const db::Dataset& cds);

// Fields CODIGO_BEM_PAR, FIPE_CODMODELO, RENAVAM, PLACA, MODELO.
bool VeiculoEquipamento_MSG(const db::Dataset& cds);

}  // namespace quirana::TMSG
