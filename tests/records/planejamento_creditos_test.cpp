// The budget, additional credit, correlation and appraisal files of the
// Planejamento module, on the demo municipality's data of these files.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/package_run.hpp"
#include "validation/checks_creditos.hpp"

namespace quirana {
namespace {

// Reads the whole file in binary mode, so the "\r\n" endings of the expected files come through
// unchanged. A file that cannot be opened yields an empty string rather than an error.
std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The municipality's entities and the laws the files look up, then the demo
// rows of these files.
void loadWorld(testing::Installation& inst) {
  auto& db = inst.db();
  db.execute("INSERT INTO CADCLI (MEXER, CLNT1) VALUES (2013, 'MUNICÍPIO DE VILA QUIRANA')");
  db.execute("INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO, CODAUDESP, ADM) VALUES (1, 'PREFEITURA', 1, 3101, 'D')");
  db.execute("INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO, CODAUDESP, ADM) VALUES (2, 'CÂMARA', 2, 3102, 'D')");
  // Each tuple fills the PR_LEIATO columns in the order given in the INSERT below. For example,
  // the third law has scope 'LOA' and initial year 2013, which matches the 2013 year set in
  // CADCLI.
  const char* laws[] = {
      "(1, 1, 'PPA_CADASTRO', 'N', '1520', 1, 17, 'PPA', '2010')",
      "(2, 2, 'PPA_CADASTRO', 'N', '1689', 1, 2, 'LDO', '2013')",
      "(3, 1, 'PARAMORC', 'N', '1702', 1, 3, 'LOA', '2013')",
  };
  for (const char* law : laws)
    db.execute(std::string("INSERT INTO PR_LEIATO (CODIGO, QORN_CODIGO, TB, EXCLUIDO_SIMAM, QORN_LEIATO, TIPO_COD, "
                           "ESCOPO_COD, ESCOPO, ANOINICIAL) VALUES ") +
               law);
  // The demo rows are loaded last, after the entities and laws they are read alongside. The path
  // climbs three folders up from the test data folder to reach the schema's demo script.
  db.executeScript(readFile(std::filesystem::path(QUIRANA_TEST_DATA) / ".." / ".." / ".." / "schema" / "demo" /
                            "qorn2013_creditos.sql"));
}

// Reads the Planejamento log that the run saved as XML in the "D" data folder. The tests therefore
// check what the run persisted, not a log kept in memory.
std::vector<ErrorLogEntry> planningLog(testing::Installation& inst) {
  ErrorLog log;
  log.load(std::filesystem::path(inst.dm().config().CaminhoDB("D")) / "ERROLOG_PLA.XML");
  return log.entries();
}

// Keeps only the four fields the assertions compare. The defaulted == lets EXPECT_EQ compare whole
// vectors, and PrintTo below makes a failing comparison print each entry readably.
struct Message {
  std::string ARQUIVO;
  int LINHA;
  std::string DESCRICAO, RESOLVER;
  bool operator==(const Message&) const = default;
};

// Copies the entries in log order, so every comparison against a vector also checks the order of
// the messages.
std::vector<Message> messages(const std::vector<ErrorLogEntry>& entries) {
  std::vector<Message> r;
  for (const auto& e : entries) r.push_back({e.ARQUIVO, e.LINHA, e.DESCRICAO, e.RESOLVER});
  return r;
}

void PrintTo(const Message& m, std::ostream* os) {
  *os << m.ARQUIVO << " " << m.LINHA << " [" << m.DESCRICAO << "] [" << m.RESOLVER << "]";
}

// One Installation is shared by every test of the suite: it is built and loaded once before the
// first test and deleted after the last. Rows a test adds and the log a run saves are seen by the
// tests after it, which is why the ledger test deletes its rows before returning.
class PlanejamentoCreditos : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    inst_ = new testing::Installation(false);
    loadWorld(*inst_);
  }
  static void TearDownTestSuite() {
    delete inst_;
    inst_ = nullptr;
  }
  static testing::Installation* inst_;
};
testing::Installation* PlanejamentoCreditos::inst_ = nullptr;

