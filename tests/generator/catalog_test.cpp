#include "generator/catalog.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/text.hpp"

namespace quirana::generator {
namespace {

std::set<std::string> treeNames() {
  std::set<std::string> names;
  for (const auto& module : selectionTree())
    for (const auto& file : module.files) names.insert(file.name);
  return names;
}

std::set<std::string> writerNames() {
  std::set<std::string> names;
  for (const auto& step : moduleSteps()) names.insert(step.writers.begin(), step.writers.end());
  return names;
}

const CatalogModule& treeModule(const std::string& caption) {
  const auto& tree = selectionTree();
  const auto it = std::find_if(tree.begin(), tree.end(), [&](const auto& m) { return m.caption == caption; });
  if (it == tree.end()) throw std::runtime_error("no module node " + caption);
  return *it;
}

TEST(Catalog, TreeModulesInOrderWithTheirFirstAndLastFiles) {
  struct Case {
    const char* caption;
    size_t count;
    const char* first;
    const char* last;
  };
  const Case cases[] = {
      {"TABELAS CADASTRAIS", 12, "PessoaAM", "BaixaResponsavelModulo"},
      {"MÓDULO PLANEJAMENTO E ORÇAMENTO", 55, "FonteReceita", "RevisaoAlteracaoOrcamentaria"},
      {"MÓDULO CONTÁBIL", 58, "PlanoContabil", "EstornoReversaoFonteRestituivel"},
      {"MÓDULO LICITAÇÕES", 18, "SituacaoLicitacao", "ComponenteComissaoLicitacao"},
      {"MÓDULO TESOURARIA", 17, "ContaBancaria", "RegularizacaoMovimentoDiarioContaBancaria"},
      {"MÓDULO PATRIMÔNIO", 20, "Bem", "TerrenoXEdificacao"},
      {"MÓDULO OBRAS PÚBLICAS", 19, "AssociacaoLocalidadeAnterior", "EmpenhoXIntervencao"},
      {"MÓDULO CONTRATOS", 18, "Contrato", "PublicacaoAditivoContrato"},
      {"MÓDULO CONTROLE INTERNO", 5, "ConsumoCombustivel", "HodometroHorimetro"},
      {"MÓDULO FOLHA DE PAGAMENTO", 3, "FolhaXEmpenho", "PrevidenciaXEmpenho"},
      {"MÓDULO TRIBUTÁRIO", 2, "DiarioArrecadacao", "EstornoDiarioArrecadacao"},
  };
  const auto& tree = selectionTree();
  ASSERT_EQ(tree.size(), std::size(cases));
  for (size_t i = 0; i < tree.size(); ++i) {
    const auto& c = cases[i];
    EXPECT_EQ(tree[i].caption, c.caption);
    ASSERT_EQ(tree[i].files.size(), c.count) << c.caption;
    EXPECT_EQ(tree[i].files.front().name, c.first) << c.caption;
    EXPECT_EQ(tree[i].files.back().name, c.last) << c.caption;
  }
}

TEST(Catalog, StepsInRunOrderWithTheirLogCodesAndWriters) {
  struct Case {
    const char* module;
    const char* logCode;
    size_t count;
    const char* first;
    const char* last;
  };
  const Case cases[] = {
      {"Cadastros", "CAD", 12, "PessoaAM", "BaixaResponsavelModulo"},
      {"Planejamento", "PLA", 54, "FonteReceita", "RevisaoAlteracaoOrcamentaria"},
      {"Contábil", "CON", 57, "PlanoContabil", "EstornoReversaoFonteRestituivel"},
      {"Tesouraria", "TES", 17, "ContaBancaria", "RegularizacaoMovimentoDiarioContaBancaria"},
      {"Patrimônio", "PAT", 20, "Bem", "TerrenoXEdificacao"},
      {"Obras Públicas", "OBR", 19, "EmpenhoXIntervencao", "AcaoXIntervencao"},
      {"Contratos", "CTR", 18, "Contrato", "ContratoXConvenioSIT"},
      {"Controle Interno", "INT", 5, "HodometroHorimetro", "EstoqueCombustivel"},
      {"Folha de Pagamento", "FOL", 3, "FolhaXEmpenho", "PrevidenciaXEmpenho"},
      {"Tributário", "TRB", 2, "DiarioArrecadacao", "EstornoDiarioArrecadacao"},
      {"Licitações", "LIC", 19, "SituacaoLicitacao", "LicitacaoXConvenioSIT"},
  };
  const auto& steps = moduleSteps();
  ASSERT_EQ(steps.size(), std::size(cases));
  for (size_t i = 0; i < steps.size(); ++i) {
    const auto& c = cases[i];
    EXPECT_EQ(steps[i].module, c.module);
    EXPECT_EQ(steps[i].logCode, c.logCode) << c.module;
    ASSERT_EQ(steps[i].writers.size(), c.count) << c.module;
    EXPECT_EQ(steps[i].writers.front(), c.first) << c.module;
    EXPECT_EQ(steps[i].writers.back(), c.last) << c.module;
  }
}

TEST(Catalog, EachStepWritesTheFilesOfItsTreeModule) {
  struct Case {
    const char* module;
    const char* caption;
    std::set<std::string> onlyInTree;
    std::set<std::string> onlyInStep;
  };
  const Case cases[] = {
      {"Cadastros", "TABELAS CADASTRAIS", {}, {}},
      {"Planejamento", "MÓDULO PLANEJAMENTO E ORÇAMENTO", {"EstornoPrevisaoInicialDespesa"}, {}},
      {"Contábil", "MÓDULO CONTÁBIL", {"EstornoTransferenciaFinanceira"}, {}},
      {"Tesouraria", "MÓDULO TESOURARIA", {}, {}},
      {"Patrimônio", "MÓDULO PATRIMÔNIO", {}, {}},
      {"Obras Públicas", "MÓDULO OBRAS PÚBLICAS", {}, {}},
      {"Contratos", "MÓDULO CONTRATOS", {}, {}},
      {"Controle Interno", "MÓDULO CONTROLE INTERNO", {}, {}},
      {"Folha de Pagamento", "MÓDULO FOLHA DE PAGAMENTO", {}, {}},
      {"Tributário", "MÓDULO TRIBUTÁRIO", {}, {}},
      {"Licitações", "MÓDULO LICITAÇÕES", {}, {"DescarteLicitacao"}},
  };
  for (const auto& c : cases) {
    const auto& steps = moduleSteps();
    const auto step = std::find_if(steps.begin(), steps.end(), [&](const auto& s) { return s.module == c.module; });
    ASSERT_NE(step, steps.end()) << c.module;
    std::set<std::string> inTree;
    for (const auto& file : treeModule(c.caption).files) inTree.insert(file.name);
    const std::set<std::string> inStep(step->writers.begin(), step->writers.end());
    std::set<std::string> onlyInTree, onlyInStep;
    std::set_difference(inTree.begin(), inTree.end(), inStep.begin(), inStep.end(),
                        std::inserter(onlyInTree, onlyInTree.end()));
    std::set_difference(inStep.begin(), inStep.end(), inTree.begin(), inTree.end(),
                        std::inserter(onlyInStep, onlyInStep.end()));
    EXPECT_EQ(onlyInTree, c.onlyInTree) << c.module;
    EXPECT_EQ(onlyInStep, c.onlyInStep) << c.module;
  }
}

TEST(Catalog, WritersAndTreeNodesDifferOnlyByTheKnownNames) {
  const auto tree = treeNames();
  const auto writers = writerNames();
  std::set<std::string> withoutNode, withoutWriter;
  std::set_difference(writers.begin(), writers.end(), tree.begin(), tree.end(),
                      std::inserter(withoutNode, withoutNode.end()));
  std::set_difference(tree.begin(), tree.end(), writers.begin(), writers.end(),
                      std::inserter(withoutWriter, withoutWriter.end()));
  EXPECT_EQ(withoutNode, std::set<std::string>{"DescarteLicitacao"});
  EXPECT_EQ(withoutWriter, (std::set<std::string>{"EstornoPrevisaoInicialDespesa", "EstornoTransferenciaFinanceira"}));
}

TEST(Catalog, NoNameTwice) {
  std::vector<std::string> tree, writers;
  for (const auto& module : selectionTree())
    for (const auto& file : module.files) tree.push_back(file.name);
  for (const auto& step : moduleSteps()) writers.insert(writers.end(), step.writers.begin(), step.writers.end());
  const std::map<std::string, const std::vector<std::string>*> lists = {
      {"tree", &tree},
      {"writers", &writers},
      {"chamberExclusions", &chamberExclusions()},
      {"openingFiles", &openingFiles()},
      {"chamberOpeningFiles", &chamberOpeningFiles()},
      {"closingFiles", &closingFiles()},
      {"resendFiles", &resendFiles()},
  };
  for (const auto& [label, list] : lists) {
    const std::set<std::string> unique(list->begin(), list->end());
    EXPECT_EQ(unique.size(), list->size()) << label;
  }
}

TEST(Catalog, PresetsNameTreeNodes) {
  struct Case {
    const char* label;
    const std::vector<std::string>& names;
    size_t count;
  };
  const Case cases[] = {
      {"chamberExclusions", chamberExclusions(), 47}, {"openingFiles", openingFiles(), 46},
      {"chamberOpeningFiles", chamberOpeningFiles(), 21}, {"closingFiles", closingFiles(), 2},
      {"resendFiles", resendFiles(), 18},
  };
  const auto tree = treeNames();
  for (const auto& c : cases) {
    EXPECT_EQ(c.names.size(), c.count) << c.label;
    for (const auto& name : c.names) EXPECT_TRUE(tree.count(name)) << c.label << ": " << name;
  }
  EXPECT_EQ(closingFiles(), (std::vector<std::string>{"MovimentoContabilMensal", "DiarioContabilidade"}));
}

TEST(Catalog, ChamberOpeningIsTheOpeningWithoutTheChamberExclusions) {
  const std::set<std::string> excluded(chamberExclusions().begin(), chamberExclusions().end());
  std::set<std::string> expected;
  for (const auto& name : openingFiles())
    if (!excluded.count(name)) expected.insert(name);
  EXPECT_EQ(std::set<std::string>(chamberOpeningFiles().begin(), chamberOpeningFiles().end()), expected);
}

TEST(Catalog, ResendChecksEveryProcurementNode) {
  std::set<std::string> procurement;
  for (const auto& file : treeModule("MÓDULO LICITAÇÕES").files) procurement.insert(file.name);
  EXPECT_EQ(std::set<std::string>(resendFiles().begin(), resendFiles().end()), procurement);
}

TEST(Catalog, NamesAndDescriptionsFitTheTreeText) {
  for (const auto& module : selectionTree()) {
    for (const auto& file : module.files) {
      // The name is read back as the text before the first "|" with blanks removed.
      EXPECT_TRUE(std::all_of(file.name.begin(), file.name.end(), [](unsigned char ch) { return std::isalnum(ch); }))
          << file.name;
      const auto& d = file.description;
      EXPECT_FALSE(trimBlanks(d).empty()) << file.name;
      EXPECT_EQ(d.find('|'), std::string::npos) << file.name;
      EXPECT_EQ(latinUpper(d), d) << file.name;
      EXPECT_EQ(cp1252ToUtf8(utf8ToCp1252(d)), d) << file.name;
    }
  }
}

TEST(Catalog, DescriptionsKeepTheCourtsTitles) {
  const std::map<std::string, std::string> titles = {
      {"PessoaAM", "CADASTRO DAS PESSOAS NÃO JURISDICIONADAS DO TCE"},
      {"LeiAto", "LEIS E ATOS VINCULADOS COM OS RESPECTIVOS ESCOPOS"},
      {"InexistenciaDocumentoPessoa", "CADASTRO DE ESTRANGEIROS E CONTRIBUINTES SEM DOCUMENTO DA PESSOA"},
      {"FonteReceita", "FONTES DE RECURSOS DAS ENTIDADES"},
      {"ConsolidacaoLOA", "CONSOLIDAÇÃO DA LEI ORÇAMENTÁRIA ANUAL - LOA"},
      {"Orgao", "ORGÃOS"},
      {"Unidade", "UNIDADES"},
      {"ProgramaLOA", "PROGRAMAS DA LEI ORÇAMENTÁRIA ANUAL - LOA"},
      {"ProjetoAtividade", "PROJETOS, ATIVIDADES E OPERAÇÕES ESPECIAIS"},
      {"PlanoDespOrcamentaria", "PLANO DE CONTAS DA DESPESA ORÇAMENTÁRIA DAS ENTIDADES"},
      {"PrevisaoInicialDespesa", "PREVISÃO INICIAL DA DESPESA ORÇAMENTÁRIA"},
      {"AtualizacaoPrevisaoDespesa", "ATUALIZAÇÃO MONETÁRIA DA PREVISÃO INICIAL DA DESPESA ORÇAMENTÁRIA"},
      {"LeiCreditoAdicional",
       "LEIS E ATOS ESPECÍFICOS AUTORIZATÓRIOS PARA ABERTURA DE CRÉDITOS ADICIONAIS, EXCETO LOA E LDO"},
      {"AtoAlteracaoOrcamentaria", "ATOS DE ALTERAÇÕES ORÇAMENTÁRIAS"},
      {"AlteracaoOrcamentaria", "ALTERAÇÕES ORÇAMENTÁRIAS"},
      {"AutorizacaoCreditoAdicional", "AUTORIZAÇÃO PARA ABERTURA DE CRÉDITOS ADICIONAIS NA LEI ORÇAMENTÁRIA E LDO"},
      {"ExclusaoCreditoAdicional",
       "AUTORIZAÇÃO PARA ABERTURA DE CRÉDITOS ADICIONAIS AUTORIZADOS NA LEI ORÇAMENTÁRIA E LDO - EXCLUÍDOS DOS "
       "LIMITES"},
  };
  std::map<std::string, std::string> found;
  for (const auto& module : selectionTree())
    for (const auto& file : module.files)
      if (titles.count(file.name)) found[file.name] = file.description;
  EXPECT_EQ(found, titles);
}

}  // namespace
}  // namespace quirana::generator
