#include "common/date.hpp"

#include <fmt/format.h>

#include <chrono>
#include <cstdlib>
#include <ctime>

#include "common/text.hpp"

namespace quirana {
namespace {

std::tm localNow() { return localTime(std::time(nullptr)); }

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

std::tm localTime(std::time_t moment) {
  std::tm tm{};
#ifdef _WIN32
  localtime_s(&tm, &moment);
#else
  localtime_r(&moment, &tm);
#endif
  return tm;
}

std::string isoLocalTimestamp(std::time_t moment) {
  std::tm local = localTime(moment);
  // The zone's offset is the local calendar time read as if it were UTC,
  // less the moment (strftime's %z names the zone instead on Windows).
#ifdef _WIN32
  const long offset = static_cast<long>(_mkgmtime(&local) - moment) / 60;
#else
  const long offset = static_cast<long>(timegm(&local) - moment) / 60;
#endif
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}{}{:02}:{:02}", local.tm_year + 1900, local.tm_mon + 1,
                     local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, offset < 0 ? '-' : '+',
                     std::labs(offset) / 60, std::labs(offset) % 60);
}

}  // namespace quirana
