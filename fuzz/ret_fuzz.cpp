// Feeds Ret with random kinds, values and widths. A finding is a crash, a
// sanitizer report, an exception other than ConversionError, a conversion
// error from a kind that never fails, or a field that breaks the record.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/field_formatter.hpp"
#include "common/text.hpp"

namespace {

constexpr std::string_view kKinds[] = {"S", "N", "NDIR", "V", "Q", "Q_1", "D", "DTRACO", "DSBarra", "CPFSemPontos"};

void require(bool condition) {
  if (!condition) std::abort();
}

bool mayFail(std::string_view kind) {
  return kind == "V" || kind == "Q" || kind == "Q_1" || kind == "D" || kind == "DTRACO" || kind == "DSBarra";
}

// "-"? digits "." exactly `decimals` digits, at least `width` long.
void checkFixedPoint(const std::string& field, int decimals, int width) {
  require(field.size() >= static_cast<size_t>(std::max(width, 0)));
  const size_t start = !field.empty() && field[0] == '-' ? 1 : 0;
  const size_t point = field.find('.');
  require(point != std::string::npos && point > start);
  require(field.size() - point - 1 == static_cast<size_t>(decimals));
  for (size_t i = start; i < field.size(); ++i) require(i == point || (field[i] >= '0' && field[i] <= '9'));
}

bool isDateShaped(const std::string& field, std::string_view pattern) {
  if (field.size() != pattern.size()) return false;
  for (size_t i = 0; i < field.size(); ++i) {
    const bool digit = field[i] >= '0' && field[i] <= '9';
    if (pattern[i] == '9' ? !digit : field[i] != pattern[i]) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const size_t choice = input.ConsumeIntegralInRange<size_t>(0, std::size(kKinds));
  const std::string otherKind = input.ConsumeRandomLengthString(4);
  const std::string_view kind = choice < std::size(kKinds) ? kKinds[choice] : std::string_view(otherKind);
  const int width = input.ConsumeIntegralInRange<int>(-2, 300);
  const std::string value = input.ConsumeRemainingBytesAsString();

  std::string field;
  try {
    field = quirana::Ret(kind, value, width);
  } catch (const quirana::ConversionError&) {
    require(mayFail(kind));
    return 0;
  }

  if (kind == "S") {
    require(field.find_first_of("|\r\n") == std::string::npos);
    require(quirana::charLength(field) <= static_cast<size_t>(std::max(width, 0)));
  } else if (kind == "V") {
    checkFixedPoint(field, 2, width);
  } else if (kind == "Q") {
    checkFixedPoint(field, 3, width);
  } else if (kind == "Q_1") {
    checkFixedPoint(field, 1, width);
  } else if (kind == "D") {
    require(isDateShaped(field, "99/99/9999"));
  } else if (kind == "DSBarra") {
    require(isDateShaped(field, "99999999"));
  } else if (kind == "DTRACO") {
    require(field.empty() || isDateShaped(field, "9999-99-99"));
  } else if (!mayFail(kind) && kind != "N" && kind != "NDIR" && kind != "CPFSemPontos") {
    require(field.find_first_of("|\r\n") == std::string::npos);
  }
  return 0;
}
