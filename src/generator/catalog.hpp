// The files of a monthly package: the selection tree with its presets and
// the fixed order in which the run's module steps call the writers.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quirana::generator {

struct CatalogFile {
  std::string name;         // file name without ".txt", exactly as the court spells it
  std::string description;  // upper-case Portuguese title shown after " | "
};

struct CatalogModule {
  std::string caption;  // tree caption, e.g. "TABELAS CADASTRAIS"
  std::vector<CatalogFile> files;
};

// The selection tree: eleven module nodes with their file nodes, in tree order.
const std::vector<CatalogModule>& selectionTree();

// One step of the monthly run.
struct ModuleStep {
  std::string module;   // caption the writers give, e.g. "Cadastros"
  std::string logCode;  // "CAD" -> "ERROLOG_CAD.XML"
  std::vector<std::string> writers;  // call order
};

// The eleven steps in run order ("Licitações" last).
const std::vector<ModuleStep>& moduleSteps();

// Preset lists of the selection tree.
// Files that "Todos" unchecks for an entity of type "2".
const std::vector<std::string>& chamberExclusions();
// Files that "Abertura de Exercício" checks, for entities not of type "2" and of type "2".
const std::vector<std::string>& openingFiles();
const std::vector<std::string>& chamberOpeningFiles();
// Files that "Encerramento de Exercício" checks.
const std::vector<std::string>& closingFiles();
// Files that the package type "REENVIO DE LICITAÇÃO" checks.
const std::vector<std::string>& resendFiles();

}  // namespace quirana::generator
