/*
 * Counts rows on a thread and a connection of its own, and stops by cancelling the operation under
 * way.
 */
#include "database/background_count.hpp"

#include <utility>

namespace quirana::db {

BackgroundCount::BackgroundCount(ConnectionSettings settings) : settings_(std::move(settings)) {}

BackgroundCount::~BackgroundCount() { stop(); }

void BackgroundCount::start(std::string sql, Params params) {
  stop();
  // -1 means that no count is known yet.
  total_ = -1;
  worker_ = std::thread([this, sql = std::move(sql), params = std::move(params)] { count(sql, params); });
}

std::optional<int64_t> BackgroundCount::total() const {
  const int64_t t = total_;
  if (t < 0) return std::nullopt;
  return t;
}

void BackgroundCount::count(const std::string& sql, const Params& params) {
  try {
    Connection* connection = nullptr;
    {
      std::lock_guard lock(mutex_);
      // A stop that comes first ends the worker before it opens anything.
      if (stopping_) return;
      if (!connection_) connection_ = std::make_unique<Connection>(Connection::open(settings_));
      connection = connection_.get();
    }
    // The count runs outside the lock, so that stop() can take the lock and cancel it.
    total_ = connection->countRows(sql, params);
  } catch (const std::exception&) {
    // Only the progress total is lost; the reader of the query reports its
    // errors.
  }
}

void BackgroundCount::stop() {
  if (!worker_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    if (connection_) connection_->cancelOperation();
  }
  worker_.join();
  // The total is reset after the join, so a count that finished while it was being cancelled is
  // not reported.
  total_ = -1;
  std::lock_guard lock(mutex_);
  stopping_ = false;
  if (connection_) connection_->resume();
}

}  // namespace quirana::db
