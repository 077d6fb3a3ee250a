// Firebird sessions over the client library's own object interface. The
// library is loaded by name at run time, as the configuration names it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "database/dataset.hpp"
#include "database/value.hpp"

namespace quirana::db {

// A database error; what() is the database's own text (UTF-8).
class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& text, intptr_t code = 0) : std::runtime_error(text), code_(code) {}
  // A row this transaction wanted is held by another one that is still alive.
  bool lockConflict() const;

 private:
  intptr_t code_;  // the database's first error code; 0 when the error is the program's own
};

// The client library could not be loaded.
class LibraryError : public Error {
 public:
  using Error::Error;
};

using Params = std::vector<Value>;

struct ConnectionSettings {
  std::string library;   // file name of the client library, as configured
  std::string database;  // path, or host:path for a server
  std::string user;
  std::string password;  // never logged or shown
  std::string role;
};

class Client;
class Transaction;

// What a transaction does when a row it changes is held by another one.
enum class LockWait { Wait, NoWait };

// Handed to a streaming reader for each fetched row.
class RowView {
 public:
  size_t size() const { return values_.size(); }
  const Value& operator[](size_t i) const { return values_[i]; }
  const std::vector<std::string>& columns() const { return *columns_; }

 private:
  friend class Statement;
  const std::vector<std::string>* columns_ = nullptr;
  std::vector<Value> values_;
};

// Dialect 3, WIN1252, read committed (record version), wait on conflicts.
// The database path is UTF-8, as every path of the program.
// Statements run outside an explicit transaction commit on their own.
class Connection {
 public:
  static Connection open(const ConnectionSettings& settings);
  static Connection create(const ConnectionSettings& settings);

  Connection(Connection&&) noexcept;
  Connection& operator=(Connection&&) noexcept;
  ~Connection();

  Dataset query(std::string_view sql, const Params& params = {});
  void forEach(std::string_view sql, const Params& params, const std::function<void(const RowView&)>& row);
  // Reads the result row by row into a dataset that holds only the current
  // row (its recNo() counts the rows read), so that memory does not grow
  // with the result. `row` answers false to stop reading.
  void stream(std::string_view sql, const Params& params, const std::function<bool(Dataset&)>& row);
  // The number of rows a query selects, counted by the server.
  int64_t countRows(std::string_view sql, const Params& params = {});
  // Runs a statement; answers the number of rows it changed.
  int64_t execute(std::string_view sql, const Params& params = {});
  // First column of the first row, or null.
  Value scalar(std::string_view sql, const Params& params = {});
  // Runs a script of statements ended by ";" (SET TERM honoured, comments
  // skipped), each committed on its own.
  void executeScript(std::string_view script);

  // An explicit transaction on this connection; rolled back unless committed.
  Transaction startTransaction(LockWait wait = LockWait::Wait);

  // Stops the statement this connection is running (a query, or a wait for
  // a row another transaction holds) and every statement that starts until
  // resume(); each fails with the database's error. Commits and rollbacks
  // still run. Safe from any thread.
  void cancelOperation();
  void resume();

  // On-disk structure version, "major.minor".
  std::string odsVersion();
  const std::string& database() const;
  void dropDatabase();

 private:
  struct Impl;
  explicit Connection(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
  friend class Transaction;
};

class Transaction {
 public:
  Transaction(Transaction&&) noexcept;
  Transaction& operator=(Transaction&&) noexcept;
  ~Transaction();

  Dataset query(std::string_view sql, const Params& params = {});
  int64_t execute(std::string_view sql, const Params& params = {});
  // The same statement for many rows: prepared once and run again while the
  // text stays the same, each time with its own bound values.
  int64_t executeRepeated(std::string_view sql, const Params& params);
  Value scalar(std::string_view sql, const Params& params = {});
  void commit();
  void rollback();
  bool active() const;

 private:
  struct Impl;
  explicit Transaction(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
  friend class Connection;
};

// Statements of a script ended by ";" (SET TERM honoured, comments dropped).
std::vector<std::string> splitScript(std::string_view script);

}  // namespace quirana::db
