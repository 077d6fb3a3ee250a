// The eleven modules of the package as the inconsistency log sees them: who
// writes each module's log file, and the error-log menu that reads them back.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace quirana {

struct LogModule {
  std::string_view code;     // three letters: "CAD", "PLA" ...
  std::string_view caption;  // the module name the writers give
  bool monthly;              // producers that save this module's log
  bool daily;
  bool checker;

  // "ERROLOG_" + code + ".XML"
  std::string logFile() const { return "ERROLOG_" + std::string(code) + ".XML"; }
};

// In the monthly run's order (procurement last).
inline constexpr std::array<LogModule, 11> kLogModules = {{
    {"CAD", "Cadastros", true, true, true},
    {"PLA", "Planejamento", true, true, true},
    {"CON", "Contábil", true, true, true},
    {"TES", "Tesouraria", true, false, true},
    {"PAT", "Patrimônio", true, false, true},
    {"OBR", "Obras Públicas", true, false, true},
    {"CTR", "Contratos", true, false, false},
    {"INT", "Controle Interno", true, false, false},
    {"FOL", "Folha de Pagamento", true, false, false},
    {"TRB", "Tributário", true, false, false},
    {"LIC", "Licitações", true, true, true},
}};

inline std::optional<LogModule> findLogModule(std::string_view code) {
  for (const LogModule& module : kLogModules)
    if (module.code == code) return module;
  return std::nullopt;
}

// The main window's error-log menu (`PopLog`), in menu order. Payroll and
// taxes have no entry.
struct ErrorLogMenuItem {
  std::string_view name;     // the menu entry's name
  std::string_view caption;
  std::string_view module;   // code in kLogModules
};

inline constexpr std::array<ErrorLogMenuItem, 9> kErrorLogMenu = {{
    {"Cadastros1", "Tabelas Cadastrais", "CAD"},
    {"PlanejamentoeOramento1", "Módulo Planejamento e Orçamento", "PLA"},
    {"MduloContbil1", "Módulo Contábil", "CON"},
    {"MduloLicitaes1", "Módulo Licitações", "LIC"},
    {"MduloTesouraria1", "Módulo Tesouraria", "TES"},
    {"MduloPatrimnio1", "Módulo Patrimônio", "PAT"},
    {"MduloObrasPblicas1", "Módulo Obras Públicas", "OBR"},
    {"MduloContratos1", "Módulo Contratos", "CTR"},
    {"MduloControleInterno1", "Módulo Controle Interno", "INT"},
}};

}  // namespace quirana
