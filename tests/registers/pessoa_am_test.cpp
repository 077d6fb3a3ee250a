#include <gtest/gtest.h>

#include <map>

#include "registers/pessoa_am.hpp"
#include "support/installation.hpp"

using namespace quirana;
using namespace quirana::registers;

namespace {

struct People {
  quirana::testing::Installation inst;
  RecordingUserInterface ui;
  RecordSet rows{"PR_PESSOAAM", pessoaAMColumns()};
  Maintenance frame{inst.dm(), ui, rows, pessoaAMSettings(inst.dm())};
  People() {
    inst.db().execute("INSERT INTO CADCLI (MEXER, ENDERE, CEP, EST, CIDADE_IBGE) "
                      "VALUES (2013, 'Praça Central, 1', '85800-000', 'PR', 4104808)");
    inst.db().execute("INSERT INTO PR_PESSOAAM (TIPODOC, DOC, NOME, ENDERECO, UF, CEP, IBGE) "
                      "VALUES (2, '11144477735', 'Ana', 'Rua A', 'PR', '85800000', 4104808)");
    frame.open();
  }
  std::vector<std::string> texts() const {
    std::vector<std::string> t;
    for (const Message& m : ui.shown) t.push_back(m.text);
    return t;
  }
};

void fill(RecordSet& rows, size_t row, const std::map<std::string, std::string>& values) {
  for (const auto& [column, text] : values) rows.setText(row, column, text);
}

const std::map<std::string, std::string> kGood = {{"TIPODOC", "2"},     {"DOC", "52998224725"}, {"NOME", "Zé D'Ávila | Filho"},
                                                  {"ENDERECO", "Rua B"}, {"UF", "PR"},           {"CEP", "85800000"},
                                                  {"IBGE", "4104808"}};

}  // namespace

TEST(PessoaAM, ConfirmRefusesBadInputWithTheRegisterMessages) {
  struct Case {
    std::map<std::string, std::string> change;
    std::vector<std::string> messages;
  };
  const std::vector<Case> cases = {
      {{{"DOC", "52998224724"}}, {"CPF inválido: confira os dígitos do documento."}},
      {{{"TIPODOC", "3"}, {"DOC", "11222333000180"}}, {"CNPJ inválido: confira os dígitos do documento."}},
      {{{"DOC", "529.982.247-25"}}, {"O documento deve conter apenas números."}},
      {{{"DOC", "11144477735"}}, {"Tipo de documento e Nº de documento já existe na base de dados!"}},
      {{{"NOME", ""}, {"CEP", " "}, {"IBGE", ""}},
       {"Nome não pode ser vazio", "CEP não pode ser vazio", "IBGE não pode ser vazio"}},
      {{{"TIPODOC", ""}, {"DOC", ""}, {"ENDERECO", ""}, {"UF", ""}},
       {"Tipo de documento não pode ser vazio", "Documento não pode ser vazio", "Endereço não pode ser vazio",
        "UF não pode ser vazio"}},
  };
  People p;
  for (const Case& c : cases) {
    p.frame.cancel();
    const size_t row = p.frame.insert();
    fill(p.rows, row, kGood);
    fill(p.rows, row, c.change);
    p.ui.shown.clear();
    EXPECT_FALSE(p.frame.confirm());
    EXPECT_EQ(p.texts(), c.messages);
    for (const Message& m : p.ui.shown) EXPECT_EQ(m.caption, "Aviso");
  }
  p.frame.cancel();
  const size_t row = p.frame.insert();
  fill(p.rows, row, kGood);
  p.ui.shown.clear();
  ASSERT_TRUE(p.frame.confirm());
  EXPECT_EQ(p.texts(), std::vector<std::string>{"Salvo com sucesso!"});
  EXPECT_EQ(p.inst.db().scalar("SELECT NOME FROM PR_PESSOAAM WHERE DOC = '52998224725'").asString(),
            "Zé D'Ávila | Filho");
}

TEST(PessoaAM, APersonSentIsNotDeleted) {
  People p;
  p.inst.db().execute("INSERT INTO PR_PESSOAAM (DOC, ENVIADO, DTENVIO) VALUES ('1', 'N', '2013-02-01')");
  p.inst.db().execute("INSERT INTO PR_PESSOAAM (DOC, ENVIADO) VALUES ('2', 'N')");
  p.frame.cancel();
  EXPECT_FALSE(p.frame.remove(p.rows.find({"DOC"}, {"1"})));
  EXPECT_EQ(p.ui.shown.back().caption, "Atenção");
  EXPECT_TRUE(p.frame.remove(p.rows.find({"DOC"}, {"2"})));
  EXPECT_EQ(p.ui.asked.back().caption, "Estornar");
  EXPECT_EQ(p.inst.db().scalar("SELECT COUNT(*) FROM PR_PESSOAAM").asInt(), 2);
}

TEST(PessoaAM, EveryOriginLoadsOnAnEmptyProduct) {
  quirana::testing::Installation inst;
  for (const ImportOrigin& origin : importOrigins()) {
    RecordSet staging("", stagingColumns());
    Duplicates duplicates;
    EXPECT_NO_THROW(loadOrigin(inst.db(), origin, staging, duplicates)) << origin.caption;
    EXPECT_TRUE(staging.empty()) << origin.caption;
  }
  EXPECT_EQ(importOrigins().size(), 9u);
}

