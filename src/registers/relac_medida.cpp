/*
 * Shows CADUNIMEDIDA with only TCEMT_COD editable and SIGLA as the key its UPDATE matches on;
 * after a save the window stays open and shows a confirmation.
 */
#include "registers/relac_medida.hpp"

namespace quirana::registers {

std::vector<Column> relacMedidaColumns() {
  return {{.name = "TCEMT_COD", .title = "Cód. TCE", .editable = true},
          {.name = "SIGLA", .title = "Sigla", .key = true},
          {.name = "DESCRICAO", .title = "Descrição"}};
}

Settings relacMedidaSettings() {
  Settings s;
  s.read = [](RecordSet& rows, db::Connection& db) { rows.load(db, "SELECT * FROM CADUNIMEDIDA"); };
  s.messages.saved = Message{"", "Alteração Salva Com Sucesso!", Icon::Information};
  s.afterSave = AfterSave::Stay;
  return s;
}

}  // namespace quirana::registers
