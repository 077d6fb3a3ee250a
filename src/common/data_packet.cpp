/*
 * Reads and writes XML data packets: a DATAPACKET root whose METADATA/FIELDS holds FIELD elements
 * and whose ROWDATA holds ROW elements with attributes named by the fields. Loading reads the
 * file's bytes and converts them to UTF-8 from the declared or guessed encoding. A small
 * single-pass parser then checks nesting and keeps only FIELD and ROW elements at their exact
 * paths. Saving serialises to UTF-8 text and replaces the file through a temporary in the same
 * folder, which is flushed and renamed over the target. Failures are raised as DataPacketError,
 * with the file's name added where a path is known.
 */
#include "common/data_packet.hpp"

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <system_error>
#include <unordered_map>

#include <fmt/format.h>

#include "common/record_file.hpp"
#include "common/text.hpp"

namespace quirana {
namespace {

// Escapes for a double-quoted value, so apostrophes stay literal. Bytes below 0x20 become numeric
// references, so a tab is written as &#9; and survives the parser's turning of literal tabs into
// blanks.
void appendEscaped(std::string& out, std::string_view value) {
  for (const char c : value) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20)
          out += fmt::format("&#{};", static_cast<int>(c));
        else
          out += c;
    }
  }
}

// Checks lead-byte ranges, and that each continuation byte has 10 as its top two bits.
bool isValidUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    size_t extra = 0;
    if (b < 0x80) extra = 0;
    else if (b >= 0xC2 && b <= 0xDF) extra = 1;
    else if (b >= 0xE0 && b <= 0xEF) extra = 2;
    else if (b >= 0xF0 && b <= 0xF4) extra = 3;
    else return false;
    // The sequence must end inside the string, so a lone 0xC3 as the last byte fails.
    if (i + extra >= s.size()) return false;
    for (size_t k = 1; k <= extra; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += extra + 1;
  }
  return true;
}

// The text of the declaration's encoding, or empty.
std::string declaredEncoding(std::string_view xml) {
  // Only a declaration at the very start counts. The value is upper-cased, so encoding='utf-8'
  // gives "UTF-8".
  if (!xml.starts_with("<?xml")) return {};
  // Without "?>", substr takes the whole text and the search runs over all of it.
  const size_t end = xml.find("?>");
  const std::string_view decl = xml.substr(0, end);
  const size_t at = decl.find("encoding");
  if (at == std::string_view::npos) return {};
  const size_t open = decl.find_first_of("\"'", at);
  if (open == std::string_view::npos) return {};
  const size_t close = decl.find(decl[open], open + 1);
  if (close == std::string_view::npos) return {};
  return asciiUpper(decl.substr(open + 1, close - open - 1));
}

// Tried in order: a leading UTF-8 byte order mark is dropped; a declared UTF-8 is kept as is; no
// declaration but valid UTF-8 is kept. Anything else, including any other declared encoding, goes
// through cp1252ToUtf8.
std::string toUtf8(std::string_view xml) {
  if (xml.starts_with("\xEF\xBB\xBF")) return std::string(xml.substr(3));
  const std::string encoding = declaredEncoding(xml);
  if (encoding == "UTF-8" || encoding == "UTF8") return std::string(xml);
  if (encoding.empty() && isValidUtf8(xml)) return std::string(xml);
  return cp1252ToUtf8(xml);
}

// pos_ is the only cursor. In parse, path holds the open element names, so closing tags are
// matched and FIELD and ROW are taken only at their exact depth.
class Parser {
 public:
  explicit Parser(std::string_view text) : s_(text) {}