TEST(PessoaAM, SuppliersAreAnalysedMarkedAndImportedOnce) {
  People p;
  auto& db = p.inst.db();
  db.execute("INSERT INTO TABEMPRESA (EMPRESA, NOME, CODIF) VALUES (1, 'Prefeitura', 10)");
  const auto supplier = [&](int codif, int codtip, const char* doc, const char* nome, const db::Value& ender) {
    db.execute("INSERT INTO DESFOR (CODIF, CODTIP, INSMF, NOME, ENDER, CEP, UF, CODCIDADE) "
               "VALUES (?, ?, ?, ?, ?, '85800-000', 'PR', 4104808)",
               {codif, codtip, doc, nome, ender});
  };
  supplier(10, 1, "76.543.210/0001-01", "Prefeitura", "Rua 1");     // an entity
  supplier(11, 2, "999.999.999-99", "Sem documento", "Rua 2");      // never offered
  supplier(12, 2, "529.982.247-25", "Sócio", "Rua 3");              // a partner
  supplier(13, 1, "11.222.333/0001-81", "Gráfica D'Oeste", "Av. 4");  // offered
  supplier(14, 2, "123.456.789-00", "Inválido", db::Value());           // invalid and blank: 'I'
  supplier(15, 2, "111.444.777-35", "Ana já importada", "Rua 6");   // already in the register
  supplier(16, 1, "11.222.333/0001-81", "Gráfica Filial", "Av. 7");  // the same document again
  db.execute("INSERT INTO DESFOR_SOCIOS (CODIF, CODIF_SOCIO) VALUES (13, 12)");

  RecordSet staging("", stagingColumns());
  Duplicates duplicates;
  loadOrigin(db, importOrigins().front(), staging, duplicates);
  std::map<std::string, std::string> marks;
  for (size_t r = 0; r < staging.size(); ++r)
    marks[staging.text(r, "NOME")] = staging.text(r, "PROBLEMA") + "/" + staging.text(r, "IMPORTADO");
  EXPECT_EQ(marks, (std::map<std::string, std::string>{{"Gráfica D'Oeste", "/"},
                                                        {"Gráfica Filial", "D/"},
                                                        {"Inválido", "I/"},
                                                        {"Ana já importada", "/S"}}));
  EXPECT_EQ(duplicates, (Duplicates{{"3", "11222333000181"}}));

  markAllForImport(staging, duplicates, true);
  std::vector<std::string> marked;
  for (size_t r = 0; r < staging.size(); ++r)
    if (staging.text(r, "IMPORTAR") == "S") marked.push_back(staging.text(r, "NOME"));
  EXPECT_EQ(marked, std::vector<std::string>{"Inválido"});
  const size_t imported = *staging.find({"NOME"}, {"Ana já importada"});
  EXPECT_TRUE(importRefusal(staging, imported));
  // Both copies of a document marked by hand: it is added once.
  staging.toggle(*staging.find({"NOME"}, {"Gráfica D'Oeste"}), "IMPORTAR");
  staging.toggle(*staging.find({"NOME"}, {"Gráfica Filial"}), "IMPORTAR");
  EXPECT_EQ(stageImport(staging, "DE", p.rows), 2u);
  ASSERT_TRUE(p.frame.confirm());
  EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM PR_PESSOAAM").asInt(), 3);
  EXPECT_EQ(db.scalar("SELECT NOME || '/' || CEP || '/' || FOLHA_INCORP || '/' || TIPODOC FROM PR_PESSOAAM "
                      "WHERE DOC = '11222333000181'")
                .asString(),
            "Gráfica D'Oeste/85800000/N/3");

  markAllForImport(staging, duplicates, false);
  for (size_t r = 0; r < staging.size(); ++r)
    if (staging.text(r, "IMPORTADO") != "S") EXPECT_EQ(staging.text(r, "IMPORTAR"), "N");
}

TEST(PessoaAM, PayrollPeopleComeWithoutAddressAndMarkedAsPayroll) {
  People p;
  p.inst.db().execute("INSERT INTO DESPES_SERVPUB (DOC, NOME) VALUES ('529.982.247-25', 'Servidor')");
  const ImportOrigin& payroll = importOrigins().back();
  ASSERT_EQ(payroll.code, "FE");
  RecordSet staging("", stagingColumns());
  Duplicates duplicates;
  loadOrigin(p.inst.db(), payroll, staging, duplicates);
  ASSERT_EQ(staging.size(), 1u);
  EXPECT_EQ(staging.text(0, "PROBLEMA"), "B");
  staging.toggle(0, "IMPORTAR");
  stageImport(staging, payroll.code, p.rows);
  ASSERT_TRUE(p.frame.confirm());
  EXPECT_EQ(p.inst.db().scalar("SELECT FOLHA_INCORP || '/' || COALESCE(UF, '') FROM PR_PESSOAAM WHERE DOC = '52998224725'")
                .asString(),
            "S/");
}
