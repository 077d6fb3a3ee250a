// The database scripts compiled into the program: the accounting database as
// this system sees it, the system's own tables, the court chart database and
// the demo data.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "database/firebird.hpp"

namespace quirana {

// Relative file name under schema/ -> content.
const std::map<std::string, std::string>& schemaFiles();
// One script by name; throws when the program holds no such script.
const std::string& schemaFile(const std::string& name);

// Scripts that build a fresh accounting database, in order.
const std::vector<std::string>& accountingScripts();
inline const char* const kChartScript = "tce_pcasp.sql";
inline const char* const kPreparationScript = "quirana.sql";

// Creates a database and runs the scripts in order, then grants every right
// on it to PUBLIC so that another configured user can work in it.
db::Connection createDatabase(const db::ConnectionSettings& settings, const std::vector<std::string>& scripts);
void grantToPublic(db::Connection& connection);

struct Preparation {
  // What was created: "TABELA", "TABELA.COLUNA", index names.
  std::vector<std::string> created;
  // Unique keys left out because rows repeat them, one text per key naming
  // the table, the columns and each repeated value with how many rows hold it.
  std::vector<std::string> collisions;
};

// Creates what an installation lacks of the system's own tables, columns
// and indexes, and changes nothing else: rows that repeat a unique key stay
// as they are and the key is reported instead of created.
Preparation prepareInstallation(db::Connection& connection);

}  // namespace quirana