  DataPacket parse() {
    DataPacket packet;
    std::vector<std::string> path;  // open elements
    std::unordered_map<std::string, size_t> fieldIndex;
    bool sawRoot = false;
    while (true) {
      // Text between tags is skipped, because only markup carries data.
      const size_t lt = s_.find('<', pos_);
      if (lt == std::string_view::npos) break;
      pos_ = lt;
      // The order of the tests matters: "<!--" and "<![CDATA[" must be tried before the general
      // "<!" declaration.
      if (startsWith("<?")) {
        skipPast("?>");
      } else if (startsWith("<!--")) {
        skipPast("-->");
      } else if (startsWith("<![CDATA[")) {
        skipPast("]]>");
      } else if (startsWith("<!")) {
        skipDoctype();
      } else if (startsWith("</")) {
        pos_ += 2;
        const std::string name = readName();
        skipSpace();
        expect('>');
        // A closing tag must match the innermost open element, so <A><B></A> fails at </A>.
        if (path.empty() || path.back() != name) fail(fmt::format("fechamento inesperado de <{}>", name));
        path.pop_back();
      } else {
        ++pos_;
        const std::string name = readName();
        auto attributes = readAttributes();
        bool selfClosing = false;
        if (startsWith("/>")) {
          selfClosing = true;
          pos_ += 2;
        } else {
          expect('>');
        }
        if (path.empty()) {
          // Only one top-level element is allowed, and it must be DATAPACKET.
          if (sawRoot || name != "DATAPACKET") fail(fmt::format("elemento raiz <{}> inesperado", name));
          sawRoot = true;
        }
        // Unknown FIELD attributes are ignored, and a FIELD without attrname gets an empty name.
        if (isAt(path, {"DATAPACKET", "METADATA", "FIELDS"}) && name == "FIELD") {
          DataPacketField field;
          for (auto& [key, value] : attributes) {
            if (key == "attrname") field.name = value;
            else if (key == "fieldtype") field.type = value;
            else if (key == "WIDTH") field.width = toInt(value);
          }
          // emplace keeps the first index for a repeated name, so ROW attributes of that name fill
          // only the first column, although both fields stay in fields.
          fieldIndex.emplace(field.name, packet.fields.size());
          packet.fields.push_back(std::move(field));
        } else if (isAt(path, {"DATAPACKET", "ROWDATA"}) && name == "ROW") {
          // Rows are sized to the fields read so far. Attributes with no matching field are
          // dropped, and missing ones stay empty.
          DataPacketRow row(packet.fields.size());
          for (auto& [key, value] : attributes) {
            const auto it = fieldIndex.find(key);
            if (it != fieldIndex.end()) row[it->second] = std::move(value);
          }
          packet.rows.push_back(std::move(row));
        }
        // Self-closing elements never enter path, so <ROW .../> needs no closing tag.
        if (!selfClosing) path.push_back(name);
      }
    }
    // Raised at end of text: no root at all, or an element still open.
    if (!sawRoot) fail("elemento <DATAPACKET> não encontrado");
    if (!path.empty()) fail(fmt::format("elemento <{}> não fechado", path.back()));
    return packet;
  }

 private:
  // The line is counted from newlines before pos_, giving messages such as "esperado '>' (linha
  // 3)".
  [[noreturn]] void fail(const std::string& what) const {
    size_t line = 1;
    for (size_t i = 0; i < pos_ && i < s_.size(); ++i)
      if (s_[i] == '\n') ++line;
    throw DataPacketError(fmt::format("{} (linha {})", what, line));
  }

  static bool isAt(const std::vector<std::string>& path, std::initializer_list<std::string_view> want) {
    if (path.size() != want.size()) return false;
    size_t i = 0;
    for (const auto& w : want)
      if (path[i++] != w) return false;
    return true;
  }

  // A WIDTH that stoi rejects or that overflows int fails the whole parse.
  int toInt(const std::string& text) const {
    try {
      return std::stoi(text);
    } catch (const std::exception&) {
      fail(fmt::format("número inválido \"{}\"", text));
    }
  }

  bool startsWith(std::string_view prefix) const { return s_.substr(pos_).starts_with(prefix); }

  void skipPast(std::string_view terminator) {
    const size_t end = s_.find(terminator, pos_);
    if (end == std::string_view::npos) fail("marcação não terminada");
    pos_ = end + terminator.size();
  }

  // Brackets are counted, so a '>' inside an internal subset [ ... ] does not end the declaration.
  void skipDoctype() {
    int brackets = 0;
    for (; pos_ < s_.size(); ++pos_) {
      const char c = s_[pos_];
      if (c == '[') ++brackets;
      else if (c == ']') --brackets;
      else if (c == '>' && brackets <= 0) {
        ++pos_;
        return;
      }
    }
    fail("declaração não terminada");
  }

