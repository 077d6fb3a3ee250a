#include "common/decimal.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "common/text.hpp"

namespace quirana {
namespace {

constexpr int kMaxScale = 18;
constexpr uint64_t kMaxMagnitude = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
// An exponent beyond this makes any non-zero value overflow or vanish.
constexpr long kExponentCap = 1000000;

constexpr std::array<uint64_t, 19> kPow10 = [] {
  std::array<uint64_t, 19> p{};
  p[0] = 1;
  for (size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 10;
  return p;
}();

// A number text split into sign, significant digits and power of ten:
// value = digits * 10^exponent. Leading and trailing zeros are dropped, so an
// empty digit string is zero.
struct Scanned {
  bool negative = false;
  std::string digits;
  long exponent = 0;
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::optional<Scanned> scanNumber(std::string_view text, char decimalSeparator) {
  const std::string_view t = trimBlanks(text);
  Scanned s;
  size_t pos = 0;
  if (pos < t.size() && (t[pos] == '-' || t[pos] == '+')) s.negative = t[pos++] == '-';
  size_t mantissaDigits = 0;
  long fractionDigits = 0;
  for (; pos < t.size() && isDigit(t[pos]); ++pos, ++mantissaDigits) s.digits += t[pos];
  if (pos < t.size() && t[pos] == decimalSeparator) {
    for (++pos; pos < t.size() && isDigit(t[pos]); ++pos, ++mantissaDigits, ++fractionDigits)
      s.digits += t[pos];
  }
  if (mantissaDigits == 0) return std::nullopt;
  long exponent = 0;
  if (pos < t.size() && (t[pos] == 'e' || t[pos] == 'E')) {
    ++pos;
    bool negativeExponent = false;
    if (pos < t.size() && (t[pos] == '-' || t[pos] == '+')) negativeExponent = t[pos++] == '-';
    const size_t first = pos;
    for (; pos < t.size() && isDigit(t[pos]); ++pos)
      if (exponent < kExponentCap) exponent = exponent * 10 + (t[pos] - '0');
    if (pos == first) return std::nullopt;
    if (negativeExponent) exponent = -exponent;
  }
  if (pos != t.size()) return std::nullopt;

  const size_t firstSignificant = s.digits.find_first_not_of('0');
  if (firstSignificant == std::string::npos) return Scanned{s.negative, {}, 0};
  const size_t lastSignificant = s.digits.find_last_not_of('0');
  s.exponent = exponent - fractionDigits + static_cast<long>(s.digits.size() - 1 - lastSignificant);
  s.digits = s.digits.substr(firstSignificant, lastSignificant + 1 - firstSignificant);
  return s;
}

// The scanned value times 10^scale as an integer, rounded half to even;
// nullopt when its magnitude exceeds int64.
std::optional<int64_t> scaledUnits(const Scanned& s, int scale) {
  if (s.digits.empty()) return 0;
  const long shift = s.exponent + scale;
  const long digitCount = static_cast<long>(s.digits.size());
  long kept = shift >= 0 ? digitCount : digitCount + shift;
  if (kept + std::max(shift, 0L) > 19) return std::nullopt;
  uint64_t magnitude = 0;
  for (long i = 0; i < kept; ++i) magnitude = magnitude * 10 + (s.digits[i] - '0');
  if (shift > 0) {
    for (long i = 0; i < shift; ++i) {
      if (magnitude > kMaxMagnitude / 10) return std::nullopt;
      magnitude *= 10;
    }
  } else if (kept >= 0 && kept < digitCount) {
    // Trailing zeros are gone, so anything after the first dropped digit
    // makes the remainder more than the digit alone.
    const char firstDropped = s.digits[kept];
    const bool moreAfter = kept + 1 < digitCount;
    if (firstDropped > '5' || (firstDropped == '5' && (moreAfter || magnitude % 2 == 1))) ++magnitude;
  }
  if (magnitude > kMaxMagnitude) return std::nullopt;
  const auto units = static_cast<int64_t>(magnitude);
  return s.negative ? -units : units;
}

// Scales come from the database layer's metadata; one out of range is a
// programming error, not data.
uint64_t scaleDivisor(int scale) {
  if (scale < 0 || scale > kMaxScale)
    throw std::invalid_argument(fmt::format("Escala decimal fora de 0 a 18: {}", scale));
  return kPow10[scale];
}

uint64_t magnitudeOf(int64_t units) {
  return units < 0 ? 0 - static_cast<uint64_t>(units) : static_cast<uint64_t>(units);
}

}  // namespace

std::optional<Decimal> Decimal::parse(std::string_view text) {
  const auto scanned = scanNumber(text, ',');
  if (!scanned) return std::nullopt;
  const long scale = std::max(0L, -scanned->exponent);
  if (scale > kMaxScale) return std::nullopt;
  const auto units = scaledUnits(*scanned, static_cast<int>(scale));
  if (!units) return std::nullopt;
  return Decimal{*units, static_cast<int>(scale)};
}

std::optional<Decimal> Decimal::parse(std::string_view text, int scale) {
  if (scale < 0 || scale > kMaxScale)
    throw std::invalid_argument(fmt::format("Escala decimal fora de 0 a 18: {}", scale));
  const auto scanned = scanNumber(text, ',');
  if (!scanned) return std::nullopt;
  const auto units = scaledUnits(*scanned, scale);
  if (!units) return std::nullopt;
  return Decimal{*units, scale};
}

Decimal Decimal::fromDouble(double value) {
  if (!std::isfinite(value)) throw std::out_of_range(fmt::format("Número fora do intervalo: {}", value));
  const auto scanned = scanNumber(fmt::format("{:.14e}", value), '.');
  const int scale = static_cast<int>(std::clamp(-scanned->exponent, 0L, static_cast<long>(kMaxScale)));
  const auto units = scaledUnits(*scanned, scale);
  if (!units) throw std::out_of_range(fmt::format("Número fora do intervalo: {}", value));
  // Rounding to 18 decimals may leave trailing zeros; keep the shortest form.
  Decimal d{*units, scale};
  while (d.scale > 0 && d.units % 10 == 0) {
    d.units /= 10;
    --d.scale;
  }
  return d;
}

std::string Decimal::toString() const {
  const uint64_t magnitude = magnitudeOf(units);
  const uint64_t divisor = scaleDivisor(scale);
  std::string out = units < 0 ? "-" : "";
  out += std::to_string(magnitude / divisor);
  uint64_t fraction = magnitude % divisor;
  if (fraction == 0) return out;
  int digits = scale;
  while (fraction % 10 == 0) {
    fraction /= 10;
    --digits;
  }
  out += ',';
  out += fmt::format("{:0{}}", fraction, digits);
  return out;
}

std::string formatMoney(const Decimal& value) {
  const uint64_t magnitude = magnitudeOf(value.units);
  const uint64_t divisor = scaleDivisor(value.scale);
  uint64_t integerPart = magnitude / divisor;
  const uint64_t fraction = magnitude % divisor;
  uint64_t cents;
  if (value.scale <= 2) {
    cents = fraction * kPow10[2 - value.scale];
  } else {
    const uint64_t dropped = kPow10[value.scale - 2];
    cents = fraction / dropped;
    if ((fraction % dropped) * 2 >= dropped) ++cents;
    if (cents == 100) {
      cents = 0;
      ++integerPart;
    }
  }
  const std::string digits = std::to_string(integerPart);
  std::string out = value.units < 0 && (integerPart != 0 || cents != 0) ? "-" : "";
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += '.';
    out += digits[i];
  }
  out += fmt::format(",{:02}", cents);
  return out;
}

}  // namespace quirana
