#include "common/date.hpp"

#include <fmt/format.h>

#include <chrono>
#include <ctime>

#include "common/text.hpp"

namespace quirana {
namespace {

std::tm localNow() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}

bool readNumber(std::string_view s, size_t& pos, int maxDigits, int& out) {
  size_t start = pos;
  out = 0;
  while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9' && pos - start < static_cast<size_t>(maxDigits)) {
    out = out * 10 + (s[pos] - '0');
    ++pos;
  }
  return pos > start;
}

}  // namespace

int daysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

bool Date::valid() const {
  return year >= 1 && year <= 9999 && day >= 1 && day <= daysInMonth(year, month);
}

std::string Date::toString() const { return fmt::format("{:02}/{:02}/{:04}", day, month, year); }

Date Date::today() {
  const std::tm tm = localNow();
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

std::optional<Date> Date::parse(std::string_view text) {
  const std::string_view s = trimBlanks(text);
  size_t pos = 0;
  Date d;
  if (!readNumber(s, pos, 2, d.day) || pos >= s.size() || s[pos++] != '/') return std::nullopt;
  if (!readNumber(s, pos, 2, d.month) || pos >= s.size() || s[pos++] != '/') return std::nullopt;
  const size_t yearStart = pos;
  if (!readNumber(s, pos, 4, d.year) || pos - yearStart != 4) return std::nullopt;
  if (pos != s.size() && s[pos] != ' ') return std::nullopt;
  if (!d.valid()) return std::nullopt;
  return d;
}

std::string Time::toString() const { return fmt::format("{:02}:{:02}:{:02}", hour, minute, second); }

Time Time::now() {
  const std::tm tm = localNow();
  return {tm.tm_hour, tm.tm_min, tm.tm_sec, 0};
}

std::string Timestamp::toString() const {
  if (time == Time{}) return date.toString();
  return date.toString() + " " + time.toString();
}

Timestamp Timestamp::now() { return {Date::today(), Time::now()}; }

}  // namespace quirana
