/*
 * Generates packages of the plan module from a test installation and checks the results: each
 * produced file byte for byte against expected data, the picture each file closes with, the error
 * log saved by the run, and which projects end up marked as sent. Each whole-package test builds
 * its database first, calls runPackage one or more times on the same installation, and reads the
 * effects back from the run object and the database. Runs on one installation share its state, so
 * a later run sees the marks an earlier one left. The fixture below instead calls the individual
 * checks directly, against one installation created once for the whole suite and filled by
 * SetUpTestSuite. Checks see a record either through SQL over that database or through an
 * in-memory Dataset whose current row they read.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

#include "config/config.hpp"
#include "common/data_packet.hpp"
#include "database/schema.hpp"
#include "support/package_run.hpp"
#include "validation/checks_ppa.hpp"

namespace quirana {
namespace {

using generator::FilePicture;
using generator::RunResult;
using testing::Installation;
using testing::runPackage;

const std::filesystem::path kData = std::filesystem::path(QUIRANA_TEST_DATA) / "planejamento_ppa";

// In the order of the module run.
const std::vector<std::string> kFiles = {"ProjetoAtividade",
                                         "CorrelacaoAcaoXProjetoAtividade",
                                         "Programa",
                                         "MovimentoPrograma",
                                         "Indicador",
                                         "MovimentoIndicador",
                                         "MedidaEsperadaIndicador",
                                         "ProgramaXIndicador",
                                         "CancelamentoProgramaXIndicador",
                                         "Acao",
                                         "MovimentoAcao",
                                         "IndicadorXObjetivoMilenio",
                                         "MedidaEsperadaObjetivoMilenio",
                                         "AcaoXPrograma",
                                         "CancelamentoAcaoXPrograma",
                                         "AcaoAno",
                                         "MovimentoAcaoAno",
                                         "CancelamentoCorrelacaoAcaoXProjetoAtividade"};

// Binary mode keeps the "\r\n" line ends unchanged, which the byte-for-byte comparison with the
// produced files depends on.
std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The demo municipality with its plans and nothing of the other modules.
void loadDemoPlan(Installation& inst) {
  // The base demo script runs first and the plan script is loaded on top of it; the other tests
  // run only the base script and insert their own plan rows.
  inst.db().executeScript(schemaFile("demo/qorn2013.sql"));
  inst.db().executeScript(schemaFile("demo/qorn2013_ppa.sql"));
}

using Message = std::tuple<std::string, int, std::string, std::string>;  // ARQUIVO, LINHA, DESCRICAO, RESOLVER

// Reads back the error log the last run saved in the "D" folder and turns its entries into tuples
// in log order, so a whole vector comparison checks both the content and the order of the
// messages.
std::vector<Message> savedMessages(Installation& inst) {
  ErrorLog log;
  // The file name is matched without regard to case.
  log.load(findFileNoCase(inst.dm().config().CaminhoDB("D"), "ERROLOG_PLA.XML"));
  std::vector<Message> out;
  // The tuple order ARQUIVO, LINHA, DESCRICAO, RESOLVER matches the Message alias, so expected
  // messages are written in that order.
  for (const auto& e : log.entries()) out.emplace_back(e.ARQUIVO, e.LINHA, e.DESCRICAO, e.RESOLVER);
  return out;
}

// The previous year's indicators as the register keeps them.
void writePreviousYearIndicators(Installation& inst, const std::string& fileName) {
  // Each of the 16 field definitions gives name, type and size, and each row must carry exactly 16
  // values in the same order; std::nullopt leaves a value null.
  DataPacket p;
  p.fields = {{"EntidadeTCE", "string", 7},     {"Programa", "string", 4},        {"CodigoIndicador", "string", 4},
              {"Descricao", "string", 250},     {"DataBase", "dateTime", 0},      {"TipoMovimento", "i4", 0},
              {"DataMovimento", "date", 0},     {"TipoIndicador", "i4", 0},       {"NaturezaIndicador", "string", 1},
              {"TipoPublicoAlvo", "string", 3}, {"UnidadeMedida", "i4", 0},       {"MedidaInicial", "r8", 0},
              {"MedidaEsperada", "r8", 0},      {"CtrlLeiAtoMovimento", "i4", 0}, {"NotaExplicativa", "string", 250},
              {"Objet_Milenio", "i4", 0}};
  // Stored out of base-date order.
  p.rows = {{"3101", "0020", "7", "ÍNDICE DE LEITURA NO 5º ANO", "20110630T00:00:00000", "1", "20120102", "1", "E", "5",
             "9", "61.5", "80", std::nullopt, std::nullopt, "2"},
            {"3101", "0002", "8", "ATENDIMENTOS NO PROTOCOLO GERAL", "20091231T00:00:00000", "2", "20120510", "999",
             "O", "1", "7", "1200", "1500.25", "7", "META REVISTA EM 2012", "8"}};
  // The two tests pass the same name with different case; both runs pick the file up, as the
  // outputs of each test show.
  saveDataPacket(p, inst.dm().config().CaminhoDB("D") / std::filesystem::path(fileName));
}

// A set, so the comparison ignores the order the query returns and collapses any repeated project
// code.
std::set<std::string> sentProjects(Installation& inst) {
  const db::Dataset q = inst.db().query("SELECT PROJATIV FROM TABPROJATIV WHERE ENVIADO_TCE = 'S'");
  std::set<std::string> out;
  for (size_t r = 0; r < q.size(); ++r) out.insert(q.at(r, "PROJATIV").asString());
  return out;
}

// One package run with its expectations; month picks the expected-file suffix and Abertura is
// passed straight to runPackage.
struct PackageCase {
  int month;
  bool Abertura;
  std::set<std::string> withErrors;  // every other file with lines is a success
  // The exact log after the run, in order; an empty vector demands an empty log.
  std::vector<Message> messages;
};

// The demo's opening package of January (with the previous year's
// indicators) and its March package, every file of the plan, byte for byte.
TEST(PlanejamentoPpa, DemoOpeningPackageAndMarch) {
  // Both packages run on this one installation, January first, so March sees what January left
  // behind.
  Installation inst;
  loadDemoPlan(inst);
  // Placed in the "D" folder before either run; only the January case, with Abertura set, is
  // expected to use it.
  writePreviousYearIndicators(inst, "indicadorexercicioanterior.XML");

  // Ends with a space so that the program number appended by each message follows it directly.
  const std::string fecharPrograma =
      "Informe a meta para o programa.\rMÓDULO PPA - CADASTRO DE METAS/PROGRAMAS DO PPA ";
  const std::string milenio =
      "Informe o objetivo do milênio para o indicador do PPA.\rMÓDULO PPA - CADASTRO DE "
      "METAS/PROGRAMAS DO PPA";
  // The REGRA 5025 message for millennium goal n; these messages carry LINHA 0 since they belong
  // to no record.
  const auto goal = [&](int n) {
    return Message{
        "MedidaEsperadaObjetivoMilenio", 0,
        "REGRA 5025: Objetivo do milênio Nº " + std::to_string(n) + " não foi cadastrado na Meta/Indicador do PPA",
        milenio};
  };
  // January expects four files with errors and eleven messages; March expects only
  // MovimentoAcaoAno with a single ERRO 71.
  const std::vector<PackageCase> cases = {
      {1,
       true,
       {"ProgramaXIndicador", "IndicadorXObjetivoMilenio", "MedidaEsperadaObjetivoMilenio", "MovimentoAcaoAno"},
       {{"ProgramaXIndicador", 3,
         "REGRA 5015: Programa da Lei do Plano Plurianual - PPA é Finalístico e não possui Meta informada. ",
         fecharPrograma + "(PROGRAMA Nº 0050)"},
        {"IndicadorXObjetivoMilenio", 3,
         "ERRO 47: O código do Objetivo do Milênio não existe na Tabela padrão TCE ObjetivoMilenio",
         "MÓDULO PPA - CADASTRO DE PROGRAMAS E METAS DO PPA \r(OBJETIVO DO MILÊNIO Nº 9 INFORMADO PARA A META "
         "(INDICADOR) Nº )4"},
        goal(1),
        goal(3),
        goal(4),
        goal(5),
        goal(6),
        goal(8),
        {"MedidaEsperadaObjetivoMilenio", 3,
         "ERRO 49: O código do Objetivo do Milênio não existe na Tabela padrão TCE ObjetivoMilenio",
         "MÓDULO PPA - CADASTRO DE PROGRAMAS E METAS DO PPA \r(OBJETIVO DO MILÊNIO Nº 9)"},
        {"MedidaEsperadaObjetivoMilenio", 3,
         "ERRO 50: Tipo de unidade de medida não informado ou não existe na tabela padrão do TCE UnidadeMedida. ",
         "MÓDULO PPA - CADASTRO DE UNIDADE DE MEDIDA (CÓDIGO TIPO MEDIDA Nº )"},
        {"MovimentoAcaoAno", 1,
         "REGRA 5031: A soma de todas as ações do PPA de 4.550.000,00 é diferente do total de (Débitos - Créditos) "
         "0,00 contabilizados no módulo Diário para a conta 5.1.1 - PPA-APROVADO.",
         "1 - Verifique os valores informados para as ações do PPA e os valores informados de Débito e Crédito para "
         "as contas 5.1.1 do módulo Diário Razão.\r2 - Execute a atualização de sequência para a opção Movimento "
         "Acão no Módulo TCE PR. \rMÓDULO PPA - CADASTRO DE AÇÕES/PROGRAMAS DO PPA E MÓDULO DIÁRIO RAZÃO."}}},
      // A normal month: only the branches of the plan change dated in March,
      // no previous-year lines, and the projects already went in January.
      {3,
       false,
       {"MovimentoAcaoAno"},
       {{"MovimentoAcaoAno", 2, "ERRO 71: Não foi informado a justificativa na lei do programa. ",
         "CADASTRO DE LEI DO PPA/LDO (CÓDIGO LEI Nº 6, AÇÃO Nº 2)"}}},
  };

  // The cases run in vector order; reversing them would change what the March run finds already
  // marked.
  for (const PackageCase& c : cases) {
    SCOPED_TRACE("month " + std::to_string(c.month));
    // Designated initializers, so the fields omitted from the options keep their defaults.
    const auto run = runPackage(inst, {.month = c.month, .files = kFiles, .Abertura = c.Abertura});
    // Both packages finish WithErrors even though most of their files succeed.
    EXPECT_EQ(run->result, RunResult::WithErrors);
    // Only months 1 and 3 occur in the cases, so any other month falls to the March suffix.
    const std::string suffix = c.month == 1 ? "-01.txt" : "-03.txt";
    for (const std::string& file : kFiles) {
      SCOPED_TRACE(file);
      const std::filesystem::path expectedFile = kData / (file + suffix);
      // A missing expected file means the produced file must be empty, not absent from the check.
      const std::string expected = std::filesystem::exists(expectedFile) ? readFile(expectedFile) : "";
      EXPECT_EQ(run->file(file + ".txt"), expected);
      // A closed row must exist for every file of the package, including files that produced no
      // lines.
      const generator::FileRow* row = run->observer.closedRow(file + ".txt");
      ASSERT_NE(row, nullptr);
      // Errors if the case lists the file, otherwise NoRecords for an empty expected file and
      // Success for one with content; for example in March, Programa gets NoRecords when there is
      // no "Programa-03.txt".
      EXPECT_EQ(row->picture, c.withErrors.count(file) ? FilePicture::Errors
                              : expected.empty()       ? FilePicture::NoRecords
                                                       : FilePicture::Success);
    }
    // Read after each run; the March case expects only its own ERRO 71, so the saved log holds the
    // latest run's messages and not January's as well.
    EXPECT_EQ(savedMessages(inst), c.messages);
    // The same four projects after both runs: March marks none beyond those of January.
    EXPECT_EQ(sentProjects(inst), (std::set<std::string>{"1030", "1031", "1040", "2040"}));
  }
}

// Plans that do not cover the financial year, a movement sent again in a
// later month, and projects with and without budget allocation.
TEST(PlanejamentoPpa, YearsOutsideThePlanResentMovementsAndProjects) {
  // Only the base demo script, so every plan row below is the whole plan the package sees.
  Installation inst;
  inst.db().executeScript(schemaFile("demo/qorn2013.sql"));
  // Laws 1 (2014-2017) and 2 (2009-2012) do not cover 2013, law 3 (2010-2013) does; the February
  // movement of action 2 and the December one of action 1, which has ENVIOTCE '01', test the month
  // selection, and the program movement belongs to entity 3102.
  inst.db().executeScript(
      "INSERT INTO PPA_CADASTRO (CODLEI, MODULO, ANOINI, ANOFIM) VALUES (1, 'PPA', 2014, 2017);\n"
      "INSERT INTO PPA_CADASTRO (CODLEI, MODULO, ANOINI, ANOFIM) VALUES (2, 'PPA', 2009, 2012);\n"
      "INSERT INTO PPA_CADASTRO (CODLEI, MODULO, ANOINI, ANOFIM) VALUES (3, 'PPA', 2010, 2013);\n"
      "INSERT INTO CADUNIMEDIDA (SIGLA, TCEMT_COD) VALUES ('UN', '7');\n"
      "INSERT INTO PPA_PROGRAMA (CODPROG, CODLEI, PROGRAMA) VALUES (2, 1, '0002');\n"
      "INSERT INTO PPA_METAS (CODMETA, CODLEI, CODPROG, OBJET_MILENIO, UNIDADE, ANO1, ANO2, ANO3, ANO4) "
      "VALUES (1, 3, 2, '1', 'UN', 20, 30, 40, 50);\n"
      "INSERT INTO PPA_METAS (CODMETA, CODLEI, CODPROG, OBJET_MILENIO, UNIDADE, ANO1, ANO2, ANO3, ANO4) "
      "VALUES (2, 1, 2, '3', 'UN', 10, 20, 30, 40);\n"
      "INSERT INTO PPA_ACOES (CODACAO, CODPROG, CODLEI, EMPRESA, PROJATIV, ORGAO, UNIDADE, FUNCAO, SUBFUNCAO, "
      "META1, META2, META3, META4, ANO1, ANO2, ANO3, ANO4) "
      "VALUES (1, 2, 1, 1, '2001', '02', '001', '04', '122', 1, 2, 3, 4, 100, 200, 300, 400);\n"
      "INSERT INTO PPA_ACOES (CODACAO, CODPROG, CODLEI, EMPRESA, PROJATIV, ORGAO, UNIDADE, FUNCAO, SUBFUNCAO, "
      "META1, META2, META3, META4, ANO1, ANO2, ANO3, ANO4) "
      "VALUES (2, 2, 2, 1, '2002', '02', '001', '04', '123', 1, 2, 3, 4, 100, 200, 300, 400);\n"
      "INSERT INTO PR_MOVIMENTOACAO (IDPESSOA, CODACAO, CODLEI, TABELA, SEQ_ORDCRO, TIPOMOV, DTMOV, ENVIOTCE) "
      "VALUES (3101, 1, 1, 'PPA_CADASTRO', 2, '1', '2013-01-02', NULL);\n"
      "INSERT INTO PR_MOVIMENTOACAO (IDPESSOA, CODACAO, CODLEI, TABELA, SEQ_ORDCRO, TIPOMOV, DTMOV, ENVIOTCE) "
      "VALUES (3101, 2, 2, 'PPA_CADASTRO', 1, '1', '2013-01-02', NULL);\n"
      "INSERT INTO PR_MOVIMENTOACAO (IDPESSOA, CODACAO, CODLEI, TABELA, SEQ_ORDCRO, TIPOMOV, DTMOV, ENVIOTCE) "
      "VALUES (3101, 1, 1, 'PPA_CADASTRO', 9, '1', '2012-12-20', '01');\n"
      "INSERT INTO PR_MOVIMENTOACAO (IDPESSOA, CODACAO, CODLEI, TABELA, SEQ_ORDCRO, TIPOMOV, DTMOV, ENVIOTCE) "
      "VALUES (3101, 2, 2, 'PPA_CADASTRO', 3, '1', '2013-02-10', NULL);\n"
      "INSERT INTO PR_MOVIMENTOPROGRAMA (IDPESSOA, PROGRAMA, CODLEI, TABELA, TIPOMOV, DTMOV, FINALISTICO) "
      "VALUES (3102, '0002', 1, 'PPA_CADASTRO', '1', '2013-01-02', 'N');\n"
      // Project 2001 has its budget allocation, 2002 went before; 2003 is only in the plan.
      "INSERT INTO DESDIS (FICHA, ORGAO, UNIDADE, FUNCAO, SUBFUNCAO, PROGRAMA, PROJATIV) "
      "VALUES (1, '02', '001', '04', '122', '0002', '2001');\n"
      "INSERT INTO DESDIS (FICHA, ORGAO, UNIDADE, FUNCAO, SUBFUNCAO, PROGRAMA, PROJATIV) "
      "VALUES (2, '02', '001', '04', '123', '0002', '2002');\n"
      "INSERT INTO TABPROJATIV (PROJATIV, NOME, ENVIADO_TCE) VALUES ('2001', 'COM DOTACAO', NULL);\n"
      "INSERT INTO TABPROJATIV (PROJATIV, NOME, ENVIADO_TCE) VALUES ('2002', 'JA ENVIADO', 'S');\n"
      "INSERT INTO TABPROJATIV (PROJATIV, NOME, ENVIADO_TCE) VALUES ('2003', 'SO NO PLANO', 'N');\n"
      "INSERT INTO PPA_ACOES (CODACAO, CODPROG, CODLEI, EMPRESA, PROJATIV, ORGAO, UNIDADE, FUNCAO, SUBFUNCAO) "
      "VALUES (3, 2, 3, 1, '2003', '02', '001', '04', '122');\n");

  // A January package without Abertura, limited to five files.
  const auto run = runPackage(inst, {.month = 1,
                                     .files = {"ProjetoAtividade", "MovimentoPrograma", "MovimentoAcao",
                                               "MedidaEsperadaObjetivoMilenio", "MovimentoAcaoAno"}});
  // Unlike the demo packages, this one finishes Success.
  EXPECT_EQ(run->result, RunResult::Success);
  // 2001 is listed for its allocation in DESDIS, 2003 though its ENVIADO_TCE is 'N' and it has no
  // allocation; 2002, already 'S', is left out.
  EXPECT_EQ(run->file("ProjetoAtividade.txt"), "3101|2001|2013|COM DOTACAO|\r\n3101|2003|2013|SO NO PLANO|\r\n");
  // The run marks 2001 and 2003 as sent, joining 2002.
  EXPECT_EQ(sentProjects(inst), (std::set<std::string>{"2001", "2002", "2003"}));
  // January's package generated again carries the projects it marked; the
  // next month's does not.
  EXPECT_EQ(runPackage(inst, {.month = 1, .files = {"ProjetoAtividade"}})->file("ProjetoAtividade.txt"),
            "3101|2001|2013|COM DOTACAO|\r\n3101|2003|2013|SO NO PLANO|\r\n");
  // February lists nothing, since every project is already marked.
  EXPECT_EQ(runPackage(inst, {.month = 2, .files = {"ProjetoAtividade"}})->file("ProjetoAtividade.txt"), "");
  // Another entity's movement.
  EXPECT_EQ(run->file("MovimentoPrograma.txt"), "");
  // Dated in January, or marked in January to be sent again.
  EXPECT_EQ(run->file("MovimentoAcao.txt"),
            "3101|0001|1|01|2013-01-02|1|3101|00|000|2013|00|00|0|0||||||||\r\n"
            "3101|0002|2|01|2013-01-02|1|3101|00|000|2013|00|00|0|0||||||||\r\n"
            "3101|0001|1|01|2012-12-20|1|3101|00|000|2013|00|00|0|0||||||||\r\n");
  // A plan after the year (2014) or ended before it (2009-2012) gives 0,
  // in the order of the sequence.
  EXPECT_EQ(run->file("MovimentoAcaoAno.txt"),
            "3101|0002|2|2013|01|2013-01-02|1|00000000000.00|0000000000000.00|||\r\n"
            "3101|0001|1|2013|01|2013-01-02|1|00000000000.00|0000000000000.00|||\r\n");
  // The goal of the plan 2014-2017 has no measure for 2013: an empty field,
  // not the measure of the goal before it.
  EXPECT_EQ(run->file("MedidaEsperadaObjetivoMilenio.txt"), "3101|1|2013|7|00000000050.00|\r\n3101|3|2013|7||\r\n");

  // The indicator of the plan 2014-2017 has no expected measure for 2013:
  // the run ends, naming the file and the record, after the first line.
  const auto failed = runPackage(inst, {.month = 1, .files = {"MedidaEsperadaIndicador"}});
  // A record that cannot be written fails the run instead of only logging an error.
  EXPECT_EQ(failed->result, RunResult::Failed);
  // Guards the back() call below.
  ASSERT_FALSE(failed->ui.shown.empty());
  // The message names the file and the record number; record 2 is the goal of the plan 2014-2017.
  EXPECT_EQ(failed->ui.shown.back().text,
            "Arquivo MedidaEsperadaIndicador.txt, registro 2: Valor inválido para o tipo V: ''");
  // The lines written before the failure stay in a ".parcial" file: here only the first record,
  // goal 1 with measure 50.
  EXPECT_EQ(failed->file("MedidaEsperadaIndicador.txt.parcial"), "3101|1||2013|00000000050.00|\r\n");
  // The finished file name is never created for a failed file.
  EXPECT_FALSE(std::filesystem::exists(failed->folder / "MedidaEsperadaIndicador.txt"));
  const generator::FileRow* row = failed->observer.closedRow("MedidaEsperadaIndicador.txt");
  ASSERT_NE(row, nullptr);
  // The failed file still closes, with the Errors picture.
  EXPECT_EQ(row->picture, FilePicture::Errors);
}

// The previous year's indicators follow the query's lines only in the
// opening package and only when the register's file exists.
TEST(PlanejamentoPpa, PreviousYearIndicatorsWithoutPlan) {
  // No plan rows at all, so every line in this test comes from the previous year's register.
  Installation inst;
  inst.db().executeScript(schemaFile("demo/qorn2013.sql"));
  // The three files to which the previous year's indicators are appended.
  const std::vector<std::string> files = {"Indicador", "ProgramaXIndicador", "IndicadorXObjetivoMilenio"};

  // An opening package before the register file exists: all three files come out empty.
  const auto withoutFile = runPackage(inst, {.month = 1, .files = files, .Abertura = true});
  for (const auto& f : files) EXPECT_EQ(withoutFile->file(f + ".txt"), "") << f;

  // Saved in the "D" folder under a different case than the demo test uses.
  writePreviousYearIndicators(inst, "IndicadorExercicioAnterior.xml");
  const auto opening = runPackage(inst, {.month = 1, .files = files, .Abertura = true});
  // No plan law in the database: its code is empty.
  EXPECT_EQ(opening->file("Indicador.txt"), "3101|8||\r\n3101|7||\r\n");
  // Program code first, then the law code left empty, then the indicator.
  EXPECT_EQ(opening->file("ProgramaXIndicador.txt"), "3101|0002||8||\r\n3101|0020||7||\r\n");
  // The last field is Objet_Milenio from the packet: 8 for indicator 8, 2 for indicator 7.
  EXPECT_EQ(opening->file("IndicadorXObjetivoMilenio.txt"), "3101|8||8|\r\n3101|7||2|\r\n");
  for (const auto& f : files) {
    const generator::FileRow* row = opening->observer.closedRow(f + ".txt");
    ASSERT_NE(row, nullptr);
    // NoRecords despite two written lines: the appended register lines do not count as records of
    // the query.
    EXPECT_EQ(row->picture, FilePicture::NoRecords) << f;
    // The file still reports its two lines.
    EXPECT_EQ(row->lines, 2u) << f;
  }

  // The same month without Abertura ignores the register file, which is still present.
  const auto normal = runPackage(inst, {.month = 1, .files = files});
  for (const auto& f : files) EXPECT_EQ(normal->file(f + ".txt"), "") << f;
}

// ---- checks ----

class PlanejamentoPpaChecks : public ::testing::Test {
 protected:
  // Creates the one installation every fixture test uses, once for the suite; tests read it, and
  // the one test that inserts a row deletes it again. Law 7 (2010-2013) covers 2013 and law 8
  // (2014-2017) does not; goals 1 to 7 carry millennium goals 1 to 7 and goal 9 none; the ANO4
  // values of the two actions add up to 1001234.56 for 2013.
  static void SetUpTestSuite() {
    inst_ = new Installation;
    inst_->db().executeScript(schemaFile("demo/qorn2013.sql"));
    inst_->db().executeScript(
        "INSERT INTO PPA_CADASTRO (CODLEI, MODULO, ANOINI, ANOFIM) VALUES (7, 'PPA', 2010, 2013);\n"
        "INSERT INTO PPA_CADASTRO (CODLEI, MODULO, ANOINI, ANOFIM) VALUES (8, 'PPA', 2014, 2017);\n"
        "INSERT INTO PPA_PROGRAMA (CODPROG, CODLEI, PROGRAMA) VALUES (10, 7, '0010');\n"
        "INSERT INTO PPA_PROGRAMA (CODPROG, CODLEI, PROGRAMA) VALUES (12, 7, '0012');\n"
        "INSERT INTO PPA_METAS (CODMETA, CODLEI, CODPROG, OBJET_MILENIO) VALUES (1, 7, 10, '1');\n"
        "INSERT INTO PPA_METAS (CODMETA, CODLEI, CODPROG, OBJET_MILENIO) VALUES (2, 7, 10, '2');\n"
        "INSERT INTO PPA_METAS (CODMETA, CODLEI, CODPROG, OBJET_MILENIO) VALUES (3, 7, 10, '3');\n"
        "INSERT INTO PPA_METAS (CODMETA, CODLEI, CODPROG, OBJET_MILENIO) VALUES (4, 7, 10, '4');\n"
        "INSERT INTO PPA_METAS (CODMETA, CODLEI, CODPROG, OBJET_MILENIO) VALUES (5, 7, 10, '5');\n"
        "INSERT INTO PPA_METAS (CODMETA, CODLEI, CODPROG, OBJET_MILENIO) VALUES (6, 7, 10, '6');\n"
        "INSERT INTO PPA_METAS (CODMETA, CODLEI, CODPROG, OBJET_MILENIO) VALUES (7, 7, 10, '7');\n"
        "INSERT INTO PPA_METAS (CODMETA, CODLEI, CODPROG, OBJET_MILENIO) VALUES (9, 7, 10, NULL);\n"
        "INSERT INTO PPA_ACOES (CODACAO, CODPROG, CODLEI, PROJATIV, ANO4) VALUES (1, 10, 7, '2001', 1234.56);\n"
        "INSERT INTO PPA_ACOES (CODACAO, CODPROG, CODLEI, PROJATIV, ANO4) VALUES (2, 10, 7, '2002', 1000000.00);\n"
        "INSERT INTO TABPROJATIV (PROJATIV, UNIDADE) VALUES ('2001', '02001');\n"
        // Program movements: an inclusion, an alteration without note of a
        // program that is not finalistic, a finalistic one without indicator
        // and another entity's.
        "INSERT INTO PR_MOVIMENTOPROGRAMA (IDPESSOA, PROGRAMA, CODLEI, TIPOMOV, DTMOV, FINALISTICO, NOTA) "
        "VALUES (3101, '0010', 7, '1', '2013-03-05', 'S', NULL);\n"
        "INSERT INTO PR_MOVIMENTOPROGRAMA (IDPESSOA, PROGRAMA, CODLEI, TIPOMOV, DTMOV, FINALISTICO, NOTA) "
        "VALUES (3101, '0011', 7, '2', '2013-03-05', 'X', '  ');\n"
        "INSERT INTO PR_MOVIMENTOPROGRAMA (IDPESSOA, PROGRAMA, CODLEI, TIPOMOV, DTMOV, FINALISTICO, NOTA) "
        "VALUES (3101, '0012', 7, '1', '2013-03-06', 'S', NULL);\n"
        "INSERT INTO PR_MOVIMENTOPROGRAMA (IDPESSOA, PROGRAMA, CODLEI, TIPOMOV, DTMOV, FINALISTICO, NOTA) "
        "VALUES (3102, '0013', 7, '2', '2013-03-05', 'X', NULL);\n"
        "INSERT INTO PR_MOVIMENTOINDICADOR (IDPESSOA, CODMETA, CODLEI, TIPOINDICADOR, TIPONATUREZA, PUBLICOALVO, "
        "TIPOMOV, DTMOV, NOTA, MEDIDA) VALUES (3101, 1, 7, 1, 'E', 2, '1', '2013-03-05', NULL, '9');\n"
        "INSERT INTO PR_MOVIMENTOINDICADOR (IDPESSOA, CODMETA, CODLEI, TIPOINDICADOR, TIPONATUREZA, PUBLICOALVO, "
        "TIPOMOV, DTMOV, NOTA, MEDIDA) VALUES (3101, 2, 7, 5, 'E', 11, '2', '2013-03-05', NULL, '14');\n"
        "INSERT INTO PR_MOVIMENTOINDICADOR (IDPESSOA, CODMETA, CODLEI, TIPOINDICADOR, TIPONATUREZA, PUBLICOALVO, "
        "TIPOMOV, DTMOV, NOTA, MEDIDA) VALUES (3101, 3, 7, 999, 'O', NULL, '1', '2013-03-05', NULL, '999');\n"
        // Action movements: a sound one, one that breaks every rule, one
        // without nature, all in March; the last under the plan 2014-2017.
        "INSERT INTO PR_MOVIMENTOACAO (IDPESSOA, CODACAO, CODLEI, TIPOMOV, DTMOV, MEDIDA, CODPRODUTO, NATUREZA, "
        "TIPOEXECUCAO, TIPOACAO, NOTA) VALUES (3101, 1, 7, '1', '2013-03-05', '7', 7, '1', '99', '7', NULL);\n"
        "INSERT INTO PR_MOVIMENTOACAO (IDPESSOA, CODACAO, CODLEI, TIPOMOV, DTMOV, MEDIDA, CODPRODUTO, NATUREZA, "
        "TIPOEXECUCAO, TIPOACAO, NOTA) VALUES (3101, 2, 7, '3', '2013-03-05', '0', NULL, '4', NULL, '8', NULL);\n"
        "INSERT INTO PR_MOVIMENTOACAO (IDPESSOA, CODACAO, CODLEI, TIPOMOV, DTMOV, MEDIDA, CODPRODUTO, NATUREZA, "
        "TIPOEXECUCAO, TIPOACAO, NOTA) VALUES (3101, 1, 8, '1', '2013-03-06', '999', 3, NULL, '2', '1', NULL);\n"
        // The ledger: one cent less than the plan on 5.1.1, and postings
        // that do not count (another kind, another entity, another month).
        "INSERT INTO CONDIA_TCE (SEQUENCIA, UG, BALCO, DATAE, IE, DEBIT, CREDI) "
        "VALUES (1, 1, '511100000000000', '2013-03-20', 2, 1001234.55, 0);\n"
        "INSERT INTO CONDIA_TCE (SEQUENCIA, UG, BALCO, DATAE, IE, DEBIT, CREDI) "
        "VALUES (2, 1, '511100000000000', '2013-03-20', 1, 5, 0);\n"
        "INSERT INTO CONDIA_TCE (SEQUENCIA, UG, BALCO, DATAE, IE, DEBIT, CREDI) "
        "VALUES (3, 2, '511100000000000', '2013-03-20', 2, 5, 0);\n"
        "INSERT INTO CONDIA_TCE (SEQUENCIA, UG, BALCO, DATAE, IE, DEBIT, CREDI) "
        "VALUES (4, 1, '511100000000000', '2013-04-01', 2, 5, 0);\n");
  }
  // Frees the shared installation once every fixture test has run.
  static void TearDownTestSuite() {
    delete inst_;
    inst_ = nullptr;
  }

  // Every test reaches the shared database through this accessor.
  db::Connection& db() { return inst_->db(); }

  // Runs a check against a fresh log; answers its result and messages.
  template <typename Check>
  std::pair<bool, std::vector<Message>> logged(Check check) {
    ErrorLog log;
    // Declared before check() runs and alive until the function returns, the whole time the check
    // logs and the entries are copied.
    TMSG::LogTarget target(log);
    // In the cases below a true result always comes with messages and false with none.
    const bool result = check();
    std::vector<Message> out;
    for (const auto& e : log.entries()) out.emplace_back(e.ARQUIVO, e.LINHA, e.DESCRICAO, e.RESOLVER);
    // Returned as a pair so a test compares result and messages in one EXPECT_EQ.
    return {result, out};
  }

  // A raw static pointer so SetUpTestSuite can create it and TearDownTestSuite destroy it once per
  // suite.
  static Installation* inst_;
};

Installation* PlanejamentoPpaChecks::inst_ = nullptr;

// The fixture has no program or indicator movements in February 2013 and no action movements in
// March 2012; for these months the checks return true with one LINHA 0 message.
TEST_F(PlanejamentoPpaChecks, MonthsWithoutMovementsAskForTheSequenceUpdate) {
  // Ends with " - " so the section name of each check follows it.
  const std::string run =
      "Execute o procedimento de atualização de sequência de códigos.\rMÓDULO TCE PR - ATU. "
      "SEQUÊNCIAS - ";
  const std::string descricao = "Atualização de código sequencial para o arquivo não foi realizado.";
  EXPECT_EQ(
      logged([&] { return TMSG::MovimentoPrograma_MSG(db(), "3101", "'02'", "2013"); }),
      std::make_pair(true, std::vector<Message>{{"MovimentoPrograma", 0, descricao, run + "MOVIMENTO PROGRAMA"}}));
  EXPECT_EQ(
      logged([&] { return TMSG::MovimentoIndicador_INCONS(db(), "3101", "'02'", "2013"); }),
      std::make_pair(true, std::vector<Message>{{"MovimentoIndicador", 0, descricao, run + "MOVIMENTO INDICADOR"}}));
  EXPECT_EQ(logged([&] { return TMSG::MovimentoAcao_MSG(db(), "3101", "'03'", "2012"); }),
            std::make_pair(true, std::vector<Message>{{"MovimentoAcao", 0, descricao, run + "MOVIMENTO AÇÃO"}}));
  // The finalistic-program check has no such message.
  EXPECT_EQ(logged([&] { return TMSG::ProgramaXIndicador_MSG_FECHAMENTO(db(), "3101", "'02'", "2013"); }),
            std::make_pair(false, std::vector<Message>{}));
}

// Of entity 3101's three March program movements only 0011 draws messages: an alteration whose
// note holds only spaces, which counts as no note, and whose FINALISTICO is 'X'. The inclusions
// 0010 and 0012 without a note draw none, and 0013 belongs to 3102.
TEST_F(PlanejamentoPpaChecks, ProgramMovements) {
  const std::string key = "(CÓDIGO LEI Nº 7, PROGRAMA Nº 0011)";
  EXPECT_EQ(logged([&] { return TMSG::MovimentoPrograma_MSG(db(), "3101", "'03'", "2013"); }),
            std::make_pair(
                true, std::vector<Message>{
                          {"MovimentoPrograma", 2, "ERRO 5: Não foi informado a justificativa na lei do programa. ",
                           "CADASTRO DE LEI DO PPA/LDO " + key},
                          {"MovimentoPrograma", 2, "ERRO 10: Valor inválido para o programa finalístico.",
                           "CADASTRO DE PROGRAMA DO PPA/LDO " + key}}));
  // 0012 is finalistic and no PPA_METAS row points to program 12, while program 10 has goals; its
  // LINHA is 2 here, though it is the third of the entity's March program movements.
  EXPECT_EQ(
      logged([&] { return TMSG::ProgramaXIndicador_MSG_FECHAMENTO(db(), "3101", "'03'", "2013"); }),
      std::make_pair(true, std::vector<Message>{
                               {"ProgramaXIndicador", 2,
                                "REGRA 5015: Programa da Lei do Plano Plurianual - PPA é Finalístico e não possui "
                                "Meta informada. ",
                                "Informe a meta para o programa.\rMÓDULO PPA - CADASTRO DE METAS/PROGRAMAS DO PPA "
                                "(PROGRAMA Nº 0012)"}}));
}

// Goal 1 draws nothing; the alteration of goal 2 draws ERRO 16, 17, 19 and 1457; goal 3, an
// inclusion with public NULL, draws only the ERRO 17 for a public not informed.
TEST_F(PlanejamentoPpaChecks, IndicatorMovements) {
  // Resolver text of the ERRO 1457 message, naming law, program and goal.
  const std::string unidade =
      "MÓDULO PPA - CADASTRO DE UNIDADE DE MEDIDA (CÓDIGO LEI Nº 7, PROGRAMA Nº 0010, META "
      "(INDICADOR) Nº 2)";
  EXPECT_EQ(
      logged([&] { return TMSG::MovimentoIndicador_INCONS(db(), "3101", "'03'", "2013"); }),
      std::make_pair(
          true,
          std::vector<Message>{
              {"MovimentoIndicador", 2,
               "ERRO 16: A combinação entre Tipo de Indicador e Natureza do Indicador não existe na tabela padrão do "
               "TCE. \rTabela padrão TCE TipoXNaturezaIndicador",
               "MÓDULO PPA - CADASTRO DE PROGRAMAS DO PPA/LDO - (CÓDIGO LEI Nº 7, PROGRAMA Nº 0010, META (INDICADOR) "
               "Nº 2)"},
              {"MovimentoIndicador", 2,
               "ERRO 17: O tipo do público alvo não existe na tabela padrão do TCE.\rTabela padrão TCE TipoPublicoAlvo",
               "MÓDULO PPA - CADASTRO DE PROGRAMAS E METAS DO PPA \r(PROGRAMA Nº 0010, INDICADOR Nº 2)"},
              {"MovimentoIndicador", 2,
               "ERRO 19: Não foi informado a justificativa na lei ligada ao indicador e programa. ",
               "MÓDULO PPA - CADASTRO DE LEI DO PPA/LDO (CÓDIGO LEI Nº 7, PROGRAMA Nº 0010)"},
              {"MovimentoIndicador", 2,
               "ERRO 1457: Tipo de unidade de medida não informado ou não existe na tabela padrão do TCE. ", unidade},
              {"MovimentoIndicador", 3, "ERRO 17: O tipo do público alvo não foi informado no cadastro.",
               "MÓDULO PPA - CADASTRO DE PROGRAMAS E METAS DO PPA \r(PROGRAMA Nº 0010, INDICADOR Nº 3)"}}));
}

// All messages are for the movement of action 2 (LINHA 2); action 1 under law 7 draws none, and
// neither does action 1 under law 8, though its nature is NULL.
TEST_F(PlanejamentoPpaChecks, ActionMovements) {
  // Shared resolver text of ERRO 36, 37 and 38 of action 2.
  const std::string suporte =
      "MÓDULO PPA - INFORMAR IMEDIATAMENTE O SUPORTE DA TALDOREN.\r(PROGRAMA Nº 0010, AÇÃO Nº 2)";
  EXPECT_EQ(
      logged([&] { return TMSG::MovimentoAcao_MSG(db(), "3101", "'03'", "2013"); }),
      std::make_pair(
          true,
          std::vector<Message>{
              {"MovimentoAcao", 2, "Tipo de unidade de medida não informado ou não existe na tabela padrão do TCE. ",
               "MÓDULO PPA - CADASTRO DE UNIDADE DE MEDIDA (SIGLA )"},
              {"MovimentoAcao", 2, "ERRO 36: O código da Natureza da Ação não existe na tabela padrão do TCE. ",
               "MÓDULO PPA - CADASTRO DE PROJETO E ATIVIDADE.\r(PROGRAMA Nº 0010, AÇÃO Nº 2, PROJETO ATIVIDADE Nº "
               "2002)"},
              {"MovimentoAcao", 2,
               "ERRO 36: O código da Natureza da Ação não existe na tabela padrão do TCE.\rTabela padrão TCE "
               "NaturezaAcao",
               suporte},
              {"MovimentoAcao", 2,
               "ERRO 37: O código do Tipo de Execução da Ação não existe na tabela padrão do TCE.\rTabela padrão TCE "
               "TipoExecucaoAcao",
               suporte},
              {"MovimentoAcao", 2,
               "ERRO 38: O código do Tipo da Ação não existe na tabela padrão do TCE.\rTabela padrão TCE TipoAcao",
               suporte},
              {"MovimentoAcao", 2, "ERRO 41: Não foi informado a justificativa na lei do programa. ",
               "CADASTRO DE LEI DO PPA/LDO (CÓDIGO LEI Nº 7, PROGRAMA Nº 0010, AÇÃO Nº 2)"}}));
}

// 1234.56 + 1000000.00 = 1001234.56 is set against the ledger's 1001234.55 from posting 1;
// postings 2 (IE 1), 3 (UG 2) and 4 (April) are not counted.
TEST_F(PlanejamentoPpaChecks, PlanAgainstTheLedger) {
  // The same resolver text as the January demo package's REGRA 5031.
  const std::string resolver =
      "1 - Verifique os valores informados para as ações do PPA e os valores informados de Débito e Crédito para as "
      "contas 5.1.1 do módulo Diário Razão.\r2 - Execute a atualização de sequência para a opção Movimento Acão no "
      "Módulo TCE PR. \rMÓDULO PPA - CADASTRO DE AÇÕES/PROGRAMAS DO PPA E MÓDULO DIÁRIO RAZÃO.";
  // The movement under the plan 2014-2017 adds nothing to 2013.
  EXPECT_EQ(
      logged([&] { return TMSG::MovimentoAcaoAno_INCONS(db(), "3101", "'03'", "2013"); }),
      std::make_pair(true, std::vector<Message>{
                               {"MovimentoAcaoAno", 1,
                                "REGRA 5031: A soma de todas as ações do PPA de 1.001.234,56 é diferente do total "
                                "de (Débitos - Créditos) 1.001.234,55 contabilizados no módulo Diário para a "
                                "conta 5.1.1 - PPA-APROVADO.",
                                resolver}}));
  // One cent on account 5112..., dated the last day of March, brings the ledger to 1001234.56:
  // every 5.1.1... account counts.
  db().execute(
      "INSERT INTO CONDIA_TCE (SEQUENCIA, UG, BALCO, DATAE, IE, DEBIT, CREDI) "
      "VALUES (5, 1, '511200000000000', '2013-03-31', 2, 0.01, 0)");
  // With the totals equal the check returns false and logs nothing.
  EXPECT_EQ(logged([&] { return TMSG::MovimentoAcaoAno_INCONS(db(), "3101", "'03'", "2013"); }),
            std::make_pair(false, std::vector<Message>{}));
  // Deleted again since the installation is shared and the first call above expects the one-cent
  // difference.
  db().execute("DELETE FROM CONDIA_TCE WHERE SEQUENCIA = 5");
}

// Goals 1 to 7 cover millennium goals 1 to 7 and goal 9 has none, so 8 is the only goal reported,
// with LINHA 0.
TEST_F(PlanejamentoPpaChecks, EveryMillenniumGoalHasAnIndicator) {
  EXPECT_EQ(
      logged([&] { return TMSG::MedidaEsperadaObjetivoMilenio_MSG5025(db()); }),
      std::make_pair(true, std::vector<Message>{
                               {"MedidaEsperadaObjetivoMilenio", 0,
                                "REGRA 5025: Objetivo do milênio Nº 8 não foi cadastrado na Meta/Indicador do PPA",
                                "Informe o objetivo do milênio para o indicador do PPA.\rMÓDULO PPA - CADASTRO DE "
                                "METAS/PROGRAMAS DO PPA"}}));
}

// Record checks read the writer's row by name.
TEST_F(PlanejamentoPpaChecks, RowsOfTheGoalAndYearFiles) {
  // An in-memory dataset with the column names the checks read; no database is involved.
  db::Dataset goals({"CODMETA", "OBJET_MILENIO", "MEDIDA"});
  goals.appendRow({db::Value(1), db::Value("8"), db::Value("999")});
  goals.appendRow({db::Value(2), db::Value("01"), db::Value("13")});
  // A row with both values null.
  goals.appendRow({db::Value(3), db::Value(), db::Value()});
  std::vector<std::pair<bool, std::vector<Message>>> indicator, measure;
  // Each check reads the dataset's current row, so each pass tests one row.
  for (goals.first(); !goals.eof(); goals.next()) {
    // The lambda captures goals by reference and logged calls it at once, while the row is still
    // current.
    indicator.push_back(logged([&] { return TMSG::IndicadorXObjetivoMilenio_MSG(goals); }));
    measure.push_back(logged([&] { return TMSG::MedidaEsperadaObjetivoMilenio_MSG(goals); }));
  }
  // The goal number sits inside the parenthesis and the goal number after it, as the check writes
  // it.
  const auto erro47 = [](int linha, const std::string& goal, const std::string& meta) {
    return Message{"IndicadorXObjetivoMilenio", linha,
                   "ERRO 47: O código do Objetivo do Milênio não existe na Tabela padrão TCE ObjetivoMilenio",
                   "MÓDULO PPA - CADASTRO DE PROGRAMAS E METAS DO PPA \r(OBJETIVO DO MILÊNIO Nº " + goal +
                       " INFORMADO PARA A META (INDICADOR) Nº )" + meta};
  };
  EXPECT_EQ(indicator, (std::vector<std::pair<bool, std::vector<Message>>>{
                           {false, {}}, {true, {erro47(2, "01", "2")}}, {true, {erro47(3, "", "3")}}}));
  // Goal "8" with measure "999" draws nothing.
  EXPECT_EQ(measure[0], std::make_pair(false, std::vector<Message>{}));
  // "01" draws ERRO 49 alone; the measure 13 adds nothing.
  EXPECT_EQ(
      measure[1],
      std::make_pair(true, std::vector<Message>{
                               {"MedidaEsperadaObjetivoMilenio", 2,
                                "ERRO 49: O código do Objetivo do Milênio não existe na Tabela padrão TCE "
                                "ObjetivoMilenio",
                                "MÓDULO PPA - CADASTRO DE PROGRAMAS E METAS DO PPA \r(OBJETIVO DO MILÊNIO Nº 01)"}}));
  // The null row draws two messages; only their count is checked.
  EXPECT_EQ(measure[2].second.size(), 2u);

  db::Dataset year({"CODLEI", "CODACAO", "META", "RECURSO", "IDTipoMovimento", "JUSTIFICA"});
  // Decimal{-123450, 2} is -1234.50, shown below as "-1234,5", and Decimal{-5, 1} is -0.5, shown
  // as "-0,5": comma decimal, trailing zero dropped. The justification holds only spaces and the
  // type is "2".
  year.appendRow({db::Value(7), db::Value(4), db::Value(Decimal{-123450, 2}), db::Value(Decimal{-5, 1}), db::Value("2"),
                  db::Value("   ")});
  // Zero meta, positive resource, type "1" and a null justification.
  year.appendRow(
      {db::Value(7), db::Value(5), db::Value(Decimal{0, 0}), db::Value(Decimal{1, 0}), db::Value("1"), db::Value()});
  // Needed before the first check, which reads the current row.
  year.first();
  // Left open: each message below closes the parenthesis with its own tail.
  const std::string key = "(CÓDIGO LEI Nº 7, AÇÃO Nº 4";
  // Three messages on LINHA 1: the negative meta, the negative resource carried by ERRO 69's
  // resolver, and the blank justification of an alteration.
  EXPECT_EQ(
      logged([&] { return TMSG::MovimentoAcaoAno_MSG(year); }),
      std::make_pair(
          true,
          std::vector<Message>{
              {"MovimentoAcaoAno", 1, "ERRO 68: A Meta Física apresenta valor negativo ",
               "MÓDULO PPA - CADASTRO DE PROGRAMAS E AÇÕES DO PPA \r" + key + ", COM VALOR DA META FÍSICA -1234,5 )"},
              {"MovimentoAcaoAno", 1,
               "ERRO 69: O código do Objetivo do Milênio não existe na Tabela padrão TCE "
               "ObjetivoMilenio",
               "MÓDULO PPA - CADASTRO DE PROGRAMAS E AÇÕES DO PPA \r" + key + ", COM VALOR DE RECURSO -0,5 )"},
              {"MovimentoAcaoAno", 1, "ERRO 71: Não foi informado a justificativa na lei do programa. ",
               "CADASTRO DE LEI DO PPA/LDO " + key + ")"}}));
  // Moves to the second row for the last check.
  year.next();
  // An inclusion needs no justification.
  EXPECT_EQ(logged([&] { return TMSG::MovimentoAcaoAno_MSG(year); }), std::make_pair(false, std::vector<Message>{}));
}

}  // namespace
}  // namespace quirana
