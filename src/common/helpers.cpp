#include "common/helpers.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "common/build_info.hpp"
#include "common/field_formatter.hpp"
#include "common/text.hpp"

namespace quirana {
namespace {

// Check digit of the modulo-11 scheme shared by CPF and CNPJ.
int checkDigit(const std::string& digits, const int* weights, size_t count) {
  int sum = 0;
  for (size_t i = 0; i < count; ++i) sum += (digits[i] - '0') * weights[i];
  const int digit = 11 - sum % 11;
  return digit >= 10 ? 0 : digit;
}

bool checkDigitsMatch(std::string_view text, size_t baseLength, const int* firstWeights,
                      const int* secondWeights) {
  std::string digits = peganumero(trimBlanks(text));
  if (digits.size() < baseLength + 2) return false;
  const int first = checkDigit(digits, firstWeights, baseLength);
  if (digits[baseLength] - '0' != first) return false;
  digits[baseLength] = static_cast<char>('0' + first);
  return digits[baseLength + 1] - '0' == checkDigit(digits, secondWeights, baseLength + 1);
}

char32_t withoutAccent(char32_t c) {
  switch (c) {
    case U'*': case U'?': case U'!': case U'@': case U'#': case U'$': case U'%':
    case U'\u00B4': case U'`': case U'\u00A8': case U'^': case U'~': case U'"': case U'\'':
      return U' ';
    case U'&':
      return U'E';
    case U'à': case U'â': case U'ã': case U'á': case U'ª':
      return U'a';
    case U'ê': case U'é':
      return U'e';
    case U'í':
      return U'i';
    case U'ô': case U'õ': case U'ó': case U'º': case U'°':
      return U'o';
    case U'û': case U'ú': case U'ü':
      return U'u';
    case U'ç':
      return U'c';
    case U'À': case U'Â': case U'Ã': case U'Á':
      return U'A';
    case U'Ê': case U'É':
      return U'E';
    case U'Í':
      return U'I';
    case U'Ô': case U'Õ': case U'Ó':
      return U'O';
    case U'Û': case U'Ú': case U'Ü':
      return U'U';
    case U'Ç':
      return U'C';
    default:
      return c;
  }
}

int readInteger(std::string_view text) {
  const std::string_view t = trimBlanks(text);
  size_t pos = 0;
  const bool negative = !t.empty() && t[0] == '-';
  if (!t.empty() && (t[0] == '-' || t[0] == '+')) ++pos;
  if (pos == t.size()) throw ConversionError("inteiro", text);
  long long value = 0;
  for (; pos < t.size(); ++pos) {
    if (t[pos] < '0' || t[pos] > '9') throw ConversionError("inteiro", text);
    value = value * 10 + (t[pos] - '0');
    if (value > 2147483648LL) throw ConversionError("inteiro", text);
  }
  value = negative ? -value : value;
  if (value > 2147483647LL) throw ConversionError("inteiro", text);
  return static_cast<int>(value);
}

// A decimal digit string with carry: adds one unit in the last place.
void incrementDigits(std::string& digits, int& pointPosition) {
  for (size_t i = digits.size(); i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      return;
    }
    digits[i] = '0';
  }
  digits.insert(digits.begin(), '1');
  ++pointPosition;
}

constexpr std::array<std::pair<std::string_view, std::string_view>, 55> kAssetCategories = {{
    {"1231105050000000000", "1"},  {"1231101010000000000", "2"},  {"1231101020000000000", "3"},
    {"1231101030000000000", "4"},  {"1231101040000000000", "5"},  {"1231103010000000000", "6"},
    {"1231109000000000000", "7"},  {"1231104020000000000", "8"},  {"1231104030000000000", "9"},
    {"1231105060000000000", "10"}, {"1231101190000000000", "11"}, {"1231101050000000000", "12"},
    {"1231104040000000000", "13"}, {"1231101060000000000", "14"}, {"1231101070000000000", "15"},
    {"1231101080000000000", "16"}, {"1231104050000000000", "17"}, {"1231101990000000000", "18"},
    {"1231102010000000000", "19"}, {"1231103020000000000", "20"}, {"1231101090000000000", "21"},
    {"1231101210000000000", "22"}, {"1231101200000000000", "23"}, {"1231103030000000000", "24"},
    {"1231104060000000000", "25"}, {"1231110000000000000", "26"}, {"1231105010000000000", "27"},
    {"1231105020000000000", "28"}, {"1231199990000000000", "29"}, {"1231105030000000000", "30"},
    {"1231101150000000000", "33"}, {"1231101120000000000", "34"}, {"1231101160000000000", "35"},
    {"1231101130000000000", "36"}, {"1231101170000000000", "38"}, {"1231104010000000000", "39"},
    {"1231101220000000000", "39"}, {"1231104990000000000", "39"}, {"1232101030000000000", "40"},
    {"1232104030000000000", "40"}, {"1232101010000000000", "41"}, {"1232104010000000000", "41"},
    {"1241100000000000000", "42"}, {"1242101000000000000", "43"}, {"1242103000000000000", "43"},
    {"1242104000000000000", "43"}, {"1242199000000000000", "43"}, {"1232105020000000000", "44"},
    {"1232105010000000000", "45"}, {"1232105040000000000", "46"}, {"1232105990000000000", "47"},
    {"1232101130000000000", "48"}, {"1232104130000000000", "48"}, {"1232101990000000000", "49"},
    {"1232104990000000000", "50"},
}};

}  // namespace

