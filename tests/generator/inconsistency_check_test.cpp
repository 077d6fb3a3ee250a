#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "generator/inconsistency_check.hpp"
#include "support/installation.hpp"
#include "support/package_run.hpp"

namespace quirana {
namespace {

namespace fs = std::filesystem;
using generator::CheckRequest;
using generator::CheckResult;
using generator::InconsistencyCheck;
using testing::Installation;
using testing::LogMessage;
using testing::moduleLog;

const std::set<std::string> kAllModules = {"PLA", "CAD", "LIC", "PAT", "CON", "OBR", "TES"};

// Remembers the order of modules and checks; may cancel when a check starts.
class Recorder : public generator::CheckObserver {
 public:
  void moduleStarted(const generator::CheckerModule& m) override { started.push_back(std::string(m.code)); }
  void checkStarted(std::string_view name, size_t, size_t) override {
    checks.push_back(std::string(name));
    if (check && name == cancelAt) check->cancel();
  }
  void moduleEnded(const generator::ModuleVerdict& v) override {
    rows.push_back(v.row + (v.errors ? " | Erros Encontrados" : " | Sem Erros"));
  }
  std::vector<std::string> started, checks, rows;
  InconsistencyCheck* check = nullptr;
  std::string cancelAt;
};

fs::path logFile(Installation& inst, const std::string& code) {
  return fs::path(inst.dm().config().CaminhoDB("D")) / ("ERROLOG_" + code + ".XML");
}

// The folder tree below the installation: names, sizes and times.
std::set<std::string> snapshot(const fs::path& root) {
  std::set<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (e.path().filename().string().starts_with("ERROLOG_") || e.path().extension() == ".FDB") continue;
    out.insert(e.path().string() + "|" + (e.is_regular_file() ? std::to_string(e.file_size()) : "dir"));
  }
  return out;
}

// A fresh installation without the demo's rows: one executive entity and a
// few rows that each check of this test should find once.
class SmallFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& db = inst.db();
    db.execute("INSERT INTO CADCLI (MEXER, CLNT1) VALUES (2013, 'MUNICÍPIO DE TESTE')");
    db.execute("INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO, CODAUDESP) VALUES (1, 'PREFEITURA DE TESTE', 1, 3101)");
    // A budget unit without an expense authoriser.
    db.execute("INSERT INTO DESDIS (FICHA, EMPRESA, PODER, ORGAO, UNIDADE, CODLO, EXTRA) "
               "VALUES (1, 1, '01', '02', '003', '0102003', 'N')");
    // An agreement of March not numbered, without its sphere of government.
    db.execute("INSERT INTO CADCONV (CONVENIO, EMPRESA, DATA, ANO) VALUES ('7/2013', 1, '2013-03-10', 2013)");
  }
  Installation inst{false};
  RecordingUserInterface ui;
};

