// The court's code of each unit of measure of the accounting product
// (CADUNIMEDIDA.TCEMT_COD), typed in a grid and saved in one transaction.
#pragma once

#include "registers/maintenance.hpp"

namespace quirana::registers {

std::vector<Column> relacMedidaColumns();
Settings relacMedidaSettings();

}  // namespace quirana::registers
