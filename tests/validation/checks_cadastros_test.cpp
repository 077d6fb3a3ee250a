/*
 * Tests the per-row checks of the registers: people, laws and acts, expense authorisers and module
 * officers. Each case names the columns, gives one row and compares the messages the check logged
 * with the expected list. Each message is a line, a text and a place telling where to correct it,
 * and an empty list means the row passed. The pessoa and lei helpers fix the column order, so a
 * case only states the row and, for laws, the entity type handed to the check.
 */
#include "validation/checks_cadastros.hpp"

#include <gtest/gtest.h>

#include "support/check_messages.hpp"

namespace quirana {
namespace {

using Message = testing::CheckMessage;
using testing::checkMessages;

// Column order for every pessoa row; the values of each row vector must follow it.
const std::vector<std::string> kPessoa = {"DOC", "TIPODOC", "NOME", "ENDERECO", "CEP", "UF", "IBGE"};

std::vector<Message> pessoa(std::vector<db::Value> row) {
  return checkMessages(kPessoa, std::move(row), [](const db::Dataset& ds) { return TMSG::PessoaAM_MSG(ds); }, "PessoaAM");
}

TEST(ChecksCadastros, PessoaAM) {
  // Place prefix used when the document type is missing. It names the person and then the
  // document, and each case appends the number and a closing parenthesis.
  const std::string where = "MÓDULO RORUV - CADASTRO PESSOAAM\r (NOME: ANA\r CPF/CNPJ Nº: ";
  const db::Value null;
  // Starts true, so the assertion below shows that the check itself cleared it. A valid type 2 CPF
  // with every field filled reports nothing and returns false.
  bool answer = true;
  EXPECT_EQ(checkMessages(kPessoa, {"12345678909", 2, "ANA", "RUA A", "85900000", "PR", 4199999},
                     [](const db::Dataset& ds) { return TMSG::PessoaAM_MSG(ds); }, "PessoaAM", &answer),
            std::vector<Message>{});
  EXPECT_FALSE(answer);

  // An empty document ends the check; a blank one goes on.
  EXPECT_EQ(pessoa({"", 2, " ", null, null, null, null}),
            (std::vector<Message>{{2, "CPF/CNPJ não informado.", "MÓDULO RORUV - CADASTRO PESSOAAM\r (NOME:  )"}}));
  // With type 3 the blank document goes on to be judged as a CNPJ. Its invalid message follows,
  // quoting the blanks as the number.
  EXPECT_EQ(pessoa({"  ", 3, "ANA", "RUA A", "85900000", "PR", 4199999}),
            (std::vector<Message>{
                {2, "CPF/CNPJ não informado.", "MÓDULO RORUV - CADASTRO PESSOAAM\r (NOME: ANA)"},
                {2, "CNPJ Inválido.", "MÓDULO RORUV - CADASTRO PESSOAAM\r (CNPJ Nº:    NOME: ANA)"}}));

  // Ten digits, a wrong check digit, a CNPJ given as a CPF.
  for (const char* doc : {"1234567890", "12345678900", "11222333000181"})
    EXPECT_EQ(pessoa({doc, 2, "ANA", "RUA A", "85900000", "PR", 4199999}),
              (std::vector<Message>{{2, "CPF Inválido.",
                                     std::string("MÓDULO RORUV - CADASTRO PESSOAAM\r (CPF Nº: ") + doc + " NOME: ANA)"}}))
        << doc;
  // The same digits as the CNPJ accepted below, except for the last one, are refused under type 3.
  EXPECT_EQ(pessoa({"11222333000180", 3, "ANA", "RUA A", "85900000", "PR", 4199999}),
            (std::vector<Message>{
                {2, "CNPJ Inválido.", "MÓDULO RORUV - CADASTRO PESSOAAM\r (CNPJ Nº: 11222333000180 NOME: ANA)"}}));
  // A valid CNPJ with a blank name reports only the name. The place then shows the document
  // instead of the person.
  EXPECT_EQ(pessoa({"11222333000181", 3, " ", "RUA A", "85900000", "PR", 4199999}),
            (std::vector<Message>{
                {2, "Nome não informado.", "MÓDULO RORUV - CADASTRO PESSOAAM\r (CPF/CNPJ Nº: 11222333000181)"}}));

  // Without a type no document rule applies.
  EXPECT_EQ(pessoa({"12345678909", null, "ANA", " ", "  ", "", 419999}),
            (std::vector<Message>{{2, "Endereço não informado.", where + "12345678909)"},
                                  {2, "CEP não informado.", where + "12345678909)"},
                                  {2, "UF não informado.", where + "12345678909)"},
                                  {2, "IBGE não informado corretamente.", where + "12345678909)"},
                                  {2, "Tipo de Documento não informado.", where + "12345678909)"}}));
}

// Column order for law rows.
const std::vector<std::string> kLei = {"COD", "LEI", "ESCOPO", "DTLEI", "ANO_APLIC"};

// The entity type is passed as text, and the reference year is fixed at 2013 for every case.
std::vector<Message> lei(std::vector<db::Value> row, std::string tipo) {
  return checkMessages(
      kLei, std::move(row), [&](const db::Dataset& ds) { return TMSG::LeiAto_MSG(ds, tipo, 2013); }, "LeiAto");
}

TEST(ChecksCadastros, LeiAto) {
  const db::Value null;
  const Date date{2012, 3, 1};
  // Shared body of ERRO 692 and ERRO 694/695. Each case adds its own error prefix.
  const std::string plan =
      "Ano inicial de aplicação diferente do primeiro ano do plano para o respectivo quadriênio ";
  // Scopes 1, 2, 4 and 5 are reported for entity types 2 and 3. Entity type 1 with scope 4 passes.
  const std::string onlyExecutive = "ERRO 1487: O escopo da lei é 1,2,4 ou 5, portanto, aplica-se somente a prefeitura ";

  // The first year of the plan passes for the executive; another entity
  // may not have acts of these scopes.
  EXPECT_EQ(lei({7, "1530", 4, date, "2010"}, "1"), std::vector<Message>{});
  // The place follows the scope: scope 4 points to the miscellaneous laws register, and scope 2
  // below points to the PPA and LDO law register.
  EXPECT_EQ(lei({7, "1530", 4, date, "2010"}, "2"),
            (std::vector<Message>{
                {2, onlyExecutive, " MÓDULOS RORUV/PPA - CADASTRO DE LEIS DIVERSAS  (CÓDIGO Nº 7 LEI Nº 1530)"}}));
  EXPECT_EQ(lei({7, "1530", 2, date, "2011"}, "3"),
            (std::vector<Message>{
                {2, onlyExecutive, " MÓDULO PPA - CADASTRO DE LEI DO PPA E LDO  (CÓDIGO Nº 7 LEI Nº 1530)"}}));
  // A year that is no number is not the plan's first year.
  EXPECT_EQ(lei({7, "1530", 5, date, ""}, "1"),
            (std::vector<Message>{
                {2, "ERRO 694/695: " + plan, " MÓDULOS RORUV/PPA - CADASTRO DE LEIS DIVERSAS (CÓDIGO Nº 7 LEI Nº 1530)"}}));
  // With 2013 as reference, 2010 was accepted as the first year for scope 4, but 2009 is refused
  // for scope 1 with ERRO 692. The error number therefore differs between scope 1 and scope 5.
  EXPECT_EQ(lei({8, "1402", 1, date, "2009"}, "1"),
            (std::vector<Message>{{2, "ERRO 692: " + plan, " MÓDULO PPA - CADASTRO DE LEIS DO PPA (CÓDIGO Nº 8 LEI Nº 1402)"}}));
  // A law dated 2099 is later than today. Scope 99 has no place text, so only the code and the
  // number are shown.
  EXPECT_EQ(lei({9, "31", 99, Date{2099, 1, 1}, "2013"}, "1"),
            (std::vector<Message>{{2, "ERRO 691: A data da lei é maior que a data atual.", " (CÓDIGO Nº 9 LEI Nº 31)"}}));

  // Where to correct depends on the scope.
  const std::pair<int, std::string> places[] = {
      {11, " MÓDULO COMPRAS - CADASTRO DE COMISSÃO "},        {15, " MÓDULO COMPRAS - CADASTRO DE COMISSÃO "},
      {62, " MÓDULO CONTAS - CADASTRO DE AUTORIZADOR DE DESPESA "}, {3, " MÓDULO CONTAS - CADASTRO DE LEI DO ORÇAMENTO "},
      {21, " MÓDULO CONTAS - CADASTRO DE SUPLEMENTAÇÃO "},   {16, ""}};
  // A null number prints as nothing after LEI Nº, and the date message always comes before the
  // number message.
  for (const auto& [scope, place] : places)
    EXPECT_EQ(lei({3, null, scope, null, "2013"}, "1"),
              (std::vector<Message>{{2, "A data da lei não pode ser vazia.", place + " (CÓDIGO Nº 3 LEI Nº )"},
                                    {2, "O número da Lei não pode ser vazio.", place + " (CÓDIGO Nº 3 LEI Nº )"}}))
        << scope;
}

TEST(ChecksCadastros, AuthoriserAndResponsibleOfficer) {
  // CadastroSecretario requires only the start date: an empty CPF passes, and a null date is
  // reported with the CPF in the place.
  auto secretario = [](std::vector<db::Value> row) {
    return checkMessages({"DTINI", "CPF"}, std::move(row),
                    [](const db::Dataset& ds) { return TMSG::CadastroSecretario_MSG(ds); }, "CadastroSecretario");
  };
  EXPECT_EQ(secretario({Date{2013, 1, 2}, ""}), std::vector<Message>{});
  EXPECT_EQ(secretario({db::Value(), "98765432100"}),
            (std::vector<Message>{{2, "A de Início de Vínculo não pode ser vazia.",
                                   " MÓDULO CONTAS - CADASTRO DE AUTORIZADOR DE DESPESA (CPF Nº 98765432100)"}}));

  auto responsavel = [](std::vector<db::Value> row) {
    return checkMessages({"EMPRESA", "DTINI", "CPF"}, std::move(row),
                    [](const db::Dataset& ds) { return TMSG::ResponsavelModulo_MSG(ds); }, "ResponsavelModulo");
  };
  // ResponsavelModulo names only the entity in its place. Blanks in DTINI or CPF count as not
  // informed, while the text 2013 is accepted as a start date.
  const std::string where = "MÓDULO TCE-PR - CADASTRO DE ENTIDADES \r (ENTIDADE Nº 3)";
  EXPECT_EQ(responsavel({3, "2013", "12345678909"}), std::vector<Message>{});
  EXPECT_EQ(responsavel({3, "  ", "12345678909"}),
            (std::vector<Message>{{2, "Data de início de mandato do Contador não informada.", where}}));
  EXPECT_EQ(responsavel({3, "2013", " "}), (std::vector<Message>{{2, "CPF do Contador não informado.", where}}));
}

}  // namespace
}  // namespace quirana
