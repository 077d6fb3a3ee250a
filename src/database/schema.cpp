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

namespace {

// The rows of `table` that repeat a value of `columns` (nulls never collide),
// as "PR_LEIATO (CODIGO): 5 em 2 linhas; 9 em 3 linhas"; empty when none.
std::string repeatedKeys(db::Connection& connection, const std::string& table, const std::string& columns) {
  std::string notNull;
  size_t from = 0;
  while (from <= columns.size()) {
    const size_t comma = std::min(columns.find(',', from), columns.size());
    notNull += (notNull.empty() ? "" : " AND ") + std::string(trimBlanks(columns.substr(from, comma - from))) +
               " IS NOT NULL";
    from = comma + 1;
  }
  const db::Dataset repeated = connection.query("SELECT " + columns + ", COUNT(*) FROM " + table + " WHERE " + notNull +
                                                " GROUP BY " + columns + " HAVING COUNT(*) > 1 ORDER BY " + columns);
  if (repeated.empty()) return {};
  std::string text = table + " (" + columns + "):";
  const size_t width = repeated.columns().size();
  for (size_t r = 0; r < repeated.size(); ++r) {
    std::string key;
    for (size_t c = 0; c + 1 < width; ++c) key += (c ? ", " : "") + std::string(trimBlanks(repeated.at(r, c).asString()));
    text += (r ? "; " : " ") + key + " em " + repeated.at(r, width - 1).asString() + " linhas";
  }
  return text;
}

}  // namespace

Preparation prepareInstallation(db::Connection& connection) {
  static const std::regex createTable(R"(^CREATE\s+TABLE\s+("?)(\w+)\1)", std::regex::icase);
  static const std::regex addColumn(R"(^ALTER\s+TABLE\s+("?)(\w+)\1\s+ADD\s+("?)(\w+)\3)", std::regex::icase);
  static const std::regex createIndex(R"(^CREATE\s+(UNIQUE\s+)?INDEX\s+(\w+)\s+ON\s+(\w+)\s*\(([^)]*)\))",
                                      std::regex::icase);
  Preparation done;
  std::vector<std::string>& created = done.created;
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
    } else if (std::regex_search(statement, m, createIndex)) {
      const std::string index = asciiUpper(m[2].str());
      const bool exists =
          connection.scalar("SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = ?", {db::Value(index)}).asInt() > 0;
      if (exists) continue;
      if (m[1].matched) {
        const std::string collision = repeatedKeys(connection, asciiUpper(m[3].str()), m[4].str());
        if (!collision.empty()) {
          done.collisions.push_back(collision);
          continue;
        }
      }
      connection.execute(statement);
      created.push_back(index);
    } else {
      throw std::runtime_error("Instrução inesperada no script de preparação: " + statement);
    }
  }
  return done;
}

}  // namespace quirana
