// A demo installation: a configuration in local mode, the accounting database
// of 2013 and the court chart database, filled with a fictional municipality.
#pragma once

#include <filesystem>

namespace quirana {

// Creates `folder`/QORN.INI, ARQ2013/QORN2013.FDB and TABDEF/TCE_PCASP.FDB.
// With `withData` false the databases hold the structure and no rows.
// Refuses a folder that already holds an installation.
void createDemoInstallation(const std::filesystem::path& folder, bool withData);

}  // namespace quirana
