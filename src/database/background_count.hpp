// The row count of a query, taken on an attachment and a thread of its own
// while the caller reads the same rows: a large file learns its progress
// total without the reader paying for a second run of its query.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "database/firebird.hpp"

namespace quirana::db {

class BackgroundCount {
 public:
  explicit BackgroundCount(ConnectionSettings settings);
  ~BackgroundCount();
  BackgroundCount(const BackgroundCount&) = delete;
  BackgroundCount& operator=(const BackgroundCount&) = delete;

  // Starts counting; a count still running is stopped first.
  void start(std::string sql, Params params);
  // The count once known; nothing while it runs, after stop() or when it
  // failed (the reader of the same query reports its error).
  std::optional<int64_t> total() const;
  // Stops a count still running and waits for its thread.
  void stop();

 private:
  void count(const std::string& sql, const Params& params);

  ConnectionSettings settings_;
  std::mutex mutex_;  // guards connection_ while it opens and stopping_
  std::unique_ptr<Connection> connection_;
  bool stopping_ = false;
  std::thread worker_;
  std::atomic<int64_t> total_{-1};
};

}  // namespace quirana::db
