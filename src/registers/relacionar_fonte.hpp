// The relation of the product's application codes (VINCODIGO) with the
// court's standard sources (pr_associafontes), and the search of the
// standard-source pick list.
#pragma once

#include <optional>

#include "registers/maintenance.hpp"

namespace quirana::registers {

std::vector<Column> relacionarFonteColumns();
Settings relacionarFonteSettings();
// The relation grid's search boxes as filter terms.
Filter relacionarFonteFilter(const std::string& grupo, const std::string& codigo, const std::string& descricao);

// Every standard source with its names, or the one whose code is `codigo`.
// The detail's name follows the detail code, as every other name follows its own.
struct FonteSearch {
  std::string descricao, codigo, fonte, origem, aplicacao, desdobramento, detalhamento;
};
std::vector<Column> fontesAssociadasColumns();
// The pick list's query with every typed value bound.
std::pair<std::string, db::Params> fontesAssociadasQuery(const FonteSearch& search);
// The standard source of a relation's code; nullopt for a blank or unknown code.
std::optional<db::Dataset> fonteDetalhe(db::Connection& db, const std::string& VINCODIGO_TCE2);

// On leaving a number box of the pick list: a value below 100 (fonte) or
// below 10 (the others) written with its leading zeros.
std::string padCode(const std::string& typed, int width);

}  // namespace quirana::registers
