#include "common/record_layout.hpp"

#include <fmt/format.h>

#include "common/date.hpp"
#include "common/text.hpp"

namespace quirana {
namespace {

// Bytes to which Windows-1252 gives no character.
bool undefinedInCp1252(unsigned char c) { return c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D; }

// Every byte above 127 belongs to a well-formed UTF-8 sequence, and there is
// at least one: accented Portuguese in Windows-1252 almost never reads so.
bool looksLikeUtf8(std::string_view bytes) {
  size_t sequences = 0;
  for (size_t i = 0; i < bytes.size();) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    const size_t length = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
    if (length == 0 || i + length > bytes.size()) return false;
    for (size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) return false;
    i += length;
    ++sequences;
  }
  return sequences > 0;
}

bool digitsOnly(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

int digitsAt(std::string_view text, size_t from, size_t count) {
  int value = 0;
  for (size_t i = from; i < from + count; ++i) value = value * 10 + (text[i] - '0');
  return value;
}

// A date written by `pattern`, where D, M and Y stand for digits of the day,
// month and year.
bool validDate(std::string_view text, std::string_view pattern) {
  if (text.size() != pattern.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    if (pattern[i] == 'D' || pattern[i] == 'M' || pattern[i] == 'Y' ? !digit : text[i] != pattern[i]) return false;
  }
  Date d;
  d.day = digitsAt(text, pattern.find('D'), 2);
  d.month = digitsAt(text, pattern.find('M'), 2);
  d.year = digitsAt(text, pattern.find('Y'), 4);
  return d.month >= 1 && d.month <= 12 && d.valid();
}

// "-" or a digit first, then digits, the point and exactly `decimals` digits.
bool decimalShape(std::string_view text, size_t decimals) {
  const size_t point = text.find('.');
  if (point == std::string_view::npos || text.size() - point - 1 != decimals) return false;
  std::string_view whole = text.substr(0, point);
  if (!whole.empty() && whole.front() == '-') whole.remove_prefix(1);
  return digitsOnly(whole) && digitsOnly(text.substr(point + 1));
}

size_t decimalsOf(std::string_view kind) { return kind == "V" ? 2 : kind == "Q" ? 3 : 1; }

// What is wrong with a non-empty field, or nothing.
std::string fieldProblem(const LayoutField& f, std::string_view v) {
  if (v.find_first_of("\r\n") != std::string_view::npos) return "contém quebra de linha (CR ou LF)";
  const size_t width = static_cast<size_t>(std::max(f.width, 0));
  const std::string_view kind = f.kind;
  if (kind == "S") {
    if (v.size() > width) return fmt::format("texto com {} caracteres; a largura é {}", v.size(), width);
    return {};
  }
  if (kind == "N" || kind == "NDIR" || kind == "CPFSemPontos") {
    if (!digitsOnly(v)) return "deve ter só dígitos";
    if (v.size() != width)
      return fmt::format("deve ter {} dígitos, completados com zeros à {}; tem {}", width,
                         kind == "NDIR" ? "direita" : "esquerda", v.size());
    return {};
  }
  if (kind == "V" || kind == "Q" || kind == "Q_1") {
    const size_t decimals = decimalsOf(kind);
    if (!decimalShape(v, decimals)) {
      const size_t integers = width > decimals + 1 ? width - decimals - 1 : 1;
      return fmt::format("deve ser um número com ponto e {} {}, como {}.{}", decimals,
                         decimals == 1 ? "casa decimal" : "casas decimais", std::string(integers, '0'),
                         std::string(decimals, '0'));
    }
    if (v.size() != width)
      return fmt::format("deve ter {} caracteres, completados com zeros à esquerda; tem {}", width, v.size());
    return {};
  }
  if (kind == "D" && !validDate(v, "DD/MM/YYYY")) return "deve ser uma data válida no formato DD/MM/AAAA";
  if (kind == "DTRACO" && !validDate(v, "YYYY-MM-DD")) return "deve ser uma data válida no formato AAAA-MM-DD";
  if (kind == "DSBarra" && !validDate(v, "DDMMYYYY")) return "deve ser uma data válida no formato DDMMAAAA";
  return {};
}

std::vector<std::string_view> splitFields(std::string_view line) {
  std::vector<std::string_view> parts;
  size_t from = 0;
  for (;;) {
    const size_t bar = line.find('|', from);
    parts.push_back(line.substr(from, bar == std::string_view::npos ? std::string_view::npos : bar - from));
    if (bar == std::string_view::npos) return parts;
    from = bar + 1;
  }
}

// The field's text for a message: decoded, and short.
std::string shown(std::string_view bytes) {
  constexpr size_t kShown = 60;
  const std::string text = cp1252ToUtf8(bytes.substr(0, kShown));
  return "\"" + text + (bytes.size() > kShown ? "…\"" : "\"");
}

class Checker {
 public:
  Checker(const RecordLayout& layout, FileCheck& result) : layout_(layout), result_(result) {}

  void add(size_t line, size_t field, std::string problem) {
    if (result_.findings.size() >= kMaxFindings) {
      ++result_.findingsLeftOut;
      return;
    }
    result_.findings.push_back(
        {line, field, field > 0 ? layout_.fields[field - 1].name : std::string(), std::move(problem)});
  }

  void checkLine(size_t number, std::string_view line) {
    if (line.empty()) {
      add(number, 0, "linha vazia");
      return;
    }
    std::vector<std::string_view> fields = splitFields(line);
    const size_t expected = layout_.fields.size();
    if (layout_.end == LineEnd::SeparatorCrLf) {
      if (line.back() == '|')
        fields.pop_back();
      else if (fields.size() == expected)
        add(number, 0, "falta o \"|\" depois do último campo");
    } else if (fields.size() == expected + 1 && fields.back().empty()) {
      add(number, 0, "este leiaute não tem \"|\" depois do último campo");
      fields.pop_back();
    }
    if (fields.size() != expected) {
      add(number, 0, fmt::format("a linha tem {} campos; o leiaute tem {}", fields.size(), expected));
      return;
    }
    for (size_t i = 0; i < expected; ++i) {
      if (fields[i].empty()) continue;
      std::string problem = fieldProblem(layout_.fields[i], fields[i]);
      if (!problem.empty()) add(number, i + 1, problem + ": " + shown(fields[i]));
    }
  }

 private:
  const RecordLayout& layout_;
  FileCheck& result_;
};

}  // namespace

std::string recordLine(const std::vector<std::string>& fields, LineEnd end) {
  std::string line;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) line += '|';
    line += fields[i];
  }
  if (end == LineEnd::SeparatorCrLf) line += "|\r\n";
  if (end == LineEnd::CrLf) line += "\r\n";
  return line;
}

