#pragma once

#include <string>
#include <vector>

#include "generator/run_observer.hpp"

namespace quirana::cli {

struct PackageOptions {
  std::string ini;
  std::string entidade;  // a number, or "todas" for every entity of the entity list
  int mes = 0;
  std::string pacote = "normal";  // normal | reenvio
  bool abertura = false;
  bool encerramento = false;
  std::vector<std::string> arquivos;
  std::string pasta;  // with "todas", each entity in a folder of its number under it
  bool json = false;  // the result as one JSON document on standard output
};

// `quirana gerar`: answers the process exit code.
int generatePackage(const PackageOptions& options);

// What the commands that write a package share: the exit code of a run's
// result, and the word for a file's state in its line.
int exitCode(generator::RunResult result);
const char* stateWord(generator::FilePicture picture);

}  // namespace quirana::cli
