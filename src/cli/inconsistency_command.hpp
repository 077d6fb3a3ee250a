#pragma once

#include <string>
#include <vector>

namespace quirana::cli {

struct InconsistencyOptions {
  std::string ini;
  std::string entidade;
  std::string mes;                   // "00" (opening of the year) to "12"
  std::vector<std::string> modulos;  // module codes; none: every module the checker offers
  bool json = false;
};

// `quirana verificar`: the checker without its window. Answers the exit
// code: 0 no inconsistency, 1 some, 2 could not run, 130 interrupted.
int checkInconsistencies(const InconsistencyOptions& options);

}  // namespace quirana::cli
