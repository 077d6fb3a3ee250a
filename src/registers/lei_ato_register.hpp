// The laws-and-acts register (PR_LEIATO): the court's code of every act the
// accounting product knows, filled by the update from eleven places of the
// product and the daily-allowance law file.
#pragma once

#include <filesystem>

#include "registers/maintenance.hpp"

namespace quirana::registers {

std::vector<Column> leiAtoColumns();
Settings leiAtoSettings();

struct LeiAtoUpdate {
  size_t inserted = 0;
  size_t refreshed = 0;
  std::vector<std::string> refused;  // the database's text of each act not stored
};
// Removes the plan laws gone from the product, refreshes the known acts and
// gives each new act the next court code; each act is stored at once, and a
// refused one does not stop the others. `dataFolder` holds the allowance
// law file, if any.
LeiAtoUpdate atualizarLeiAto(db::Connection& db, const std::filesystem::path& dataFolder);

// The filter lists: "Todos" first, then (value, caption) read from the table.
struct LeiAtoLists {
  std::vector<std::pair<std::string, std::string>> tipos, escopos, cadastros;
};
LeiAtoLists leiAtoLists(db::Connection& db);
// "Pesquisar": the chosen items (empty for "Todos") and the typed code.
Filter leiAtoFilter(const std::string& tipo, const std::string& escopo, const std::string& cadastro,
                    const std::string& qornCodigo);

}  // namespace quirana::registers