TEST_F(SmallFixture, EachModuleInItsOrderWithTheExactMessages) {
  Recorder recorder;
  InconsistencyCheck check(inst.dm(), ui, recorder);
  EXPECT_EQ(check.execute({.entidade = "001", .month = 3, .modules = kAllModules}), CheckResult::Inconsistent);
  EXPECT_EQ(recorder.started, (std::vector<std::string>{"PLA", "CAD", "LIC", "PAT", "CON", "OBR", "TES"}));
  EXPECT_EQ(recorder.checks,
            (std::vector<std::string>{"FonteReceita", "ProgramacaoFinanceira_MSG271", "ConsolidacaoLOA",
                                      "PrevisaoInicialReceita", "PrevisaoAtualizadaReceita", "PrevisaoInicialDespesa",
                                      "AlteracaoOrcamentaria", "ProgramacaoFinanceira", "MovimentoIndicador",
                                      "MovimentoPrograma", "MovimentoAcao", "MetasAnuaisLDO", "RenunciaReceitaLDO",
                                      "ExpansaoDespesaContinuada", "LeiAto", "CadastroSecretario",
                                      "VencedorLicitacao", "Bem", "Convenio", "Empenho", "Liquidacao",
                                      "EstornoLiquidacao", "Pagamento", "ResponsabilidadeTecnica", "ContaBancaria"}));
  EXPECT_EQ(recorder.rows, (std::vector<std::string>{
                               "Módulo Planejamento | Erros Encontrados", "Módulo Cadastro | Erros Encontrados",
                               "Módulo Licitação | Sem Erros", "Módulo Patrimônio | Sem Erros",
                               "Módulo Contábil | Erros Encontrados", "Módulo Obras | Sem Erros",
                               "Módulo Tesouraria | Sem Erros"}));
  EXPECT_EQ(moduleLog(inst, "CAD"),
            (std::vector<LogMessage>{
                {"LeiAto", 0,
                 "REGRAS 5389 e 5390: Ato de FIXAÇÃO/REFIXAÇÃO DOS SUBSÍDIOS DOS AGENTES POLÍTICOS não foi cadastrado.",
                 " MÓDULO TCE PR/PPA - CADASTRO DE LEIS DIVERSAS."},
                {"LeiAto", 0,
                 "REGRA 5113: O Ato que tratou da Programação Financeira e do Cronograma de Desembolso não foi "
                 "cadastrada.",
                 " MÓDULO TCE PR/PPA - CADASTRO DE LEIS DIVERSAS."},
                {"LeiAto", 0, "REGRA 5114: Ato do escopo \"Comissão de Recebimento de Bens\" não foi cadastrado.",
                 " MÓDULO TCE PR/PPA - CADASTRO DE LEIS DIVERSAS."},
                {"CadastroSecretario", 1,
                 "REGRA 5117: O Poder: 01 Órgão: 02 Unidade: 003 não possui Autorizador de Despesa informado.",
                 " MÓDULO CONTAS - CADASTRO DE AUTORIZADOR DE DESPESA POR UNIDADE."}}));
  EXPECT_EQ(moduleLog(inst, "CON"),
            (std::vector<LogMessage>{
                {"Convenio", 1, "Atualização de código sequencial para o arquivo não foi realizado. ",
                 "Execute o procedimento de atualização de sequência de códigos para o mês '03'.\rMÓDULO TCE PR - "
                 "ATU. SEQUÊNCIAS - CONVÊNIOS"},
                {"Convenio", 1,
                 "Tipo de Esfera não informado ou não existe na tabela padrão TipoEsferaGoverno do TCE. ",
                 "MÓDULO CONTAS - CADASTRO DE CONVÊNIO (CONVÊNIO Nº 7/2013)"}}));
  const std::vector<LogMessage> pla = moduleLog(inst, "PLA");
  ASSERT_FALSE(pla.empty());
  EXPECT_EQ(pla.front(), (LogMessage{"ProgramacaoFinanceira", 0,
                                     "ERRO 271: Não foi criado a lei diversa de Instrumento de Programação Financeira.",
                                     "MÓDULO PPA - CADASTRO DE LEIS DIVERSAS - CRIAR A LEI DIVERSA UTILIZANDO O "
                                     "ESCOPO = \"Instrumento de Programação Financeira\""}));
  EXPECT_TRUE(moduleLog(inst, "TES").empty());
  EXPECT_EQ(ui.shown, (std::vector<Message>{{"Atenção",
                                             "Inconsistências encontradas!\rVerifique o relatório de Log de erros.",
                                             Icon::Error}}));
  // The checker saves only the modules it offers.
  for (const char* code : {"CTR", "INT", "FOL", "TRB"}) EXPECT_FALSE(fs::exists(logFile(inst, code))) << code;
}

TEST_F(SmallFixture, AMonthWithoutFaultsGivesNone) {
  auto& db = inst.db();
  db.execute("DELETE FROM DESDIS");
  db.execute("UPDATE CADCONV SET TIPOESFERA = 'F', SEQ_ORDCRO = 1");
  Recorder recorder;
  InconsistencyCheck check(inst.dm(), ui, recorder);
  EXPECT_EQ(check.execute({.entidade = "1", .month = 3, .modules = {"CAD", "CON", "TES", "OBR", "PAT", "LIC"}}),
            CheckResult::Inconsistent);  // the laws of the year are not registered
  EXPECT_TRUE(moduleLog(inst, "CON").empty());
  db.execute("INSERT INTO PR_LEIATO (CODIGO, ESCOPO_COD, EXCLUIDO_SIMAM) VALUES (1, 59, 'N')");
  db.execute("INSERT INTO PR_LEIATO (CODIGO, ESCOPO_COD, EXCLUIDO_SIMAM) VALUES (2, 7, 'N')");
  db.execute("INSERT INTO PR_LEIATO (CODIGO, ESCOPO_COD, EXCLUIDO_SIMAM) VALUES (3, 16, 'N')");
  RecordingUserInterface again;
  InconsistencyCheck second(inst.dm(), again, recorder);
  EXPECT_EQ(second.execute({.entidade = "1", .month = 3, .modules = {"CAD", "CON", "TES", "OBR", "PAT", "LIC"}}),
            CheckResult::Clean);
  for (const char* code : {"CAD", "CON", "TES", "OBR", "PAT", "LIC"}) {
    EXPECT_TRUE(fs::exists(logFile(inst, code))) << code;
    EXPECT_TRUE(moduleLog(inst, code).empty()) << code;
  }
  EXPECT_EQ(again.shown, (std::vector<Message>{{"Atenção", "Verificação concluída sem erros.", Icon::Information}}));
}

