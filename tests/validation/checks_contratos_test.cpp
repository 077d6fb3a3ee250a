/*
 * Tests the per-row checks of contracts, their parties, their addenda and their publications. Each
 * case fills one row, runs the check through checkMessages and compares the logged messages. The
 * party check also takes a people index built from a small register.
 */
#include "validation/checks_contratos.hpp"

#include <gtest/gtest.h>

#include "support/check_messages.hpp"

namespace quirana {
namespace {

using Message = testing::CheckMessage;
using Messages = std::vector<Message>;

// Shared null value for fields left unset. kCadastro is the place prefix, which each case
// completes with the contract code and a closing parenthesis.
const db::Value null;
const std::string kCadastro = "MÓDULO CONTAS - CADASTRO DE CONTRATOS\r (CONTRATO Nº ";

TEST(ChecksContratos, Contrato) {
  const auto check = [&](db::Value contratonum, db::Value regexe) {
    return testing::checkMessages(
        {"CODIGO", "CONTRATONUM", "REGEXE"}, {"20", contratonum, regexe},
        [](const db::Dataset& ds) { return TMSG::Contrato_MSG(ds); }, "Contrato");
  };
  const std::string vazio = "O Número Detalhado do Contrato não pode ser vazio.";
  const std::string invalido = "O Número Detalhado do Contrato possui caracter inválido.";
  const std::string regime = "O campo Regime de Execução não foi informado.";
  EXPECT_EQ(check("20", "2"), Messages{});
  EXPECT_EQ(check(" ", "2"), (Messages{{2, vazio, kCadastro + "20)"}}));
  EXPECT_EQ(check(null, null), (Messages{{2, vazio, kCadastro + "20)"}, {2, regime, kCadastro + "20)"}}));
  // A value with content around blanks or a slash is reported as having an invalid character, not
  // as empty. A blank regime counts as missing, the same as null.
  EXPECT_EQ(check(" 20/2013 ", " "), (Messages{{2, invalido, kCadastro + "20)"}, {2, regime, kCadastro + "20)"}}));
}

TEST(ChecksContratos, ParteContrato) {
  // Register used to build the index: a CPF typed with dots and a dash under type 2, and a CNPJ
  // under type 3.
  db::Dataset register_({"DOC", "TIPODOC", "NOME"});
  register_.appendRow({"123.456.789-09", 2, "ANA MARIA DE SOUZA"});
  register_.appendRow({"23456789000195", 3, "CONSÓRCIO VIAS DO OESTE"});
  // Built once from the register and captured by reference by every check call below.
  const TMSG::PessoaIndex people(register_);
  const auto check = [&](db::Value tipo, db::Value doc) {
    return testing::checkMessages(
        {"CODIGO", "TIPODOC_RESP", "DOC_RESP"}, {"20/2013", tipo, doc},
        [&](const db::Dataset& ds) { return TMSG::ParteContrato_MSG(ds, people); }, "ParteContrato");
  };
  const std::string texto = "A combinação entre o Tipo e Número do Documento da Parte não existe na tabela de Pessoas";
  // The register's document is read as digits, whatever it was typed with.
  EXPECT_EQ(check("2", "12345678909"), Messages{});
  EXPECT_EQ(check("3", "23456789000195"), Messages{});
  // The type is part of the key.
  EXPECT_EQ(check("3", "12345678909"), (Messages{{2, texto, kCadastro + "20/2013)\r (DOCUMENTO Nº 12345678909)"}}));
  // A null type and a null document are reported with an empty number in the place.
  EXPECT_EQ(check(null, null), (Messages{{2, texto, kCadastro + "20/2013)\r (DOCUMENTO Nº )"}}));
}

TEST(ChecksContratos, AddendaAndPublications) {
  const auto aditivo = [&](db::Value doc) {
    return testing::checkMessages(
        {"CODIGO", "DOC_RESP"}, {"35/2012", doc}, [](const db::Dataset& ds) { return TMSG::AditivoContrato_MSG(ds); },
        "AditivoContrato");
  };
  EXPECT_EQ(aditivo("34567890000117"), Messages{});
  // A blank signer document is reported as a missing CPF.
  EXPECT_EQ(aditivo(" "), (Messages{{2, "CPF do Assinante não informado.", kCadastro + "35/2012)"}}));

  const auto publicacao = [&](db::Value orgao) {
    return testing::checkMessages(
        {"CODIGO", "CDORGAOOFICIAL"}, {"21", orgao},
        [](const db::Dataset& ds) { return TMSG::PublicacaoContrato_MSG(ds); }, "PublicacaoContrato");
  };
  EXPECT_EQ(publicacao("1"), Messages{});
  EXPECT_EQ(publicacao(null), (Messages{{2, "Contrato não possui o Órgão Oficial informado.", kCadastro + "21)"}}));

  const auto publicacaoAditivo = [&](db::Value orgao) {
    return testing::checkMessages(
        {"CODIGO", "CDORGAOOFICIAL"}, {"20", orgao},
        [](const db::Dataset& ds) { return TMSG::PublicacaoAditivoContrato_MSG(ds); }, "PublicacaoAditivoContrato");
  };
  EXPECT_EQ(publicacaoAditivo("3"), Messages{});
  // Unlike the contract's publication, the addendum's publication points to the addenda tab. A
  // blank organ counts as missing, like null.
  EXPECT_EQ(publicacaoAditivo(" "),
            (Messages{{2, "Aditivo de Contrato não possui o Órgão Oficial informado.",
                       "MÓDULO CONTAS - CADASTRO DE CONTRATOS - ABA ADITAMENTOS \r (CONTRATO Nº 20)"}}));
}

}  // namespace
}  // namespace quirana
