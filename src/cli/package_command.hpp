#pragma once

#include <string>
#include <vector>

namespace quirana::cli {

struct PackageOptions {
  std::string ini;
  std::string entidade;
  int mes = 0;
  std::string pacote = "normal";  // normal | reenvio
  bool abertura = false;
  bool encerramento = false;
  std::vector<std::string> arquivos;
  std::string pasta;
};

// `quirana gerar`: answers the process exit code.
int generatePackage(const PackageOptions& options);

}  // namespace quirana::cli
