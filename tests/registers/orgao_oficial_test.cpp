#include <gtest/gtest.h>

#include <map>

#include "registers/orgao_oficial.hpp"
#include "support/installation.hpp"

using namespace quirana;
using namespace quirana::registers;

TEST(OrgaoOficial, TheFirstFailingRuleStopsAndTheDatabaseNumbersTheOrgan) {
  quirana::testing::Installation inst;
  auto& db = inst.db();
  db.execute("INSERT INTO DESFOR (CODIF, NOME) VALUES (7, 'Jornal D''Oeste')");
  db.execute("INSERT INTO PR_ORGAOOFICIAL (IDPESSOA, CODIGO, CODIF, TIPOORGAO) VALUES (3101, 1, 7, 4)");
  RecordingUserInterface ui;
  RecordSet rows("PR_ORGAOOFICIAL", orgaoOficialColumns());
  Maintenance frame(inst.dm(), ui, rows, orgaoOficialSettings(inst.dm()));
  frame.open();
  const std::string law = "Tipo de Órgão é diferente de \"4 - Veículo de Publicação Não Oficial\", portanto, \r é "
                          "necessário digitar ";
  struct Case {
    std::map<std::string, std::string> values;
    std::string message;  // empty: saved
  };
  const std::vector<Case> cases = {
      {{{"TIPOORGAO", "4"}}, "Entidade TCE não pode ser vazia."},
      {{{"IDPESSOA", "3101"}, {"CODIF", "7"}, {"TIPOORGAO", "4"}},
       "Já existe registro de Órgão Oficial para este Fornecedor."},
      {{{"IDPESSOA", "3101"}, {"TIPOORGAO", "1"}},
       "Tipo de Órgão é igual a \"1 - Empresa Contratada - Órgão Oficial\", portanto, \r é necessário informar a "
       "licitação"},
      {{{"IDPESSOA", "3101"}, {"TIPOORGAO", "2"}}, law + "o Número da Lei"},
      {{{"IDPESSOA", "3101"}, {"TIPOORGAO", "2"}, {"LEI", "12"}}, law + "o Ano da Lei"},
      {{{"IDPESSOA", "3101"}, {"TIPOORGAO", "3"}, {"LEI", "12"}, {"ANOLEI", "2009"}, {"DTLEI", "/  /"}},
       law + "a Data da Lei"},
      {{{"IDPESSOA", "3101"}, {"TIPOORGAO", "4"}, {"OBS", "Diário | D'Oeste"}}, ""},
      {{{"IDPESSOA", "3101"}, {"TIPOORGAO", "2"}, {"LEI", "12"}, {"ANOLEI", "2009"}, {"DTLEI", "02/03/2009"}}, ""},
  };
  for (const Case& c : cases) {
    frame.cancel();
    const size_t row = frame.insert();
    for (const auto& [column, text] : c.values) rows.setText(row, column, text);
    ui.shown.clear();
    EXPECT_EQ(frame.confirm(), c.message.empty()) << c.message;
    if (!c.message.empty()) {
      ASSERT_EQ(ui.shown.size(), 1u);
      EXPECT_EQ(ui.shown[0].text, c.message);
    } else {
      EXPECT_TRUE(ui.shown.empty());
    }
  }
  EXPECT_EQ(db.scalar("SELECT LIST(CODIGO, ',') FROM (SELECT CODIGO FROM PR_ORGAOOFICIAL ORDER BY CODIGO)").asString(),
            "1,2,3");
  EXPECT_EQ(db.scalar("SELECT OBS FROM PR_ORGAOOFICIAL WHERE CODIGO = 2").asString(), "Diário | D'Oeste");
  // Altering the organ of a supplier does not look for another.
  frame.alter(rows.find({"CODIGO"}, {"1"}));
  rows.setText(*frame.editing(), "OBS", "alterado");
  EXPECT_TRUE(frame.confirm());
}

TEST(OrgaoOficial, TheProcessIsLookedUpByTheTypedNumber) {
  quirana::testing::Installation inst;
  inst.db().execute("INSERT INTO CADLIC (NUMLIC, PROCLIC, COMP) VALUES (40, '12/2013', 3)");
  inst.db().execute("INSERT INTO CADLIC (NUMLIC, PROCLIC, COMP) VALUES (41, '13/2013', 1)");
  const ProcessoCheck closed = checkProcesso(inst.db(), "12/2013");
  EXPECT_EQ(closed.NUMLIC, 40);
  EXPECT_FALSE(closed.warning);
  const ProcessoCheck open = checkProcesso(inst.db(), "13/2013");
  EXPECT_EQ(open.NUMLIC, 41);
  EXPECT_EQ(open.warning->text, "Licitação Não Encerrada.");
  const ProcessoCheck missing = checkProcesso(inst.db(), "1' OR '1'='1");
  EXPECT_FALSE(missing.NUMLIC);
  EXPECT_EQ(missing.warning->text, "Licitação Não Existe.");
  EXPECT_FALSE(nomeFornecedor(inst.db(), "7 OR 1=1"));
}
