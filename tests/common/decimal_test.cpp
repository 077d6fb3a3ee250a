#include "common/decimal.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace quirana {
namespace {

struct ParseCase {
  const char* text;
  int64_t units;
  int scale;
};

TEST(Decimal, ParseKeepsTheExactValue) {
  const ParseCase cases[] = {
      {"1234,5", 12345, 1},       {"-0,5", -5, 1},          {"0", 0, 0},
      {"  42  ", 42, 0},          {"+7", 7, 0},             {",5", 5, 1},
      {"5,", 5, 0},               {"1,50", 15, 1},          {"-0", 0, 0},
      {"0,000000000000000001", 1, 18},                      {"1,5E3", 1500, 0},
      {"1,5e-3", 15, 4},          {"9223372036854775807", std::numeric_limits<int64_t>::max(), 0},
      {"-9223372036854775807", -std::numeric_limits<int64_t>::max(), 0},
      {"1000,000", 1000, 0},
  };
  for (const auto& c : cases) {
    const auto d = Decimal::parse(c.text);
    ASSERT_TRUE(d) << c.text;
    EXPECT_EQ(d->units, c.units) << c.text;
    EXPECT_EQ(d->scale, c.scale) << c.text;
  }
}

TEST(Decimal, ParseRejectsWhatIsNoNumberOrDoesNotFit) {
  for (const char* text : {"", "   ", "abc", "-", ",", "1.5", "1.234,5", "1,2,3", "1 000", "1E", "E5", "12a",
                           "9223372036854775808", "0,0000000000000000001", "1E19"}) {
    EXPECT_FALSE(Decimal::parse(text)) << text;
  }
}

TEST(Decimal, ParseToAScaleRoundsHalfToEven) {
  const ParseCase cases[] = {
      {"2,345", 23450, 4},        {"0,00005", 0, 4},        {"0,00015", 2, 4},
      {"0,000050001", 1, 4},      {"-0,00015", -2, 4},      {"0,0000000000000000000000001", 0, 4},
      {"1,23456789012345E-5", 0, 4}, {"2,5E-4", 2, 4}, {"3,5E-4", 4, 4},                        {"12", 120000, 4},
  };
  for (const auto& c : cases) {
    const auto d = Decimal::parse(c.text, c.scale);
    ASSERT_TRUE(d) << c.text;
    EXPECT_EQ(d->units, c.units) << c.text;
  }
  EXPECT_FALSE(Decimal::parse("922337203685478", 4));
}

TEST(Decimal, FromDoubleUsesFifteenSignificantDigits) {
  EXPECT_EQ(Decimal::fromDouble(0.1 + 0.2).toString(), "0,3");
  EXPECT_EQ(Decimal::fromDouble(-1234.5).toString(), "-1234,5");
  EXPECT_EQ(Decimal::fromDouble(1e15).toString(), "1000000000000000");
  EXPECT_EQ(Decimal::fromDouble(2.675).toString(), "2,675");
  EXPECT_EQ(Decimal::fromDouble(0).toString(), "0");
  EXPECT_EQ(Decimal::fromDouble(1.5e-20).toString(), "0");
  EXPECT_THROW(Decimal::fromDouble(1e19), std::out_of_range);
  EXPECT_THROW(Decimal::fromDouble(std::numeric_limits<double>::quiet_NaN()), std::out_of_range);
}

TEST(Decimal, ToStringIsTheShortestBrazilianForm) {
  EXPECT_EQ((Decimal{123450, 2}.toString()), "1234,5");
  EXPECT_EQ((Decimal{1234, 0}.toString()), "1234");
  EXPECT_EQ((Decimal{-5, 1}.toString()), "-0,5");
  EXPECT_EQ((Decimal{100, 2}.toString()), "1");
  EXPECT_EQ((Decimal{7, 3}.toString()), "0,007");
  EXPECT_EQ((Decimal{std::numeric_limits<int64_t>::min(), 0}.toString()), "-9223372036854775808");
  EXPECT_THROW((Decimal{1, 19}.toString()), std::invalid_argument);
}

TEST(Decimal, FormatMoneyGroupsThousandsAndRoundsHalfAwayFromZero) {
  EXPECT_EQ(formatMoney({123456, 2}), "1.234,56");
  EXPECT_EQ(formatMoney({0, 0}), "0,00");
  EXPECT_EQ(formatMoney({-5, 1}), "-0,50");
  EXPECT_EQ(formatMoney({1234567890, 0}), "1.234.567.890,00");
  EXPECT_EQ(formatMoney({123, 0}), "123,00");
  EXPECT_EQ(formatMoney({2345, 3}), "2,35");
  EXPECT_EQ(formatMoney({-2345, 3}), "-2,35");
  EXPECT_EQ(formatMoney({999995, 3}), "1.000,00");
  EXPECT_EQ(formatMoney({-4, 3}), "0,00");
}

}  // namespace
}  // namespace quirana
