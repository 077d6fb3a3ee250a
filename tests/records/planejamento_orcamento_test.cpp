/*
 * Tests the Planejamento LDO and budget files in two ways: package runs over a fixture database
 * and annex XML files compared byte for byte with expected text, and direct calls of the TMSG
 * checks on one-row datasets, temporary folders or hand-written ledger rows. Each test that needs
 * a database builds its own Installation. Inside a test, runs follow one another on that
 * installation: later runs see the ENVIADO_TCE marks that earlier ones left, and the saved log
 * holds the latest run's messages only. Log entries are turned into tuples so whole expected lists
 * can be compared in order.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <tuple>

#include "config/config.hpp"
#include "support/recording_wait.hpp"
#include "support/package_run.hpp"
#include "validation/checks_orcamento.hpp"

namespace quirana {
namespace {

namespace fs = std::filesystem;
using generator::FilePicture;
using testing::Installation;
using testing::runPackage;

const fs::path kData = fs::path(QUIRANA_TEST_DATA) / "planejamento_orcamento";

// The four LDO annex files. Each is generated from an annex XML in the data folder rather than
// from database tables.
const std::vector<std::string> kLdo = {"RiscosFiscaisLDO", "MetasAnuaisLDO", "RenunciaReceitaLDO",
                                       "ExpansaoDespesaContinuada"};
const std::vector<std::string> kBudget = {"FonteReceita",
                                          "ConsolidacaoLOA",
                                          "Orgao",
                                          "Unidade",
                                          "ProgramaLOA",
                                          "PlanoDespOrcamentaria",
                                          "PrevisaoAtualizadaReceita",
                                          "PlanoRecOrcamentaria",
                                          "PrevisaoInicialReceita",
                                          "RevisaoPrevisaoInicialReceita",
                                          "ProgramacaoFinanceira"};

// A missing file fails the test and names its path, but reading goes on and returns an empty
// string, so the comparison that follows also fails.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << path;
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

using Message = std::tuple<std::string, int, std::string, std::string>;  // ARQUIVO, LINHA, DESCRICAO, RESOLVER

std::vector<Message> messagesOf(const ErrorLog& log) {
  std::vector<Message> out;
  for (const auto& e : log.entries()) out.emplace_back(e.ARQUIVO, e.LINHA, e.DESCRICAO, e.RESOLVER);
  return out;
}

// The Planejamento log as the run saved it.
std::vector<Message> savedMessages(Installation& inst) {
  ErrorLog log;
  // The name is matched regardless of case, so the log is found whatever case it was saved under.
  log.load(findFileNoCase(inst.dm().config().CaminhoDB("D"), "ERROLOG_PLA.XML"));
  return messagesOf(log);
}

// A file with no closed row counts as a failure. NotGenerated is returned so the caller's
// comparison fails instead of dereferencing null.
FilePicture picture(const testing::PackageRun& run, const std::string& file) {
  const generator::FileRow* row = run.observer.closedRow(file + ".txt");
  EXPECT_TRUE(row) << file;
  return row ? row->picture : FilePicture::NotGenerated;
}

// Keys of the rows of `table` marked as sent.
std::vector<std::string> sent(Installation& inst, const std::string& table, const std::string& key) {
  const db::Dataset q =
      inst.db().query("SELECT " + key + " FROM " + table + " WHERE ENVIADO_TCE = 'S' ORDER BY " + key);
  std::vector<std::string> keys;
  for (size_t r = 0; r < q.size(); ++r) keys.push_back(q.at(r, 0).asString());
  return keys;
}

void copyAnnex(Installation& inst, const std::string& from, const std::string& to) {
  // Overwrites any earlier copy, so a later step can swap one annex for another under the same
  // target name.
  fs::copy_file(kData / from, fs::path(inst.dm().config().CaminhoDB("D")) / to, fs::copy_options::overwrite_existing);
}

// The value and a closing ")" are appended per message, giving for example "…COM VALOR
// -35.000,50)".
constexpr const char* kAnnexResolver =
    "MÓDULO PPA - CADASTRO DE ANEXOS DA LDO (PREVIDÊNCIA REDUÇÃO DE DESPESAS COM VALOR ";

TEST(PlanejamentoOrcamento, LdoAnnexesComeFromTheProductsFiles) {
  Installation inst;
  inst.db().executeScript(readFile(kData / "fixture.sql"));
  // Names in any case; the waivers in Windows-1252 without a declaration,
  // as the old program wrote them, and out of code order.
  for (const char* name : {"LDORISCO.XML", "LdoMetas.xml", "ldorenuncia.xml", "LDOMARGEM.XML"})
    copyAnnex(inst, name, name);

  auto run = runPackage(inst, {.month = 3, .files = kLdo});
  EXPECT_EQ(run->result, generator::RunResult::WithErrors);
  for (const auto& file : kLdo) EXPECT_EQ(run->file(file + ".txt"), readFile(kData / (file + ".txt"))) << file;
  EXPECT_EQ(picture(*run, "RiscosFiscaisLDO"), FilePicture::Errors);
  EXPECT_EQ(picture(*run, "MetasAnuaisLDO"), FilePicture::Success);
  EXPECT_EQ(picture(*run, "RenunciaReceitaLDO"), FilePicture::Errors);
  EXPECT_EQ(picture(*run, "ExpansaoDespesaContinuada"), FilePicture::Success);
  // Rows and messages show that the risk annex's row 2 has an unknown type and two negative
  // values, and the waiver annex's row 2 has a negative amount. The other two files close with
  // Success.
  EXPECT_EQ(savedMessages(inst),
            (std::vector<Message>{
                {"RiscosFiscaisLDO", 2,
                 "ERRO 141: O Tipo de Risco Fiscal não foi informado ou não existe na tabela padrão do TCE "
                 "RiscoFiscal. ",
                 "MÓDULO PPA - CADASTRO DE ANEXOS (PREVIDÊNCIA REDUÇÃO DE DESPESAS)"},
                {"RiscosFiscaisLDO", 2, "ERRO 143: O valor estimado do Risco Fiscal apresenta valor negativo ",
                 std::string(kAnnexResolver) + "-35.000,50)"},
                {"RiscosFiscaisLDO", 2, "ERRO 144: O valor estimado da Previdência apresenta valor negativo ",
                 std::string(kAnnexResolver) + "-1,00)"},
                {"RenunciaReceitaLDO", 2, "ERRO 152: O valor da Renúncia apresenta valor negativo ",
                 "MÓDULO PPA - CADASTRO DE ANEXOS DA LDO (RENÚNCIA 2 COM VALOR -5,50)"},
            }));

  // Without the files: each file empty and closed with errors, the annex
  // named as not informed.
  for (const char* name : {"LDORISCO.XML", "LdoMetas.xml", "ldorenuncia.xml", "LDOMARGEM.XML"})
    fs::remove(fs::path(inst.dm().config().CaminhoDB("D")) / name);
  run = runPackage(inst, {.month = 3, .files = kLdo});
  EXPECT_EQ(run->result, generator::RunResult::WithErrors);
  for (const auto& file : kLdo) {
    EXPECT_EQ(run->file(file + ".txt"), "") << file;
    EXPECT_EQ(picture(*run, file), FilePicture::NoRecords) << file;
  }
  EXPECT_EQ(
      savedMessages(inst),
      (std::vector<Message>{
          {"RiscosFiscaisLDO", 0, "Arquivo LDORISCO.XML não encontrado.", "MÓDULO PPA - CADASTRO DE ANEXOS DA LDO"},
          {"MetasAnuaisLDO", 0, "REGRA 5136: Não foi informado as Metas Anuais da LDO.",
           "MÓDULO PPA - DIGIT. ANEXOS DA LDO - ABA METAS FISCAIS"},
          {"RenunciaReceitaLDO", 0, "Não foi informado as Renúncias de Receitas da LDO.",
           "MÓDULO PPA - DIGIT. ANEXOS DA LDO - ABA RENÚNCIA RECEITA."},
          {"ExpansaoDespesaContinuada", 0,
           "REGRA 5143: Não foi declarada nenhuma Margem de Expansão das \rDespesas Obrigatórias de Caráter "
           "Continuado.",
           "MÓDULO PPA - DIGIT. ANEXOS DA LDO - ABA MARGEM"},
      }));

  // No LDO act: an empty code. An annex without rows still gives its three
  // lines, every value field empty; the margin's row 5 gives its value and
  // the empty field after row 8.
  inst.db().execute("DELETE FROM PR_LEIATO WHERE ESCOPO = 'LDO'");
  copyAnnex(inst, "LDOMETAS-vazio.XML", "LDOMETAS.XML");
  copyAnnex(inst, "LDOMARGEM-completo.XML", "LDOMARGEM.XML");
  // Only these two files are selected. With no LDO act and these annexes, the run ends with
  // Success. The empty targets annex still writes its expected file while closing as NoRecords.
  run = runPackage(inst, {.month = 3, .files = {"MetasAnuaisLDO", "ExpansaoDespesaContinuada"}});
  EXPECT_EQ(run->result, generator::RunResult::Success);
  EXPECT_EQ(run->file("MetasAnuaisLDO.txt"), readFile(kData / "MetasAnuaisLDO-vazio.txt"));
  EXPECT_EQ(picture(*run, "MetasAnuaisLDO"), FilePicture::NoRecords);
  EXPECT_EQ(run->file("ExpansaoDespesaContinuada.txt"), readFile(kData / "ExpansaoDespesaContinuada-completo.txt"));
}

TEST(PlanejamentoOrcamento, BudgetFilesOfTheOpeningJanuaryAndMarch) {
  Installation inst;
  inst.db().executeScript(readFile(kData / "fixture.sql"));

  // Opening package: the sources created this year stay out; the executive
  // consolidates every entity's budget, the chamber only its own.
  auto run = runPackage(inst, {.month = 1, .files = {"FonteReceita", "ConsolidacaoLOA"}, .Abertura = true});
  EXPECT_EQ(run->file("FonteReceita.txt"), readFile(kData / "FonteReceita-abertura.txt"));
  EXPECT_EQ(run->file("ConsolidacaoLOA.txt"), readFile(kData / "ConsolidacaoLOA-001.txt"));
  EXPECT_EQ(savedMessages(inst),
            (std::vector<Message>{{"ConsolidacaoLOA", 3, "ERRO 161: Valor da operação não pode ser negativo",
                                   "MÓDULO CONTAS -  CRONOGRAMA DE TRANSFERÊNCIA "}}));
  // The opening run leaves sources "000" and "104" marked as sent.
  EXPECT_EQ(sent(inst, "VINCODIGO", "VINCODIGO"), (std::vector<std::string>{"000", "104"}));
  run = runPackage(inst, {.entidade = "002", .month = 1, .files = {"ConsolidacaoLOA"}, .Abertura = true});
  EXPECT_EQ(run->file("ConsolidacaoLOA.txt"), readFile(kData / "ConsolidacaoLOA-002.txt"));

  run = runPackage(inst, {.month = 1, .files = kBudget});
  EXPECT_EQ(run->result, generator::RunResult::WithErrors);
  // Outside the opening package the consolidation is not even listed.
  for (const auto& row : run->observer.added) EXPECT_NE(row.ARQ, "ConsolidacaoLOA.txt");
  const std::vector<std::pair<std::string, std::string>> january = {
      {"FonteReceita", "FonteReceita-01.txt"},
      {"Orgao", "Orgao-01.txt"},
      {"Unidade", "Unidade-01.txt"},
      {"ProgramaLOA", "ProgramaLOA.txt"},
      {"PlanoDespOrcamentaria", "PlanoDespOrcamentaria-01.txt"},
      {"PrevisaoAtualizadaReceita", "PrevisaoAtualizadaReceita-01.txt"},
      {"PlanoRecOrcamentaria", "PlanoRecOrcamentaria-01.txt"},
      {"PrevisaoInicialReceita", "PrevisaoInicialReceita.txt"},
      {"ProgramacaoFinanceira", "ProgramacaoFinanceira-01.txt"}};
  for (const auto& [file, expected] : january) EXPECT_EQ(run->file(file + ".txt"), readFile(kData / expected)) << file;
  EXPECT_EQ(run->file("RevisaoPrevisaoInicialReceita.txt"), "");
  EXPECT_EQ(picture(*run, "PlanoDespOrcamentaria"), FilePicture::Errors);
  EXPECT_EQ(picture(*run, "ProgramacaoFinanceira"), FilePicture::Errors);
  EXPECT_EQ(picture(*run, "PlanoRecOrcamentaria"), FilePicture::Success);
  EXPECT_EQ(
      savedMessages(inst),
      (std::vector<Message>{
          {"PlanoDespOrcamentaria", 2, "ERRO 180: Categoria Econômica com tipo definido diferente de 'A' ou 'S'.",
           "MÓDULO CONTAS - CADASTRO DE PLANO DE DESPESA \r (CATEGORIA TCE Nº 3.3.90.36.00.01)"},
          {"ProgramacaoFinanceira", 3, "CAMPO FONTE DE RECURSO DO TCE NÃO RELACIONADO AO CÓDIGO DE APLICAÇÃO DO QORN.",
           "MÓDULO TCE-PR - RELACIONAMENTO DE CÓDIGO DE APLICAÇÃO COM A FONTE PADRÃO DO TCE."}}));
  // Each written row is marked as sent with its file; the revenue detail is
  // sent as its court code, whose row takes the mark.
  EXPECT_EQ(sent(inst, "VINCODIGO", "VINCODIGO"), (std::vector<std::string>{"000", "104", "303"}));
  EXPECT_EQ(sent(inst, "TABCATEC_SUB", "CATECSUB"),
            (std::vector<std::string>{"3.1.90.11.00.00", "3.3.90.36.00.01", "9.9.99.99.00.00"}));
  EXPECT_EQ(sent(inst, "RECTAB", "CODRE"),
            (std::vector<std::string>{"1000.00.00.00.00", "1112.02.00.00.00", "1721.01.02.00.00", "1911.00.00.00.00"}));
  // January generated again gives January's files byte for byte: the rows it
  // marked are written again, those of the opening package stay out.
  const auto rerun = runPackage(inst, {.month = 1, .files = {"FonteReceita", "PlanoDespOrcamentaria", "PlanoRecOrcamentaria"}});
  for (const auto& [file, expected] : january)
    if (file == "FonteReceita" || file == "PlanoDespOrcamentaria" || file == "PlanoRecOrcamentaria") {
      EXPECT_EQ(rerun->file(file + ".txt"), readFile(kData / expected)) << file;
    }
  EXPECT_EQ(sent(inst, "VINCODIGO", "VINCODIGO"), (std::vector<std::string>{"000", "104", "303"}));
  // The package mark holds the entity code and the year and month, "3101/201301". The "/A" suffix
  // appears on source "000", which the opening package marked.
  EXPECT_EQ(inst.db().scalar("SELECT ENVIADO_TCE_PACOTE FROM VINCODIGO WHERE VINCODIGO = '303'").asString(),
            "3101/201301");
  EXPECT_EQ(inst.db().scalar("SELECT ENVIADO_TCE_PACOTE FROM VINCODIGO WHERE VINCODIGO = '000'").asString(),
            "3101/201301/A");

  run = runPackage(inst, {.month = 3, .files = kBudget});
  // With January's marks in place, these four files write no row in March and close as NoRecords.
  for (const char* empty : {"FonteReceita", "Orgao", "Unidade", "PlanoDespOrcamentaria"}) {
    EXPECT_EQ(run->file(std::string(empty) + ".txt"), "") << empty;
    EXPECT_EQ(picture(*run, empty), FilePicture::NoRecords) << empty;
  }
  const std::vector<std::pair<std::string, std::string>> march = {
      {"ProgramaLOA", "ProgramaLOA.txt"},
      {"PrevisaoAtualizadaReceita", "PrevisaoAtualizadaReceita-03.txt"},
      {"PlanoRecOrcamentaria", "PlanoRecOrcamentaria-03.txt"},
      {"PrevisaoInicialReceita", "PrevisaoInicialReceita.txt"},
      {"ProgramacaoFinanceira", "ProgramacaoFinanceira-03.txt"}};
  for (const auto& [file, expected] : march) EXPECT_EQ(run->file(file + ".txt"), readFile(kData / expected)) << file;
  // Only the revision of revenue 1721.01.02.00.00, with update type 7, is logged. Valid update
  // types are 1 to 4.
  EXPECT_EQ(savedMessages(inst),
            (std::vector<Message>{{"PrevisaoAtualizadaReceita", 2,
                                   "Erro 197: O código do Tipo de Atualização deve ser 1,2,3 ou 4 da tabela padrão "
                                   "do TCE TipoAtualizacaoOrcamentaria.",
                                   "MÓDULO CONTAS - CADASTRO DE ALTERAÇÃO DE PREVISÃO DE RECEITA \r (RECEITA TCE Nº "
                                   "1721.01.02.00.00 COM TIPO DE ATUALIZAÇÃO Nº 7)"}}));

  // Without an unsent revenue code the FUNDEB lines do not follow.
  inst.db().execute("UPDATE RECTAB SET ENVIADO_TCE = 'S'");
  // Once every revenue code is marked, May's revenue plan has no row at all, not even the FUNDEB
  // lines.
  run = runPackage(inst, {.month = 5, .files = {"PlanoRecOrcamentaria"}});
  EXPECT_EQ(run->file("PlanoRecOrcamentaria.txt"), "");
  EXPECT_EQ(picture(*run, "PlanoRecOrcamentaria"), FilePicture::NoRecords);
}

TEST(PlanejamentoOrcamento, UnrelatedSourcesAndAMissingProgrammingLaw) {
  Installation inst;
  inst.db().executeScript(readFile(kData / "fixture.sql"));
  // Source 500 has no court code; sources 501 and 502 have codes ('7', 'X1') that the court's
  // source table lacks. The law with scope code 55 is removed so financial programming finds no
  // law.
  inst.db().executeScript(
      "INSERT INTO VINCODIGO (VINGRUPO, VINCODIGO, VINCODIGO_TCE2) VALUES ('01', '500', NULL);"
      "INSERT INTO VINCODIGO (VINGRUPO, VINCODIGO, VINCODIGO_TCE2) VALUES ('01', '501', '7');"
      "INSERT INTO VINCODIGO (VINGRUPO, VINCODIGO, VINCODIGO_TCE2) VALUES ('01', '502', 'X1');"
      "DELETE FROM PR_LEIATO WHERE ESCOPO_COD = 55;");

  auto run = runPackage(inst, {.month = 3, .files = {"FonteReceita", "ProgramacaoFinanceira"}});
  EXPECT_EQ(run->result, generator::RunResult::WithErrors);
  EXPECT_EQ(run->file("FonteReceita.txt"), "");
  EXPECT_EQ(picture(*run, "FonteReceita"), FilePicture::NoRecords);
  // FonteReceita writes nothing because its sources have errors, yet "104" still carries the mark
  // after the run.
  EXPECT_EQ(sent(inst, "VINCODIGO", "VINCODIGO"), std::vector<std::string>{"104"});
  // Without the law, the row is still written, with its second field empty, and the file closes
  // with Errors.
  EXPECT_EQ(run->file("ProgramacaoFinanceira.txt"), "3101||05|03|2013|000|0000000001500.00|\r\n");
  EXPECT_EQ(picture(*run, "ProgramacaoFinanceira"), FilePicture::Errors);
  const std::string unrelated =
      "Existe(m) código(s) de aplicação com informação relacionada que não existe no "
      "cadastro de fonte do TCE.";
  EXPECT_EQ(savedMessages(inst),
            (std::vector<Message>{
                {"FonteReceita", 4,
                 "Existe(m) código(s) de aplicação não relacionado com a fonte do TCE.\rO arquivo não pode ser "
                 "gerado...",
                 "MÓDULO RORUV - FONTES \r(CÓDIGO DE APLICAÇÃO Nº 01-500)"},
                {"FonteReceita", 5, unrelated, "MÓDULO RORUV - FONTES \r(CÓDIGO DE APLICAÇÃO Nº 01-501)"},
                {"FonteReceita", 6, unrelated, "MÓDULO RORUV - FONTES \r(CÓDIGO DE APLICAÇÃO Nº 01-502)"},
                {"ProgramacaoFinanceira", 0,
                 "ERRO 271: Não foi criado a lei diversa de Instrumento de Programação Financeira.",
                 "MÓDULO PPA - CADASTRO DE LEIS DIVERSAS - CRIAR A LEI DIVERSA UTILIZANDO O ESCOPO = \"Instrumento "
                 "de Programação Financeira\""}}));
}

// ---- the budget's totals against the ledger ----

std::string differs(const std::string& lead, const std::string& total, const std::string& middle,
                    const std::string& ledger) {
  // Assembles a ledger-comparison message. For example, lead + "1.000,00" + middle + "\r com o
  // valor 0,00 contabilizado no módulo Diário." is rule 5144 against an empty ledger.
  return lead + total + middle + "\r com o valor " + ledger + " contabilizado no módulo Diário.";
}
std::string verify(const std::string& account, const std::string& what) {
  // The resolver text of a ledger comparison: the account prefix to check in the ledger, then a
  // second step specific to each rule, with a trailing space.
  return " 1 - Verifique os valores informados de Débito e Crédito para a conta iniciada com " + account +
         " \r do módulo Diário Razão.\r 2 - " + what + " ";
}

TEST(PlanejamentoOrcamento, BudgetTotalsAgainstTheLedger) {
  Installation inst;
  // Totals traced from these rows: 1.000,00 of entity 1's revenue (the chamber's 55,00 is left
  // out). Revenue 2.000,00 and deductions 300,00, where the 9-code ficha is a deduction and the
  // EXTRA 'S' 40,00 is excluded. Revisions 150,00 (non-9) and 25,00 (9), with the 2012 posting
  // excluded. Expense 5.000,00, without the extra 70,00. Revenue schedule 12 × 100 = 1.200,00.
  // Disbursement 11 × 50 = 550 plus 50 = 600,00, where NULL adds nothing.
  inst.db().executeScript(
      "INSERT INTO CADCLI (MEXER) VALUES (2013);"
      "INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO, CODAUDESP) VALUES (1, 'PREFEITURA', 1, 3101);"
      "INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO, CODAUDESP) VALUES (2, 'CÂMARA', 2, 3102);"
      "INSERT INTO RECTAB (CODRE, NOMRE) VALUES ('1112.02.00.00.00', 'IPTU');"
      "INSERT INTO RECORC (CODRE, EMPRESA, TOTOR) VALUES ('1112.02.00.00.00', 1, 1000.00);"
      "INSERT INTO RECORC (CODRE, EMPRESA, TOTOR) VALUES ('1112.02.00.00.00', 2, 55.00);"
      "INSERT INTO RECDIS (FICHA, EMPRESA, CODRE, CODRE_ORIGEM, TOTOR, EXTRA) "
      "VALUES (1, 1, '1112.02.00.00.00', '1112.02.00.00.00', 2000.00, 'N');"
      "INSERT INTO RECDIS (FICHA, EMPRESA, CODRE, CODRE_ORIGEM, TOTOR, EXTRA) "
      "VALUES (2, 1, '9721.01.02.00.00', '9721.01.02.00.00', -300.00, 'N');"
      "INSERT INTO RECDIS (FICHA, EMPRESA, CODRE, CODRE_ORIGEM, TOTOR, EXTRA) "
      "VALUES (3, 1, '1911.00.00.00.00', '1911.00.00.00.00', 40.00, 'S');"
      "INSERT INTO RECALP (FICHA, DTLAN, VALOR) VALUES (1, '2013-03-10', 150.00);"
      "INSERT INTO RECALP (FICHA, DTLAN, VALOR) VALUES (2, '2013-02-01', 25.00);"
      "INSERT INTO RECALP (FICHA, DTLAN, VALOR) VALUES (1, '2012-03-10', 9.00);"
      "INSERT INTO DESDIS (FICHA, EMPRESA, DOTAC, EXTRA) VALUES (1, 1, 5000.00, 'N');"
      "INSERT INTO DESDIS (FICHA, EMPRESA, DOTAC, EXTRA) VALUES (2, 1, 70.00, 'S');"
      "INSERT INTO PREREC (CODRE, VJANEIRO, VFEVEREIRO, VMARCO, VABRIL, VMAIO, VJUNHO, VJULHO, VAGOSTO, VSETEMBRO, "
      "VOUTUBRO, VNOVEMBRO, VDEZEMBRO) VALUES ('1112.02.00.00.00', 100, 100, 100, 100, 100, 100, 100, 100, 100, "
      "100, 100, 100);"
      "INSERT INTO CRODES (EMPRESA, VINCODIGO, VJANEIRO, VFEVEREIRO, VMARCO, VABRIL, VMAIO, VJUNHO, VJULHO, "
      "VAGOSTO, VSETEMBRO, VOUTUBRO, VNOVEMBRO, VDEZEMBRO) VALUES (1, '000', 50, 50, 50, 50, 50, 50, 50, 50, 50, "
      "50, 50, NULL);"
      "INSERT INTO CRODES (EMPRESA, VINCODIGO, VDEZEMBRO) VALUES (1, '104', 50);");
  db::Connection& db = inst.db();
  ErrorLog log;
  TMSG::LogTarget target(log);
  // Resets the log first so each call sees only its own messages. The |= operator does not
  // short-circuit, so every check runs even after one has reported.
  const auto runAll = [&] {
    log.reset();
    bool any = TMSG::ConsolidacaoLOA_MSG(db, "3101");
    any |= TMSG::PrevisaoInicialReceita_MSG(db, "3101");
    any |= TMSG::PrevisaoAtualizadaReceita_MSG(db, "3101");
    any |= TMSG::PrevisaoInicialDespesa_MSG(db, "3101");
    any |= TMSG::ProgramacaoFinanceira_MSG(db, "3101", "'03'");
    return any;
  };

  // An empty ledger differs from every total.
  const std::string debits = " é diferente \r do total de (Débitos - Créditos) ";
  const std::string schedule = " é diferente do total de (Débitos - Créditos) \r";
  const std::string revenue =
      "Verifique os valores da Previsão Inicial de Receita informado nas fichas do Módulo Contas.";
  const std::string revision = "Verifique os valores da Alteração de Previsão de Receita no Módulo Contas.";
  // With no ledger rows, every total above is compared with 0,00, so all eight rules fire, and
  // rule 5150 compares credits minus debits.
  EXPECT_TRUE(runAll());
  EXPECT_EQ(
      messagesOf(log),
      (std::vector<Message>{
          {"ConsolidacaoLOA", 1,
           differs("REGRA 5144: A soma informada a Título da Previsão Inicial de Receita Orçamentária \r com o valor ",
                   "1.000,00", debits + "da conta 5.2.1.1 (PREVISÃO INICIAL DA RECEITA) ", "0,00"),
           verify("5211", revenue)},
          {"PrevisaoInicialReceita", 1,
           differs("REGRA 5149: A soma da Previsão Inicial de Receita Bruta \r com o valor ", "2.000,00",
                   debits + "da conta 5.2.1.1.1 (PREVISÃO INICIAL DA RECEITA BRUTA) ", "0,00"),
           verify("52111", revenue)},
          {"PrevisaoInicialReceita", 1,
           differs("REGRA 5150: A soma da Dedução de Previsão Inicial de Receita Bruta \r com o valor ", "300,00",
                   " é diferente \r do total de (Créditos - Débitos) da conta 5.2.1.1.2 (PREVISÃO INICIAL DA "
                   "RECEITA - DEDUÇÕES) ",
                   "0,00"),
           verify("52112", revenue)},
          {"PrevisaoAtualizadaReceita", 1,
           differs("REGRA 5152: O total acumulado da Reestimativa de Receita (Alteração de Previsão de Receita do "
                   "QORN), \r para receitas iniciadas diferente de 9, com o valor ",
                   "150,00", debits + "da conta 5.2.1.2.1.01 (REESTIMATIVA DA RECEITA) ", "0,00"),
           verify("5212101", revision)},
          {"PrevisaoAtualizadaReceita", 1,
           differs("REGRA 5153: O total acumulado da Correção Inflacionária de Reestimativa de Receita \r "
                   "(Alteração de Previsão de Receita do QORN), \r para receitas iniciadas com 9, com o valor ",
                   "25,00", debits + "da conta 5.2.1.2.1.02 (CORREÇÃO INFLACIONÁRIA DA RECEITA) ", "0,00"),
           verify("5212102", revision)},
          {"PrevisaoInicialDespesa", 1,
           differs("REGRA 5154: A soma da Previsão Inicial de Despesa \r com o valor ", "5.000,00",
                   debits + "da conta 5.2.2.1.1.01 (CRÉDITO INICIAL - ORIGINÁRIO DO ORÇAMENTO) ", "0,00"),
           verify("5221101",
                  "Verifique os valores da Previsão Inicial de Despesa informado nas fichas do Módulo "
                  "Contas.")},
          {"ProgramacaoFinanceira", 1,
           differs("REGRA 5163: O total acumulado do Cronograma de Previsão de Arregadação do Módulo Orçamento \r "
                   "com o valor ",
                   "1.200,00", schedule + " da conta 7.2.2.1.1.01 (COTAS DECORRENTE DO ORÇAMENTO - INICIAL) ", "0,00"),
           verify("7221101",
                  "Verifique os valores apresentados no formulário de Previsão de Arrecadação no "
                  "Módulo Orçamento.")},
          {"ProgramacaoFinanceira", 1,
           differs("REGRA 5166: O total acumulado do Cronograma de Desembolso do Módulo Orçamento \r com o valor ",
                   "600,00",
                   schedule + " da conta 7.2.3.1.1.01 (CRONOGRAMA DE DESEMBOLSO PREVISÃO INICIAL DA FIXAÇÃO DA "
                              "DESPESA) ",
                   "0,00"),
           verify("7231101",
                  "Verifique os valores apresentados no formulário de Cronograma de Desembolso do "
                  "Módulo Orçamento.")},
      }));

  // A ledger that agrees, but for one cent. Postings of the opening kinds,
  // of another year or month, or of another entity do not count.
  db.executeScript(
      "INSERT INTO CONDIA_TCE (SEQUENCIA, UG, BALCO, DATAE, IE, DEBIT, CREDI) VALUES "
      "(1, 1, '5211100000000000000', '2013-01-02', 2, 2000.00, 0);"
      "INSERT INTO CONDIA_TCE (SEQUENCIA, UG, BALCO, DATAE, IE, DEBIT, CREDI) VALUES "
      "(2, 1, '5211200000000000000', '2013-01-02', 2, 0, 300.00);"
      "INSERT INTO CONDIA_TCE (SEQUENCIA, UG, BALCO, DATAE, IE, DEBIT, CREDI) VALUES "
      "(3, 1, '5211300000000000000', '2013-01-02', 2, 0, 700.00);"
      "INSERT INTO CONDIA_TCE (SEQUENCIA, UG, BALCO, DATAE, IE, DEBIT, CREDI) VALUES "
      "(4, 1, '5211100000000000000', '2013-02-02', 2, 5.00, 0);"
      "INSERT INTO CONDIA_TCE (SEQUENCIA, UG, BALCO, DATAE, IE, DEBIT, CREDI) VALUES "
      "(5, 1, '5212101000000000000', '2013-03-10', 5, 150.00, 0);"
      "INSERT INTO CONDIA_TCE (SEQUENCIA, UG, BALCO, DATAE, IE, DEBIT, CREDI) VALUES "
      "(6, 1, '5212102000000000000', '2013-02-01', 5, 25.01, 0);"
      "INSERT INTO CONDIA_TCE (SEQUENCIA, UG, BALCO, DATAE, IE, DEBIT, CREDI) VALUES "
      "(7, 1, '5221101000000000000', '2013-01-02', 2, 5000.00, 0);"
      "INSERT INTO CONDIA_TCE (SEQUENCIA, UG, BALCO, DATAE, IE, DEBIT, CREDI) VALUES "
      "(8, 1, '5221101000000000000', '2013-01-02', 1, 999.00, 0);"
      "INSERT INTO CONDIA_TCE (SEQUENCIA, UG, BALCO, DATAE, IE, DEBIT, CREDI) VALUES "
      "(9, 1, '5221101000000000000', '2012-01-02', 2, 999.00, 0);"
      "INSERT INTO CONDIA_TCE (SEQUENCIA, UG, BALCO, DATAE, IE, DEBIT, CREDI) VALUES "
      "(10, 2, '5221101000000000000', '2013-01-02', 2, 999.00, 0);"
      "INSERT INTO CONDIA_TCE (SEQUENCIA, UG, BALCO, DATAE, IE, DEBIT, CREDI) VALUES "
      "(11, 1, '7221101000000000000', '2013-03-05', 2, 1200.00, 0);"
      "INSERT INTO CONDIA_TCE (SEQUENCIA, UG, BALCO, DATAE, IE, DEBIT, CREDI) VALUES "
      "(12, 1, '7231101000000000000', '2013-03-05', 2, 600.00, 0);");
  EXPECT_TRUE(runAll());
  EXPECT_EQ(messagesOf(log),
            (std::vector<Message>{
                {"PrevisaoAtualizadaReceita", 1,
                 differs("REGRA 5153: O total acumulado da Correção Inflacionária de Reestimativa de Receita \r "
                         "(Alteração de Previsão de Receita do QORN), \r para receitas iniciadas com 9, com o valor ",
                         "25,00", debits + "da conta 5.2.1.2.1.02 (CORREÇÃO INFLACIONÁRIA DA RECEITA) ", "25,01"),
                 verify("5212102", revision)}}));

  // The schedules' quotas are posted in March: in April they differ.
  log.reset();
  testing::RecordingWait wait;
  // The quotas are posted on 2013-03-05, so for month '04' both schedule rules find a different
  // ledger total. That gives two messages, while the consolidation no longer reports.
  EXPECT_TRUE(TMSG::ProgramacaoFinanceira_MSG(db, "3101", "'04'", &wait));
  EXPECT_EQ(log.size(), 2u);
  EXPECT_FALSE(TMSG::ConsolidacaoLOA_MSG(db, "3101", &wait));
  // Each check opens the indicator with its own title and one step, advances once and closes, even
  // when it logs nothing.
  EXPECT_EQ(wait.calls, (std::vector<std::string>{
                            "open Aguarde: Verificando Inconsistências. Programação Financeira. 1", "advance", "close",
                            "open Aguarde: Verificando Inconsistências. Consolidação LOA. 1", "advance", "close"}));
}

// ---- checks without a run ----

db::Dataset oneRow(const std::vector<std::string>& columns, std::vector<db::Value> values) {
  // The dataset is positioned on its only row, which the record checks read.
  db::Dataset d(columns);
  d.appendRow(std::move(values));
  d.first();
  return d;
}

TEST(PlanejamentoOrcamento, RecordChecksReportCodesOutsideTheCourtsTables) {
  ErrorLog log;
  TMSG::LogTarget target(log);

  struct Case {
    const char* TIPO;
    bool fires;
  };
  // A code that is no integer is reported like an unknown one.
  for (const Case& c : std::vector<Case>{
           {"1", false}, {"9", false}, {"99", false}, {"0", true}, {"10", true}, {"", true}, {"A", true}}) {
    log.reset();
    const db::Dataset risk = oneRow({"TIPO", "VANO1", "VANO2", "DESC2"}, {c.TIPO, 0.0, nullptr, "X"});
    EXPECT_EQ(TMSG::RiscosFiscaisLDO_MSG(risk), c.fires) << c.TIPO;
    EXPECT_EQ(log.size(), c.fires ? 1u : 0u) << c.TIPO;
  }

  log.reset();
  for (const char* TIPO : {"A", "S"})
    EXPECT_FALSE(TMSG::PlanoRecOrcamentaria_MSG(oneRow({"TIPO", "CODRE"}, {TIPO, "1112.02.00.00.00"})));
  EXPECT_TRUE(TMSG::PlanoRecOrcamentaria_MSG(oneRow({"TIPO", "CODRE"}, {nullptr, "1112.02.00.00.00"})));
  EXPECT_EQ(messagesOf(log), (std::vector<Message>{{"PlanoRecOrcamentaria", 1,
                                                    "ERRO 174: Receita com tipo definido diferente de 'A' ou 'S'.",
                                                    "MÓDULO CONTAS - CADASTRO DE PLANO DE RECEITA \r (RECEITA Nº "
                                                    "1112.02.00.00.00)"}}));

  log.reset();
  // A zero total passes while the two negative ones fire. OPER chooses the resolver: "2" gives the
  // expense record screen, "1" the revenue one.
  EXPECT_FALSE(TMSG::ConsolidacaoLOA_MSG(oneRow({"OPER", "TOTAL"}, {"2", Decimal{0, 2}})));
  EXPECT_TRUE(TMSG::ConsolidacaoLOA_MSG(oneRow({"OPER", "TOTAL"}, {"2", Decimal{-1, 2}})));
  EXPECT_TRUE(TMSG::ConsolidacaoLOA_MSG(oneRow({"OPER", "TOTAL"}, {"1", Decimal{-1, 2}})));
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log.entries()[0].RESOLVER, "MÓDULO CONTAS -  MANUTENÇÃO DE FICHA DA DESPESA ");
  EXPECT_EQ(log.entries()[1].RESOLVER, "MÓDULO CONTAS -  MANUTENÇÃO DE FICHA DA RECEITA ");

  log.reset();
  // Update type 4 passes, and a null update type is reported.
  EXPECT_FALSE(TMSG::PrevisaoAtualizadaReceita_MSG(oneRow({"TIPO_TCE", "CODRE"}, {4, "1"})));
  EXPECT_TRUE(TMSG::PrevisaoAtualizadaReceita_MSG(oneRow({"TIPO_TCE", "CODRE"}, {nullptr, "1"})));
}

TEST(PlanejamentoOrcamento, AnnexChecksOverTheDataFolder) {
  testing::TempFolder folder;
  ErrorLog log;
  TMSG::LogTarget target(log);
  const auto write = [&](const std::string& name, const std::string& rows) {
    // Writes a minimal DATAPACKET with fields COD and VANO1 around the given rows, replacing any
    // earlier file of that name.
    std::ofstream(folder / name, std::ios::binary)
        << "<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
           "<FIELD attrname=\"COD\" fieldtype=\"string\" WIDTH=\"3\"/><FIELD attrname=\"VANO1\" fieldtype=\"r8\"/>"
           "</FIELDS><PARAMS/></METADATA><ROWDATA>"
        << rows << "</ROWDATA></DATAPACKET>";
  };

  // Waiver codes 3 and 7 are absent, so exactly rules 5139 (ISS) and 5142 (COSIP) fire. Code 6 is
  // present but raises nothing.
  write("LDORENUNCIA.XML", R"(<ROW COD="1"/><ROW COD="2"/><ROW COD="4"/><ROW COD="5"/><ROW COD="6"/>)");
  EXPECT_TRUE(TMSG::RenunciaReceitaLDO_MSG(folder.path()));
  const std::string tab = "MÓDULO PPA - DIGIT. ANEXOS DA LDO - ABA RENÚNCIA RECEITA";
  EXPECT_EQ(
      messagesOf(log),
      (std::vector<Message>{
          {"RenunciaReceitaLDO", 0,
           "REGRA 5139: Não foi informado as Renúncias de Receitas da LDO \rTipo = 3 Descrição \"ISS\"", tab},
          {"RenunciaReceitaLDO", 0,
           "REGRA 5142: Não foi informado as Renúncias de Receitas da LDO \rTipo = 7 Descrição \"COSIP\"", tab}}));
  log.reset();
  // All of codes 1 to 5 and 7 are present, written in reverse order, and the check passes, so the
  // order of the rows does not matter.
  write("LDORENUNCIA.XML", R"(<ROW COD="7"/><ROW COD="5"/><ROW COD="4"/><ROW COD="3"/><ROW COD="2"/><ROW COD="1"/>)");
  EXPECT_FALSE(TMSG::RenunciaReceitaLDO_MSG(folder.path()));

  // The targets and the margin are informed when their first row has a code.
  write("ldometas.xml", R"(<ROW VANO1="1"/><ROW COD="1"/>)");
  EXPECT_TRUE(TMSG::MetasAnuaisLDO_MSG(folder.path()));
  write("ldometas.xml", R"(<ROW COD="1"/>)");
  EXPECT_FALSE(TMSG::MetasAnuaisLDO_MSG(folder.path()));
  write("LDOMARGEM.XML", "");
  EXPECT_TRUE(TMSG::ExpansaoDespesaContinuada_MSG(folder.path()));
  write("LDOMARGEM.XML", R"(<ROW COD="3" VANO1="1"/>)");
  EXPECT_FALSE(TMSG::ExpansaoDespesaContinuada_MSG(folder.path()));
  // The log was reset before the second waiver write, so these two entries come from the targets
  // and margin checks that fired.
  EXPECT_EQ(log.size(), 2u);
}

}  // namespace
}  // namespace quirana
