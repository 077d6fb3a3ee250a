/*
 * Tests the asset module's files against expected files and checks the messages logged under the
 * PAT module. Each test builds an Installation, and most then load the fixture's rows and copy the
 * grouping table into the folder the config names for TD. The tests cover packages of 2014, a year
 * before 2014 that lists only two files, runs whose grouping table is missing or broken, and the
 * 2014 demo. Files are compared byte for byte, and a file without an expected file must come out
 * empty.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "config/config.hpp"
#include "support/package_run.hpp"

namespace quirana {
namespace {

using generator::FilePicture;
using testing::Installation;
using testing::readFile;
using testing::runPackage;

// Each case takes its expected files from a subfolder of this folder.
const std::filesystem::path kData = std::filesystem::path(QUIRANA_TEST_DATA) / "patrimonio";

// Every asset file a run is asked for; it is also the list each case walks when it checks the
// output.
const std::vector<std::string> kPatrimonio = {"Bem",
                                              "BemCisaoFusao",
                                              "SaldoAnteriorBem",
                                              "TombamentoBem",
                                              "PropriedadeBemTerceiro",
                                              "BaixaPropriedadeBemTerceiro",
                                              "MedidaImovel",
                                              "ImovelXMatricula",
                                              "SetorBemPatrimonial",
                                              "VinculacaoSetor",
                                              "LocalizacaoBemMovel",
                                              "CoordenadaGeografica",
                                              "VeiculoEquipamento",
                                              "MovimentacaoBem",
                                              "EstornoMovimentacaoBem",
                                              "EmpenhoBemPatrimonial",
                                              "EstornoEmpenhoBemPatrimonial",
                                              "InventarioBem",
                                              "LocalizacaoImovel",
                                              "TerrenoXEdificacao"};

// The fixture's assets, and the court's grouping table in the table folder.
void loadFixture(Installation& inst) {
  // Runs the fixture's SQL before copying the table, so the rows are in place before any run.
  inst.db().executeScript(readFile(kData / "fixture.sql"));
  // Overwriting lets the copy succeed even when the folder already holds a table.
  // GroupingTableMissingOrUnreadable then removes or replaces this same path.
  std::filesystem::copy_file(kData / "PR_TipoAgrupamentoBem.XML",
                             std::filesystem::path(inst.dm().config().CaminhoDB("TD")) / "PR_TipoAgrupamentoBem.XML",
                             std::filesystem::copy_options::overwrite_existing);
}

using Message = testing::LogMessage;

// Only messages logged under PAT are compared, so messages from other modules do not affect these
// tests.
std::vector<Message> savedMessages(Installation& inst) { return testing::moduleLog(inst, "PAT"); }

// One package run: its folder of expected files, month, opening flag, entity and the exact PAT
// messages in order.
struct PackageCase {
  std::string expected;  // folder of the expected files; a file without one is empty
  int month;
  bool Abertura;
  std::string entidade;
  std::vector<Message> messages;
};

TEST(Patrimonio, FilesOf2014) {
  Installation inst;
  loadFixture(inst);

  // The shared remedy text appended to the Bem grouping message of the March case.
  const std::string bem =
      "\rAS POSSÍVEIS SOLUÇÕES SÃO: \r 1 - VERIFIQUE NO TCE PR, TIPO DE BEM SE O CÓDIGO DO TIPO DO TCE INFORMADO ESTÁ "
      "CORRETO.\r\r 2 - VERIFIQUE SE É NECESSÁRIO CRIAR MAIS OPÇÕES DE TIPO DE BEM NO QORN PARA \r     VINCULAR O "
      "TIPO DE DETALHAMENTO DO TCE E INFORMAR O NOVO TIPO NO CADASTRO DO BEM.\r\r 3 - VERIFIQUE NO MÓDULO PATRIMÔNIO, "
      "CADASTRO DE BENS SE O NÚMERO DA CONTA CONTÁBIL INFORMADO ESTÁ CORRETO.";
  // This message appears in all three cases, the chamber's included, so each run must report the
  // type with no detail.
  const Message detalhe{"Bem", 1,
                        "Tipo de Detalhamento do Bem não preenchido no cadastro de Tipo de Bem. \rEsse tipo está "
                        "vinculado ao menos a um Bem.",
                        "MÓDULO TCE PR - RELACIONAMENTO DE TIPO DE BEM. \r(TIPO CÓDIGO: 5\r(TIPO NOME: PROGRAMAS DE "
                        "COMPUTADOR)"};
  // The closing text of every SaldoAnteriorBem remedy. The account number goes between it and the
  // opening text.
  const std::string saldo =
      " no módulo Patrimônio. \r É possível que os movimentos de exercício anterior do patrimônio do QORN não estejam "
      "iguais \r aos movimentos lançados no SIM AM 2012.";
  // The opening text for rule 5075 only; the 5076 message spells out its own text for other
  // account groups.
  const std::string saldoAtivo =
      " 1 - Verifique os valores informados de Débito e Crédito para as contas 1231, 1232, 1241, 1242 e 1243 \r     do "
      "módulo Diário Razão.\r 2 - Verifique os movimentos dos bens relacionados a conta contábil ";
  const std::vector<PackageCase> cases = {
      {"01-abertura",
       1,
       true,
       "001",
       {detalhe,
        {"SaldoAnteriorBem", 2,
         "REGRA 5075: A soma da conta contábil 1231102010000000000 com o valor 42000 é diferente \r do total de "
         "(Débitos - Créditos) da conta 1231102010000000000 com o valor 40000 contabilizados \r no módulo Diário para "
         "o "
         "Saldo de Balanço.",
         saldoAtivo + "1231102010000000000" + saldo},
        {"SaldoAnteriorBem", 3,
         "REGRA 5075: A soma da conta contábil 1232101010000000000 com o valor 0 é diferente \r do total de (Débitos - "
         "Créditos) da conta 1232101010000000000 com o valor 10000,5 contabilizados \r no módulo Diário para o Saldo "
         "de "
         "Balanço.",
         saldoAtivo + "1232101010000000000" + saldo},
        {"SaldoAnteriorBem", 1,
         "REGRA 5076: A soma da conta contábil 1238101000000000000 com o valor 0 é diferente \r do total de (Débitos - "
         "Créditos) da conta 1238101000000000000 com o valor 500 contabilizados \r no módulo Diário para o Saldo de "
         "Balanço.",
         " 1 - Verifique os valores informados de Débito e Crédito para as contas 1238, 1239 , 1248 e 1249 \r     do "
         "módulo Diário Razão.\r 2 - Verifique os movimentos dos bens relacionados a conta contábil "
         "1238101000000000000" +
             saldo}}},
      {"03",
       3,
       false,
       "001",
       {detalhe,
        {"Bem", 3,
         "A combinação entre (idTipoNaturezaBem, idTipoCategoriaBem, idTipoDetalhamentoBem e idTipoUtilizacaoBem) "
         "\rdeclarada na linha 3 da tabela (Bem) não pode ser diferente das possibilidades existentes \rna tabela "
         "(TipoAgrupamentoBem).\rConta Contábil Nº 1241100000000000000\rTipo da Natureza Nº 3\rTipo da Categoria Nº "
         "42\rTipo do Detalhamento Nº \rTipo de Utilização Nº 1",
         "\r(CHAPA Nº 004/000104)" + bem},
        {"PropriedadeBemTerceiro", 2, "Fornecedor ou Tipo de Documento não foi informado.",
         "MÓDULO PATRIMÔNIO - CADASTRO BENS. \rVerifique se o fornecedor foi informado no Bem ou se o tipo de "
         "documento "
         "não foi informado no cadastro do fornecedor. \r(BEM SEQUÊNCIA 106)"},
        {"PropriedadeBemTerceiro", 2, "CPF/CNPJ não informado.",
         "MÓDULO PATRIMÔNIO - CADASTRO BENS. \rVerifique se o fornecedor foi informado no Bem ou se o número do "
         "CPF/CNPJ não foi informado no cadastro do fornecedor. \r(BEM SEQUÊNCIA 106)"},
        {"BaixaPropriedadeBemTerceiro", 1, "Tipo de motivo da baixa não informado no movimento de baixa do bem.",
         "MÓDULO PATRIMÔNIO - CADASTRO BENS. \r(BEM SEQUÊNCIA 105)"},
        {"ImovelXMatricula", 2, "CPF/CNPJ não informado.",
         "MÓDULO PATRIMÔNIO - CADASTRO BENS - ABA BENS IMÓVEIS - CÓDIGO DO CARTÓRIO \rVerifique se o fornecedor "
         "(cartório) foi informado no Bem ou se o número do CPF/CNPJ não foi informado no cadastro do fornecedor. "
         "\r(BEM SEQUÊNCIA 103)"},
        {"LocalizacaoBemMovel", 3, "CPF do responsável não informado no cadastro de setor do bem.",
         "MÓDULO PATRIMÔNIO - CADASTRO DE SETORES DE BENS \r(SETOR CÓDIGO 20)"},
        {"VeiculoEquipamento", 1, "Código FIPE do veículo não foi informado.",
         "MÓDULO COMPRAS - CADASTRO DE VEÍCULOS. \r(PLACA Nº BBB2C34 DESCRIÇÃO CAMINHÃO 24.280)"},
        {"VeiculoEquipamento", 1, "Número do Renavam do veículo não foi informado.",
         "MÓDULO COMPRAS - CADASTRO DE VEÍCULOS. \r(PLACA Nº BBB2C34, DESCRIÇÃO CAMINHÃO 24.280)"}}},
      {"03-002", 3, false, "002", {detalhe}},
  };

  for (const PackageCase& c : cases) {
    SCOPED_TRACE(c.expected);
    const auto run =
        runPackage(inst, {.entidade = c.entidade, .month = c.month, .files = kPatrimonio, .Abertura = c.Abertura});
    // Every case logs at least the detail message, so none can end as Success.
    EXPECT_EQ(run->result, generator::RunResult::WithErrors);
    for (const std::string& file : kPatrimonio) {
      SCOPED_TRACE(file);
      const std::filesystem::path expected = kData / c.expected / (file + ".txt");
      // A file with no expected file must be written empty, not left missing with a different
      // content.
      EXPECT_EQ(run->file(file + ".txt"), std::filesystem::exists(expected) ? readFile(expected) : "");
      const generator::FileRow* row = run->observer.closedRow(file + ".txt");
      ASSERT_NE(row, nullptr);
      // An empty file may close as NoRecords or as Errors, but never as Success.
      if (!std::filesystem::exists(expected)) {
        EXPECT_NE(row->picture, FilePicture::Success);
      }
    }
    // The comparison is in order and exact, so an extra, missing or reordered message fails the
    // case.
    EXPECT_EQ(savedMessages(inst), c.messages);
  }
}

// Before 2014 the court asks only for the assets and the vehicles: the other
// files are neither created nor listed.
TEST(Patrimonio, Before2014OnlyAssetsAndVehicles) {
  Installation inst;
  loadFixture(inst);
  // Sets MEXER to 2013 on every CADCLI row, which makes this run a pre-2014 one.
  inst.db().execute("UPDATE CADCLI SET MEXER = 2013");
  const auto run = runPackage(inst, {.month = 8, .files = kPatrimonio});
  EXPECT_EQ(run->result, generator::RunResult::WithErrors);
  std::vector<std::string> listed;
  // Keeps the files the run listed under the Patrimônio module, in the order they were added.
  for (const auto& row : run->observer.added)
    if (row.module == "Patrimônio") listed.push_back(row.ARQ);
  EXPECT_EQ(listed, (std::vector<std::string>{"Bem.txt", "VeiculoEquipamento.txt"}));
  std::vector<std::string> written;
  for (const auto& entry : std::filesystem::directory_iterator(run->folder))
    if (entry.path().extension() == ".txt") written.push_back(entry.path().filename().string());
  // Directory order is unspecified, so the written names are sorted. The listed names are not
  // sorted, so Bem must be listed before VeiculoEquipamento.
  std::sort(written.begin(), written.end());
  // Equality means no other .txt file was created, including files of other modules.
  EXPECT_EQ(written, listed);
  EXPECT_EQ(run->file("Bem.txt"), readFile(kData / "2013-08" / "Bem.txt"));
  EXPECT_EQ(run->file("VeiculoEquipamento.txt"), readFile(kData / "2013-08" / "VeiculoEquipamento.txt"));
}

// Matches on a substring because the shown message also names the table folder, which depends on
// the installation.
bool shown(const testing::PackageRun& run, const std::string& text) {
  for (const quirana::Message& m : run.ui.shown)
    if (m.text.find(text) != std::string::npos) return true;
  return false;
}

// Without the court's grouping table the asset file cannot be checked: the
// run ends with a message that names the table and the folder.
TEST(Patrimonio, GroupingTableMissingOrUnreadable) {
  Installation inst;
  loadFixture(inst);
  const std::filesystem::path table =
      std::filesystem::path(inst.dm().config().CaminhoDB("TD")) / "PR_TipoAgrupamentoBem.XML";
  std::filesystem::remove(table);
  const auto missing = runPackage(inst, {.month = 3, .files = {"Bem"}});
  // A missing table ends the whole run as Failed, not WithErrors.
  EXPECT_EQ(missing->result, generator::RunResult::Failed);
  EXPECT_TRUE(shown(*missing, "PR_TipoAgrupamentoBem.XML) não foi encontrada na pasta de tabelas"));

  // Replaces the table with a data packet that is cut short, so the file exists but cannot be
  // read.
  std::ofstream(table, std::ios::binary) << "<DATAPACKET><METADATA>";
  const auto unreadable = runPackage(inst, {.month = 3, .files = {"Bem"}});
  EXPECT_EQ(unreadable->result, generator::RunResult::Failed);
  EXPECT_TRUE(shown(*unreadable, "PR_TipoAgrupamentoBem.XML\" não é um pacote de dados XML válido"));
}

// The demo of 2014: March writes every file of the module, and each check
// finds the row the demo keeps for it.
TEST(Patrimonio, DemoOf2014) {
  // The demo of 2014, with no fixture loaded.
  Installation inst(true, 2014);
  const auto run = runPackage(inst, {.month = 3, .files = kPatrimonio});
  EXPECT_EQ(run->result, generator::RunResult::WithErrors);
  // The six files the demo leaves without rows.
  const std::set<std::string> empty = {"BemCisaoFusao", "CoordenadaGeografica", "EstornoMovimentacaoBem",
                                       "InventarioBem", "LocalizacaoImovel",    "TerrenoXEdificacao"};
  for (const std::string& file : kPatrimonio) {
    SCOPED_TRACE(file);
    const generator::FileRow* row = run->observer.closedRow(file + ".txt");
    ASSERT_NE(row, nullptr);
    // The booleans must be equal both ways: these six files must close as NoRecords, and every
    // other file must not.
    EXPECT_EQ(row->picture == FilePicture::NoRecords, empty.count(file) == 1);
  }
  std::set<std::string> checked;
  // The set of files with at least one logged message; it must be exactly the six files whose
  // checks find the demo's row.
  for (const Message& m : savedMessages(inst)) checked.insert(m.ARQUIVO);
  EXPECT_EQ(checked, (std::set<std::string>{"Bem", "PropriedadeBemTerceiro", "BaixaPropriedadeBemTerceiro",
                                            "ImovelXMatricula", "LocalizacaoBemMovel", "VeiculoEquipamento"}));

  // Only the opening balance file is generated, so the log holds only that check's messages.
  const auto opening = runPackage(inst, {.month = 1, .files = {"SaldoAnteriorBem"}, .Abertura = true});
  EXPECT_EQ(opening->result, generator::RunResult::WithErrors);
  const std::vector<Message> saldo = savedMessages(inst);
  // Exactly one balance message. Its description must hold rule 5075 for account
  // 1232101010000000000 with the value 0.
  ASSERT_EQ(saldo.size(), 1u);
  EXPECT_NE(saldo[0].DESCRICAO.find("REGRA 5075: A soma da conta contábil 1232101010000000000 com o valor 0"),
            std::string::npos);
}

}  // namespace
}  // namespace quirana
