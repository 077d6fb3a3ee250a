// The entity's official publication organs (PR_ORGAOOFICIAL).
#pragma once

#include "registers/maintenance.hpp"

namespace quirana::registers {

std::vector<Column> orgaoOficialColumns();
// Reading, the confirm's rules (the first failing one stops) and messages.
Settings orgaoOficialSettings(TDM& dm);
// The organ types, value and caption.
const std::vector<std::pair<std::string, std::string>>& tiposOrgao();

// The supplier's name, or nullopt for a code no supplier has.
std::optional<std::string> nomeFornecedor(db::Connection& db, const std::string& CODIF);

// A typed process number checked on leaving its box: the process's NUMLIC,
// or the warning to show ("Licitação Não Existe.", "Licitação Não Encerrada.",
// the latter with the NUMLIC all the same).
struct ProcessoCheck {
  std::optional<int64_t> NUMLIC;
  std::optional<Message> warning;
};
ProcessoCheck checkProcesso(db::Connection& db, const std::string& PROCLIC);

}  // namespace quirana::registers