FileCheck checkRecordFile(std::string_view bytes, const RecordLayout& layout) {
  FileCheck result;
  Checker checker(layout, result);
  if (bytes.starts_with("\xEF\xBB\xBF")) {
    checker.add(1, 0, "o arquivo começa com a marca de UTF-8 (BOM); o TCE espera Windows-1252 sem marca");
    bytes.remove_prefix(3);
  }
  const bool utf8 = looksLikeUtf8(bytes);
  if (utf8) checker.add(0, 0, "o arquivo parece gravado em UTF-8; o TCE espera Windows-1252");
  size_t number = 0;
  for (size_t pos = 0; pos < bytes.size();) {
    const size_t lf = bytes.find('\n', pos);
    const bool ended = lf != std::string_view::npos;
    std::string_view line = bytes.substr(pos, (ended ? lf : bytes.size()) - pos);
    pos = ended ? lf + 1 : bytes.size();
    ++number;
    const bool crlf = ended && !line.empty() && line.back() == '\r';
    if (crlf) line.remove_suffix(1);
    if (layout.end == LineEnd::Nothing) {
      if (ended) checker.add(number, 0, "este leiaute tem uma só linha, sem quebra de linha no fim");
    } else if (!ended) {
      checker.add(number, 0, "a última linha não termina em CR LF");
    } else if (!crlf) {
      checker.add(number, 0, "a linha termina em LF sem o CR; o TCE espera CR LF");
    }
    if (!utf8)
      for (char c : line)
        if (undefinedInCp1252(static_cast<unsigned char>(c))) {
          checker.add(number, 0,
                      fmt::format("o byte 0x{:02X} não é um caractere do Windows-1252", static_cast<unsigned char>(c)));
          break;
        }
    checker.checkLine(number, line);
  }
  result.lines = number;
  return result;
}

std::string lineEndDescription(LineEnd end) {
  switch (end) {
    case LineEnd::SeparatorCrLf:
      return "cada campo seguido de \"|\", linha terminada em CR LF";
    case LineEnd::CrLf:
      return "campos separados por \"|\", sem \"|\" depois do último, linha terminada em CR LF";
    case LineEnd::Nothing:
      return "uma só linha, campos separados por \"|\", sem \"|\" depois do último e sem CR LF";
  }
  return {};
}

}  // namespace quirana
