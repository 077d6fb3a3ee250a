#pragma once

#include <string>

namespace quirana::cli {

struct RegisterOptions {
  std::string ini;
  std::string entidade;  // entity number, "001"
  std::string definir;   // "TABELA=MM:N"; empty: only show
};

// `quirana registro`: the register of last numbers of an entity as the
// sequence manager shows it; with `definir`, one value changed after the
// window's checks. 0 done, 1 refused, 2 could not run.
int sequenceRegister(const RegisterOptions& options);

}  // namespace quirana::cli
