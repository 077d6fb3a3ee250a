// Exact decimal numbers. NUMERIC and DECIMAL values keep their scaled integer
// from the database to the package file: money never passes through a double.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quirana {

// The value units / 10^scale, with scale from 0 to 18.
struct Decimal {
  int64_t units = 0;
  int scale = 0;

  // Reads a number as a Brazilian Windows machine writes it: blanks (codes up
  // to 32) around it, an optional sign, digits with "," as the decimal
  // separator, no grouping, an optional exponent ("1,5E3"). The value is kept
  // exactly, with the fewest decimals that hold it. nullopt when the text is
  // no number, or the value needs more than 18 decimals or does not fit.
  static std::optional<Decimal> parse(std::string_view text);

  // As parse(text), but the value is rounded half to even to exactly `scale`
  // decimals (0 to 18), so any number of decimals is accepted.
  static std::optional<Decimal> parse(std::string_view text, int scale);

  // The double rendered with 15 significant digits, as the data-access layer
  // shows a DOUBLE PRECISION column (at most 18 decimals). Throws
  // std::out_of_range for infinities, NaN and magnitudes beyond int64.
  static Decimal fromDouble(double value);

  // Shortest pt-BR text: "," as decimal separator, no grouping, trailing
  // decimal zeros dropped ("1234,5", "-0,5", "1234").
  std::string toString() const;
};

// Money in messages as pt-BR writes it: thousands ".", two decimals after ","
// rounded half away from zero ("1.234,56", "-0,50", "0,00").
std::string formatMoney(const Decimal& value);

}  // namespace quirana
