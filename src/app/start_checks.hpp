// What the main window does when it is first shown: open the installation
// record, then the start checks and repairs of the accounting database, and
// which of its commands the open year shows.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "database/data_module.hpp"
#include "database/schema.hpp"
#include "common/user_interface.hpp"
#include "common/wait_indicator.hpp"

namespace quirana {

// "QORN 8.0 - MÓDULO TCE-PR - Atualizado dia " + the executable's date and
// time + "   Versão : " + the build version, when `executable` is named
// "quirana2013" (".exe" on Windows) and exists; otherwise `defaultTitle`.
std::string mainWindowTitle(const std::filesystem::path& executable, const std::string& defaultTitle);

// The unique keys that the preparation of the installation left out because
// rows repeat them, with each repeated value.
Message keysNotCreatedWarning(const Preparation& preparation);
// Creates what the installation lacks of the system's own tables, columns
// and keys before anything reads them, and warns of keys left out.
void prepareSystemStructures(TDM& dm, UserInterface& ui);

// Product source codes not yet related to the court's sources.
bool hasUnrelatedSources(db::Connection& db);
Message unrelatedSourcesWarning();

enum class DiscountRepair {
  NotNeeded,   // no discount revenue without its credit order
  Repaired,    // the four updates committed and the work column dropped
  RolledBack   // an update failed: nothing changed, the user was told why
};

// Makes the accounting database regenerate the revenue credit orders of
// discounted payments by toggling their compensation flag off and on, with
// the payment date kept in a work column around it. The four updates run in
// one transaction so that a failure never leaves a payment toggled.
DiscountRepair repairDiscountRevenues(TDM& dm, WaitIndicator& wait, UserInterface& ui);

// Old send marks of procurement processes become the month codes used now:
// 'N' -> '' and 'S' -> '00'.
void normalizeProcurementSendMarks(db::Connection& db);

// Commands that only some financial years show.
struct YearCommands {
  bool year2013 = false;  // "Alter. de Ações", "Ind. Exerc. Ant.", "Situa. Licitação", " Liquid. de RAP"
  bool payroll = false;   // "Folha x Empenho" and its group "Módulo Folha"
};
YearCommands yearCommands(std::string_view MEXER);

// The installation record's lines of the status bar.
struct InstallationRecord {
  std::string CLNT1;  // client name
  std::string MEXER;  // financial year
};
// Opens the installation record, and with it the main connection.
InstallationRecord openInstallationRecord(TDM& dm);

struct StartChecks {
  DiscountRepair repair = DiscountRepair::NotNeeded;
  YearCommands commands;
};
// The start checks in order: the system's own structures (a warning for
// keys left out), the unrelated-source warning, the discount
// revenue repair, the send marks, the commands of the year, and the
// sequence register filled for the installation's entity as the sequence
// manager does when it is created. Database errors reach the caller.
StartChecks runStartChecks(TDM& dm, const std::string& MEXER, UserInterface& ui, WaitIndicator& wait);

}  // namespace quirana
