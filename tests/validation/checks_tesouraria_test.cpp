/*
 * Tests the treasury message builders, mostly through one-row datasets given to checkMessages, and
 * checks ContaBancaria against a testing::Installation with its messages captured by a LogTarget.
 * Regularizacao is run across operation types to show that the screen name follows TIPO_OPER and
 * that the tipo argument decides whether a received transfer must use document type 13. The
 * conciliation, supplier and treasurer cases show how decimals, dates and blank values are written
 * into the screen text.
 */
#include "validation/checks_tesouraria.hpp"

#include <gtest/gtest.h>

#include "support/check_messages.hpp"
#include "support/installation.hpp"

namespace quirana {
namespace {

using Message = testing::CheckMessage;
using testing::checkMessages;

// Column order for the regularization rows; every row given to regularizacao lists its values in
// this order.
const std::vector<std::string> kRegularizacao = {"TIPO_OPER", "TIPODOCFINAN", "CHEQN", "LANC", "CONTA", "NOME", "DTLAN"};

// Wraps checkMessages so that each case states only the row and the tipo passed on to the builder.
std::vector<Message> regularizacao(std::vector<db::Value> row, std::string_view tipo) {
  return checkMessages(
      kRegularizacao, std::move(row),
      [&](const db::Dataset& ds) { return TMSG::RegularizacaoMovimentoDiarioContaBancaria_MSG(ds, tipo); },
      "RegularizacaoMovimentoDiarioContaBancaria");
}

// The screen follows the operation; the chamber must receive transfers as
// document type 13.
TEST(ChecksTesouraria, Regularizacao) {
  const Date day{2013, 3, 22};
  // Shared tail of every expected screen text, with the date 2013-03-22 written as 22/03/2013 and
  // the parenthesis opened in the module part closed.
  const std::string rest = "\r CONTA: 10010\r NOME: REPASSE\r DATA: 22/03/2013)";
  // A transfer of document type 13 under tipo "2" passes with no message.
  EXPECT_EQ(regularizacao({"7", "13", "85012", "1", "10010", "REPASSE", day}, "2"), std::vector<Message>{});
  struct Case {
    std::string TIPO_OPER, screen;
  };
  // " 1" with a leading space still maps to the revenue screen, like "2", and an empty TIPO_OPER
  // falls to the payment-order screen, as "3" does.
  for (const Case& c : std::vector<Case>{{" 1", " LANÇAMENTO DE RECEITAS "},
                                         {"2", " LANÇAMENTO DE RECEITAS "},
                                         {"5", " TRANSFERÊNCIA ENTRE CONTAS "},
                                         {"7", " TRANSFERÊNCIA/REPASSE "},
                                         {"3", " ORDEM DE PAGAMENTO "},
                                         {"", " ORDEM DE PAGAMENTO "}}) {
    const std::string module = " MÓDULO CONTAS - CADASTRO DE " + c.screen + "\r (LANÇAMENTO Nº: 1\r";
    // With the document type and number empty, three messages come out in order, the first
    // labelled DOCUMENTO Nº and the other two TIPO DOC. Nº; streaming TIPO_OPER names the failing
    // case.
    EXPECT_EQ(regularizacao({c.TIPO_OPER, "", "", "1", "10010", "REPASSE", day}, "1"),
              (std::vector<Message>{
                  {2, "Tipo de Documento Financeiro não informado.", module + " DOCUMENTO Nº: " + rest},
                  {2, "Número de Documento não informado.", module + " TIPO DOC. Nº: " + rest},
                  {2, "Tipo de Documento Financeiro inexistente na tabela padrão do TCE.",
                   module + " TIPO DOC. Nº: " + rest}}))
        << c.TIPO_OPER;
  }
  // Under tipo "2", a transfer with type 5 is told to use 13, and its screen text names the
  // transfer screen without the CADASTRO DE prefix; the same row under tipo "1" passes.
  EXPECT_EQ(regularizacao({"7", "5", "85012", "1", "10010", "REPASSE", day}, "2"),
            (std::vector<Message>{{2, "Tipo de Documento Financeiro deve ser 13 - Crédito/Depósito Recebido.",
                                   " MÓDULO CONTAS - TRANSFERÊNCIA/REPASSE  TRANSFERÊNCIA/REPASSE \r (LANÇAMENTO Nº: "
                                   "1\r DOCUMENTO Nº: 85012" + rest}}));
  EXPECT_EQ(regularizacao({"7", "5", "85012", "1", "10010", "REPASSE", day}, "1"), std::vector<Message>{});
  // The court's table holds the code as written: a padded one is unknown.
  EXPECT_EQ(regularizacao({"3", "2 ", "85011", "1", "10010", "REPASSE", day}, "1").size(), 1u);
}

TEST(ChecksTesouraria, Conciliacao) {
  const std::vector<std::string> columns = {"TIPODOCFINAN", "CHEQN", "DESCRICAO", "CONTA", "VALOR", "DATAOPERACAO"};
  // Conciliacao_MSG takes only the dataset, with no tipo argument.
  const auto check = [](const db::Dataset& ds) { return TMSG::Conciliacao_MSG(ds); };
  const Date day{2013, 2, 14};
  // Decimal{123456, 2} is 1234.56; a complete row passes.
  EXPECT_EQ(checkMessages(columns, {2, "85010", "PAGAMENTO", "10010", Decimal{123456, 2}, day}, check, "Conciliacao"),
            std::vector<Message>{});
  // The value appears as 1.234,56, with a dot for thousands and a comma for decimals, and the date
  // as 14/02/2013.
  const std::string where = "MÓDULO CONTAS - CADASTRO DE CONCILIAÇÃO \r (DOCUMENTO Nº: 85010\r NOME: TARIFA\r CONTA: "
                            "10010\r VALOR: 1.234,56\r DATA: 14/02/2013)";
  EXPECT_EQ(checkMessages(columns, {db::Value(), "85010", "TARIFA", "10010", Decimal{123456, 2}, day}, check, "Conciliacao"),
            (std::vector<Message>{{2, "Tipo de Documento Financeiro não informado.", where}}));
  // Decimal{-5, 1} is -0.5, written as -0,50; the blank CHEQN appears as a space after DOCUMENTO
  // Nº:, and this text starts with a space before MÓDULO.
  EXPECT_EQ(checkMessages(columns, {2, " ", "TARIFA", "10010", Decimal{-5, 1}, day}, check, "Conciliacao"),
            (std::vector<Message>{{2, "Tipo de Documento Financeiro não informado.",
                                   " MÓDULO CONTAS - CADASTRO DE CONCILIAÇÃO \r (DOCUMENTO Nº:  \r NOME: TARIFA\r "
                                   "CONTA: 10010\r VALOR: -0,50\r DATA: 14/02/2013)"}}));
}

TEST(ChecksTesouraria, ContaBancariaCredorAndResponsavel) {
  // The double backslash gives one literal backslash between FORNECEDOR and CONTA BANCÁRIA.
  const std::string supplier =
      "MÓDULO CONTAS - CADASTRO DE FORNECEDOR\\CONTA BANCÁRIA \r (FORNECEDOR Nº 11 CONTA BANCÁRIA Nº 1234-0)";
  const auto credor = [](const db::Dataset& ds) { return TMSG::ContaBancariaCredor_MSG(ds); };
  EXPECT_EQ(checkMessages({"CODIF", "CONTA", "IBGE", "UF"}, {11, "1234-0", "19905", "PR"}, credor, "ContaBancariaCredor"),
            std::vector<Message>{});
  // A single-space IBGE and a null UF are each reported alone, with the same supplier screen.
  EXPECT_EQ(checkMessages({"CODIF", "CONTA", "IBGE", "UF"}, {11, "1234-0", " ", "PR"}, credor, "ContaBancariaCredor"),
            (std::vector<Message>{
                {2, "Código do IBGE não informado no cadastro de Conta Bancária do Fornecedor.", supplier}}));
  EXPECT_EQ(checkMessages({"CODIF", "CONTA", "IBGE", "UF"}, {11, "1234-0", "19905", db::Value()}, credor,
                     "ContaBancariaCredor"),
            (std::vector<Message>{{2, "UF não informado no cadastro de Conta Bancária do Fornecedor.", supplier}}));
  const auto responsavel = [](const db::Dataset& ds) { return TMSG::ResponsavelContaBancaria_MSG(ds); };
  // A blank CPF gives one message that points to the entity register of the TCE-PR module,
  // numbered by EMPRESA.
  EXPECT_EQ(checkMessages({"EMPRESA", "DTINI", "CPF"}, {1, "2013", " "}, responsavel, "ResponsavelContaBancaria"),
            (std::vector<Message>{{2, "CPF do Tesoureiro não informado.",
                                   "MÓDULO TCE-PR - CADASTRO DE ENTIDADES \r (ENTIDADE Nº 1)"}}));
}

// Every account of the database: one message per letter of its reduced
// code, one for a code that is blank; every agency without IBGE or UF.
TEST(ChecksTesouraria, ContaBancaria) {
  testing::Installation inst;
  auto& db = inst.db();
  db.execute("INSERT INTO CADCLI (MEXER, EST) VALUES (2013, 'PR')");
  db.execute("INSERT INTO DESCON (CONTA, BANCO, AGENCIA, RECUR) VALUES ('1.001-0', '001', '1234', 'FPM')");
  // '1X-Y' shows up as 1XY in the screen text, and its letters X and Y produce two identical
  // messages.
  db.execute("INSERT INTO DESCON (CONTA, BANCO, AGENCIA, RECUR) VALUES ('1X-Y', '001', '1234', 'LETRAS')");
  // '-' reduces to an empty code, which is reported as not informed instead of as letters.
  db.execute("INSERT INTO DESCON (CONTA, BANCO, AGENCIA, RECUR) VALUES ('-', '104', '0456', 'SEM CÓDIGO')");
  // Agency 0456 has both CODCIDADE and UF null, yet only an IBGE message is expected for it;
  // agency 1234 is complete.
  db.execute("INSERT INTO AGENCIA (AGENCIA, CODCIDADE, NOMEAGENCIA, UF) VALUES ('0456', NULL, 'CEF', NULL)");
  db.execute("INSERT INTO AGENCIA (AGENCIA, CODCIDADE, NOMEAGENCIA, UF) VALUES ('1234', 4119905, 'BB', 'PR')");
  ErrorLog log;
  TMSG::LogTarget target(log);
  // ContaBancaria_MSG reads the whole database itself and returns true here, while its messages go
  // to the log that target installed.
  EXPECT_TRUE(TMSG::ContaBancaria_MSG(db));
  std::vector<Message> got;
  // Entries are rebuilt as Message triples from LINHA, DESCRICAO and RESOLVER, in logging order,
  // so they compare with the expected list.
  for (const auto& e : log.entries()) got.emplace_back(e.LINHA, e.DESCRICAO, e.RESOLVER);
  const std::string letters = "MÓDULO CONTAS - CADASTRO DE CONTA CORRENTE \r (BANCO Nº: 001 AGÊNCIA Nº: 1234 CONTA "
                              "RED. Nº: 1XY  DESCRIÇÃO: LETRAS)";
  // LINHA 2 and 3 match the positions of the second and third accounts in insertion order, and the
  // agency message carries 1.
  EXPECT_EQ(got, (std::vector<Message>{
                     {2, "Código Reduzido da Conta Bancária possui valor diferente de número.", letters},
                     {2, "Código Reduzido da Conta Bancária possui valor diferente de número.", letters},
                     {3, "Código Reduzido da Conta Bancária não informado.",
                      "MÓDULO CONTAS - CADASTRO DE CONTA CORRENTE \r (BANCO Nº: 104 AGÊNCIA Nº: 0456 CONTA RED. Nº: "
                      "  DESCRIÇÃO: SEM CÓDIGO)"},
                     {1, "Código do IBGE não informado no cadastro de Agência.",
                      "MÓDULO CONTAS - CADASTRO DE CONTA CORRENTE - CADASTRO DE AGÊNCIA \r (AGÊNCIA Nº: 0456  "
                      "DESCRIÇÃO: CEF)"}}));
}

}  // namespace
}  // namespace quirana
