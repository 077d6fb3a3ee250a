// Shared helpers of the writers, the checks and the registers: taxpayer
// number checks, text clean-ups, search conditions, calendar, rounding, the
// program version and the asset category of a chart account.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quirana {

// True when the digits of the text form a CPF with right check digits
// (digits after the 11th are ignored).
bool cpf(std::string_view text);
// True when the digits of the text form a CNPJ with right check digits
// (digits after the 14th are ignored).
bool cgc(std::string_view text);

// True when the text, after SemAcentos, holds a blank or an ASCII letter.
bool IsCarac(std::string_view text);
// Accented letters to plain ones, "&" to "E", some signs to blanks.
std::string SemAcentos(std::string_view text);
// The text without CR and LF.
std::string TiraEnter(std::string_view text);
// Only the digits of the text, in order.
std::string peganumero(std::string_view text);
// Every blank replaced by "_" (a single-character wildcard of LIKE).
std::string DEVOLVECOMTRACO(std::string_view text);

// A name search: `sql` holds one " (Upper(column) like ?)" per term joined by
// " AND ", and `patterns` the values to bind, in order. The first term must
// begin the value, every further term may stand anywhere in it.
struct SearchCondition {
  std::string sql;
  std::vector<std::string> patterns;
};
SearchCondition PESQUISA(std::string_view column, std::string_view text);

// The last day of the month as two digits ("31", "30", "29", "28"); empty for
// a month outside 1 to 12. Throws ConversionError when a text is no integer.
std::string PegaDia(std::string_view month, std::string_view year);
bool AnoBiSexto(int year);

// The value rounded to `decimals` (0 to 18) decimals, half away from zero,
// judged on its exact binary value taken to 18 significant digits
// (2.675 -> 2.67, 2.5 -> 3, -2.5 -> -3).
double arredonda(double value, int decimals);

// The program's version, major.minor.release.build.
std::string GetBuildInfo();

// The court's asset category of a 19-digit chart account, with the two
// exceptions by detail type; empty for an account outside the table.
std::string Retorna_TipoCategoriaBem(std::string_view account, int detailType);

}  // namespace quirana
