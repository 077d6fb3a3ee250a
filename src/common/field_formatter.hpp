// The field formatter: every field of every package line is made by Ret.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace quirana {

// A value that its kind cannot read: no number for "V", "Q" and "Q_1", no
// date for "D", "DTRACO" and "DSBarra", no integer for the calendar helpers.
class ConversionError : public std::runtime_error {
 public:
  ConversionError(std::string_view kind, std::string_view value);
  const std::string& kind() const { return kind_; }
  const std::string& value() const { return value_; }

 private:
  std::string kind_;
  std::string value_;
};

// Formats `Valor` (UTF-8, as the database layer renders a column under a
// Brazilian locale: "1234,5", "05/03/2013") as a field of kind `Tipo` with
// `Tamanho` characters as the court's width. Kinds: "S", "N", "NDIR", "V",
// "Q", "Q_1", "D", "DTRACO", "DSBarra", "CPFSemPontos"; any other kind gives
// the value cleaned of line breaks and "|". Throws ConversionError.
std::string Ret(std::string_view Tipo, std::string_view Valor, int Tamanho);

}  // namespace quirana
