/*
 * Checks the obras message builders by passing one-row datasets through testing::checkMessages and
 * comparing the returned triples of line, description and screen text. Intervencao is driven with
 * a full row, an empty row and a bad date, so the expected list shows both the fixed order of its
 * rules and the screen assigned to each. The earlier-intervention and follow-up checks are driven
 * the same way with their two fields and one field.
 */
#include "validation/checks_obras.hpp"

#include <gtest/gtest.h>

#include "support/check_messages.hpp"

namespace quirana {
namespace {

using Message = testing::CheckMessage;
using Messages = std::vector<Message>;

// A default db::Value serves as a null cell, and rows mix it with blank strings to show that both
// count as not informed.
const db::Value null;

TEST(ChecksObras, Intervencao) {
  const std::vector<std::string> columns = {"NUMERO", "NOME",  "OBJETO", "DIMENSAO", "UNID",
                                            "PRAZO",  "VALOR", "REGIME", "TIPOOBRA", "DATA"};
  // Each call builds a dataset from the ten columns and the given row, then returns what
  // Intervencao_MSG reported under the check name "Intervencao".
  const auto check = [&](std::vector<db::Value> row) {
    return testing::checkMessages(
        columns, std::move(row), [](const db::Dataset& ds) { return TMSG::Intervencao_MSG(ds); }, "Intervencao");
  };
  // The three screen texts differ only in spacing and the ESPECIFICAÇÕES tab, and messages compare
  // by the full string, so each must match exactly.
  const std::string cadastro = "MÓDULO CONTAS - CADASTRO DE OBRAS\r (OBRA Nº 001/2013)";
  const std::string especificacoes = "MÓDULO CONTAS - CADASTRO DE OBRAS, ABA ESPECIFICAÇÕES \r (OBRA Nº 001/2013)";
  const std::string obras = "MÓDULO CONTAS - CADASTRO DE OBRAS \r (OBRA Nº 001/2013)";

  // A fully filled row, with a real Date in DATA, yields no message at all.
  EXPECT_EQ(check({"001/2013", "ESCOLA", "ESCOLA", "850.00", "01", 240, "1250000.00", "2", "1", Date{2013, 3, 4}}),
            Messages{});
  // Every rule in its order, each with the screen where it is corrected.
  EXPECT_EQ(check({"001/2013", " ", "", null, " ", null, "", null, " ", null}),
            (Messages{{2, "Descrição da obra não informado.", cadastro},
                      {2, "Objeto da obra não informado.", cadastro},
                      {2, "Quantidade da obra não informado.", especificacoes},
                      {2, "Unidade de Medida da obra não informado.", especificacoes},
                      {2, "Prazo da obra não informado.", obras},
                      {2, "Valor da obra não informado.", obras},
                      {2, "Regime de Execução da obra não informado.", obras},
                      {2, "Tipo da obra não informado.", obras},
                      {2, "Data base da obra não informado.", cadastro}}));
  // The empty date of a masked edit box is no date either.
  EXPECT_EQ(check({"001/2013", "ESCOLA", "ESCOLA", "850.00", "01", 240, "1250000.00", "2", "1", "/  /"}),
            (Messages{{2, "Data base da obra não informado.", cadastro}}));
}

TEST(ChecksObras, EarlierInterventionAndFollowUp) {
  // Only the intervention number and start year vary, and the obra number 022/2011 reappears
  // inside the expected screen text.
  const auto anterior = [&](db::Value intervencao, db::Value anoini) {
    return testing::checkMessages(
        {"NUMERO", "INTERVENCAO_ANT", "ANOINI"}, {"022/2011", intervencao, anoini},
        [](const db::Dataset& ds) { return TMSG::AssociacaoIntervencaoAnterior_MSG(ds); },
        "AssociacaoIntervencaoAnterior");
  };
  const std::string obra = "MÓDULO CONTAS - CADASTRO DE OBRAS\r (OBRA Nº 022/2011)";
  EXPECT_EQ(anterior("12", 2011), Messages{});
  // A single-space number and a null year are both reported, with the number first.
  EXPECT_EQ(anterior(" ", null), (Messages{{2, "Número da intervenção da obra anterior a 2013 não informado.", obra},
                                           {2, "Data de Início da obra anterior a 2013 não informado.", obra}}));

  // The fiscal's CPF alone decides the result; a null CPF gives a screen text that starts with how
  // to fill the Fiscal(1) field.
  const auto acompanhamento = [&](db::Value cpf) {
    return testing::checkMessages(
        {"NUMERO", "CPFRESP"}, {"001/2013", cpf}, [](const db::Dataset& ds) { return TMSG::Acompanhamento_MSG(ds); },
        "Acompanhamento");
  };
  EXPECT_EQ(acompanhamento("45612378017"), Messages{});
  EXPECT_EQ(
      acompanhamento(null),
      (Messages{{2, "CPF do fiscal não informado.",
                 "Informe o código do fiscal no campo Fiscal(1) do Cadastro de Medição da Obras.\rMÓDULO CONTAS - "
                 "CADASTRO DE OBRAS / MEDIÇÃO\r (OBRA Nº 001/2013)"}}));
}

}  // namespace
}  // namespace quirana
