#pragma once

#include <string>
#include <vector>

#include "common/wait_indicator.hpp"

namespace quirana::testing {

// Every call of the wait window, in order: "open <title> <notice> <steps>",
// "advance", "close".
class RecordingWait : public WaitIndicator {
 public:
  void open(const std::string& title, const std::string& notice, int steps) override {
    calls.push_back("open " + title + " " + notice + " " + std::to_string(steps));
  }
  void advance() override { calls.push_back("advance"); }
  void close() override { calls.push_back("close"); }
  std::vector<std::string> calls;
};

}  // namespace quirana::testing
