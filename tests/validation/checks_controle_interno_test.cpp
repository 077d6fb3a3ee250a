/*
 * Tests the vehicle reading check. Each row gives the asset code, plate, model and the initial and
 * final odometer readings as Decimals, and the expected messages cover a missing asset code and a
 * final reading below the initial one.
 */
#include "validation/checks_controle_interno.hpp"

#include <gtest/gtest.h>

#include "common/decimal.hpp"
#include "support/check_messages.hpp"

namespace quirana {
namespace {

using Message = testing::CheckMessage;
using Messages = std::vector<Message>;

// As the printed readings show, each Decimal is an unscaled integer with a scale: {36250, 2}
// prints as 362,5 and {12030000, 2} prints as 120300.
Messages hodometro(db::Value codigo, Decimal HINICIAL, Decimal HFINAL) {
  return testing::checkMessages(
      {"CODIGO_BEM_PAR", "PLACA", "MODELO", "HINICIAL", "HFINAL"}, {codigo, "AQT4B56", "CARGO 1719", HINICIAL, HFINAL},
      [](const db::Dataset& ds) { return TMSG::HodometroHorimetro_MSG(ds); }, "HodometroHorimetro");
}

TEST(ChecksControleInterno, HodometroHorimetro) {
  const std::string vehicle = "(PLACA Nº AQT4B56, DESCRIÇÃO CARGO 1719)";
  EXPECT_EQ(hodometro(27002, {12030000, 2}, {12030000, 2}), Messages{});
  // Readings of other scales compare by value.
  EXPECT_EQ(hodometro(27002, {120300, 0}, {120300050, 3}), Messages{});
  // A blank code counts as missing. The readings 350 and 362,5 are in order, so nothing else is
  // reported.
  EXPECT_EQ(hodometro(" ", {35000, 2}, {36250, 2}),
            (Messages{{2, "Veículo não possui código de Bem Patrimonial informado.",
                       "MÓDULO COMPRAS - CADASTRO DE VEÍCULOS. \r" + vehicle}}));
  // Both messages appear: 120030 is below 120300,00, and the printed initial reading drops its
  // zero decimals.
  EXPECT_EQ(hodometro(db::Value(), {12030000, 2}, {120030, 0}),
            (Messages{{2, "Veículo não possui código de Bem Patrimonial informado.",
                       "MÓDULO COMPRAS - CADASTRO DE VEÍCULOS. \r" + vehicle},
                      {2, "Leitura final do hodômetro/horímetro (120030) menor que a leitura inicial (120300).",
                       "MÓDULO COMPRAS - REQUISIÇÕES (KM) E CADASTRO DE VEÍCULOS (KM INICIAL). \r" + vehicle}}));
  EXPECT_EQ(hodometro(27003, {36250, 2}, {36200, 2}),
            (Messages{{2, "Leitura final do hodômetro/horímetro (362) menor que a leitura inicial (362,5).",
                       "MÓDULO COMPRAS - REQUISIÇÕES (KM) E CADASTRO DE VEÍCULOS (KM INICIAL). \r" + vehicle}}));
}

}  // namespace
}  // namespace quirana