// Names are without extension. They serve both as the selection passed to runPackage and as the
// expected-file names that expectMonth looks up.
const std::vector<std::string> kFiles = {"PrevisaoInicialDespesa",
                                         "AtualizacaoPrevisaoDespesa",
                                         "AlteracaoOrcamentaria",
                                         "AtoAlteracaoOrcamentaria",
                                         "LeiCreditoAdicional",
                                         "AutorizacaoCreditoAdicional",
                                         "ExclusaoCreditoAdicional",
                                         "AcaoXAcao2012",
                                         "CorrelacaoAcao",
                                         "CancelamentoCorrelacaoAcao",
                                         "AcaoNaoCorrelacionada",
                                         "CorrelacaoAcaoAno",
                                         "CancelamentoCorrelacaoAcaoAno",
                                         "AcaoAnoNaoCorrelacionada",
                                         "AvaliacaoAcaoAno",
                                         "AvaliacaoIndicadorAno",
                                         "AvaliacaoIndicadorXObjetivoMilenio",
                                         "AvaliacaoObjetivoMilenio",
                                         "ProjecaoReceita",
                                         "RevisaoPrevisaoInicialDespesa",
                                         "RevisaoAlteracaoOrcamentaria"};

// Every file of a month against its expected bytes; a file that is not in
// the expected folder must be empty.
void expectMonth(const testing::PackageRun& run, const std::string& folder) {
  // For "03", the expected file of PrevisaoInicialDespesa is
  // data/planejamento_creditos/03/PrevisaoInicialDespesa.txt. The failure message names the folder
  // and file that differ.
  for (const auto& f : kFiles) {
    const auto path = std::filesystem::path(QUIRANA_TEST_DATA) / "planejamento_creditos" / folder / (f + ".txt");
    const std::string want = std::filesystem::exists(path) ? readFile(path) : std::string();
    EXPECT_EQ(run.file(f + ".txt"), want) << folder << "/" << f;
  }
}

TEST_F(PlanejamentoCreditos, MarchPackageAndItsFaults) {
  auto run = testing::runPackage(*inst_, {.entidade = "001", .month = 3, .files = kFiles});
  // ASSERT stops the test here, because the file comparisons below only make sense once the run
  // has finished with its expected outcome.
  ASSERT_EQ(run->result, generator::RunResult::WithErrors);
  expectMonth(*run, "03");
  // The opening-only file is not created outside the opening package.
  EXPECT_FALSE(std::filesystem::exists(run->folder / "AcaoXAcao2012.txt"));
  // These four files close with the Errors picture because each of them has a message in the log
  // compared below.
  for (const char* f :
       {"PrevisaoInicialDespesa", "AlteracaoOrcamentaria", "AtoAlteracaoOrcamentaria", "LeiCreditoAdicional"})
    EXPECT_EQ(run->observer.closedRow(std::string(f) + ".txt")->picture, generator::FilePicture::Errors) << f;
  EXPECT_EQ(run->observer.closedRow("CorrelacaoAcao.txt")->picture, generator::FilePicture::Success);

  const std::string decreeScreen = "MÓDULO CONTAS - CADASTRO DE SUPLEMENTAÇÃO (DECRETO Nº 903)";
  // The log must match exactly, in order and in count, so a new message from any of the twenty-one
  // files fails this test. The same decree 903 is cited by the act (error 249) and by the law
  // (error 244).
  const std::vector<Message> want = {
      {"AlteracaoOrcamentaria", 3, "CAMPO CONTROLE DE LIMITE DE CREDITO ADICIONAL NÃO PODE SER VAZIO",
       "MÓDULO CONTAS - SUPLEMENTAÇÃO \r (DECRETO Nº 901)"},
      {"AtoAlteracaoOrcamentaria", 5,
       "ERRO 249: Tipo do Recurso de Crédito Adicional não existe.\rTabela padrão TCE TipoRecursoCreditoAdicional",
       decreeScreen},
      {"PrevisaoInicialDespesa", 1, "CAMPO VINCODIGO (CÓDIGO FONTE DE RECURSO) NÃO PODE SER VAZIO",
       "MÓDULO CONTAS - CADASTRO DE FICHAS DE DESPESA \r (CÓDIGO ÓRGÃO/UNIDADE: 02001 CATEGORIA TCE Nº "
       "3.3.90.39.00.00 e Funcional Nº 041220002"
       "2901)"},
      {"LeiCreditoAdicional", 3,
       "ERRO 244: Tipo do Recurso de Crédito Adicional não existe.\rTabela padrão TCE TipoRecursoCreditoAdicional",
       decreeScreen},
  };
  EXPECT_EQ(messages(planningLog(*inst_)), want);
}

