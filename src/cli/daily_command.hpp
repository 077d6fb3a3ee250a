#pragma once

#include <string>

namespace quirana::cli {

struct DailyOptions {
  std::string ini;
  std::string entidade;  // entity number
  std::string de, ate;   // AAAA-MM-DD, both included
  std::string pasta;     // empty: the current folder
};

// `quirana diario`: the daily package; exit codes as `gerar`'s.
int generateDailyPackage(const DailyOptions& options);

}  // namespace quirana::cli
