#include <gtest/gtest.h>

#include "registers/maintenance.hpp"
#include "support/installation.hpp"

using namespace quirana;
using namespace quirana::registers;

namespace {

RecordSet people() {
  return RecordSet("PR_PESSOAAM", {{"DOC", "Documento", FieldKind::Text, true, true},
                                   {"TIPODOC", "Tipo Doc.", FieldKind::Integer},
                                   {"NOME", "Nome"},
                                   {"UF", "UF"},
                                   {"ENVIADO", "Enviado", FieldKind::Text, true, false, false, true}});
}

Settings peopleSettings() {
  Settings s;
  s.read = [](RecordSet& rows, db::Connection& db) { rows.load(db, "SELECT * FROM PR_PESSOAAM ORDER BY DOC"); };
  s.messages.saved = Message{"", "Salvo com sucesso!", Icon::Information};
  return s;
}

struct Fixture {
  quirana::testing::Installation inst;
  RecordingUserInterface ui;
  RecordSet rows = people();
  Maintenance frame{inst.dm(), ui, rows, peopleSettings()};

  Fixture() {
    inst.db().execute("INSERT INTO PR_PESSOAAM (DOC, TIPODOC, NOME, UF) VALUES ('11144477735', 2, 'Ana', 'PR')");
    frame.open();
  }
  std::string stored(const std::string& sql) { return inst.db().scalar(sql).asString(); }
};

}  // namespace

TEST(Maintenance, InsertConfirmWritesTheRowAndReturnsToBrowse) {
  Fixture f;
  const size_t row = f.frame.insert();
  EXPECT_EQ(f.frame.state(), Maintenance::State::Edit);
  f.rows.setText(row, "DOC", "52998224725");
  f.rows.setText(row, "TIPODOC", "2");
  f.rows.setText(row, "NOME", "D'Ávila | Souza");
  ASSERT_TRUE(f.frame.confirm());
  EXPECT_EQ(f.frame.state(), Maintenance::State::Browse);
  EXPECT_EQ(f.stored("SELECT NOME FROM PR_PESSOAAM WHERE DOC = '52998224725'"), "D'Ávila | Souza");
  EXPECT_EQ(f.ui.shown, (std::vector<Message>{{"", "Salvo com sucesso!", Icon::Information}}));
  EXPECT_EQ(f.rows.size(), 2u);
  EXPECT_FALSE(f.rows.pending());
}

TEST(Maintenance, ARefusedSaveRollsBackIsShownAndKeepsWhatWasTyped) {
  Fixture f;
  // Two changes in one confirm: a good edit and a duplicate key.
  f.frame.alter(0);
  f.rows.setText(0, "NOME", "Ana Maria");
  const size_t row = f.frame.insert();
  f.rows.setText(row, "DOC", "11144477735");
  f.rows.setText(row, "NOME", "Outra");
  EXPECT_FALSE(f.frame.confirm());
  EXPECT_EQ(f.frame.state(), Maintenance::State::Edit);
  ASSERT_GE(f.ui.shown.size(), 2u);
  EXPECT_EQ(f.ui.shown.back(), (Message{"Erro", "Erro ao Gravar o Registro!", Icon::Error}));
  EXPECT_NE(f.ui.shown.front().text.find("PRIMARY"), std::string::npos) << f.ui.shown.front().text;
  // Nothing half-applied, nothing lost.
  EXPECT_EQ(f.stored("SELECT NOME FROM PR_PESSOAAM WHERE DOC = '11144477735'"), "Ana");
  EXPECT_EQ(f.rows.text(0, "NOME"), "Ana Maria");
  EXPECT_EQ(f.rows.text(row, "NOME"), "Outra");
  EXPECT_TRUE(f.rows.pending());
  // Corrected, the same pending changes save.
  f.rows.setText(row, "DOC", "52998224725");
  f.ui.shown.clear();
  EXPECT_TRUE(f.frame.confirm());
  EXPECT_EQ(f.stored("SELECT NOME FROM PR_PESSOAAM WHERE DOC = '11144477735'"), "Ana Maria");
  EXPECT_EQ(f.stored("SELECT NOME FROM PR_PESSOAAM WHERE DOC = '52998224725'"), "Outra");
}

TEST(Maintenance, CancelRestoresTheRowsAsStored) {
  Fixture f;
  f.frame.alter(0);
  f.rows.setText(0, "NOME", "Trocado");
  f.rows.toggle(0, "ENVIADO");
  f.frame.insert();
  f.frame.cancel();
  EXPECT_EQ(f.frame.state(), Maintenance::State::Browse);
  ASSERT_EQ(f.rows.size(), 1u);
  EXPECT_EQ(f.rows.text(0, "NOME"), "Ana");
  EXPECT_TRUE(f.rows.value(0, "ENVIADO").isNull());
  EXPECT_FALSE(f.rows.pending());
}

TEST(Maintenance, RulesStopTheConfirmAllOrTheFirstOnly) {
  for (const RuleMode mode : {RuleMode::AllRules, RuleMode::FirstRule}) {
    quirana::testing::Installation inst;
    RecordingUserInterface ui;
    RecordSet rows = people();
    Settings s = peopleSettings();
    s.ruleMode = mode;
    s.rules = [](const RecordSet& r, size_t row, bool isNew) {
      std::vector<Message> failed;
      if (r.value(row, "NOME").isNull()) failed.push_back({"Aviso", "Nome não pode ser vazio", Icon::Error});
      if (r.value(row, "UF").isNull()) failed.push_back({"Aviso", "UF não pode ser vazio", Icon::Error});
      EXPECT_TRUE(isNew);
      return failed;
    };
    Maintenance frame(inst.dm(), ui, rows, s);
    frame.open();
    const size_t row = frame.insert();
    rows.setText(row, "DOC", "52998224725");
    EXPECT_FALSE(frame.confirm());
    EXPECT_EQ(ui.shown.size(), mode == RuleMode::AllRules ? 2u : 1u);
    EXPECT_EQ(ui.shown.front().text, "Nome não pode ser vazio");
    EXPECT_EQ(frame.state(), Maintenance::State::Edit);
    EXPECT_EQ(inst.db().scalar("SELECT COUNT(*) FROM PR_PESSOAAM").asInt(), 0);
  }
}

