// Calendar values as the database holds them, rendered as a Brazilian
// Windows machine shows them whatever the host's locale.
#pragma once

#include <compare>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace quirana {

struct Date {
  int year = 0, month = 0, day = 0;
  auto operator<=>(const Date&) const = default;

  std::string toString() const;  // dd/mm/yyyy
  bool valid() const;
  static Date today();
  // Accepts d/m/yyyy with one or two digit day and month (surrounding blanks
  // allowed); nullopt for anything else, the empty mask "/  /" included.
  static std::optional<Date> parse(std::string_view text);
};

struct Time {
  int hour = 0, minute = 0, second = 0;
  int fraction = 0;  // ten-thousandths of a second
  auto operator<=>(const Time&) const = default;

  std::string toString() const;  // hh:mm:ss
  static Time now();
};

struct Timestamp {
  Date date;
  Time time;
  auto operator<=>(const Timestamp&) const = default;

  // The date alone at midnight, otherwise date and time.
  std::string toString() const;
  static Timestamp now();
};

int daysInMonth(int year, int month);

// The machine's local calendar time of a moment.
std::tm localTime(std::time_t moment);
// "yyyy-mm-ddThh:mm:ss+hh:mm" in the machine's zone.
std::string isoLocalTimestamp(std::time_t moment);

}  // namespace quirana