bool cpf(std::string_view text) {
  static constexpr int kFirst[] = {10, 9, 8, 7, 6, 5, 4, 3, 2};
  static constexpr int kSecond[] = {11, 10, 9, 8, 7, 6, 5, 4, 3, 2};
  return checkDigitsMatch(text, 9, kFirst, kSecond);
}

bool cgc(std::string_view text) {
  static constexpr int kFirst[] = {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
  static constexpr int kSecond[] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
  return checkDigitsMatch(text, 12, kFirst, kSecond);
}

bool IsCarac(std::string_view text) {
  const std::string plain = SemAcentos(text);
  return std::any_of(plain.begin(), plain.end(),
                     [](char c) { return c == ' ' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
}

std::string SemAcentos(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t pos = 0;
  while (pos < text.size()) appendUtf8(out, withoutAccent(nextCodePoint(text, pos)));
  return out;
}

std::string TiraEnter(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (c != '\r' && c != '\n') out += c;
  return out;
}

std::string peganumero(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c >= '0' && c <= '9') out += c;
  return out;
}

std::string DEVOLVECOMTRACO(std::string_view text) {
  std::string out(text);
  std::replace(out.begin(), out.end(), ' ', '_');
  return out;
}

SearchCondition PESQUISA(std::string_view column, std::string_view text) {
  std::vector<std::string_view> terms;
  size_t start = 0;
  for (size_t semicolon; (semicolon = text.find(';', start)) != std::string_view::npos; start = semicolon + 1)
    terms.push_back(trimBlanks(text.substr(start, semicolon - start)));
  terms.push_back(text.substr(start));

  SearchCondition condition;
  for (size_t i = 0; i < terms.size(); ++i) {
    if (i > 0) condition.sql += " AND ";
    condition.sql += " (Upper(";
    condition.sql += column;
    condition.sql += ") like ?)";
    condition.patterns.push_back((i == 0 ? "" : "%") + latinUpper(terms[i]) + "%");
  }
  return condition;
}

std::string PegaDia(std::string_view month, std::string_view year) {
  switch (readInteger(month)) {
    case 1: case 3: case 5: case 7: case 8: case 10: case 12:
      return "31";
    case 4: case 6: case 9: case 11:
      return "30";
    case 2:
      return AnoBiSexto(readInteger(year)) ? "29" : "28";
    default:
      return {};
  }
}

bool AnoBiSexto(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

double arredonda(double value, int decimals) {
  if (!std::isfinite(value) || value == 0) return value;
  decimals = std::clamp(decimals, 0, 18);
  // Every double has an exact decimal expansion of at most 767 significant
  // digits; print all of them so that the rounding sees the true value.
  char exact[1100];
  std::snprintf(exact, sizeof exact, "%.780e", std::fabs(value));
  const char* exponentMark = std::strchr(exact, 'e');
  int pointPosition = std::atoi(exponentMark + 1) + 1;  // digits before the point
  std::string digits;
  for (const char* p = exact; p < exponentMark; ++p)
    if (*p != '.') digits += *p;

  const auto roundAt = [&](long keep) {
    if (keep >= static_cast<long>(digits.size())) return;
    if (keep < 0) {
      digits = "0";
      return;
    }
    const bool up = digits[keep] >= '5';
    digits.resize(keep);
    if (digits.empty()) {
      // Only the first dropped digit decided; the result is 0 or one unit in
      // the last kept place.
      digits = up ? "1" : "0";
      if (up) ++pointPosition;
      return;
    }
    if (up) incrementDigits(digits, pointPosition);
  };
  roundAt(18);
  roundAt(static_cast<long>(pointPosition) + decimals);

  const int exponent = pointPosition - static_cast<int>(digits.size());
  const double rounded = std::strtod((digits + "e" + std::to_string(exponent)).c_str(), nullptr);
  if (rounded == 0) return 0.0;
  return value < 0 ? -rounded : rounded;
}

std::string GetBuildInfo() { return kBuildVersion; }

std::string Retorna_TipoCategoriaBem(std::string_view account, int detailType) {
  const auto found = std::find_if(kAssetCategories.begin(), kAssetCategories.end(),
                                  [&](const auto& entry) { return entry.first == account; });
  if (found == kAssetCategories.end()) return {};
  if (account == "1231199990000000000" && detailType == 636) return "39";
  if (account == "1231101190000000000" && detailType == 634) return "37";
  return std::string(found->second);
}

}  // namespace quirana