// A cancel takes effect before the next check: the module in progress adds
// no row and keeps its earlier file; those before it keep theirs.
TEST_F(SmallFixture, CancelStopsBetweenChecksAndSavesNothingHalfDone) {
  fs::create_directories(inst.dm().config().CaminhoDB("D"));
  ErrorLog earlier;
  earlier.Log("Empenho", "de antes", "", 1);
  for (const char* code : {"CON", "OBR"}) earlier.save(logFile(inst, code));
  Recorder recorder;
  InconsistencyCheck check(inst.dm(), ui, recorder);
  recorder.check = &check;
  recorder.cancelAt = "Empenho";
  EXPECT_EQ(check.execute({.entidade = "1", .month = 3, .modules = kAllModules}), CheckResult::Cancelled);
  EXPECT_EQ(recorder.checks.back(), "Empenho");  // the check under way ends; none starts after it
  EXPECT_EQ(recorder.rows.size(), 4u);           // PLA, CAD, LIC, PAT
  for (const char* code : {"CON", "OBR"}) {
    ErrorLog kept;
    kept.load(logFile(inst, code));
    EXPECT_EQ(kept.entries(), earlier.entries()) << code;
  }
  EXPECT_FALSE(fs::exists(logFile(inst, "TES")));
  EXPECT_FALSE(moduleLog(inst, "CAD").empty());
  EXPECT_EQ(ui.shown,
            (std::vector<Message>{{"Atenção", "Análise cancelada pelo usuário!", Icon::Information},
                                  {"Atenção", "Inconsistências encontradas!\rVerifique o relatório de Log de erros.",
                                   Icon::Error}}));
}

TEST_F(SmallFixture, OpeningOfTheYearAndRefusals) {
  Recorder recorder;
  InconsistencyCheck check(inst.dm(), ui, recorder);
  check.execute({.entidade = "1", .month = 0, .modules = {"PLA", "CAD", "CON"}});
  // At the opening no registration check runs and an empty log is saved.
  EXPECT_EQ(recorder.checks,
            (std::vector<std::string>{"FonteReceita", "MovimentoIndicador", "MovimentoPrograma", "MovimentoAcao",
                                      "MovimentoAcaoAno", "MedidaEsperadaObjetivoMilenio", "ProgramaXIndicador",
                                      "MovimentoContabilMensal"}));
  EXPECT_EQ(recorder.rows[1], "Módulo Cadastro | Sem Erros");
  EXPECT_TRUE(fs::exists(logFile(inst, "CAD")));
  EXPECT_TRUE(moduleLog(inst, "CAD").empty());

  // An entity of another type skips the plan's movements.
  inst.db().execute("UPDATE TABEMPRESA SET TIPO = 2");
  Recorder other;
  InconsistencyCheck second(inst.dm(), ui, other);
  second.execute({.entidade = "1", .month = 0, .modules = {"PLA"}});
  EXPECT_EQ(other.checks, (std::vector<std::string>{"FonteReceita"}));

  // Nothing ticked: no file and no error.
  fs::remove_all(inst.dm().config().CaminhoDB("D") + std::string("ERROLOG_PLA.XML"));
  RecordingUserInterface none;
  InconsistencyCheck third(inst.dm(), none, other);
  EXPECT_EQ(third.execute({.entidade = "1", .month = 3, .modules = {}}), CheckResult::Clean);
  EXPECT_FALSE(fs::exists(logFile(inst, "PLA")));
  EXPECT_EQ(none.shown.back().text, "Verificação concluída sem erros.");

  for (const auto& [entidade, text] :
       {std::pair{"", "Selecione uma Entidade."},
        {"9", "Entidade não possui Código do Órgão do TCE cadastrado no sistema"}}) {
    RecordingUserInterface refused;
    InconsistencyCheck refusing(inst.dm(), refused, other);
    EXPECT_EQ(refusing.execute({.entidade = entidade, .month = 3, .modules = kAllModules}), CheckResult::NotStarted);
    ASSERT_EQ(refused.shown.size(), 1u);
    EXPECT_EQ(refused.shown[0].text, text);
  }
}

// On the demo's March: no package file written, no row marked sent, and
// where the monthly run calls the same checks its logs say the same.
TEST(InconsistencyCheckDemo, WritesNoPackageMarksNothingAndAgreesWithTheGenerator) {
  Installation inst(true);
  auto marks = [&] {
    return inst.db().scalar("SELECT COUNT(*) FROM PR_LEIATO WHERE ENVIADO_TCE = 'S'").asInt();
  };
  const int64_t marksBefore = marks();
  const auto before = snapshot(inst.folder());
  RecordingUserInterface ui;
  Recorder recorder;
  InconsistencyCheck check(inst.dm(), ui, recorder);
  EXPECT_EQ(check.execute({.entidade = "001", .month = 3, .modules = kAllModules}), CheckResult::Inconsistent);
  EXPECT_EQ(snapshot(inst.folder()), before);
  EXPECT_EQ(marks(), marksBefore);

  std::map<std::string, std::vector<LogMessage>> checker;
  for (const char* code : {"LIC", "OBR", "TES"}) checker[code] = moduleLog(inst, code);
  EXPECT_FALSE(checker["OBR"].empty());
  EXPECT_FALSE(checker["TES"].empty());

  testing::runPackage(inst, {.month = 3, .files = {"VencedorLicitacao", "ResponsabilidadeTecnica", "ContaBancaria"}});
  for (const auto& [code, own] : checker) {
    std::set<std::string> files;
    for (const LogMessage& m : own) files.insert(m.ARQUIVO);
    std::vector<LogMessage> generated;
    for (const LogMessage& m : moduleLog(inst, code))
      if (files.count(m.ARQUIVO)) generated.push_back(m);
    EXPECT_EQ(own, generated) << code;
  }
}

}  // namespace
}  // namespace quirana
