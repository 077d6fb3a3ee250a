/*
 * Tests the execution checks in two groups. The row checks (settlement creditor, fiscal documents,
 * quantitative items, commitment detail and expense authoriser) run on one-row datasets through
 * checkMessages, or on a dataset moved to a chosen row, and the logged messages are compared. The
 * ExecutionPeriod fixture fills a test installation's database with one month of commitments,
 * settlements, fiscal documents, notes, ledger entries and a payment. It then runs the period
 * checks on the connection and compares both what they log and what they return.
 */
#include "validation/checks_execucao.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "support/check_messages.hpp"
#include "support/installation.hpp"

namespace quirana {
namespace {

using Message = testing::CheckMessage;
using Check = std::function<bool(const db::Dataset&)>;

TEST(ChecksExecucao, Liquidacao) {
  // Column order for the settlement row check.
  const std::vector<std::string> columns = {"LIQUIDANTE", "NOME", "NEMPG"};
  const auto check = [&](std::vector<db::Value> row) {
    // The cast selects the overload that takes a dataset. Another overload, taking a connection
    // and a period, is used in the fixture below.
    return testing::checkMessages(columns, std::move(row),
                                  static_cast<bool (*)(const db::Dataset&)>(&TMSG::Liquidacao_MSG), "Liquidacao");
  };
  EXPECT_EQ(check({"12345678909", "ANA", 101}), std::vector<Message>{});
  // A null document and one of three blanks give this same message. It names the settler and the
  // commitment.
  const Message blank{
      2, "CPF/CNPJ não informado.",
      "MÓDULO QORN8 PRINCIPAL - CADASTRO DE USUÁRIOS DO SISTEMA\r (NOME LIQUIDANTE: PEDRO EMPENHO Nº 102)"};
  EXPECT_EQ(check({db::Value(), "PEDRO", 102}), std::vector<Message>{blank});
  EXPECT_EQ(check({"   ", "PEDRO", 102}), std::vector<Message>{blank});
}

// Columns shared by the settlement and the reversal document checks.
const std::vector<std::string> kDocument = {"TABELA", "TIPOSERIE", "SERIE", "NUMDOC", "NEMPG", "NUMSUB"};

TEST(ChecksExecucao, FiscalDocumentsOfSettlementsAndOfTheirReversals) {
  const std::string noSeries = "Tipo da Série é 99, portanto, a série da nota deve ser informada.";
  const std::string unknown = "Tipo da Série não existe na tabela padrão TipoSerieFiscal do TCE.";
  // Both checks are expected to behave alike. Each case runs for both and is tagged with the file
  // name so that a failure shows which one broke.
  for (const auto& [check, arquivo] : std::vector<std::pair<Check, std::string>>{
           {&TMSG::DocumentoFiscalLiquidacao_MSG, "DocumentoFiscalLiquidacao"},
           {&TMSG::EstornoDocumentoFiscalLiquidacao_MSG, "EstornoDocumentoFiscalLiquidacao"}}) {
    const auto run = [&](std::vector<db::Value> row) {
      return testing::checkMessages(kDocument, std::move(row), check, arquivo);
    };
    // Both checks report under the same place: document, commitment and settlement number.
    const std::string where =
        "MÓDULO CONTAS/RORUV - CADASTRO DE NOTAS DA LIQUIDAÇÃO\r (DOCUMENTO: 1544\r EMPENHO Nº: "
        "101\r LIQUIDAÇÃO Nº 2)";
    EXPECT_EQ(run({"NOTAS DA LIQUIDAÇÃO", "1", "A", "1544", 101, 2}), std::vector<Message>{}) << arquivo;
    // A series type 99 needs a series; "99" is in the court's table.
    EXPECT_EQ(run({"NOTAS DA LIQUIDAÇÃO", "99", "NINF", "1544", 101, 2}), (std::vector<Message>{{2, noSeries, where}}))
        << arquivo;
    // With type 99, series B passes while series NINF was reported above.
    EXPECT_EQ(run({"NOTAS DA LIQUIDAÇÃO", "99", "B", "1544", 101, 2}), std::vector<Message>{}) << arquivo;
    // The label loses its apostrophes and the blanks after it; the type is
    // compared as it is.
    for (const char* tipo : {"12", "01", "", " 1"})
      EXPECT_EQ(run({"'NOTAS DA LIQUIDAÇÃO'  ", tipo, "NINF", "1544", 101, 2}),
                (std::vector<Message>{{2, unknown, where}}))
          << arquivo << " [" << tipo << "]";
    // Like the empty and padded codes above, a null series type finds no entry in the table.
    EXPECT_EQ(run({"NOTAS DA LIQUIDAÇÃO", db::Value(), "A", "1544", 101, 2}),
              (std::vector<Message>{{2, unknown, where}}))
        << arquivo;
  }
}

TEST(ChecksExecucao, LiquidacaoQuantitativaEmpenho) {
  // Column order for quantitative settlement items.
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
  // Category 1, object 3 and unit 13 form a valid row. The 999, 99999 and 999 row below also
  // passes.
  EXPECT_EQ(check({"1", "3", "13", 103, 1}), std::vector<Message>{});
  EXPECT_EQ(check({"999", "99999", "999", 103, 1}), std::vector<Message>{});
  // Every rule is evaluated: an empty object is also no pair of the table.
  EXPECT_EQ(check({"1", db::Value(), "0", 103, 1}),
            (std::vector<Message>{{2, missing, where}, {2, pair, where}, {2, unit, where}}));
  // Changing only the category to 2 leaves a pair the table does not hold.
  EXPECT_EQ(check({"2", "3", "13", 103, 1}), (std::vector<Message>{{2, pair, where}}));
  // Unit 14 is refused while 13 passes; unit 0 was refused above as well.
  EXPECT_EQ(check({"1", "3", "14", 103, 1}), (std::vector<Message>{{2, unit, where}}));
  // A blank is not empty, and no code either.
  EXPECT_EQ(check({" ", "3", "13", 103, 1}), (std::vector<Message>{{2, pair, where}}));
}

// The daily commitment's creditor: a blank document is only blank, a person
// of the register with a valid document is nothing to report.
TEST(ChecksExecucao, DetalheEmpenho) {
  // Column order for the commitment detail row.
  const std::vector<std::string> columns = {"TIPODOC", "CNPJCREDOR", "NEMPG", "FICHA", "CODIF"};
  // personFound is passed straight to the check. Every case here uses true.
  const auto check = [&](std::vector<db::Value> row, bool personFound) {
    return testing::checkMessages(
        columns, std::move(row), [&](const db::Dataset& ds) { return TMSG::DetalheEmpenho_MSG(ds, personFound); },
        "DetalheEmpenho");
  };
  EXPECT_EQ(check({"2", "12345678909", 101, 47001, 47001}, true), std::vector<Message>{});
  // An empty creditor document is reported with the commitment, the budget line and the supplier
  // code. The supplier document number is left empty.
  EXPECT_EQ(check({"2", "", 101, 47001, 47001}, true),
            (std::vector<Message>{{2, "O CPF/CNPJ do Credor do Empenho não pode ser vazio.",
                                   "MÓDULO CONTAS - CADASTRO DE FORNECEDORES \r (EMPENHO Nº 101\r  FICHA Nº 47001\r"
                                   "  CÓD. FORNECEDOR Nº 47001\r  DOCUMENTO FORNECEDOR Nº )"}}));
}

// The unit's authoriser gives its CPF; a unit without one is logged under
// the file named.
TEST(ChecksExecucao, AutorizadorDespesa) {
  // Authorisers keyed by power, organ and unit. Only 1/02/001 has one.
  db::Dataset autorizadores({"PODER", "ORGAO", "UNIDADE", "CPF"});
  autorizadores.appendRow({"1", "02", "001", "98765432100"});
  // Two rows to check. The first matches the authoriser; the second has organ 03, which has none.
  db::Dataset row({"PODER", "ORGAO", "UNIDADE", "NEMPG", "FICHA"});
  row.appendRow({"1", "02", "001", 101, 47001});
  row.appendRow({"1", "03", "001", 102, 47002});
  ErrorLog log;
  // While target is in scope, what the check logs ends up in log, as the size assertions show.
  TMSG::LogTarget target(log);
  // The check works on the dataset's current row, so the row is chosen before each call.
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

namespace quirana {
namespace {

// The month's execution against the ledger and the settlements against
// their documents, on a few rows of March 2013.
class ExecutionPeriod : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& db = inst.db();
    for (const char* sql : {
             "INSERT INTO CADCLI (MEXER) VALUES (2013)",
             "INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO, CODAUDESP) VALUES (1, 'PREFEITURA', 1, 3101)",
             "INSERT INTO DESDIS (FICHA, EMPRESA, EXTRA, RPROC) VALUES (1, 1, 'N', NULL)",
             "INSERT INTO DESDIS (FICHA, EMPRESA, EXTRA, BALCO, RPROC) VALUES (2, 1, 'S', '321100000', 'N')",
             "INSERT INTO DESPES (PKEMP, FICHA, NEMPG, TPEM, VADEM, DATAE) VALUES (10, 1, 101, 'OR', 1000, "
             "'2013-03-05')",
             "INSERT INTO DESPES (PKEMP, FICHA, NEMPG, TPEM, VADEM, DATAE) VALUES (20, 2, 55, 'OR', 300, '2012-06-01')",
             // A settlement of 500 with notes of 300 and fiscal documents of 500; its reversal of 200 with a
             // note of 100; a settlement of the restos a pagar without documents.
             "INSERT INTO VIEWLIQ (PKEMP, NUMSUB, DATAE, VADEM) VALUES (10, 1, '2013-03-06', 500)",
             "INSERT INTO VIEWLIQ (PKEMP, NUMSUB, DATAE, VADEM) VALUES (10, 2, '2013-03-20', -200)",
             "INSERT INTO VIEWLIQ (PKEMP, NUMSUB, DATAE, VADEM) VALUES (20, 1, '2013-03-07', 300)",
             "INSERT INTO NOTA (PKEMP, NUMSUB, VALOR) VALUES (10, 1, 300)",
             "INSERT INTO NOTA (PKEMP, NUMSUB, VALOR) VALUES (10, 2, -100)",
             "INSERT INTO VIEWLIQ_DOCFISCAL (PKEMP, NUMSUB, TIPODOC, VALORDOC) VALUES (10, 1, '2', 500)",
             "INSERT INTO VIEWLIQ_DOCFISCAL (PKEMP, NUMSUB, TIPODOC, VALORDOC) VALUES (10, 1, '1', 77)",
             // The ledger holds the commitment and the settlements of the month, in their events.
             "INSERT INTO CONDIA_TCE (SEQUENCIA, UG, BALCO, CREDI, DEBIT, DATAE, IE, EVENTO) VALUES "
             "(1, 1, '622130100', 1000, 0, '2013-03-05', 2, '2.R.001')",
             "INSERT INTO CONDIA_TCE (SEQUENCIA, UG, BALCO, CREDI, DEBIT, DATAE, IE, EVENTO) VALUES "
             "(2, 1, '622130300', 500, 0, '2013-03-06', 2, '3.R.004')",
             "INSERT INTO CONDIA_TCE (SEQUENCIA, UG, BALCO, CREDI, DEBIT, DATAE, IE, EVENTO) VALUES "
             "(3, 1, '631300000', 300, 0, '2013-03-07', 2, '3.R.054')",
             "INSERT INTO CONDIA_TCE (SEQUENCIA, UG, BALCO, CREDI, DEBIT, DATAE, IE, EVENTO) VALUES "
             "(5, 1, '622130300', 0, 200, '2013-03-20', 2, '3.R.009')",
             // Outside the events compared.
             "INSERT INTO CONDIA_TCE (SEQUENCIA, UG, BALCO, CREDI, DEBIT, DATAE, IE, EVENTO) VALUES "
             "(4, 1, '622130100', 999, 0, '2013-03-08', 2, '9.R.999')",
             // A payment of 400 from a registered account, on the settlement.
             "INSERT INTO DESCON (CONTA, EMPRESA) VALUES ('77', 1)",
             "INSERT INTO DESSUB (PKEMP, NUMSUB, NUMLIQ) VALUES (10, 1, 1)",
             "INSERT INTO RATEIO_PAGAMENTO (ID, PKEMP, NUMSUB, CONTA, DTLAN, VALOR) VALUES (1, 10, 1, '77', "
             "'2013-03-15', 400)",
         })
      db.execute(sql);
  }

  // Runs a check with a log target on the fixture's connection and expects its return value: true
  // when it logged something, false otherwise. Each entry becomes a message whose text is the file
  // name and the description joined by a bar.
  std::vector<testing::CheckMessage> run(const std::function<bool(db::Connection&)>& check, bool expected) {
    ErrorLog log;
    TMSG::LogTarget target(log);
    EXPECT_EQ(check(inst.db()), expected);
    std::vector<testing::CheckMessage> out;
    for (const auto& e : log.entries()) out.emplace_back(e.LINHA, e.ARQUIVO + "|" + e.DESCRICAO, e.RESOLVER);
    return out;
  }

  // Shared by SetUp and run through db().
  testing::Installation inst{false};
};

TEST_F(ExecutionPeriod, CommitmentsSettlementsAndPaymentsAgainstTheLedger) {
  // Commitment 101 of 1000 matches the 1000 credited on 622130100 by event 2.R.001. Commitment 55
  // dates from 2012, so nothing is logged and the check returns false.
  EXPECT_EQ(run([](db::Connection& db) { return TMSG::Empenho_MSG(db, "3101", "'03'", "2013"); }, false),
            std::vector<Message>{});
  // The reported sum of 300 is the note of settlement 1, not the 500 and 77 in VIEWLIQ_DOCFISCAL.
  // The restos settlement of 300 has no documents and is not reported.
  EXPECT_EQ(run([](db::Connection& db) { return TMSG::Liquidacao_MSG(db, "3101", "'03'", "2013"); }, true),
            (std::vector<Message>{
                // The notes' row comes after the fiscal documents' and the restos' settlement.
                {3, "Empenho|REGRA 5181: A soma dos documentos fiscais da Liquidação com o valor 300,00\r é diferente "
                    "da liquidação com o valor 500,00.",
                 " Verifique os documentos fiscais da liquidação do módulo Contas.\rMÓDULO CONTAS - LIQUIDAÇÕES \r "
                 "(EMPENHO Nº: 101 TIPO: 'OR'  LIQUIDAÇÃO Nº: 1)"}}));
  EXPECT_EQ(run([](db::Connection& db) { return TMSG::EstornoLiquidacao_MSG(db, "3101", "'03'", "2013"); }, true),
            (std::vector<Message>{
                {1, "Empenho|REGRA 5182: A soma dos documentos fiscais do Estorno da Liquidação com o valor "
                    "-100,00\r é diferente do Estorno da liquidação com o valor -200,00.",
                 " Verifique os documentos fiscais da liquidação do módulo Contas.\rMÓDULO CONTAS - LIQUIDAÇÕES \r "
                 "(EMPENHO Nº: 101 TIPO: 'OR'  LIQUIDAÇÃO Nº: 2)"}}));
  // The payment of 400 is compared with the ledger's account 6.2.2.1.3.04. No entry posts to
  // 622130400, so the ledger total is 0.
  EXPECT_EQ(run([](db::Connection& db) { return TMSG::Pagamento_MSG(db, "3101", "'03'", "2013"); }, true),
            (std::vector<Message>{
                {1, "Pagamento|REGRA 5197: A soma dos Pagamentos com o valor 400,00 é diferente \r do total de "
                    "(Créditos - Débitos) da conta 6.2.2.1.3.04 (CRÉDITO EMPENHADO PAGO) \r com o valor 0,00 "
                    "contabilizado no módulo Diário.",
                 " 1 - Verifique os valores informados de Débito e Crédito para a conta iniciada com 6.2.2.1.3.04 "
                 "\r do módulo Diário Razão.\r 2 - Verifique a movimentação de pagamento para o mês de referência "
                 "dentro do Módulo Contas. "}}));

  // A commitment the ledger lacks; another month has nothing to compare.
  inst.db().execute("DELETE FROM CONDIA_TCE WHERE SEQUENCIA = 1");
  // With sequence 1 deleted, the ledger total is 0 rather than 999, because sequence 4 on the same
  // account has event 9.R.999, which is outside the events compared.
  EXPECT_EQ(run([](db::Connection& db) { return TMSG::Empenho_MSG(db, "3101", "'03'", "2013"); }, true),
            (std::vector<Message>{
                {1, "Empenho|REGRA 5174: A soma do valor dos Empenhos com o valor 1.000,00 é diferente \r do total "
                    "de (Créditos - Débitos) da conta 6.2.2.1.3.01 (CRÉDITO EMPENHADO A LIQUIDAR) \r com o valor "
                    "0,00 contabilizado no módulo Diário.",
                 " 1 - Verifique os valores informados de Débito e Crédito para a conta iniciada com 6.2.2.1.3.01 "
                 "\r do módulo Diário Razão.\r 2 - Verifique os valores Empenhados do Módulo Contas. "}}));
  // The month is passed with its quotes. April has no rows in any table, so each check logs
  // nothing and returns false.
  for (const auto& check : std::vector<std::function<bool(db::Connection&)>>{
           [](db::Connection& db) { return TMSG::Empenho_MSG(db, "3101", "'04'", "2013"); },
           [](db::Connection& db) { return TMSG::Liquidacao_MSG(db, "3101", "'04'", "2013"); },
           [](db::Connection& db) { return TMSG::EstornoLiquidacao_MSG(db, "3101", "'04'", "2013"); },
           [](db::Connection& db) { return TMSG::Pagamento_MSG(db, "3101", "'04'", "2013"); }})
    EXPECT_EQ(run(check, false), std::vector<Message>{});
}

}  // namespace
}  // namespace quirana
