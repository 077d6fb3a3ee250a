#include "common/record_file.hpp"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/resource.h>

#include <csignal>
#endif

#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "common/field_formatter.hpp"
#include "support/temp_folder.hpp"

namespace quirana {
namespace {

std::string fileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

TEST(RecordFile, WritesFieldsWithSeparatorsAndCrLfInWindows1252) {
  testing::TempFolder folder;
  const auto path = folder / "PessoaAM.txt";
  RecordFile file(path);
  file.writeLine({Ret("N", "1", 7), Ret("N", "1", 4), "2013"});
  file.writeLine({"A", "", "B"});
  file.writeLine({"São João", "ação€", "Ωmega"});
  file.writeLine({});
  file.complete();
  EXPECT_EQ(file.linesWritten(), 4u);
  EXPECT_EQ(fileBytes(path),
            "0000001|0001|2013|\r\n"
            "A||B|\r\n"
            "S\xE3o Jo\xE3o|a\xE7\xE3o\x80|?mega|\r\n"
            "\r\n");
}

TEST(RecordFile, ReplacesAnOlderFileAndWritesNoByteOrderMark) {
  testing::TempFolder folder;
  const auto path = folder / "Orgao.txt";
  writeBytes(path, "an older and much longer content\r\n");
  writeBytes(folder / "Orgao.txt.parcial", "left by a cancelled run");
  RecordFile file(path);
  EXPECT_FALSE(std::filesystem::exists(path));
  file.writeLine({"1"});
  file.complete();
  EXPECT_EQ(fileBytes(path), "1|\r\n");
  EXPECT_FALSE(std::filesystem::exists(folder / "Orgao.txt.parcial"));
}

TEST(RecordFile, LinesTakeTheFinalNameOnlyWhenComplete) {
  testing::TempFolder folder;
  const auto path = folder / "DiarioContabilidade.txt";
  const auto partial = folder / "DiarioContabilidade.txt.parcial";
  {
    RecordFile file(path);
    EXPECT_EQ(file.partialPath(), partial);
    for (int i = 0; i < 20000; ++i) file.writeLine({"1", "2"});
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(file.abandon(), partial);
    EXPECT_FALSE(file.isOpen());
  }
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(countLines(partial), 20000u);  // an abandoned file keeps every line written

  RecordFile file(path);
  file.writeLine({"3"});
  file.complete();
  EXPECT_TRUE(file.completed());
  EXPECT_EQ(fileBytes(path), "3|\r\n");
  EXPECT_FALSE(std::filesystem::exists(partial));
  // Taken back after completion (its marks failed): the partial name again.
  EXPECT_EQ(file.abandon(), partial);
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(fileBytes(partial), "3|\r\n");
}

TEST(RecordFile, RawTextIsWrittenAsItIs) {
  testing::TempFolder folder;
  const auto path = folder / "ExpansaoDespesaContinuada.txt";
  RecordFile file(path);
  file.writeRaw("1|2\r\n");
  file.writeRaw("é|3");
  file.complete();
  EXPECT_EQ(fileBytes(path), "1|2\r\n\xE9|3");
  EXPECT_EQ(file.linesWritten(), 1u);
  EXPECT_EQ(countLines(path), 2u);
}

TEST(RecordFile, CreationFailureNamesThePathAndTheSystemError) {
  testing::TempFolder folder;
  const auto path = folder / "missing" / "Orgao.txt";
  try {
    RecordFile file(path);
    FAIL() << "no exception";
  } catch (const FileError& e) {
    EXPECT_EQ(std::string(e.what()),
              "Não foi possível criar o arquivo " + path.string() + ": " + std::generic_category().message(ENOENT));
    EXPECT_EQ(e.path(), path);
    EXPECT_EQ(e.errorCode(), ENOENT);
  }
}

#ifndef _WIN32
// A file size limit makes the system refuse the write, as a full disk would.
// (Windows has no per-process limit of the kind.)
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previousHandler_);
  }

 private:
  rlimit saved_{};
  void (*previousHandler_)(int) = nullptr;
};

TEST(RecordFile, WriteFailureNamesThePathAndTheSystemError) {
  testing::TempFolder folder;
  const auto path = folder / "Empenho.txt";
  RecordFile file(path);
  file.writeLine({"1"});
  file.writeLine({"2345678901234"});
  try {
    FileSizeLimit limit(10);
    file.complete();
    FAIL() << "no exception";
  } catch (const FileError& e) {
    EXPECT_EQ(std::string(e.what()),
              "Não foi possível gravar no arquivo " + path.string() + ": " + std::generic_category().message(EFBIG));
    EXPECT_EQ(e.errorCode(), EFBIG);
  }
  EXPECT_FALSE(file.completed());
  EXPECT_FALSE(std::filesystem::exists(path));
}
#endif

TEST(CountLines, CountsLinesAsTheyAreReadBack) {
  testing::TempFolder folder;
  const struct {
    std::string bytes;
    size_t lines;
  } cases[] = {
      {"", 0}, {"a|\r\n", 1}, {"a|\r\nb|\r\n", 2}, {"a|\r\nb|", 2}, {"\r\n", 1},
      {"a\nb\rc\r\n", 3}, {"x", 1}, {"\r\n\r\n", 2},
  };
  for (const auto& c : cases) {
    const auto path = folder / "lines.txt";
    writeBytes(path, c.bytes);
    EXPECT_EQ(countLines(path), c.lines) << c.bytes;
  }
  EXPECT_THROW(countLines(folder / "none.txt"), FileError);
}

TEST(CountLines, CrLfSplitAcrossReadChunksCountsOnce) {
  testing::TempFolder folder;
  const auto path = folder / "big.txt";
  writeBytes(path, std::string(65535, 'a') + "\r\n" + "b");
  EXPECT_EQ(countLines(path), 2u);
}

TEST(SizeInKb, RoundsToTheNearestKilobyte) {
  testing::TempFolder folder;
  const struct {
    size_t bytes;
    const char* text;
  } cases[] = {
      {0, "0 Kb"}, {1, "< 1 Kb"}, {511, "< 1 Kb"}, {512, "< 1 Kb"}, {513, "1 Kb"}, {1024, "1 Kb"}, {1536, "2 Kb"}, {2559, "2 Kb"},
      {2560, "2 Kb"}, {2561, "3 Kb"},
  };
  for (const auto& c : cases) {
    const auto path = folder / "size.txt";
    writeBytes(path, std::string(c.bytes, 'x'));
    EXPECT_EQ(sizeInKb(path), c.text) << c.bytes;
  }
  EXPECT_EQ(sizeInKb(folder / "none.txt"), "1 Kb");
}

}  // namespace
}  // namespace quirana
