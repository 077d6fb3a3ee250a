/*
 * Tests the per-row bidding checks: situation and opinion, the bidding record, its budget line,
 * its unit of measure and its publications. Each case gives one row in the listed column order and
 * compares what the check logged. Every row uses bidding 000012013 of modality CONVITE, so each
 * place ends with kConvite.
 */
#include "validation/checks_licitacoes.hpp"

#include <gtest/gtest.h>

#include "support/check_messages.hpp"

namespace quirana {
namespace {

using Message = testing::CheckMessage;
using Messages = std::vector<Message>;

const db::Value null;
// Place suffix built from the PROCLIC and LICIT values that every row here uses.
const std::string kConvite = "(LICITAÇÃO Nº 000012013 MODALIDADE CONVITE)";

TEST(ChecksLicitacoes, SituacaoLicitacao) {
  const std::vector<std::string> columns = {"PROCLIC", "LICIT",    "DTREAL",  "TIPODOC_PARECER",
                                            "DOC_PARECER", "SITUACAO", "MOTIVO"};
  const auto check = [&](std::vector<db::Value> row) {
    return testing::checkMessages(columns, std::move(row),
                                  [](const db::Dataset& ds) { return TMSG::SituacaoLicitacao_MSG(ds); },
                                  "SituacaoLicitacao");
  };
  // The date message points to the bidding register, and the others point to the opinion register.
  const std::string cadastro = "MÓDULO COMPRAS - CADASTRO DE LICITAÇÃO \r " + kConvite;
  const std::string parecer = "MÓDULO COMPRAS - CADASTRO DE PARECER DE LICITAÇÃO \r " + kConvite;
  const std::string motivo = "Situação da Licitação é 2,3,4 ou 5, portanto, o motivo não pode ser vazio.";

  // Situation 1 passes with a null reason.
  EXPECT_EQ(check({"000012013", "CONVITE", Date{2013, 3, 15}, "2", "12345678909", "1", null}), Messages{});
  // Situations 2 to 5 need a reason; 1 and 6 do not.
  for (const char* situacao : {"2", "3", "4", "5"})
    EXPECT_EQ(check({"000012013", "CONVITE", Date{2013, 3, 15}, "2", "12345678909", situacao, " "}),
              (Messages{{2, motivo, parecer}}))
        << situacao;
  // Situation 6 needs no reason, and situation 4 passes once a reason is given.
  EXPECT_EQ(check({"000012013", "CONVITE", Date{2013, 3, 15}, "2", "12345678909", "6", null}), Messages{});
  EXPECT_EQ(check({"000012013", "CONVITE", Date{2013, 3, 15}, "2", "12345678909", "4", "REVOGADA"}), Messages{});
  // Every rule is told.
  EXPECT_EQ(check({"000012013", "CONVITE", null, " ", "", "3", null}),
            (Messages{{2, "Data da realização não foi informado.", cadastro},
                      {2,
                       "Responsável não informado ou o campo Tipo de Documento do Responsável (Parecer da Licitação) "
                       "não foi informado.",
                       parecer},
                      {2, "Campo Documento do Responsável (Parecer da Licitação) não foi informado.", parecer},
                      {2, motivo, parecer}}));
}

// The daily notice: each rule alone, then all of them.
TEST(ChecksLicitacoes, DailyNotice) {
  // Column order for the bidding record.
  const std::vector<std::string> columns = {"PROCLIC", "LICIT",       "NUM_PROCESSO", "CLASSIF_OBJETO", "REGIME_EXEC",
                                            "MODALI",  "NATUREZA",    "DTEDITAL",     "DTABERTURA"};
  const auto check = [&](std::vector<db::Value> row) {
    return testing::checkMessages(columns, std::move(row),
                                  [](const db::Dataset& ds) { return TMSG::Licitacao_MSG(ds); }, "Licitacao");
  };
  const std::string cadastro = "MÓDULO COMPRAS - CADASTRO DE LICITAÇÃO \r " + kConvite;
  const Date edital{2013, 3, 4}, abertura{2013, 3, 14};
  EXPECT_EQ(check({"000012013", "CONVITE", "12", "2", "1", "1", "1", edital, abertura}), Messages{});
  // A null opening date is accepted.
  EXPECT_EQ(check({"000012013", "CONVITE", "12", "2", "1", "1", "1", edital, null}), Messages{});
  // Zero, all zeros, empty and a number with a letter are all reported as a process number not
  // informed.
  for (const char* processo : {"0", "000", "", "12A"})
    EXPECT_EQ(check({"000012013", "CONVITE", processo, "2", "1", "1", "1", edital, abertura}),
              (Messages{{2, "Número do Processo Administrativo não informado", cadastro}}))
        << processo;
  // Modality 6 with nature " 3" is reported as a missing pair. The nature is printed without its
  // leading blank.
  EXPECT_EQ(check({"000012013", "CONVITE", "12", "2", "1", "6", " 3", edital, abertura}),
            (Messages{{2,
                       "A combinação idModalidadeLicitação = 6 e idNaturezaLicitacao = 3 \rnão existe na tabela "
                       "ModalidadeXNaturezaLicitacao.\r A licitação não é de registro de preço e o campo \"Chamamento "
                       "Público\" éstá marcado.",
                       cadastro}}));
  // Classification -1 with a null regime gives the execution-type message twice. An opening date
  // before the edital date is reported last.
  EXPECT_EQ(check({"000012013", "CONVITE", "0", "-1", null, "1", "1", abertura, edital}),
            (Messages{{2, "Número do Processo Administrativo não informado", cadastro},
                      {2, "Tipo de execução da obra não informado", cadastro},
                      {2, "Tipo de execução da obra não informado", cadastro},
                      {2, "Data de Abertura é menor que a Data do Edital da Licitação.", cadastro}}));
}

TEST(ChecksLicitacoes, BudgetLineAndUnitOfMeasure) {
  const auto ficha = [&](db::Value value) {
    return testing::checkMessages({"PROCLIC", "LICIT", "FICHA"}, {"000012013", "CONVITE", value},
                                  [](const db::Dataset& ds) { return TMSG::LicitacaoXFuncionalProgramatica_MSG(ds); },
                                  "LicitacaoXFuncionalProgramatica");
  };
  EXPECT_EQ(ficha(901), Messages{});
  // A null budget line is reported against the bidding register.
  EXPECT_EQ(ficha(null), (Messages{{2, "Licitação sem ficha vinculada.",
                                    "MÓDULO COMPRAS - CADASTRO DE LICITAÇÃO \r " + kConvite}}));

  const auto medida = [&](db::Value value) {
    return testing::checkMessages({"PROCLIC", "LICIT", "MEDIDA"}, {"000012013", "CONVITE", value},
                                  [](const db::Dataset& ds) { return TMSG::MapaEditalLicitacao_MSG(ds); },
                                  "MapaEditalLicitacao");
  };
  // The text ends with a blank, and the place points to the unit of measure register.
  const Messages unknown = {{2, "ERRO 891: Tipo de unidade de medida não informado ou não existe na tabela padrão do TCE. ",
                             "MÓDULO COMPRAS - CADASTRO DE UNIDADE DE MEDIDA \r " + kConvite}};
  for (const char* code : {"1", "13", "999"}) EXPECT_EQ(medida(code), Messages{}) << code;
  // The court's table is compared as text, without trimming.
  for (const db::Value& code : {db::Value("14"), db::Value("01"), db::Value(" 1"), null})
    EXPECT_EQ(medida(code), unknown) << code.asString();
}

TEST(ChecksLicitacoes, Publications) {
  const std::vector<std::string> columns = {"PROCLIC", "LICIT", "TIPODOC", "CNPJCREDOR", "DTPUB"};
  const auto check = [&](std::vector<db::Value> row) {
    return testing::checkMessages(columns, std::move(row),
                                  [](const db::Dataset& ds) { return TMSG::PublicacaoEditalLicitacao_MSG(ds); },
                                  "PublicacaoEditalLicitacao");
  };
  const std::string place = "MÓDULO COMPRAS - CADASTRO DE PUBLICAÇÃO DA LICITAÇÃO. \r";
  const std::string date = place + "Verifique a data de publicação no cadastro de publicações. \r" + kConvite;
  EXPECT_EQ(check({"000012013", "CONVITE", "3", "45678901000128", Date{2013, 3, 9}}), Messages{});
  // A null document type and a blank CNPJ give separate messages, each with its own hint. A null
  // date adds the date message with its own hint.
  EXPECT_EQ(check({"000012013", "CONVITE", null, " ", null}),
            (Messages{{2, "Fornecedor ou Tipo de Documento não foi informado.",
                       place +
                           "Verifique se o fornecedor foi informado na licitação ou se o tipo de documento não foi "
                           "informado no cadastro do fornecedor. \r" + kConvite},
                      {2, "CPF/CNPJ não informado.",
                       place +
                           "Verifique se o fornecedor foi informado na licitação ou se o CNPJ não foi informado no "
                           "cadastro do fornecedor. \r" + kConvite},
                      {2, "A data de publicação do edital não pode ser vazia.", date}}));

  const auto mural = [&](db::Value value) {
    return testing::checkMessages({"PROCLIC", "LICIT", "DTPUB"}, {"000012013", "CONVITE", value},
                                  [](const db::Dataset& ds) { return TMSG::PublicacaoEditalLicitacaoMural_MSG(ds); },
                                  "PublicacaoEditalLicitacaoMural");
  };
  EXPECT_EQ(mural(Date{2013, 3, 4}), Messages{});
  // The mural check reports only a missing date, with the same place as the edital publication.
  EXPECT_EQ(mural(null), (Messages{{2, "A data de publicação do edital não pode ser vazia.", date}}));
}

}  // namespace
}  // namespace quirana
