// One statement with bound values run for many rows, sent to the server in
// blocks (EXECUTE BLOCK) so that a month of events does not cost one
// statement preparation per event.
#pragma once

#include <string>
#include <vector>

#include "database/firebird.hpp"

namespace quirana::sequencing {

class BatchedStatement {
 public:
  // `statement` holds one "?" per value of a row and no "?" inside quotes.
  BatchedStatement(db::Transaction& tx, std::string statement);
  // Queues one row of values; runs the queued rows when the block is full.
  void add(const db::Params& row);
  // Runs the queued rows.
  void flush();

 private:
  db::Transaction& tx_;
  std::vector<std::string> pieces_;  // the statement split at its "?"
  std::vector<db::Params> rows_;
  size_t bytes_ = 0;
};

}  // namespace quirana::sequencing
