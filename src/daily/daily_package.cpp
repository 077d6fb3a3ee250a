/*
 * Describes the daily package as data for the monthly run frame: a fixed tree of captions and file
 * names, the module steps built from it, and writer and layout tables. Those tables combine the
 * package's own registrations with the monthly ones. Each table is built once, in a function-local
 * static, on first use. runRequest turns the dialog's request into the frame's RunRequest,
 * choosing the steps and ticking the files.
 */
#include "daily/daily_package.hpp"

#include "records/writers.hpp"

namespace quirana::daily {

// Each fills a Registry with the writers and layouts of the daily-only files; both table builders
// below call them.
void registerEmpenhos(records::Registry& r);
void registerLicitacoes(records::Registry& r);

const std::vector<DailyItem>& dailyTree() {
  // Order matters: an item with no file opens a step in dailySteps. The tree must start with such
  // an item and hold no more than the four that kStepCaptions names.
  static const std::vector<DailyItem> tree = {
      {"TABELAS CADASTRAIS", ""},
      {"CADASTRO DAS PESSOAS NÃO JURISDICIONADAS DO TCE", "PessoaAM"},
      {"LEIS E ATOS VINCULADOS COM OS RESPECTIVOS ESCOPOS", "LeiAto"},
      {"CADASTRO DE ESTRANGEIROS E CONTRIBUINTES SEM DOCUMENTO DA PESSOA", "InexistenciaDocumentoPessoa"},
      {"MÓDULO PLANEJAMENTO E ORÇAMENTO", ""},
      {"FONTES DE RECURSOS DAS ENTIDADES", "FonteReceita"},
      {"CONSOLIDAÇÃO DA LEI ORÇAMENTÁRIA ANUAL - LOA", "ConsolidacaoLOA"},
      {"ORGÃOS", "Orgao"},
      {"UNIDADES", "Unidade"},
      {"PROGRAMAS DA LEI ORÇAMENTÁRIA ANUAL - LOA", "ProgramaLOA"},
      {"PROJETOS, ATIVIDADES E OPERAÇÕES ESPECIAIS", "ProjetoAtividade"},
      {"PLANO DE CONTAS DA DESPESA ORÇAMENTÁRIA DAS ENTIDADES", "PlanoDespOrcamentaria"},
      {"PREVISÃO INICIAL DA DESPESA ORÇAMENTÁRIA", "PrevisaoInicialDespesa"},
      {"ATUALIZAÇÃO MONETÁRIA DA PREVISÃO INICIAL DA DESPESA ORÇAMENTÁRIA", "AtualizacaoPrevisaoDespesa"},
      {"LEIS E ATOS ESPECÍFICOS AUTORIZATÓRIOS PARA ABERTURA DE CRÉDITOS ADICIONAIS, EXCETO LOA E LDO",
       "LeiCreditoAdicional"},
      {"ATOS DE ALTERAÇÕES ORÇAMENTÁRIAS", "AtoAlteracaoOrcamentaria"},
      {"ALTERAÇÕES ORÇAMENTÁRIAS", "AlteracaoOrcamentaria"},
      {"AUTORIZAÇÃO PARA ABERTURA DE CRÉDITOS ADICIONAIS NA LEI ORÇAMENTÁRIA E LDO", "AutorizacaoCreditoAdicional"},
      {"AUTORIZAÇÃO PARA ABERTURA DE CRÉDITOS ADICIONAIS AUTORIZADOS NA LEI ORÇAMENTÁRIA E LDO - EXCLUÍDOS DOS "
       "LIMITES",
       "ExclusaoCreditoAdicional"},
      {"MÓDULO CONTÁBIL", ""},
      {"EMPENHOS", "Empenho"},
      {"DETALHES EMPENHOS EMITIDOS DO EXERCÍCIO", "DetalheEmpenho"},
      {"MÓDULO LICITAÇÕES", ""},
      {"CADASTRO DOS NÚMEROS DE LICITAÇÕES", "NumeroLicitacao"},
      {"CADASTRO DOS EDITAIS DE LICITAÇÕES", "Licitacao"},
      {"CADASTRO DOS NÚMEROS DE LICITAÇÕES DESCARTADOS", "DescarteLicitacao"},
  };
  return tree;
}

std::vector<std::string> dailyFiles() {
  std::vector<std::string> files;
  for (const DailyItem& item : dailyTree())
    if (!item.file.empty()) files.push_back(item.file);
  return files;
}

namespace {

const std::vector<std::string> kStepCaptions = {"Tabelas Cadastrais", "Módulo Planejamento", "Módulo Contábil",
                                                "Módulo Licitação"};
const std::vector<std::string> kLogCodes = {"CAD", "PLA", "CON", "LIC"};

}  // namespace

// The tree in steps: each module item opens the next step.
const std::vector<generator::ModuleStep>& dailySteps() {
  static const std::vector<generator::ModuleStep> steps = [] {
    std::vector<generator::ModuleStep> out;
    for (const DailyItem& item : dailyTree()) {
      if (item.file.empty()) {
        // The step index is the number of steps opened so far, so the n-th module item takes the
        // n-th caption and log code.
        const size_t i = out.size();
        out.push_back({kStepCaptions[i], kLogCodes[i], {}});
      } else {
        out.back().writers.push_back(item.file);
      }
    }
    return out;
  }();
  return steps;
}

const std::vector<generator::ModuleStep>& resendSteps() {
  // A copy of the last step only, the procurement module.
  static const std::vector<generator::ModuleStep> steps = {dailySteps().back()};
  return steps;
}

const generator::WriterTable& dailyWriters() {
  static const generator::WriterTable table = [] {
    records::Registry own;
    registerEmpenhos(own);
    // These are built again for each table, because the Registry lives only inside its builder.
    registerLicitacoes(own);
    generator::WriterTable all = own.writers;
    const generator::WriterTable& monthly = records::writerTable();
    for (const DailyItem& item : dailyTree())
      if (!item.file.empty() && !all.count(item.file)) all.emplace(item.file, monthly.at(item.file));
    return all;
  }();
  return table;
}

const records::LayoutTable& dailyLayouts() {
  static const records::LayoutTable table = [] {
    records::Registry own;
    registerEmpenhos(own);
    registerLicitacoes(own);
    records::LayoutTable all = own.layouts;
    // insert does not replace existing keys, so the package's own layouts win over monthly ones of
    // the same name.
    all.insert(records::layoutTable().begin(), records::layoutTable().end());
    return all;
  }();
  return table;
}

generator::RunRequest runRequest(const DailyRequest& r) {
  generator::RunRequest request;
  request.entidade = r.entidade;
  // The month is taken from the range's first date.
  request.month = r.INI.month;
  request.REENVIO = r.REENVIO;
  request.periodo = generator::DateRange{r.INI, r.FIM};
  request.steps = r.REENVIO ? &resendSteps() : &dailySteps();
  request.pasta = r.pasta;
  // Every tree file is first set unticked, so the selection lists them all. Ticked names are then
  // set to true, and a ticked name outside the tree is added as well.
  for (const std::string& file : dailyFiles()) request.selection[file] = false;
  for (const std::string& file : r.files) request.selection[file] = true;
  return request;
}

std::optional<Message> unrelatedSourcesWarning(db::Connection& db) {
  // FIRST 1 stops at one row. COALESCE counts a null court fund the same as an empty one, so any
  // such fund code gives the warning.
  if (db.query("SELECT FIRST 1 A.VINCODIGO FROM VINCODIGO A WHERE COALESCE(A.VINCODIGO_TCE2,'') = ''").empty())
    return std::nullopt;
  return Message{"Código de Aplicação X Fonte TCE",
                 "Existe(m) código(s) de aplicação não relacionado com a fonte do TCE.", Icon::Warning};
}

}  // namespace quirana::daily
