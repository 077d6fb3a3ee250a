#include "database/value.hpp"

#include <fmt/format.h>

#include <cmath>
#include <stdexcept>

#include "common/text.hpp"

namespace quirana::db {
namespace {

// Delphi's FloatToStr: 15 significant digits, general format, "," decimal.
std::string doubleText(double v) {
  std::string s = fmt::format("{:.15G}", v);
  for (char& c : s)
    if (c == '.') c = ',';
  const auto e = s.find('E');
  if (e != std::string::npos) {
    // 1.5E-05 -> 1,5E-5 as the old layer writes exponents without padding.
    std::string mantissa = s.substr(0, e);
    int exponent = std::stoi(s.substr(e + 1));
    return mantissa + "E" + std::to_string(exponent);
  }
  return s;
}

[[noreturn]] void conversionError(const Value& v, const char* target) {
  throw std::runtime_error(fmt::format("'{}' não é um valor {} válido", v.asString(), target));
}

}  // namespace

int64_t Value::pack(const quirana::Timestamp& t) {
  const int64_t date = t.date.year * 10000LL + t.date.month * 100 + t.date.day;
  const int64_t time = ((t.time.hour * 60LL + t.time.minute) * 60 + t.time.second) * 10000 + t.time.fraction;
  return (date << 32) | time;
}

quirana::Timestamp Value::unpack() const {
  const int64_t date = int_ >> 32;
  int64_t time = int_ & 0xFFFFFFFF;
  quirana::Timestamp t;
  t.date = {static_cast<int>(date / 10000), static_cast<int>(date / 100 % 100), static_cast<int>(date % 100)};
  t.time.fraction = static_cast<int>(time % 10000);
  time /= 10000;
  t.time.second = static_cast<int>(time % 60);
  time /= 60;
  t.time.minute = static_cast<int>(time % 60);
  t.time.hour = static_cast<int>(time / 60);
  return t;
}

std::string Value::asString() const {
  switch (kind_) {
    case Kind::Null:
      return {};
    case Kind::Integer:
      return std::to_string(int_);
    case Kind::Decimal:
      return quirana::Decimal{int_, scale_}.toString();
    case Kind::Double:
      return doubleText(double_);
    case Kind::Text:
      return text_;
    case Kind::Date:
      return unpack().date.toString();
    case Kind::Time:
      return unpack().time.toString();
    case Kind::Timestamp:
      return unpack().toString();
    case Kind::Boolean:
      return int_ ? "True" : "False";
  }
  return {};
}

int64_t Value::asInt() const {
  switch (kind_) {
    case Kind::Integer:
    case Kind::Boolean:
      return int_;
    case Kind::Decimal: {
      const quirana::Decimal d{int_, scale_};
      int64_t whole = d.units;
      for (int i = 0; i < d.scale; ++i) whole /= 10;
      return whole;
    }
    case Kind::Double:
      return static_cast<int64_t>(std::llround(double_));
    case Kind::Text: {
      const std::string_view t = trimBlanks(text_);
      if (t.empty()) conversionError(*this, "inteiro");
      size_t pos = t[0] == '-' || t[0] == '+' ? 1 : 0;
      if (pos == t.size()) conversionError(*this, "inteiro");
      int64_t n = 0;
      for (; pos < t.size(); ++pos) {
        if (t[pos] < '0' || t[pos] > '9') conversionError(*this, "inteiro");
        n = n * 10 + (t[pos] - '0');
      }
      return t[0] == '-' ? -n : n;
    }
    case Kind::Null:
      return 0;
    default:
      conversionError(*this, "inteiro");
  }
}

quirana::Decimal Value::asDecimal() const {
  switch (kind_) {
    case Kind::Null:
      return {0, 0};
    case Kind::Integer:
      return {int_, 0};
    case Kind::Decimal:
      return {int_, scale_};
    case Kind::Double:
      return quirana::Decimal::fromDouble(double_);
    case Kind::Text: {
      const auto d = quirana::Decimal::parse(text_);
      if (!d) conversionError(*this, "numérico");
      return *d;
    }
    default:
      conversionError(*this, "numérico");
  }
}

double Value::asDouble() const {
  switch (kind_) {
    case Kind::Double:
      return double_;
    case Kind::Null:
      return 0;
    default: {
      const quirana::Decimal d = asDecimal();
      return static_cast<double>(d.units) / std::pow(10.0, d.scale);
    }
  }
}

quirana::Date Value::asDate() const {
  switch (kind_) {
    case Kind::Date:
    case Kind::Timestamp:
      return unpack().date;
    case Kind::Text:
      if (auto d = quirana::Date::parse(text_)) return *d;
      [[fallthrough]];
    default:
      conversionError(*this, "de data");
  }
}

quirana::Timestamp Value::asTimestamp() const {
  if (kind_ == Kind::Timestamp || kind_ == Kind::Time) return unpack();
  return {asDate(), {}};
}

bool Value::asBool() const {
  if (kind_ == Kind::Text) return iequals(trimBlanks(text_), "True") || trimBlanks(text_) == "S";
  return asInt() != 0;
}

bool Value::operator==(const Value& o) const {
  if (kind_ != o.kind_) return false;
  switch (kind_) {
    case Kind::Null:
      return true;
    case Kind::Integer:
    case Kind::Boolean:
      return int_ == o.int_;
    case Kind::Decimal:
      return int_ == o.int_ && scale_ == o.scale_;
    case Kind::Double:
      return double_ == o.double_;
    case Kind::Text:
      return text_ == o.text_;
    default:
      return int_ == o.int_;
  }
}

}  // namespace quirana::db
