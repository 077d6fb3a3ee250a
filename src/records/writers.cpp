#include "records/writers.hpp"

namespace quirana::records {

const generator::WriterTable& writerTable() {
  static const generator::WriterTable table = [] {
    generator::WriterTable t;
    return t;
  }();
  return table;
}

}  // namespace quirana::records
