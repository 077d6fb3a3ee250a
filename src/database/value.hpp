// One field value as the database returned it, with the text form the
// original data-access layer gave it on a Brazilian Windows machine.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/date.hpp"
#include "common/decimal.hpp"

namespace quirana::db {

class Value {
 public:
  enum class Kind : uint8_t { Null, Integer, Decimal, Double, Text, Date, Time, Timestamp, Boolean };

  Value() = default;
  Value(std::nullptr_t) {}
  Value(int v) : kind_(Kind::Integer), int_(v) {}
  Value(int64_t v) : kind_(Kind::Integer), int_(v) {}
  Value(quirana::Decimal v) : kind_(Kind::Decimal), scale_(static_cast<int8_t>(v.scale)), int_(v.units) {}
  Value(double v) : kind_(Kind::Double), double_(v) {}
  Value(std::string v) : kind_(Kind::Text), text_(std::move(v)) {}
  Value(std::string_view v) : kind_(Kind::Text), text_(v) {}
  Value(const char* v) : kind_(Kind::Text), text_(v) {}
  Value(quirana::Date v) : kind_(Kind::Date), int_(pack({v, {}})) {}
  Value(quirana::Time v) : kind_(Kind::Time), int_(pack({{}, v})) {}
  Value(quirana::Timestamp v) : kind_(Kind::Timestamp), int_(pack(v)) {}
  static Value boolean(bool v) {
    Value r;
    r.kind_ = Kind::Boolean;
    r.int_ = v;
    return r;
  }

  Kind kind() const { return kind_; }
  bool isNull() const { return kind_ == Kind::Null; }

  // The text form: integers as digits, exact decimals with "," and no
  // trailing zeros, doubles with 15 significant digits, dates dd/mm/yyyy,
  // fixed-length text with its blanks, null as the empty text.
  std::string asString() const;
  // Integer value; text holding an integer converts, anything else throws.
  int64_t asInt() const;
  quirana::Decimal asDecimal() const;
  double asDouble() const;
  // Date part of a date or timestamp; text in dd/mm/yyyy converts.
  quirana::Date asDate() const;
  quirana::Timestamp asTimestamp() const;
  bool asBool() const;
  // The stored text without conversion (empty unless the value is text).
  const std::string& text() const { return text_; }

  bool operator==(const Value& other) const;

 private:
  // Dates and times are packed into int_: yyyymmdd in the high half, the
  // time of day in ten-thousandths of a second in the low half.
  static int64_t pack(const quirana::Timestamp& t);
  quirana::Timestamp unpack() const;

  Kind kind_ = Kind::Null;
  int8_t scale_ = 0;
  union {
    int64_t int_ = 0;
    double double_;
  };
  std::string text_;
};

}  // namespace quirana::db