TEST_F(PlanejamentoCreditos, JanuaryOpeningPackage) {
  // Abertura marks the opening package, the only run in which the opening-only file AcaoXAcao2012
  // is written. Its expected files are taken from folder "01".
  auto run = testing::runPackage(*inst_, {.entidade = "001", .month = 1, .files = kFiles, .Abertura = true});
  ASSERT_EQ(run->result, generator::RunResult::WithErrors);
  expectMonth(*run, "01");
}

TEST_F(PlanejamentoCreditos, DecemberAppraisal) {
  auto run = testing::runPackage(*inst_, {.entidade = "001", .month = 12, .files = kFiles});
  ASSERT_EQ(run->result, generator::RunResult::WithErrors);
  expectMonth(*run, "12");
}

// A budget alteration file stops at a cancel like every other file: the
// rows after it are not written and the file is listed as cancelled.
TEST_F(PlanejamentoCreditos, AlterationsStopAtACancel) {
  // Cancels the run once progress reports the first row done. The run pointer can only be set
  // after MonthlyRun is built, since that constructor takes the observer. It must be set before
  // execute, or the first progress call would dereference null.
  struct CancelAfterFirstRow : testing::RecordingObserver {
    generator::MonthlyRun* run = nullptr;
    void fileProgress(size_t done, size_t) override {
      if (done == 1) run->cancel();
    }
  } observer;
  RecordingUserInterface ui;
  generator::RunRequest request;
  request.entidade = "001";
  request.month = 3;
  // A separate folder keeps this run's partial output apart from the package runs' output in the
  // shared installation.
  request.pasta = inst_->folder() / "cancelado";
  std::filesystem::create_directory(request.pasta);
  // Every writer gets an explicit entry, and only AlteracaoOrcamentaria is selected, so it is the
  // only file the run starts.
  for (const auto& [name, writer] : records::writerTable()) request.selection[name] = name == "AlteracaoOrcamentaria";
  generator::MonthlyRun monthly(inst_->dm(), ui, observer, records::writerTable());
  observer.run = &monthly;
  EXPECT_EQ(monthly.execute(request), generator::RunResult::Cancelled);
  const generator::FileRow* row = observer.closedRow("AlteracaoOrcamentaria.txt");
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->picture, generator::FilePicture::Cancelled);
  // The cancelled output stays under the ".parcial" name and holds exactly the one row written
  // before the cancel, ending in "\r\n".
  EXPECT_EQ(readFile(request.pasta / "AlteracaoOrcamentaria.txt.parcial"),
            "3101|901|1|1|1|02|001|04|122|0002|2901|2013|3|3|90|30|00|00|2013|000||01|0000000002000.00||\r\n");
}

// The ledger comparison of the month's additional credits: equal totals say
// nothing, one cent of difference says both amounts.
TEST_F(PlanejamentoCreditos, AdditionalCreditsAgainstTheLedger) {
  // Account 5.2.2.1.2.01 nets 18.600,00 − 100,00 = 18.500,00, equal to the decrees' total, so no
  // message. Account 5.2.2.1.2.02 has 7.999,99 against 8.000,00 of special credits, giving the
  // single message below.
  auto& db = inst_->db();
  // March's decrees of the executive: 18.500,00 of credits, 8.000,00 of them special.
  db.execute(
      "INSERT INTO CONDIA_TCE (SEQUENCIA, UG, BALCO, DATAE, DEBIT, CREDI, IE) "
      "VALUES (9001, 1, '522120100000', '2013-03-31', 18600.00, 100.00, 2)");
  db.execute(
      "INSERT INTO CONDIA_TCE (SEQUENCIA, UG, BALCO, DATAE, DEBIT, CREDI, IE) "
      "VALUES (9002, 1, '522120200000', '2013-03-31', 7999.99, 0, 2)");
  // Opening entries are not credits of the month.
  db.execute(
      "INSERT INTO CONDIA_TCE (SEQUENCIA, UG, BALCO, DATAE, DEBIT, CREDI, IE) "
      "VALUES (9003, 1, '522120300000', '2013-03-31', 50.00, 0, 1)");
  // Records every call as text. The expected "…|3;+++closed" reads as: opened once with 3 steps,
  // advanced three times, then closed.
  struct RecordingWait : WaitIndicator {
    void open(const std::string& title, const std::string& notice, int steps) override {
      seen += title + "|" + notice + "|" + std::to_string(steps) + ";";
    }
    void advance() override { seen += "+"; }
    void close() override { seen += "closed"; }
    std::string seen;
  } wait;
  ErrorLog log;
  TMSG::LogTarget target(log);
  // The month goes in with its quotes, "'03'", and appears that way in the message ("Mês: '03'").
  // The result is true when a message was logged.
  EXPECT_TRUE(TMSG::AlteracaoOrcamentaria_MSG(db, "3101", "'03'", "2013", &wait));
  EXPECT_EQ(wait.seen, "Aguarde: Verificando Inconsistências.|Alteração Orçamentária.|3;+++closed");
  const std::vector<Message> want = {
      {"AlteracaoOrcamentaria", 1,
       "REGRA 5161: O total acumulado dos Créditos Adicionais Especiais\r com o valor 8.000,00 é diferente \r do "
       "total de (Débitos - Créditos) da conta 5.2.2.1.2.02 (CRÉDITO ADICIONAL ESPECIAL) \r com o valor 7.999,99 "
       "contabilizado no módulo Diário.\r Mês: '03'",
       " 1 - Verifique os valores informados de Débito e Crédito para a conta iniciada com 5.2.2.1.2.02 \r do "
       "módulo Diário Razão.\r 2 - Verifique os valores de Suplementação no Módulo Contas. "}};
  EXPECT_EQ(messages(log.entries()), want);
  // The chamber has neither credits nor ledger lines.
  EXPECT_FALSE(TMSG::AlteracaoOrcamentaria_MSG(db, "3102", "'03'", "2013"));
  // EXPECT does not abort, so this cleanup runs even when a check above fails. That keeps these
  // ledger rows from reaching later tests on the shared installation.
  db.execute("DELETE FROM CONDIA_TCE WHERE SEQUENCIA IN (9001, 9002, 9003)");
}

