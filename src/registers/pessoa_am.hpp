// The register of people who are not entities under the court (PR_PESSOAAM)
// and its bulk import from nine registers of the accounting product.
#pragma once

#include <set>
#include <utility>

#include "registers/maintenance.hpp"

namespace quirana::registers {

// The columns of the people grid, shared by the register and its look-up.
std::vector<Column> pessoaAMColumns();
inline const char* const kPessoaAMSelect = "SELECT * FROM PR_PESSOAAM";
// Reading, the confirm's rules (with the duplicate search), the guard of a
// person already sent, and the window's messages.
Settings pessoaAMSettings(TDM& dm);

// The look-up's "Localizar Por" items, in order, and the term each gives.
inline const std::vector<std::string> kLocalizarPor = {"Documento Nº", "Nome", "Endereço", "CEP"};
Filter locPessoaFilter(size_t localizarPor, const std::string& typed);

// The municipalities of a state (CODIGO, NOMECIDADE), by name.
db::Dataset cidadesIBGE(db::Connection& db, const std::string& UF);

// One origin of the import, in the order of the window's list.
struct ImportOrigin {
  std::string code;     // "DE", "AU", ...
  std::string caption;  // "Fornecedores", ...
  std::string sql;      // the staging rows; no value of the user's in it
};
const std::vector<ImportOrigin>& importOrigins();
std::vector<Column> stagingColumns();

// Documents found twice in a load, as (TIPODOC, document).
using Duplicates = std::set<std::pair<std::string, std::string>>;

// Loads an origin's rows into the staging set, ordered by document, and
// marks each: 'B' a blank field, 'D' a document already seen (added to the
// duplicates), 'I' an invalid CPF or CNPJ; a later mark wins.
void loadOrigin(db::Connection& db, const ImportOrigin& origin, RecordSet& staging, Duplicates& duplicates);
// "Marcar/Desmarcar Todos": every row not yet imported; ticking leaves out
// blank documents and duplicates.
void markAllForImport(RecordSet& staging, const Duplicates& duplicates, bool ticked);
// The refusal of a click that would mark a person already imported.
std::optional<Message> importRefusal(const RecordSet& staging, size_t row);
// Appends to `people` every shown staging row marked and not yet imported,
// each document once; answers how many.
size_t stageImport(const RecordSet& staging, const std::string& originCode, RecordSet& people);

}  // namespace quirana::registers
