// One run at a time per entity and month, across workstations: a monthly or
// daily generation and a sequence update of the same entity and month would
// delete or renumber what the other is writing. The lock lives in the
// database, so it holds for every workstation of a server, and it is a row
// held by a transaction of the run, so the death of the run frees it.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>

#include "database/firebird.hpp"

namespace quirana {

// Another run of the entity and month is alive; what() names it.
class RunLockRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class RunLock {
 public:
  // `IDPESSOA` is the entity's court code, `entidade` its number as users
  // know it, `Mexer` the year, `activity` what the run does ("Geração
  // mensal"...). Throws RunLockRefused at once, without waiting, when
  // another run holds it.
  RunLock(db::Connection& db, const std::string& IDPESSOA, const std::string& entidade, const std::string& Mexer,
          int month, const std::string& activity);
  ~RunLock();
  RunLock(const RunLock&) = delete;
  RunLock& operator=(const RunLock&) = delete;

  // Frees the lock now; a failure is reported.
  void release();

 private:
  db::Connection& db_;
  int64_t id_ = 0;
  std::optional<db::Transaction> hold_;
};

}  // namespace quirana
