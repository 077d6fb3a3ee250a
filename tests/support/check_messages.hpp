#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "database/dataset.hpp"
#include "validation/error_log.hpp"
#include "validation/tmsg.hpp"

namespace quirana::testing {

using CheckMessage = std::tuple<int, std::string, std::string>;  // LINHA, DESCRICAO, RESOLVER

// Runs a record check on the second row of a dataset whose first row is a
// blank filler, so that LINHA shows the row's number; every message must
// name `arquivo`, and the answer must say whether any was logged.
template <typename Check>
std::vector<CheckMessage> checkMessages(const std::vector<std::string>& columns, std::vector<db::Value> row,
                                        Check check, std::string_view arquivo, bool* answer = nullptr) {
  db::Dataset ds(columns);
  ds.appendRow(std::vector<db::Value>(columns.size()));
  ds.appendRow(std::move(row));
  ds.moveTo(1);
  ErrorLog log;
  TMSG::LogTarget target(log);
  const bool logged = check(ds);
  if (answer) *answer = logged;
  std::vector<CheckMessage> out;
  for (const auto& e : log.entries()) {
    EXPECT_EQ(e.ARQUIVO, arquivo);
    out.emplace_back(e.LINHA, e.DESCRICAO, e.RESOLVER);
  }
  EXPECT_EQ(logged, !out.empty());
  return out;
}

}  // namespace quirana::testing