// A one-row dataset for decree 77, positioned by first() on that row, which the checks read. The
// decree number reappears in each message's resolver.
db::Dataset creditRow(const std::string& TIPORECURSO, const std::string& TIPOCREDITO) {
  db::Dataset cds({"DECRETO", "TIPORECURSO", "TIPOCREDITO"});
  cds.appendRow({db::Value(77), db::Value(TIPORECURSO), db::Value(TIPOCREDITO)});
  cds.first();
  return cds;
}

TEST(CreditTypeChecks, ResourceAndCreditTypes) {
  const std::string r249 =
      "ERRO 249: Tipo do Recurso de Crédito Adicional não existe.\rTabela padrão TCE TipoRecursoCreditoAdicional";
  const std::string r1469 =
      "ERRO 1469: O Tipo de Crédito Adicional é 3,4 ou 5, portanto, o Tipo do Recurso do Crédito Adicional não pode "
      "ser <> 1\rTabela padrão TCE TipoRecursoCreditoAdicional";
  const std::string r248 =
      "ERRO 248: Tipo de Crédito Adicional não existe na tabela padrão do TCE\rTabela padrão TCE "
      "TipoRecursoCreditoAdicional";
  struct Case {
    std::string TIPORECURSO, TIPOCREDITO;
    std::vector<std::string> messages;
  };
  // Resource type 6 is unknown (249). Credit types 3 to 5 demand resource 1, so 2/4 gives 1469.
  // Credit type 7 is unknown (248). Empty values give 249 and 248 but not 1469, since an empty
  // credit type is not 3 to 5. For 0/3, 249 comes before 1469.
  const std::vector<Case> cases = {
      {"9", "1", {}},     {"6", "1", {r249}},     {"2", "4", {r1469}},       {"1", "4", {}},
      {"1", "7", {r248}}, {"", "", {r249, r248}}, {"0", "3", {r249, r1469}},
  };
  const std::string resolver = "MÓDULO CONTAS - CADASTRO DE SUPLEMENTAÇÃO (DECRETO Nº 77)";
  for (const Case& c : cases) {
    ErrorLog log;
    TMSG::LogTarget target(log);
    const db::Dataset cds = creditRow(c.TIPORECURSO, c.TIPOCREDITO);
    // The check's return value must equal whether it logged any message.
    EXPECT_EQ(TMSG::AtoAlteracaoOrcamentaria_MSG(cds), !c.messages.empty()) << c.TIPORECURSO << "/" << c.TIPOCREDITO;
    std::vector<Message> want;
    for (const auto& m : c.messages) want.push_back({"AtoAlteracaoOrcamentaria", 1, m, resolver});
    EXPECT_EQ(messages(log.entries()), want) << c.TIPORECURSO << "/" << c.TIPOCREDITO;
  }
  // The law of additional credit has the same rules under its own numbers.
  ErrorLog log;
  TMSG::LogTarget target(log);
  EXPECT_TRUE(TMSG::LeiCreditoAdicional_MSG(creditRow("0", "3")));
  const std::vector<Message> want = {
      {"LeiCreditoAdicional", 1,
       "ERRO 244: Tipo do Recurso de Crédito Adicional não existe.\rTabela padrão TCE TipoRecursoCreditoAdicional",
       resolver},
      {"LeiCreditoAdicional", 1,
       "ERRO 1468: O Tipo de Crédito Adicional é 3,4 ou 5, portanto, o Tipo do Recurso do Crédito Adicional não pode "
       "ser <> 1\rTabela padrão TCE TipoRecursoCreditoAdicional",
       resolver}};
  EXPECT_EQ(messages(log.entries()), want);
}

