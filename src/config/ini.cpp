/*
 * Keeps the file's raw bytes together with an index of its lines: offsets into those bytes, each
 * line's kind and its upper-cased name. parse rebuilds the index after every change. Lookups scan
 * from the first matching section header up to the next header. write splices text into the bytes
 * at offsets taken from the index and then parses again, so no offset is used after it becomes
 * stale. save puts the bytes in place through a temporary file in the same folder, renamed over
 * the target.
 */
#include "config/ini.hpp"

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <random>
#include <stdexcept>
#include <system_error>

#include <fmt/format.h>

#include "common/record_file.hpp"
#include "common/text.hpp"

namespace quirana {
namespace {

// Names are converted to UTF-8 before upper-casing, so they compare equal to the UTF-8 names that
// callers pass.
std::string upperName(std::string_view raw) { return latinUpper(cp1252ToUtf8(trimBlanks(raw))); }

std::string_view stripQuotes(std::string_view v) {
  // Only a matching pair is removed: "'x'" becomes x, while "'x\"" and a lone quote stay as they
  // are.
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    return v.substr(1, v.size() - 2);
  return v;
}

bool hasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

[[noreturn]] void throwErrno(const std::filesystem::path& file) {
  throw std::system_error(errno, std::generic_category(), file.string());
}

}  // namespace

IniFile::IniFile(std::string bytes) : bytes_(std::move(bytes)) { parse(); }

IniFile IniFile::load(const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) {
    // Only "no such file" counts as missing; any other error while checking, such as a denied
    // folder, is thrown.
    if (ec && ec != std::errc::no_such_file_or_directory) throw std::system_error(ec, file.string());
    return IniFile();
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) throwErrno(file);
  // Read in binary mode, so CR bytes stay and index offsets match the file byte for byte.
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throwErrno(file);
  return IniFile(std::move(bytes));
}

void IniFile::parse() {
  lines_.clear();
  size_t pos = 0;
  while (pos < bytes_.size()) {
    Line line;
    line.begin = pos;
    const size_t lf = bytes_.find('\n', pos);
    line.next = lf == std::string::npos ? bytes_.size() : lf + 1;
    line.end = lf == std::string::npos ? bytes_.size() : lf;
    // The CR is left out of the content but stays in the bytes, so a rewritten value keeps the
    // line's CR LF. A last line without LF has next equal to end.
    if (line.end > line.begin && bytes_[line.end - 1] == '\r') --line.end;
    pos = line.next;

    const std::string_view content = trimBlanks(std::string_view(bytes_).substr(line.begin, line.end - line.begin));
    // A line counts as a comment only when its first non-blank character is ";".
    if (content.empty() || content.front() == ';') {
      line.kind = content.empty() ? Kind::Blank : Kind::Comment;
      lines_.push_back(std::move(line));
      continue;
    }
    const size_t close = content.rfind(']');
    // The last "]" closes the name, so "[a]b]" names "a]b" and any text after it is ignored. A "["
    // with no "]" falls through to the key test.
    if (content.front() == '[' && close != std::string_view::npos && close > 0) {
      line.kind = Kind::Section;
      line.upperName = upperName(content.substr(1, close - 1));
    } else if (const size_t eq = bytes_.find('=', line.begin); eq < line.end) {
      line.kind = Kind::Key;
      line.upperName = upperName(std::string_view(bytes_).substr(line.begin, eq - line.begin));
      line.valueBegin = eq + 1;
      while (line.valueBegin < line.end && static_cast<unsigned char>(bytes_[line.valueBegin]) <= 32)
        ++line.valueBegin;
    }
    lines_.push_back(std::move(line));
  }
}

bool IniFile::hasSection(std::string_view section) const { return findSection(section) < lines_.size(); }

size_t IniFile::findSection(std::string_view section) const {
  const std::string wanted = latinUpper(trimBlanks(section));
  for (size_t i = 0; i < lines_.size(); ++i)
    if (lines_[i].kind == Kind::Section && lines_[i].upperName == wanted) return i;
  return lines_.size();
}

std::optional<std::string> IniFile::find(std::string_view section, std::string_view key) const {
  const std::string wanted = latinUpper(trimBlanks(key));
  // The scan stops at the next header of any name, so a later section with the same name is never
  // searched. If the section is missing, the scan starts past the end.
  for (size_t i = findSection(section) + 1; i < lines_.size() && lines_[i].kind != Kind::Section; ++i) {
    const Line& line = lines_[i];
    if (line.kind == Kind::Key && line.upperName == wanted) {
      const std::string_view raw = std::string_view(bytes_).substr(line.valueBegin, line.end - line.valueBegin);
      // For example, `Ano =  "X"  ` gives X: leading blanks were skipped by parse, then trailing
      // blanks and one quote pair are removed.
      return cp1252ToUtf8(stripQuotes(trimRightBlanks(raw)));
    }
  }
  return std::nullopt;
}

