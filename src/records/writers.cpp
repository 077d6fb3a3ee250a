/*
 * Gathers every monthly-package writer and its file's layout into one registry keyed by file name,
 * filled by each module's register function and built once, on first use. writerTable and
 * layoutTable hand out that registry's two maps, and findLayout looks a file up in a layout table
 * regardless of case or a trailing ".txt".
 */
#include "records/writers.hpp"

#include "common/text.hpp"

namespace quirana::records {

void registerCadastros(Registry& r);
void registerPlanejamentoPpa(Registry& r);
void registerPlanejamentoCreditos(Registry& r);
void registerPlanejamentoOrcamento(Registry& r);
void registerContabil(Registry& r);
void registerContabilExecucao(Registry& r);
void registerContabilDividaConvenio(Registry& r);
void registerContabilDepositos(Registry& r);
void registerLicitacoes(Registry& r);
void registerObras(Registry& r);
void registerTesouraria(Registry& r);
void registerPatrimonio(Registry& r);
void registerContratos(Registry& r);
void registerControleInterno(Registry& r);
void registerFolha(Registry& r);
void registerTributario(Registry& r);

void Registry::add(const RecordLayout& layout, generator::Writer writer) {
  // emplace keeps the first entry for a name, so registering the same file twice changes neither
  // map.
  writers.emplace(layout.file, writer);
  layouts.emplace(layout.file, &layout);
}

void Registry::add(const std::string& file, generator::Writer writer) { writers.emplace(file, writer); }

// A null writer is what marks the file as one the run creates empty.
void Registry::addEmpty(const std::string& file) { writers.emplace(file, nullptr); }

namespace {

const Registry& registry() {
  // Built on the first call only; every later call returns this same registry.
  static const Registry r = [] {
    Registry all;
    registerCadastros(all);
    registerPlanejamentoPpa(all);
    registerPlanejamentoCreditos(all);
    registerPlanejamentoOrcamento(all);
    registerContabil(all);
    registerContabilExecucao(all);
    registerContabilDividaConvenio(all);
    registerContabilDepositos(all);
    registerLicitacoes(all);
    registerObras(all);
    registerTesouraria(all);
    registerPatrimonio(all);
    registerContratos(all);
    registerControleInterno(all);
    registerFolha(all);
    registerTributario(all);
    return all;
  }();
  return r;
}

}  // namespace

const generator::WriterTable& writerTable() { return registry().writers; }

const LayoutTable& layoutTable() { return registry().layouts; }

const RecordLayout* findLayout(std::string_view file, const LayoutTable& layouts) {
  // "Abc.TXT" becomes "Abc"; a name of four characters or fewer, such as ".txt" itself, is kept
  // whole.
  if (file.size() > 4 && iequals(file.substr(file.size() - 4), ".txt")) file.remove_suffix(4);
  // A linear scan is needed because the map orders keys case-sensitively and cannot be searched
  // ignoring case.
  for (const auto& [name, layout] : layouts)
    if (iequals(name, file)) return layout;
  return nullptr;
}

}  // namespace quirana::records