TEST(CreditTypeChecks, ExclusionRules) {
  // The two acts share the initial year 2012, against the work year 2013. The first has scope code
  // 3 and scope "3". The second has scope code 21 and scope "DECRETO".
  db::Dataset CdsLeiAto({"CODIGO", "ESCOPO_COD", "TB", "EXCLUIDO_SIMAM", "ESCOPO", "ANOINICIAL"});
  CdsLeiAto.appendRow(
      {db::Value(1), db::Value(3), db::Value("CADDECRETO"), db::Value("N"), db::Value("3"), db::Value("2012")});
  CdsLeiAto.appendRow(
      {db::Value(2), db::Value(21), db::Value("CADDECRETO"), db::Value("N"), db::Value("DECRETO"), db::Value("2012")});
  const std::string r235 = "ERRO 235: O Tipo de Crédito Adicional 2 (Especial) não é válido para esta tabela ";
  const std::string r231 =
      "ERRO 231: A combinação entre o Escopo e o Crédito Adicional \rnão segue padrão definido na tabela "
      "TipoCreditoAdicionalXEscopo).";
  const std::string r237 =
      "ERRO 237: A entidade não é consórcio, portanto, a lei não pode \restar vinculado na tabela (LeiAto) com "
      "Escopo diferente de 2-LDO ou 3-LOA e Ano Inicial diferente do ano de trabalho. ";
  auto screen = [](const std::string& decree) {
    return "MÓDULO CONTAS - CADASTRO DE SUPLEMENTAÇÃO \r (DECRETO Nº " + decree + ")";
  };
  struct Case {
    std::string TIPOCREDITO, TIPOEXCLU, DECRETO;
    std::vector<Message> want;
  };
  // Decree "3" passes even though its act's year is 2012: with the LOA scope, error 237 does not
  // apply. Decree "21" has both a year that differs and the DECRETO scope, so it gets 237 after
  // 231. The 236 message carries its own resolver, naming the invalid type 13.
  const std::vector<Case> cases = {
      // No act for the decree: the rules of the act are not reached.
      {"2",
       "13",
       "77",
       {{"ExclusaoCreditoAdicional", 1, r235, screen("77")},
        {"ExclusaoCreditoAdicional", 1, "ERRO 236: O Tipo de Exclusão não existe na tabela padrão do TCE.",
         "MÓDULO CONTAS - CADASTRO DE SUPLEMENTAÇÃO \r (DECRETO Nº 77 CONTÉM O TIPO INVÁLIDO 13)"}}},
      // Credit 1 with scope 3 is a pair of the court's table; scope "3" is the LOA.
      {"1", "12", "3", {}},
      {"3",
       "5",
       "21",
       {{"ExclusaoCreditoAdicional", 1, r231, screen("21")}, {"ExclusaoCreditoAdicional", 1, r237, screen("21")}}},
  };
  for (const Case& c : cases) {
    db::Dataset cds({"TIPOCREDITO", "TIPOEXCLU", "DECRETO"});
    cds.appendRow({db::Value(c.TIPOCREDITO), db::Value(c.TIPOEXCLU), db::Value(c.DECRETO)});
    cds.first();
    ErrorLog log;
    TMSG::LogTarget target(log);
    // The work year "2013" is the one the acts' initial year 2012 is compared against in rule 237.
    EXPECT_EQ(TMSG::ExclusaoCreditoAdicional_MSG(cds, CdsLeiAto, "2013"), !c.want.empty()) << c.DECRETO;
    EXPECT_EQ(messages(log.entries()), c.want) << c.DECRETO;
  }
}

}  // namespace
}  // namespace quirana