  void skipSpace() {
    while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\r' || s_[pos_] == '\n')) ++pos_;
  }

  void expect(char c) {
    if (pos_ >= s_.size() || s_[pos_] != c) fail(fmt::format("esperado '{}'", c));
    ++pos_;
  }

  // Stops at whitespace, '/', '>', '=', '<' or a quote. A name of zero characters fails.
  std::string readName() {
    const size_t start = pos_;
    while (pos_ < s_.size()) {
      const char c = s_[pos_];
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '/' || c == '>' || c == '=' || c == '<' ||
          c == '"' || c == '\'')
        break;
      ++pos_;
    }
    if (pos_ == start) fail("nome esperado");
    return std::string(s_.substr(start, pos_ - start));
  }

  std::vector<std::pair<std::string, std::string>> readAttributes() {
    std::vector<std::pair<std::string, std::string>> attributes;
    while (true) {
      skipSpace();
      if (pos_ >= s_.size()) fail("marca não terminada");
      if (s_[pos_] == '>' || startsWith("/>")) return attributes;
      std::string key = readName();
      skipSpace();
      expect('=');
      skipSpace();
      if (pos_ >= s_.size() || (s_[pos_] != '"' && s_[pos_] != '\'')) fail("valor de atributo sem aspas");
      const char quote = s_[pos_++];
      // The value runs to the next quote of the same kind, so an apostrophe fits inside double
      // quotes.
      const size_t end = s_.find(quote, pos_);
      if (end == std::string_view::npos) fail("valor de atributo não terminado");
      std::string value = decode(s_.substr(pos_, end - pos_));
      pos_ = end + 1;
      attributes.emplace_back(std::move(key), std::move(value));
    }
  }

  // Literal line breaks and tabs become blanks, as XML normalises attribute
  // values; only references keep them.
  std::string decode(std::string_view raw) {
    std::string out;
    out.reserve(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) {
      const char c = raw[i];
      if (c == '&') {
        const size_t semi = raw.find(';', i);
        if (semi == std::string_view::npos) fail("referência não terminada");
        appendReference(out, raw.substr(i + 1, semi - i - 1));
        i = semi;
      } else if (c == '<') {
        fail("'<' em valor de atributo");
      } else if (c == '\r') {
        // CR LF counts as one blank, so "a\r\nb" becomes "a b".
        if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
        out += ' ';
      } else if (c == '\n' || c == '\t') {
        out += ' ';
      } else {
        out += c;
      }
    }
    return out;
  }

  void appendReference(std::string& out, std::string_view name) {
    if (name == "amp") out += '&';
    else if (name == "lt") out += '<';
    else if (name == "gt") out += '>';
    else if (name == "quot") out += '"';
    else if (name == "apos") out += '\'';
    else if (name.starts_with('#')) {
      // "#x" or "#X" switches to hex digits, so &#x41; and &#65; give the same code.
      const bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
      const std::string_view digits = name.substr(hex ? 2 : 1);
      unsigned long code = 0;
      if (digits.empty()) fail("referência numérica vazia");
      for (const char d : digits) {
        int v;
        if (d >= '0' && d <= '9') v = d - '0';
        else if (hex && d >= 'a' && d <= 'f') v = d - 'a' + 10;
        else if (hex && d >= 'A' && d <= 'F') v = d - 'A' + 10;
        else fail(fmt::format("referência numérica inválida &{};", name));
        code = code * (hex ? 16 : 10) + v;
        // Checked after each digit, so a long run of digits fails before code can overflow.
        if (code > 0x10FFFF) fail(fmt::format("referência numérica inválida &{};", name));
      }
      // The old program referred to Windows-1252 bytes, not Unicode, for 128..159.
      if (code >= 0x80 && code <= 0x9F) {
        // So &#150; goes through cp1252ToUtf8 as the byte 150, not as code point 150.
        out += cp1252ToUtf8(std::string(1, static_cast<char>(code)));
      } else {
        appendUtf8(out, static_cast<char32_t>(code));
      }
    } else {
      fail(fmt::format("referência desconhecida &{};", name));
    }
  }

  std::string_view s_;
  size_t pos_ = 0;
};

