#include "common/helpers.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "common/field_formatter.hpp"

namespace quirana {
namespace {

TEST(Cpf, ChecksTheDigitsWhateverTheMask) {
  EXPECT_TRUE(cpf("123.456.789-09"));
  EXPECT_TRUE(cpf("12345678909"));
  EXPECT_TRUE(cpf("  12345678909  "));
  EXPECT_TRUE(cpf("12345678909123"));  // digits after the 11th are ignored
  EXPECT_TRUE(cpf("11111111111"));     // equal digits are not rejected as such
  EXPECT_TRUE(cpf("529.982.247-25"));
  EXPECT_TRUE(cpf("00000000191"));
  EXPECT_FALSE(cpf("1234567890"));
  EXPECT_FALSE(cpf("123.456.789-08"));
  EXPECT_FALSE(cpf("123.456.789-19"));
  EXPECT_FALSE(cpf("52998224752"));
  EXPECT_FALSE(cpf(""));
  EXPECT_FALSE(cpf("abc"));
}

TEST(Cgc, ChecksTheDigitsWhateverTheMask) {
  EXPECT_TRUE(cgc("12.345.678/0001-95"));
  EXPECT_TRUE(cgc("12345678000195"));
  EXPECT_TRUE(cgc("11.222.333/0001-81"));
  EXPECT_TRUE(cgc("11222333000181999"));
  EXPECT_TRUE(cgc("00000000000000"));
  EXPECT_FALSE(cgc("12.345.678/0001-96"));
  EXPECT_FALSE(cgc("12.345.678/0001-85"));
  EXPECT_FALSE(cgc("1234567800019"));
  EXPECT_FALSE(cgc(""));
}

TEST(IsCarac, FindsLettersAndBlanks) {
  for (const char* text : {"1A2", "12A", "1*", "1 2", "é", "1&", "1º", "°", "1ª", "z"}) EXPECT_TRUE(IsCarac(text)) << text;
  for (const char* text : {"12", "", "1.2", "1-2", "è", "ñ", "\t"}) EXPECT_FALSE(IsCarac(text)) << text;
}

TEST(SemAcentos, ReplacesCharactersNotBytes) {
  EXPECT_EQ(SemAcentos("Ação à Educação & Saúde"), "Acao a Educacao E Saude");
  EXPECT_EQ(SemAcentos("ÀÂÃÁ ÊÉ Í ÔÕÓ ÛÚÜ Ç"), "AAAA EE I OOO UUU C");
  EXPECT_EQ(SemAcentos("àâãáª êé í ôõóº° ûúü ç"), "aaaaa ee i ooooo uuu c");
  EXPECT_EQ(SemAcentos("*?!@#$%´`¨^~\"'"), std::string(14, ' '));
  EXPECT_EQ(SemAcentos("èìòùñÿ€ Ω"), "èìòùñÿ€ Ω");
  EXPECT_EQ(SemAcentos(""), "");
}

TEST(TextCleanUps, RemoveOrReplaceSingleCharacters) {
  EXPECT_EQ(TiraEnter("a\r\nb\rc\nd"), "abcd");
  EXPECT_EQ(peganumero("12.345-6/a7é8"), "12345678");
  EXPECT_EQ(peganumero("abc"), "");
  EXPECT_EQ(DEVOLVECOMTRACO("12 3  "), "12_3__");
}

TEST(Pesquisa, BuildsOneBoundConditionPerTerm) {
  const auto two = PESQUISA("NOME", "jo;silva");
  EXPECT_EQ(two.sql, " (Upper(NOME) like ?) AND  (Upper(NOME) like ?)");
  EXPECT_EQ(two.patterns, (std::vector<std::string>{"JO%", "%SILVA%"}));

  EXPECT_EQ(PESQUISA("NOME", ";maria;souza").patterns, (std::vector<std::string>{"%", "%MARIA%", "%SOUZA%"}));
  const auto empty = PESQUISA("A.NOME", "");
  EXPECT_EQ(empty.sql, " (Upper(A.NOME) like ?)");
  EXPECT_EQ(empty.patterns, (std::vector<std::string>{"%"}));
  // Terms closed by ";" are trimmed, the last one is not.
  EXPECT_EQ(PESQUISA("C", " joão ; josé ").patterns, (std::vector<std::string>{"JOÃO%", "% JOSÉ %"}));
  EXPECT_EQ(PESQUISA("C", "jo;").patterns, (std::vector<std::string>{"JO%", "%%"}));
}

TEST(Pesquisa, QuoteTypedInASearchBoxIsAnOrdinaryCharacter) {
  const auto condition = PESQUISA("NOME", "d'ávila') or 1=1 --");
  EXPECT_EQ(condition.sql, " (Upper(NOME) like ?)");
  EXPECT_EQ(condition.patterns, (std::vector<std::string>{"D'ÁVILA') OR 1=1 --%"}));
}

TEST(PegaDia, GivesTheLastDayOfTheMonth) {
  const struct {
    const char* month;
    const char* year;
    const char* day;
  } cases[] = {
      {"1", "2013", "31"},  {"03", "2013", "31"}, {"04", "2013", "30"}, {"11", "2013", "30"},
      {"12", "2013", "31"}, {"2", "2012", "29"},  {"02", "2013", "28"}, {"2", "1900", "28"},
      {"2", "2000", "29"},  {" 7 ", "x", "31"},   {"13", "2013", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(PegaDia(c.month, c.year), c.day) << c.month << "/" << c.year;
}

TEST(PegaDia, MonthThatIsNoNumberIsAConversionError) {
  for (const char* month : {"", "ab", "1a", "-", "99999999999"}) EXPECT_THROW(PegaDia(month, "2013"), ConversionError);
  EXPECT_THROW(PegaDia("02", "dois mil"), ConversionError);
}

TEST(AnoBiSexto, FollowsTheGregorianRule) {
  EXPECT_TRUE(AnoBiSexto(2012));
  EXPECT_TRUE(AnoBiSexto(2000));
  EXPECT_FALSE(AnoBiSexto(1900));
  EXPECT_FALSE(AnoBiSexto(2013));
}

TEST(Arredonda, RoundsTheExactValueHalfAwayFromZero) {
  const struct {
    double value;
    int decimals;
    double expected;
  } cases[] = {
      {2.675, 2, 2.67},  {2.5, 0, 3},         {-2.5, 0, -3},       {1.005, 2, 1.0},     {1.015, 2, 1.01},
      {0.125, 2, 0.13},  {-0.125, 2, -0.13},  {1234.5678, 2, 1234.57}, {0.4, 0, 0},     {9.995, 2, 9.99},
      {99.5, 0, 100},    {0.0005, 3, 0.001},  {0.00049, 3, 0},     {123.456, 5, 123.456}, {1e300, 2, 1e300},
      {0.1 + 0.2, 2, 0.3}, {-0.004, 2, 0},    {5e-324, 2, 0},      {0.5, 0, 1},         {1.45, 1, 1.4},
  };
  for (const auto& c : cases) EXPECT_EQ(arredonda(c.value, c.decimals), c.expected) << c.value << " " << c.decimals;
  EXPECT_FALSE(std::signbit(arredonda(-0.004, 2)));
}

TEST(GetBuildInfo, GivesFourNumbers) {
  const std::string version = GetBuildInfo();
  EXPECT_EQ(std::count(version.begin(), version.end(), '.'), 3) << version;
}

TEST(Retorna_TipoCategoriaBem, LooksTheAccountUp) {
  EXPECT_EQ(Retorna_TipoCategoriaBem("1231101190000000000", 633), "11");
  EXPECT_EQ(Retorna_TipoCategoriaBem("1231101190000000000", 634), "37");
  EXPECT_EQ(Retorna_TipoCategoriaBem("1231199990000000000", 636), "39");
  EXPECT_EQ(Retorna_TipoCategoriaBem("1231199990000000000", 634), "29");
  EXPECT_EQ(Retorna_TipoCategoriaBem("1231105050000000000", 0), "1");
  EXPECT_EQ(Retorna_TipoCategoriaBem("1231101220000000000", 0), "39");
  EXPECT_EQ(Retorna_TipoCategoriaBem("1242199000000000000", 0), "43");
  EXPECT_EQ(Retorna_TipoCategoriaBem("1232104990000000000", 0), "50");
  EXPECT_EQ(Retorna_TipoCategoriaBem("1231101000000000000", 634), "");
  EXPECT_EQ(Retorna_TipoCategoriaBem("", 0), "");
}

}  // namespace
}  // namespace quirana