std::string IniFile::read(std::string_view section, std::string_view key, std::string_view def) const {
  // A key that exists with an empty value returns "", not the default.
  return find(section, key).value_or(std::string(def));
}

std::string IniFile::lineEnding() const {
  const size_t lf = bytes_.find('\n');
  // The first line decides the line ending; a file with no LF gets CR LF.
  if (lf == std::string::npos) return "\r\n";
  return lf > 0 && bytes_[lf - 1] == '\r' ? "\r\n" : "\n";
}

void IniFile::write(std::string_view section, std::string_view key, std::string_view value) {
  const std::string_view sectionName = trimBlanks(section);
  const std::string_view keyName = trimBlanks(key);
  if (sectionName.empty() || hasLineBreak(section) || sectionName.find(']') != std::string_view::npos)
    throw std::invalid_argument("nome de seção inválido: " + std::string(section));
  if (keyName.empty() || hasLineBreak(key) || keyName.find('=') != std::string_view::npos ||
      keyName.front() == ';' || keyName.front() == '[')
    throw std::invalid_argument("nome de chave inválido: " + std::string(key));
  if (hasLineBreak(value)) throw std::invalid_argument("valor com quebra de linha na chave " + std::string(key));

  const std::string eol = lineEnding();
  const std::string keyLine = utf8ToCp1252(keyName) + "=" + utf8ToCp1252(value);
  const size_t header = findSection(sectionName);

  // A new section goes at the end. The file is first given a final line break, then a blank line
  // unless its last line is already blank: "[A]\r\nk=v" gains "\r\n\r\n[B]\r\nkey=value\r\n".
  if (header == lines_.size()) {
    std::string tail;
    if (!bytes_.empty()) {
      if (bytes_.back() != '\n') tail += eol;
      if (lines_.back().kind != Kind::Blank) tail += eol;
    }
    bytes_ += tail + "[" + utf8ToCp1252(sectionName) + "]" + eol + keyLine + eol;
    parse();
    return;
  }

  const std::string wanted = latinUpper(keyName);
  size_t last = header;  // new keys go after the section's last line that is neither blank nor a comment
  for (size_t i = header + 1; i < lines_.size() && lines_[i].kind != Kind::Section; ++i) {
    const Line& line = lines_[i];
    if (line.kind == Kind::Key && line.upperName == wanted) {
      // Only the bytes from the value's start to the end of the content are replaced, so the key's
      // spelling and any spacing before the value stay.
      bytes_.replace(line.valueBegin, line.end - line.valueBegin, utf8ToCp1252(value));
      parse();
      return;
    }
    // Blank and comment lines at the end of the section are not counted, so a new key goes before
    // them. For a section with only its header, the key goes right after the header.
    if (line.kind != Kind::Blank && line.kind != Kind::Comment) last = i;
  }
  const Line& after = lines_[last];
  std::string insert = keyLine + eol;
  if (after.next == after.end) insert = eol + insert;  // last line of a file without a final line break
  bytes_.insert(after.next, insert);
  parse();
}

void IniFile::save(const std::filesystem::path& file) const {
  std::random_device random;
  std::filesystem::path temp = file;
  // Two random 32-bit draws make the temporary name, so saves running at the same time do not
  // collide on it.
  temp += fmt::format(".{:08x}{:08x}.tmp", random(), random());
  std::FILE* out = createNewFile(temp);
  if (!out) throwErrno(temp);
  bool written = std::fwrite(bytes_.data(), 1, bytes_.size(), out) == bytes_.size() && flushToDisk(out);
  // errno is captured before fclose can change it, so the first failure is the one reported.
  int error = errno;
  if (std::fclose(out) != 0 && written) {
    written = false;
    error = errno;
  }
  std::error_code ec;
  if (written) {
    const auto status = std::filesystem::status(file, ec);
    // The existing file's permissions are copied onto the temporary file, so replacing it keeps
    // its mode.
    if (std::filesystem::exists(status)) std::filesystem::permissions(temp, status.permissions(), ec);
    std::filesystem::rename(temp, file, ec);
  } else {
    ec.assign(error, std::generic_category());
  }
  // After any failure the temporary file is removed and the error names the target file.
  if (ec) {
    std::error_code ignored;
    std::filesystem::remove(temp, ignored);
    throw std::system_error(ec, file.string());
  }
}

}  // namespace quirana