[[noreturn]] void failWrite(const std::filesystem::path& target, const std::error_code& error) {
  throw DataPacketError(
      fmt::format("Não foi possível gravar o arquivo \"{}\": {}", target.string(), error.message()));
}

std::error_code lastError() { return std::error_code(errno, std::generic_category()); }

}  // namespace

// Field widths are written only when positive. Each ROW carries only its present values, for at
// most as many columns as there are fields.
std::string writeDataPacket(const DataPacket& packet) {
  // Declares UTF-8, so toUtf8 keeps the text unchanged when it is read back.
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
  out += "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>";
  for (const auto& field : packet.fields) {
    out += "<FIELD attrname=\"";
    appendEscaped(out, field.name);
    out += "\" fieldtype=\"";
    appendEscaped(out, field.type);
    out += '"';
    if (field.width > 0) out += fmt::format(" WIDTH=\"{}\"", field.width);
    out += "/>";
  }
  out += "</FIELDS><PARAMS/></METADATA><ROWDATA>\n";
  for (const auto& row : packet.rows) {
    out += "<ROW";
    for (size_t i = 0; i < row.size() && i < packet.fields.size(); ++i) {
      // An absent value writes no attribute and parses back as absent, whereas an empty string
      // writes name="".
      if (!row[i]) continue;
      out += ' ';
      out += packet.fields[i].name;
      out += "=\"";
      appendEscaped(out, *row[i]);
      out += '"';
    }
    out += "/>\n";
  }
  out += "</ROWDATA></DATAPACKET>\n";
  return out;
}

DataPacket parseDataPacket(std::string_view xml) {
  const std::string text = toUtf8(xml);
  return Parser(text).parse();
}

// Writes to a uniquely named temporary beside the target, flushes it to disk and renames it over
// the target. The target is therefore replaced only after every byte has been written. On any
// error the temporary is removed and DataPacketError is raised.
void replaceFile(const std::filesystem::path& target, std::string_view bytes) {
  const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
  // Seeded once per thread, so temporary names differ between threads and calls.
  thread_local std::mt19937_64 random{std::random_device{}()};
  std::filesystem::path temporary;
  std::FILE* file = nullptr;
  // Up to 100 random names are tried. Only a name that already exists (EEXIST) is retried; any
  // other error fails at once.
  for (int attempt = 0; attempt < 100 && !file; ++attempt) {
    temporary = folder / utf8Path(fmt::format("{}.{:016x}.tmp", pathText(target.filename()), random()));
    file = createNewFile(temporary);
    if (!file && errno != EEXIST) failWrite(target, lastError());
  }
  if (!file) failWrite(target, std::make_error_code(std::errc::file_exists));

  // The first error wins: a failed write keeps its errno, and fclose's error is used only when the
  // write succeeded.
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() && flushToDisk(file);
  std::error_code error = ok ? std::error_code() : lastError();
  if (std::fclose(file) != 0 && ok) {
    ok = false;
    error = lastError();
  }
  // rename reports into error, so a failed rename also removes the temporary.
  if (ok) std::filesystem::rename(temporary, target, error);
  if (error) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    failWrite(target, error);
  }
}

void saveDataPacket(const DataPacket& packet, const std::filesystem::path& path) {
  replaceFile(path, writeDataPacket(packet));
}

// Open, read and parse failures all become DataPacketError naming the path. A parser error is
// wrapped again, so it keeps its line number after the file name.
DataPacket loadDataPacket(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    throw DataPacketError(
        fmt::format("Não foi possível ler o arquivo \"{}\": {}", path.string(), lastError().message()));
  }
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) {
    throw DataPacketError(
        fmt::format("Não foi possível ler o arquivo \"{}\": {}", path.string(), lastError().message()));
  }
  try {
    return parseDataPacket(bytes);
  } catch (const DataPacketError& e) {
    throw DataPacketError(
        fmt::format("O arquivo \"{}\" não é um pacote de dados XML válido: {}", path.string(), e.what()));
  }
}

}  // namespace quirana
