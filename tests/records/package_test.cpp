// The whole demo package, generated twice.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "support/package_run.hpp"

namespace quirana {
namespace {

using testing::Installation;
using testing::runPackage;

TEST(Package, AMonthGeneratedTwiceGivesTheSameFiles) {
  Installation inst(true);
  std::vector<std::string> every;
  for (const auto& [name, writer] : records::writerTable()) every.push_back(name);
  // Months 1 and 3 are both generated on the same installation, and each is compared only with its
  // own earlier run.
  for (int month : {1, 3}) {
    const auto first = runPackage(inst, {.month = month, .files = every});
    // The record files; the package summary beside them carries the run's times.
    const auto recordFile = [](const std::filesystem::directory_entry& e) { return e.path().extension() == ".txt"; };
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(first->folder))
      if (recordFile(entry)) files[entry.path().filename().string()] = first->file(entry.path().filename().string());
    ASSERT_FALSE(files.empty());
    // The second run sees whatever the first one left in the database, so this also checks that a
    // run does not change what it reads.
    const auto second = runPackage(inst, {.month = month, .files = every});
    EXPECT_EQ(second->result, first->result) << month;
    size_t compared = 0;
    for (const auto& entry : std::filesystem::directory_iterator(second->folder)) {
      if (!recordFile(entry)) continue;
      const std::string name = entry.path().filename().string();
      ASSERT_TRUE(files.count(name)) << name;
      EXPECT_EQ(second->file(name), files[name]) << month << " " << name;
      ++compared;
    }
    EXPECT_EQ(compared, files.size()) << month;
  }
}

}  // namespace
}  // namespace quirana
