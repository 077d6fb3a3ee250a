// The movement tables that the chronological sequence update fills, one row
// per numbered event, keyed by entity, month and year.
#pragma once

#include <string>

#include "generator/run_state.hpp"

namespace quirana::records {

// The month's rows of such a table, in the order of their numbers.
inline std::string monthRows(const generator::RunState& s, const std::string& table) {
  return "SELECT * FROM " + table + " WHERE  IDPESSOA = " + s.IDPESSOA + " AND MES = " + s.Mes +
         " AND ANO = " + s.Mexer + " ORDER BY CODIGO";
}

}  // namespace quirana::records
