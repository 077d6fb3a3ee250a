// Checks of the registration files: people, laws and acts, expense
// authorisers and the accountant responsible for the court's modules. Each
// takes the writer's dataset on the current row, logs its messages with that
// row's number and answers true when it logged any.
#pragma once

#include <string_view>

#include "database/dataset.hpp"
#include "database/firebird.hpp"
#include "validation/tmsg.hpp"

namespace quirana::TMSG {

// Fields DOC, TIPODOC, NOME, ENDERECO, CEP, UF, IBGE.
bool PessoaAM_MSG(const db::Dataset& cds);

// Fields COD, LEI, ESCOPO, DTLEI, ANO_APLIC. `tipo` is the entity's type
// ("1" the municipal executive) and `MEXER` the working year of CADCLI.
bool LeiAto_MSG(const db::Dataset& cds, std::string_view tipo, int MEXER);

// Fields DTINI, CPF.
bool CadastroSecretario_MSG(const db::Dataset& cds);

// Fields EMPRESA, DTINI, CPF.
bool ResponsavelModulo_MSG(const db::Dataset& cds);

// Table checks of the checker. The acts every entity must have registered
// in the laws-and-acts relation (`CdsLeiAto`: ESCOPO_COD, EXCLUIDO_SIMAM),
// for the working year `ano`.
bool LeiAto_MSG(const db::Dataset& CdsLeiAto, int ano);
// Budget units, of the budget or of the plan's actions, without an expense
// authoriser.
bool CadastroSecretario_MSG(db::Connection& db);

}  // namespace quirana::TMSG
