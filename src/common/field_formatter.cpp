#include "common/field_formatter.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "common/date.hpp"
#include "common/decimal.hpp"
#include "common/text.hpp"

namespace quirana {
namespace {

constexpr int kFixedPointScale = 4;
constexpr uint64_t kPow10[] = {1, 10, 100, 1000, 10000};

// Removes CR LF pairs. Text fields also lose lone CR and LF, and a "|"
// becomes a blank: the layout has no escape, so either would break the record.
std::string removeLineBreaks(std::string_view value, bool textField) {
  std::string out;
  out.reserve(value.size());
  for (size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (textField) {
      if (c == '\r' || c == '\n') continue;
      out += c == '|' ? ' ' : c;
    } else if (c == '\r' && i + 1 < value.size() && value[i + 1] == '\n') {
      ++i;
    } else {
      out += c;
    }
  }
  return out;
}

std::string removeChars(std::string_view value, std::string_view unwanted) {
  std::string out;
  out.reserve(value.size());
  for (char c : value)
    if (unwanted.find(c) == std::string_view::npos) out += c;
  return out;
}

size_t trimmedLength(std::string_view text) { return charLength(trimBlanks(text)); }

// One zero at a time while the trimmed text is shorter than the width: once
// a zero stands before them, blanks on that side count as characters.
std::string zeroFilled(std::string text, size_t width, bool inFront) {
  while (trimmedLength(text) < width) {
    if (inFront)
      text.insert(0, 1, '0');
    else
      text += '0';
  }
  return text;
}

std::string zeroFilledLeft(std::string text, size_t width) { return zeroFilled(std::move(text), width, true); }

// The sign as written, also for a value too small to survive the rounding.
bool writtenNegative(std::string_view number) {
  const std::string_view t = trimBlanks(number);
  if (t.empty() || t.front() != '-') return false;
  const std::string_view mantissa = t.substr(0, t.find_first_of("eE"));
  return mantissa.find_first_of("123456789") != std::string_view::npos;
}

std::string fixedPoint(std::string_view kind, std::string_view value, std::string_view number,
                       int decimals, size_t width) {
  const auto parsed = Decimal::parse(number, kFixedPointScale);
  if (!parsed) throw ConversionError(kind, value);
  const uint64_t magnitude =
      parsed->units < 0 ? 0 - static_cast<uint64_t>(parsed->units) : static_cast<uint64_t>(parsed->units);
  const uint64_t dropped = kPow10[kFixedPointScale - decimals];
  uint64_t rounded = magnitude / dropped;
  if ((magnitude % dropped) * 2 >= dropped) ++rounded;
  const uint64_t unit = kPow10[decimals];
  const std::string digits = fmt::format("{}.{:0{}}", rounded / unit, rounded % unit, decimals);
  if (!writtenNegative(number)) return zeroFilledLeft(digits, width);
  // The sign takes the place of a leading zero; with no zero to spare it goes
  // in front, so that no digit is ever lost.
  const size_t zeros = digits.size() + 1 < width ? width - 1 - digits.size() : 0;
  return "-" + std::string(zeros, '0') + digits;
}

Date readDate(std::string_view kind, std::string_view value) {
  const auto date = Date::parse(value);
  if (!date) throw ConversionError(kind, value);
  return *date;
}

bool isEmptyDate(std::string_view value) {
  const std::string_view t = trimBlanks(value);
  return t.empty() || t == "/  /";
}

}  // namespace

ConversionError::ConversionError(std::string_view kind, std::string_view value)
    : std::runtime_error(fmt::format("Valor inválido para o tipo {}: '{}'", kind, value)),
      kind_(kind),
      value_(value) {}

std::string Ret(std::string_view Tipo, std::string_view Valor, int Tamanho) {
  const size_t width = static_cast<size_t>(std::max(Tamanho, 0));

  if (Tipo == "N") return zeroFilledLeft(removeChars(Valor, ".,"), width);
  if (Tipo == "NDIR") return zeroFilled(removeChars(Valor, ".,"), width, false);
  if (Tipo == "CPFSemPontos") return zeroFilledLeft(removeChars(Valor, ".-/,"), width);
  if (Tipo == "D") return readDate(Tipo, Valor).toString();
  if (Tipo == "DSBarra") {
    const Date d = readDate(Tipo, Valor);
    return fmt::format("{:02}{:02}{:04}", d.day, d.month, d.year);
  }
  if (Tipo == "DTRACO") {
    if (isEmptyDate(Valor)) return {};
    const Date d = readDate(Tipo, Valor);
    return fmt::format("{:04}-{:02}-{:02}", d.year, d.month, d.day);
  }

  const bool number = Tipo == "V" || Tipo == "Q" || Tipo == "Q_1";
  std::string x = removeLineBreaks(Valor, !number);
  // Only a value carrying blanks around it can be shortened here.
  if (trimmedLength(x) < width) x.resize(leftChars(x, width).size());

  if (Tipo == "S") return std::string(trimBlanks(leftChars(x, width)));
  if (Tipo == "V") return fixedPoint(Tipo, Valor, x, 2, width);
  if (Tipo == "Q") return fixedPoint(Tipo, Valor, x, 3, width);
  if (Tipo == "Q_1") return fixedPoint(Tipo, Valor, x, 1, width);
  return x;
}

}  // namespace quirana
