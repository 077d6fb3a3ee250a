// Windows-style INI files, read and written the way the accounting product's
// own tools expect them.
//
// Reading follows GetPrivateProfileString:
// - section and key names are compared without regard to case;
// - blanks (codes <= 32) around names and values are dropped, and then one
//   pair of matching double or single quotes around the value is dropped;
// - the first section of a name and, inside it, the first key of a name win;
// - lines before any section, lines starting with ";" and lines without "="
//   are no keys; nothing in a file is an error;
// - the bytes are Windows-1252; names and values are UTF-8 in memory.
// Writing changes only the line of the key it writes (everything up to the
// value is kept), or adds the key after the last line of its section, or adds
// the section at the end; every other byte stays, and new lines take the
// file's line ending (CR LF for a file that has none yet).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quirana {

class IniFile {
 public:
  IniFile() = default;
  // `bytes` is the file's content, Windows-1252.
  explicit IniFile(std::string bytes);

  // A missing file reads as empty; a file that exists but cannot be read
  // throws std::system_error.
  static IniFile load(const std::filesystem::path& file);

  // Empty when the key is missing; a key with nothing after "=" is present.
  std::optional<std::string> find(std::string_view section, std::string_view key) const;
  std::string read(std::string_view section, std::string_view key, std::string_view def = "") const;
  bool hasSection(std::string_view section) const;

  // Throws std::invalid_argument for names or values that cannot be held on
  // one line (line breaks, "=" in a key, "]" in a section).
  void write(std::string_view section, std::string_view key, std::string_view value);

  const std::string& bytes() const { return bytes_; }

  // Writes a temporary file in the same folder and renames it over `file`;
  // throws std::system_error.
  void save(const std::filesystem::path& file) const;

 private:
  enum class Kind { Blank, Comment, Other, Section, Key };
  struct Line {
    size_t begin = 0;       // first byte
    size_t end = 0;         // end of the content, before the line ending
    size_t next = 0;        // first byte of the next line
    Kind kind = Kind::Other;
    std::string upperName;  // section or key name, trimmed, UTF-8, upper case
    size_t valueBegin = 0;  // key lines: first non-blank byte after "="
  };

  void parse();
  // Index of the first header of `section`, or lines_.size().
  size_t findSection(std::string_view section) const;
  std::string lineEnding() const;

  std::string bytes_;
  std::vector<Line> lines_;
};

}  // namespace quirana
