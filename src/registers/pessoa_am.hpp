// The register of people who are not entities under the court (PR_PESSOAAM).
#pragma once

#include "registers/record_set.hpp"

namespace quirana::registers {

// The columns of the people grid, shared by the register and its look-up.
std::vector<Column> pessoaAMColumns();
inline const char* const kPessoaAMSelect = "SELECT * FROM PR_PESSOAAM";

// The look-up's "Localizar Por" items, in order, and the term each gives.
inline const std::vector<std::string> kLocalizarPor = {"Documento Nº", "Nome", "Endereço", "CEP"};
Filter locPessoaFilter(size_t localizarPor, const std::string& typed);

}  // namespace quirana::registers
