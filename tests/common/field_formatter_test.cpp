#include "common/field_formatter.hpp"

#include <gtest/gtest.h>

#include <string>

namespace quirana {
namespace {

struct Case {
  const char* kind;
  std::string value;
  int width;
  std::string expected;
};

void expectFields(std::initializer_list<Case> cases) {
  for (const auto& c : cases)
    EXPECT_EQ(Ret(c.kind, c.value, c.width), c.expected) << c.kind << " '" << c.value << "' " << c.width;
}

TEST(Ret, Text) {
  const std::string long300 = std::string(100, 'a') + std::string(100, 'b') + std::string(100, 'c');
  expectFields({
      {"S", "", 10, ""},
      {"S", long300, 250, long300.substr(0, 250)},
      {"S", "  Prefeitura  ", 50, "Prefeitura"},
      {"S", "abcdef", 3, "abc"},
      {"S", "ab   cd", 4, "ab"},
      {"S", "linha 1\r\nlinha 2", 50, "linha 1linha 2"},
      {"S", "São João", 5, "São J"},
      {"S", "ÁÉÍÓÚ", 3, "ÁÉÍ"},
      {"S", "     12", 4, ""},
  });
}

TEST(Ret, TextNeverCarriesALineBreakOrASeparator) {
  expectFields({
      {"S", "rua\rnova", 50, "ruanova"},
      {"S", "rua\nnova", 50, "ruanova"},
      {"S", "\n\rrua\r\r\n", 50, "rua"},
      {"S", "a|b", 50, "a b"},
      {"S", "a|", 50, "a"},
      {"7", "a|b\nc", 50, "a bc"},
      {"XYZ", "x\r\ny\rz", 50, "xyz"},
  });
}

TEST(Ret, UnknownKindGivesTheCleanedValue) {
  expectFields({
      {"7", "1234", 7, "1234"},
      {"7", "  1234  ", 20, "  1234  "},
      {"7", "     12", 4, "    "},
      {"s", " a ", 10, " a "},
      {"", "x", 1, "x"},
  });
}

TEST(Ret, Integers) {
  expectFields({
      {"N", "", 4, "0000"},
      {"N", "12", 4, "0012"},
      {"N", "123456", 4, "123456"},
      {"N", "1.234,5", 4, "12345"},
      {"N", "12   ", 4, "0012   "},
      {"N", "-5", 4, "00-5"},
      // Leading blanks count once a zero stands before them.
      {"N", "  12", 4, "0  12"},
      {"N", " 1", 4, "00 1"},
      {"NDIR", "12  ", 4, "12  0"},
      {"NDIR", "  12", 4, "  1200"},
      {"NDIR", "12", 4, "1200"},
      {"NDIR", "1,2", 4, "1200"},
      {"NDIR", "", 3, "000"},
      {"NDIR", "123456", 4, "123456"},
      {"N", "7", 0, "7"},
      {"N", "7", -3, "7"},
  });
}

TEST(Ret, DocumentNumbers) {
  expectFields({
      {"CPFSemPontos", "123.456.789-09", 11, "12345678909"},
      {"CPFSemPontos", "12.345.678/0001-95", 14, "12345678000195"},
      {"CPFSemPontos", "1234", 11, "00000001234"},
      {"CPFSemPontos", "", 3, "000"},
      {"CPFSemPontos", " 123.456", 8, "0 123456"},
  });
}

TEST(Ret, Money) {
  expectFields({
      {"V", "1234,5", 16, "0000000001234.50"},
      {"V", "0", 16, "0000000000000.00"},
      {"V", "-0,5", 16, "-000000000000.50"},
      {"V", "2,345", 16, "0000000000002.35"},
      {"V", "-5", 16, "-000000000005.00"},
      {"V", "-2,345", 16, "-000000000002.35"},
      {"V", "2,335", 16, "0000000000002.34"},
      {"V", "2,3449", 16, "0000000000002.34"},
      {"V", "0,00005", 16, "0000000000000.00"},
      {"V", "0,00015", 16, "0000000000000.00"},
      {"V", "0,00505", 16, "0000000000000.01"},
      {"V", "  1234,5  ", 16, "0000000001234.50"},
      {"V", "1234,5", 3, "1234.50"},
      {"V", "1,5E3", 10, "0001500.00"},
      {"V", "1,23456789012345E-5", 16, "0000000000000.00"},
      {"V", "922337203685477,5807", 4, "922337203685477.58"},
      {"V", "12\r\n", 8, "00012.00"},
  });
}

TEST(Ret, Quantities) {
  expectFields({
      {"Q", "1,5", 16, "000000000001.500"},
      {"Q", "0,0004", 8, "0000.000"},
      {"Q", "0,0005", 8, "0000.001"},
      {"Q", "-1,23456", 10, "-00001.235"},
      {"Q_1", "1,25", 10, "00000001.3"},
      {"Q_1", "1,35", 10, "00000001.4"},
      {"Q_1", "-1,25", 10, "-0000001.3"},
  });
  // The value is first fixed to four decimals (0,0500), then rounded again.
  expectFields({{"Q_1", "0,04999", 5, "000.1"}, {"V", "0,00494", 5, "00.00"}, {"V", "0,00495", 5, "00.01"},
                {"V", "0,00485", 5, "00.00"}});
}

// The sign never overwrites a digit: a value that fills the width gets the
// sign in front, one character beyond the width.
TEST(Ret, NegativeValueThatFillsTheWidthKeepsEveryDigit) {
  expectFields({
      {"V", "-1234,5", 7, "-1234.50"},
      {"V", "-1234,5", 8, "-1234.50"},
      {"V", "-1234,5", 9, "-01234.50"},
      {"V", "-0,5", 4, "-0.50"},
      {"V", "-1234,5", 1, "-1234.50"},
      {"Q", "-12,5", 6, "-12.500"},
      {"Q_1", "-99,99", 4, "-100.0"},
  });
}

// The sign follows the value as written, also when it rounds to zero.
TEST(Ret, TinyNegativeValueKeepsItsSign) {
  expectFields({
      {"V", "-0,00001", 8, "-0000.00"},
      {"V", "-0", 8, "00000.00"},
      {"V", "-0,000", 8, "00000.00"},
  });
}

TEST(Ret, NumberKindsRejectWhatIsNoNumber) {
  for (const char* kind : {"V", "Q", "Q_1"}) {
    for (const char* value : {"", "   ", "abc", "1.5", "1.234,5", "12a", "1,2,3", "--1", "99999999999999999999"}) {
      EXPECT_THROW(Ret(kind, value, 16), ConversionError) << kind << " '" << value << "'";
    }
  }
  // A value with more surrounding blanks than the width is cut to blanks.
  EXPECT_THROW(Ret("V", "     12", 4), ConversionError);
}

TEST(Ret, ConversionErrorNamesTheKindAndTheValue) {
  try {
    Ret("V", "abc", 16);
    FAIL() << "no exception";
  } catch (const ConversionError& e) {
    EXPECT_STREQ(e.what(), "Valor inválido para o tipo V: 'abc'");
    EXPECT_EQ(e.kind(), "V");
    EXPECT_EQ(e.value(), "abc");
  }
}

TEST(Ret, Dates) {
  expectFields({
      {"DTRACO", "05/03/2013", 10, "2013-03-05"},
      {"D", "05/03/2013", 10, "05/03/2013"},
      {"DSBarra", "05/03/2013", 8, "05032013"},
      {"DTRACO", "", 10, ""},
      {"DTRACO", "   ", 10, ""},
      {"DTRACO", "/  /", 10, ""},
      {"D", "5/3/2013", 10, "05/03/2013"},
      {"D", " 05/03/2013 ", 10, "05/03/2013"},
      {"D", "05/03/2013 14:30:00", 10, "05/03/2013"},
      {"DSBarra", "29/02/2012 00:00:01", 8, "29022012"},
      {"DTRACO", "31/12/2013 23:59:59", 10, "2013-12-31"},
  });
}

TEST(Ret, DateKindsRejectWhatIsNoDate) {
  for (const char* kind : {"D", "DSBarra", "DTRACO"}) {
    for (const char* value : {"abc", "32/01/2013", "29/02/2013", "05/13/2013", "2013-03-05", "05/03/13", "05.03.2013",
                              "05/03/2013x"}) {
      EXPECT_THROW(Ret(kind, value, 10), ConversionError) << kind << " '" << value << "'";
    }
  }
  for (const char* kind : {"D", "DSBarra"}) {
    for (const char* value : {"", "  ", "/  /"}) EXPECT_THROW(Ret(kind, value, 10), ConversionError) << kind;
  }
}

TEST(Ret, KindsAreCaseSensitive) {
  EXPECT_EQ(Ret("v", "abc", 16), "abc");
  EXPECT_EQ(Ret("n", "12", 4), "12");
}

}  // namespace
}  // namespace quirana
