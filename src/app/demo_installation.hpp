// A demo installation: a configuration in local mode, the accounting databases
// of 2013 up to the chosen year and the court chart database, filled with a
// fictional municipality, and the court's table of asset groupings.
#pragma once

#include <filesystem>

namespace quirana {

inline constexpr int kFirstDemoYear = 2013;
inline constexpr int kLastDemoYear = 2014;

// Creates `folder`/QORN.INI (Ano = `exercicio`), ARQ2013/QORN2013.FDB and
// each later year's database up to `exercicio`, TABDEF/TCE_PCASP.FDB and,
// unless the definitions folder has it already, the grouping table
// TABDEF/PR_TipoAgrupamentoBem.XML. Every year's database has the
// municipality and its registers; the rows of a year are its own. With
// `withData` false the databases and the
// table hold the structure and no rows. Refuses a folder that already holds
// an installation, and a year outside kFirstDemoYear..kLastDemoYear.
void createDemoInstallation(const std::filesystem::path& folder, bool withData, int exercicio = kFirstDemoYear);

}  // namespace quirana
