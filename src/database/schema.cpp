#include "database/schema.hpp"

#include <regex>
#include <stdexcept>

#include "common/text.hpp"

namespace quirana {

const std::string& schemaFile(const std::string& name) {
  const auto& files = schemaFiles();
  const auto it = files.find(name);
  if (it == files.end()) throw std::runtime_error("Script de banco de dados ausente no programa: " + name);
  return it->second;
}

const std::vector<std::string>& accountingScripts() {
  static const std::vector<std::string> scripts = {"qorn.sql", kPreparationScript, "routines.sql"};
  return scripts;
}

db::Connection createDatabase(const db::ConnectionSettings& settings, const std::vector<std::string>& scripts) {
  db::Connection connection = db::Connection::create(settings);
  for (const auto& script : scripts) connection.executeScript(schemaFile(script));
  grantToPublic(connection);
  return connection;
}

void grantToPublic(db::Connection& connection) {
  const db::Dataset relations = connection.query(
      "SELECT TRIM(RDB$RELATION_NAME) AS NAME FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0");
  for (size_t r = 0; r < relations.size(); ++r)
    connection.execute("GRANT ALL ON \"" + relations.at(r, "NAME").asString() + "\" TO PUBLIC");
  const db::Dataset procedures = connection.query(
      "SELECT TRIM(RDB$PROCEDURE_NAME) AS NAME FROM RDB$PROCEDURES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0");
  for (size_t r = 0; r < procedures.size(); ++r)
    connection.execute("GRANT EXECUTE ON PROCEDURE \"" + procedures.at(r, "NAME").asString() + "\" TO PUBLIC");
  const db::Dataset functions = connection.query(
      "SELECT TRIM(RDB$FUNCTION_NAME) AS NAME FROM RDB$FUNCTIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0");
  for (size_t r = 0; r < functions.size(); ++r)
    connection.execute("GRANT EXECUTE ON FUNCTION \"" + functions.at(r, "NAME").asString() + "\" TO PUBLIC");
  const db::Dataset generators = connection.query(
      "SELECT TRIM(RDB$GENERATOR_NAME) AS NAME FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0");
  for (size_t r = 0; r < generators.size(); ++r)
    connection.execute("GRANT USAGE ON GENERATOR \"" + generators.at(r, "NAME").asString() + "\" TO PUBLIC");
}

std::vector<std::string> prepareInstallation(db::Connection& connection) {
  static const std::regex createTable(R"(^CREATE\s+TABLE\s+("?)(\w+)\1)", std::regex::icase);
  static const std::regex addColumn(R"(^ALTER\s+TABLE\s+("?)(\w+)\1\s+ADD\s+("?)(\w+)\3)", std::regex::icase);
  std::vector<std::string> created;
  for (const std::string& statement : db::splitScript(schemaFile(kPreparationScript))) {
    std::smatch m;
    if (std::regex_search(statement, m, createTable)) {
      const std::string table = asciiUpper(m[2].str());
      const bool exists =
          connection.scalar("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = ?", {db::Value(table)})
              .asInt() > 0;
      if (exists) continue;
      connection.execute(statement);
      connection.execute("GRANT ALL ON " + table + " TO PUBLIC");
      created.push_back(table);
    } else if (std::regex_search(statement, m, addColumn)) {
      const std::string table = asciiUpper(m[2].str());
      const std::string column = asciiUpper(m[4].str());
      const bool exists = connection
                              .scalar("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = ? AND "
                                      "RDB$FIELD_NAME = ?",
                                      {db::Value(table), db::Value(column)})
                              .asInt() > 0;
      if (exists) continue;
      connection.execute(statement);
      created.push_back(table + "." + column);
    } else {
      throw std::runtime_error("Instrução inesperada no script de preparação: " + statement);
    }
  }
  return created;
}

}  // namespace quirana