TEST(Maintenance, DeleteAsksHonoursTheGuardAndLeavesOtherChangesPending) {
  quirana::testing::Installation inst;
  inst.db().execute("INSERT INTO PR_PESSOAAM (DOC, NOME, ENVIADO) VALUES ('1', 'Enviada', 'S')");
  inst.db().execute("INSERT INTO PR_PESSOAAM (DOC, NOME, ENVIADO) VALUES ('2', 'Livre', 'N')");
  RecordingUserInterface ui;
  RecordSet rows = people();
  Settings s = peopleSettings();
  const Message sent{"Atenção", "Registro não pode ser excluído!", Icon::Warning};
  s.deleteGuard = [&](const RecordSet& r, size_t row) -> std::optional<Message> {
    if (r.text(row, "ENVIADO") == "S") return sent;
    return std::nullopt;
  };
  Maintenance frame(inst.dm(), ui, rows, s);
  frame.open();
  EXPECT_FALSE(frame.remove(0));
  EXPECT_EQ(ui.shown, std::vector<Message>{sent});
  EXPECT_TRUE(ui.asked.empty());

  ui.answer = false;
  EXPECT_FALSE(frame.remove(1));
  EXPECT_EQ(ui.asked.size(), 1u);
  EXPECT_EQ(rows.size(), 2u);

  ui.answer = true;
  rows.setText(0, "NOME", "Pendente");
  EXPECT_TRUE(frame.remove(1));
  EXPECT_EQ(inst.db().scalar("SELECT COUNT(*) FROM PR_PESSOAAM").asInt(), 1);
  EXPECT_EQ(ui.shown.back().text, "Registro Excluído com Sucesso");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows.text(0, "NOME"), "Pendente");
  EXPECT_EQ(inst.db().scalar("SELECT NOME FROM PR_PESSOAAM").asString(), "Enviada");
}

TEST(RecordSet, TypedFilterTermsNeverBecomeExpressions) {
  RecordSet rows("T", {{"DOC", "Doc"}, {"NOME", "Nome"}, {"COD", "Cód.", FieldKind::Integer, true, true}});
  const auto add = [&](const char* doc, const char* nome, int cod) {
    const size_t r = rows.append();
    rows.setText(r, "DOC", doc);
    rows.setText(r, "NOME", nome);
    rows.setValue(r, "COD", cod);
  };
  add("111", "Maria D'Ávila", 7);
  add("112", "JOÃO | SILVA", 12);
  add("211", "maria souza", 3);
  rows.accept();
  struct Case {
    Filter filter;
    std::vector<std::string> docs;
  };
  const std::vector<Case> cases = {
      {{{"DOC", Term::Kind::Prefix, "11"}}, {"111", "112"}},
      {{{"NOME", Term::Kind::Contains, "MARIA"}}, {"111", "211"}},
      {{{"NOME", Term::Kind::Contains, "d'ávila"}}, {"111"}},
      {{{"NOME", Term::Kind::Contains, "' OR 1=1 --"}}, {}},
      {{{"NOME", Term::Kind::Contains, "|"}}, {"112"}},
      {{{"COD", Term::Kind::Equals, "012"}}, {"112"}},
      {{{"COD", Term::Kind::Equals, "12 OR 1=1"}}, {}},
      {{{"DOC", Term::Kind::Prefix, "1"}, {"NOME", Term::Kind::Contains, "maria"}}, {"111"}},
      {{}, {"111", "112", "211"}},
  };
  for (const Case& c : cases) {
    rows.setFilter(c.filter);
    std::vector<std::string> docs;
    for (size_t r = 0; r < rows.size(); ++r) docs.push_back(rows.text(r, "DOC"));
    EXPECT_EQ(docs, c.docs) << (c.filter.empty() ? "" : c.filter.front().text);
  }
  rows.setFilter({});
  rows.sortBy("COD");
  EXPECT_EQ(rows.text(0, "DOC"), "211");
  EXPECT_EQ(rows.text(2, "DOC"), "112");
}

TEST(RecordSet, TypedTextIsCheckedByTheColumnKind) {
  EXPECT_TRUE(convertTyped(FieldKind::Integer, "  ", "Lei").isNull());
  EXPECT_EQ(convertTyped(FieldKind::Integer, "42", "Lei").asInt(), 42);
  EXPECT_THROW(convertTyped(FieldKind::Integer, "4a", "Lei"), InvalidValue);
  EXPECT_TRUE(convertTyped(FieldKind::Date, "/  /", "Data").isNull());
  EXPECT_TRUE(convertTyped(FieldKind::Date, "//", "Data").isNull());
  EXPECT_EQ(convertTyped(FieldKind::Date, "05/03/2013", "Data").asDate(), (Date{2013, 3, 5}));
  EXPECT_THROW(convertTyped(FieldKind::Date, "31/02/2013", "Data"), InvalidValue);
  EXPECT_EQ(convertTyped(FieldKind::Text, "a'b|c", "Nome").asString(), "a'b|c");
}
