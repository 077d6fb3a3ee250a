#include "records/writers.hpp"

namespace quirana::records {

void registerCadastros(generator::WriterTable& t);
void registerPlanejamentoPpa(generator::WriterTable& t);
void registerPlanejamentoCreditos(generator::WriterTable& t);
void registerPlanejamentoOrcamento(generator::WriterTable& t);

const generator::WriterTable& writerTable() {
  static const generator::WriterTable table = [] {
    generator::WriterTable t;
    registerCadastros(t);
    registerPlanejamentoPpa(t);
    registerPlanejamentoCreditos(t);
    registerPlanejamentoOrcamento(t);
    return t;
  }();
  return table;
}

}  // namespace quirana::records
