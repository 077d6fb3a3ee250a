// The frame of the validation checks: the log they write to and the court's
// code tables they compare field values with (exact text, no trimming).
// TMSG holds no state of its own beyond the current log, so it is a
// namespace: each area declares its checks in its own header
// (validation/checks_*.hpp) and they are all called as TMSG::Name_MSG.
#pragma once

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "validation/error_log.hpp"

namespace quirana {

using CodePair = std::pair<std::string_view, std::string_view>;

namespace TMSG {

// Makes `log` the target of TMSG::Log while the object lives; the module
// run that owns the log holds one. Targets nest (the previous one returns).
class LogTarget {
 public:
  explicit LogTarget(ErrorLog& log);
  ~LogTarget();
  LogTarget(const LogTarget&) = delete;
  LogTarget& operator=(const LogTarget&) = delete;

 private:
  ErrorLog* previous_;
};

// Appends one message to the current run's log. Throws std::logic_error
// when no run has made a log its target.
void Log(std::string_view Arquivo, std::string_view Descricao, std::string_view Resolver, int Linha);

// A period check over a movement table that the chronological sequence
// update fills found no row for the month: the update was not run. `option`
// names the option of the sequence window (e.g. "MOVIMENTO PROGRAMA").
// Records one message and answers true.
bool SequenciaNaoAtualizada(std::string_view Arquivo, std::string_view option, int Linha);

// Code-table test: the value (or the pair) equals one entry of the table.
template <typename Table, typename Entry>
bool inTable(const Entry& value, const Table& table) {
  return std::find(table.begin(), table.end(), value) != table.end();
}

inline constexpr std::array<std::string_view, 14> MEDIDA_TCE = {"1", "2", "3",  "4",  "5",  "6",  "7",
                                                                "8", "9", "10", "11", "12", "13", "999"};
inline constexpr std::array<std::string_view, 8> OBJET_MILENIO_TCE = {"1", "2", "3", "4", "5", "6", "7", "8"};
// (credit type, scope)
inline constexpr std::array<CodePair, 8> CREDITO_ESCOPO_TCE = {
    {{"1", "3"}, {"1", "55"}, {"3", "2"}, {"3", "9"}, {"4", "2"}, {"4", "9"}, {"5", "2"}, {"5", "9"}}};
inline constexpr std::array<std::string_view, 12> TIPOEXCLU_TCE = {"1", "2", "3", "4",  "5",  "6",
                                                                   "7", "8", "9", "10", "11", "12"};
inline constexpr std::array<std::string_view, 12> TIPOSERIE_TCE = {"1", "2", "3", "4",  "5",  "6",
                                                                   "7", "8", "9", "10", "11", "99"};
// (category, object)
inline constexpr std::array<CodePair, 27> CATEG_OBJ_TCE = {
    {{"1", "1"},  {"1", "2"},  {"1", "3"},  {"1", "4"},  {"1", "5"},  {"1", "6"},      {"1", "7"},
     {"1", "24"}, {"1", "26"}, {"2", "8"},  {"2", "9"},  {"3", "10"}, {"3", "11"},     {"3", "12"},
     {"3", "13"}, {"3", "14"}, {"4", "15"}, {"4", "16"}, {"4", "17"}, {"4", "18"},     {"4", "19"},
     {"4", "20"}, {"4", "21"}, {"4", "22"}, {"4", "23"}, {"4", "25"}, {"999", "99999"}}};

}  // namespace TMSG

// The data module's list of the court's financial document types, shared by
// the treasury checks and the financial-document registers.
inline constexpr std::array<std::string_view, 13> TIPODOCFINAN_TCE = {"1", "2",  "3",  "5",  "6",  "7", "8",
                                                                      "9", "10", "11", "13", "14", "15"};

}  // namespace quirana
