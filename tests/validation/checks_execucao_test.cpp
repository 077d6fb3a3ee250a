#include "validation/checks_execucao.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "support/check_messages.hpp"

namespace quirana {
namespace {

using Message = testing::CheckMessage;
using Check = std::function<bool(const db::Dataset&)>;

TEST(ChecksExecucao, Liquidacao) {
  const std::vector<std::string> columns = {"LIQUIDANTE", "NOME", "NEMPG"};
  const auto check = [&](std::vector<db::Value> row) {
    return testing::checkMessages(columns, std::move(row), &TMSG::Liquidacao_MSG, "Liquidacao");
  };
  EXPECT_EQ(check({"12345678909", "ANA", 101}), std::vector<Message>{});
  const Message blank{
      2, "CPF/CNPJ não informado.",
      "MÓDULO QORN8 PRINCIPAL - CADASTRO DE USUÁRIOS DO SISTEMA\r (NOME LIQUIDANTE: PEDRO EMPENHO Nº 102)"};
  EXPECT_EQ(check({db::Value(), "PEDRO", 102}), std::vector<Message>{blank});
  EXPECT_EQ(check({"   ", "PEDRO", 102}), std::vector<Message>{blank});
}

const std::vector<std::string> kDocument = {"TABELA", "TIPOSERIE", "SERIE", "NUMDOC", "NEMPG", "NUMSUB"};

TEST(ChecksExecucao, FiscalDocumentsOfSettlementsAndOfTheirReversals) {
  const std::string noSeries = "Tipo da Série é 99, portanto, a série da nota deve ser informada.";
  const std::string unknown = "Tipo da Série não existe na tabela padrão TipoSerieFiscal do TCE.";
  for (const auto& [check, arquivo] : std::vector<std::pair<Check, std::string>>{
           {&TMSG::DocumentoFiscalLiquidacao_MSG, "DocumentoFiscalLiquidacao"},
           {&TMSG::EstornoDocumentoFiscalLiquidacao_MSG, "EstornoDocumentoFiscalLiquidacao"}}) {
    const auto run = [&](std::vector<db::Value> row) {
      return testing::checkMessages(kDocument, std::move(row), check, arquivo);
    };
    const std::string where =
        "MÓDULO CONTAS/RORUV - CADASTRO DE NOTAS DA LIQUIDAÇÃO\r (DOCUMENTO: 1544\r EMPENHO Nº: "
        "101\r LIQUIDAÇÃO Nº 2)";
    EXPECT_EQ(run({"NOTAS DA LIQUIDAÇÃO", "1", "A", "1544", 101, 2}), std::vector<Message>{}) << arquivo;
    // A series type 99 needs a series; "99" is in the court's table.
    EXPECT_EQ(run({"NOTAS DA LIQUIDAÇÃO", "99", "NINF", "1544", 101, 2}), (std::vector<Message>{{2, noSeries, where}}))
        << arquivo;
    EXPECT_EQ(run({"NOTAS DA LIQUIDAÇÃO", "99", "B", "1544", 101, 2}), std::vector<Message>{}) << arquivo;
    // The label loses its apostrophes and the blanks after it; the type is
    // compared as it is.
    for (const char* tipo : {"12", "01", "", " 1"})
      EXPECT_EQ(run({"'NOTAS DA LIQUIDAÇÃO'  ", tipo, "NINF", "1544", 101, 2}),
                (std::vector<Message>{{2, unknown, where}}))
          << arquivo << " [" << tipo << "]";
    EXPECT_EQ(run({"NOTAS DA LIQUIDAÇÃO", db::Value(), "A", "1544", 101, 2}),
              (std::vector<Message>{{2, unknown, where}}))
        << arquivo;
  }
}

TEST(ChecksExecucao, LiquidacaoQuantitativaEmpenho) {
  const std::vector<std::string> columns = {"CATEG_DESP", "OBJETO_DESP", "UNIDMED", "NEMPG", "NUMSUB"};
  const auto check = [&](std::vector<db::Value> row) {
    return testing::checkMessages(columns, std::move(row), &TMSG::LiquidacaoQuantitativaEmpenho_MSG,
                                  "LiquidacaoQuantitativaEmpenho");
  };
  const std::string where = "MÓDULO CONTAS - CADASTRO DE ITEM DE LIQUIDAÇÃO\r (EMPENHO Nº 103 LIQUIDAÇÃO Nº 1)";
  const std::string missing =
      "Relacionamento de Categoria da Despesa do TCE e Objeto da Despesa TCE não informada no item da liquidação.";
  const std::string pair =
      "Relacionamento de Categoria da Despesa do TCE e Objeto da Despesa TCE não existe na tabela padrão "
      "TipoCategoriaXObjetoDespesa do TCE.";
  const std::string unit = "Tipo de unidade de medida não informado ou não existe na tabela padrão do TCE.";
  EXPECT_EQ(check({"1", "3", "13", 103, 1}), std::vector<Message>{});
  EXPECT_EQ(check({"999", "99999", "999", 103, 1}), std::vector<Message>{});
  // Every rule is evaluated: an empty object is also no pair of the table.
  EXPECT_EQ(check({"1", db::Value(), "0", 103, 1}),
            (std::vector<Message>{{2, missing, where}, {2, pair, where}, {2, unit, where}}));
  EXPECT_EQ(check({"2", "3", "13", 103, 1}), (std::vector<Message>{{2, pair, where}}));
  EXPECT_EQ(check({"1", "3", "14", 103, 1}), (std::vector<Message>{{2, unit, where}}));
  // A blank is not empty, and no code either.
  EXPECT_EQ(check({" ", "3", "13", 103, 1}), (std::vector<Message>{{2, pair, where}}));
}

// The daily commitment's creditor: a blank document is only blank, a person
// of the register with a valid document is nothing to report.
TEST(ChecksExecucao, DetalheEmpenho) {
  const std::vector<std::string> columns = {"TIPODOC", "CNPJCREDOR", "NEMPG", "FICHA", "CODIF"};
  const auto check = [&](std::vector<db::Value> row, bool personFound) {
    return testing::checkMessages(
        columns, std::move(row), [&](const db::Dataset& ds) { return TMSG::DetalheEmpenho_MSG(ds, personFound); },
        "DetalheEmpenho");
  };
  EXPECT_EQ(check({"2", "12345678909", 101, 47001, 47001}, true), std::vector<Message>{});
  EXPECT_EQ(check({"2", "", 101, 47001, 47001}, true),
            (std::vector<Message>{{2, "O CPF/CNPJ do Credor do Empenho não pode ser vazio.",
                                   "MÓDULO CONTAS - CADASTRO DE FORNECEDORES \r (EMPENHO Nº 101\r  FICHA Nº 47001\r"
                                   "  CÓD. FORNECEDOR Nº 47001\r  DOCUMENTO FORNECEDOR Nº )"}}));
}

// The unit's authoriser gives its CPF; a unit without one is logged under
// the file named.
TEST(ChecksExecucao, AutorizadorDespesa) {
  db::Dataset autorizadores({"PODER", "ORGAO", "UNIDADE", "CPF"});
  autorizadores.appendRow({"1", "02", "001", "98765432100"});
  db::Dataset row({"PODER", "ORGAO", "UNIDADE", "NEMPG", "FICHA"});
  row.appendRow({"1", "02", "001", 101, 47001});
  row.appendRow({"1", "03", "001", 102, 47002});
  ErrorLog log;
  TMSG::LogTarget target(log);
  row.moveTo(0);
  EXPECT_EQ(TMSG::AutorizadorDespesa_MSG(row, "DetalheEmpenho", autorizadores),
            (std::pair<std::string, std::string>{"F", "98765432100"}));
  EXPECT_EQ(log.size(), 0u);
  row.moveTo(1);
  EXPECT_EQ(TMSG::AutorizadorDespesa_MSG(row, "DetalheEmpenho", autorizadores),
            (std::pair<std::string, std::string>{"T", ""}));
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log.entries()[0].ARQUIVO, "DetalheEmpenho");
  EXPECT_EQ(log.entries()[0].LINHA, 2);
  EXPECT_EQ(log.entries()[0].RESOLVER, "MÓDULO CONTAS - FICHA DO EMPENHO\r (EMPENHO Nº 102 E FICHA Nº 47002)");
}

}  // namespace
}  // namespace quirana
