/*
 * Tests IniFile, which parses INI bytes into sections and keys, answers find and read, edits the
 * text in place with write, and moves the bytes to and from disk with load and save. Reading
 * matches names in any case, trims blanks, drops one pair of matching quotes, and takes the first
 * duplicate. Writing changes only the line it touches, or inserts a new line where the section's
 * keys end, so the spelling, comments and line endings of the rest survive.
 */
#include "config/ini.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "support/temp_folder.hpp"

namespace quirana {
namespace {

std::string readBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

struct ReadCase {
  const char* what;
  std::string bytes;
  const char* section;
  const char* key;
  // std::nullopt means the key is absent, which differs from an empty value.
  std::optional<std::string> expected;
};

TEST(IniFile, ReadsAsWindowsDoes) {
  // Only the first [A] section is searched, so a key in a later duplicate is not found, and a
  // header without its closing bracket starts no section. Windows-1252 bytes come back as UTF-8,
  // and accented names compare without regard to case.
  const ReadCase cases[] = {
      {"names without regard to case", "[qorn]\r\nano=2013\r\n", "QORN", "Ano", "2013"},
      {"blanks around names and value", "  [ QORN ]  \n  Ano  =  2013 \t\n", "QORN", "Ano", "2013"},
      {"value with '='", "[A]\nK=a=b\n", "A", "K", "a=b"},
      {"double quotes dropped", "[A]\nK = \"C:\\X Y\\\" \n", "A", "K", "C:\\X Y\\"},
      {"single quotes dropped", "[A]\nK='x'\n", "A", "K", "x"},
      {"quotes kept inside", "[A]\nK=\" S \"\n", "A", "K", " S "},
      {"unmatched quote kept", "[A]\nK=\"x\n", "A", "K", "\"x"},
      {"empty value is present", "[A]\nK=\n", "A", "K", ""},
      {"missing key", "[A]\nJ=1\n", "A", "K", std::nullopt},
      {"missing section", "[B]\nK=1\n", "A", "K", std::nullopt},
      {"first of duplicate keys", "[A]\nK=1\nK=2\n", "A", "K", "1"},
      {"only the first of duplicate sections", "[A]\nJ=1\n[A]\nK=2\n", "A", "K", std::nullopt},
      {"key before any section", "K=1\n[A]\n", "A", "K", std::nullopt},
      {"line without '=' is no key", "[A]\nK\nK=2\n", "A", "K", "2"},
      {"comment is no key", "[A]\n;K=1\n  ; K=3\nK=2\n", "A", "K", "2"},
      {"key of the next section not taken", "[A]\n[B]\nK=1\n", "A", "K", std::nullopt},
      {"last line without line ending", "[A]\r\nK=1", "A", "K", "1"},
      {"mixed line endings and blank lines", "\r\n[A]\n\r\n\nJ=0\r\nK=1\n", "A", "K", "1"},
      {"Windows-1252 value", "[A]\nK=S\xC3O JO\xC3O \x96 \x80\n", "A", "K", "SÃO JOÃO – €"},
      {"accented section without regard to case", "[Se\xE7\xE3o]\nK=1\n", "SEÇÃO", "k", "1"},
      {"unterminated header is no section", "[A\nK=1\n", "A", "K", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IniFile(c.bytes).find(c.section, c.key), c.expected) << c.what;
  }
}

TEST(IniFile, ReadGivesTheDefaultOnlyForAMissingKey) {
  // find tells a missing key from an empty one; read gives its default only for the missing key.
  const IniFile ini("[A]\nEmpty=\n");
  EXPECT_EQ(ini.read("A", "Missing", "def"), "def");
  EXPECT_EQ(ini.read("A", "Empty", "def"), "");
}

struct WriteCase {
  const char* what;
  std::string before;
  const char* section;
  const char* key;
  const char* value;
  std::string after;
};

TEST(IniFile, WriteChangesOnlyWhatItWrites) {
  // A replaced value keeps the blanks around '=' but loses those after the old value. A new key
  // goes after the section's last key, or right after its header when it has none, ahead of blank
  // lines, comments and the next header. A new section is appended after one blank line, which is
  // not added when the file already ends in one. New lines use the file's existing line ending,
  // and an empty file gets CR LF.
  const WriteCase cases[] = {
      {"replaces the value, keeps the rest", "; c\xE9\r\n[A]\r\nX = 1 \r\nY=2\r\n", "A", "X", "9",
       "; c\xE9\r\n[A]\r\nX = 9\r\nY=2\r\n"},
      {"keeps the spelling of names", "[quirana2013]\nbloco_notas=a\n", "Quirana2013", "BLOCO_NOTAS", "b",
       "[quirana2013]\nbloco_notas=b\n"},
      {"fills an empty value", "[A]\nX=\n", "A", "X", "1", "[A]\nX=1\n"},
      {"first of duplicate keys", "[A]\nX=1\nX=2\n", "A", "X", "3", "[A]\nX=3\nX=2\n"},
      {"first of duplicate sections", "[A]\n[B]\n[A]\nX=1\n", "A", "X", "2", "[A]\nX=2\n[B]\n[A]\nX=1\n"},
      {"new key after the section's last key", "[A]\nX=1\n\n[B]\nY=2\n", "A", "Z", "3",
       "[A]\nX=1\nZ=3\n\n[B]\nY=2\n"},
      {"new key before the next section's comment", "[A]\nX=1\n; about B\n[B]\n", "A", "Z", "3",
       "[A]\nX=1\nZ=3\n; about B\n[B]\n"},
      {"commented key left alone", "[A]\n;X=1\n", "A", "X", "2", "[A]\nX=2\n;X=1\n"},
      {"new key in an empty section", "[A]\n[B]\n", "A", "Z", "3", "[A]\nZ=3\n[B]\n"},
      {"new key after a last line without ending", "[A]\r\nX=1", "A", "Z", "3", "[A]\r\nX=1\r\nZ=3\r\n"},
      {"new section at the end", "[A]\nX=1\n", "B", "Y", "2", "[A]\nX=1\n\n[B]\nY=2\n"},
      {"new section after a last line without ending", "[A]\r\nX=1", "B", "Y", "2",
       "[A]\r\nX=1\r\n\r\n[B]\r\nY=2\r\n"},
      {"new section after a blank last line", "[A]\nX=1\n\n", "B", "Y", "2", "[A]\nX=1\n\n[B]\nY=2\n"},
      {"new section in an empty file", "", "B", "Y", "2", "[B]\r\nY=2\r\n"},
      {"file without sections", "junk line\n", "B", "Y", "2", "junk line\n\n[B]\nY=2\n"},
      {"value written as Windows-1252", "[A]\nN=\xC9\n", "A", "X", "São", "[A]\nN=\xC9\nX=S\xE3o\n"},
  };
  for (const auto& c : cases) {
    IniFile ini(c.before);
    ini.write(c.section, c.key, c.value);
    EXPECT_EQ(ini.bytes(), c.after) << c.what;
    // Every edit must also read back as the value written.
    EXPECT_EQ(ini.find(c.section, c.key), c.value) << c.what;
  }
}

TEST(IniFile, RefusesWhatCannotBeKeptOnOneLine) {
  // write throws invalid_argument for input that would not stay one key on one line: a line break
  // in the value, '=' or a leading ';' in the key, or a section name that contains ']' or is
  // empty. The failed writes leave the bytes empty.
  IniFile ini;
  EXPECT_THROW(ini.write("A", "K", "a\r\nB=1"), std::invalid_argument);
  EXPECT_THROW(ini.write("A", "K=1", "x"), std::invalid_argument);
  EXPECT_THROW(ini.write("A", ";K", "x"), std::invalid_argument);
  EXPECT_THROW(ini.write("A]", "K", "x"), std::invalid_argument);
  EXPECT_THROW(ini.write("", "K", "x"), std::invalid_argument);
  EXPECT_EQ(ini.bytes(), "");
}

TEST(IniFile, MissingFileReadsAsEmpty) {
  testing::TempFolder folder;
  // A file that does not exist loads as an empty IniFile instead of throwing.
  EXPECT_EQ(IniFile::load(folder / "QORN.INI").bytes(), "");
}

TEST(IniFile, SaveReplacesTheFileAndLeavesNothingElse) {
  testing::TempFolder folder;
  const auto file = folder / "QORN.INI";
  writeBytes(file, "; keep\r\n[QORN]\r\nAno=2013\r\n\r\n[Quirana2013]\r\nPASTAAUTOMATICA=S\r\n");
  IniFile ini = IniFile::load(file);
  ini.write("Quirana2013", "PASTAAUTOMATICA", "N");
  ini.save(file);
  EXPECT_EQ(readBytes(file), "; keep\r\n[QORN]\r\nAno=2013\r\n\r\n[Quirana2013]\r\nPASTAAUTOMATICA=N\r\n");
  // Exactly one entry remains in the folder: the saved file.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

TEST(IniFile, SaveIntoAMissingFolderThrows) {
  testing::TempFolder folder;
  IniFile ini;
  ini.write("A", "K", "1");
  // save creates no missing folder; it throws system_error.
  EXPECT_THROW(ini.save(folder / "missing" / "QORN.INI"), std::system_error);
}

}  // namespace
}  // namespace quirana
