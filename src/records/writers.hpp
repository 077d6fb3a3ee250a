// Every record writer of the monthly package, by file name. Each module's
// source registers its writers; the run calls them in the fixed order.
#pragma once

#include "generator/monthly_run.hpp"

namespace quirana::records {

const generator::WriterTable& writerTable();

}  // namespace quirana::records
