// Every record writer of the monthly package and its file's layout, by file
// name. Each module's source declares its layouts beside its writers and
// registers both; the run calls the writers in the fixed order, and the
// package check and the command line read the layouts.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "common/record_layout.hpp"
#include "generator/monthly_run.hpp"

namespace quirana::records {

// Layouts by file name (without ".txt").
using LayoutTable = std::map<std::string, const RecordLayout*>;

struct Registry {
  // A writer and the layout of its file, which names it.
  void add(const RecordLayout& layout, generator::Writer writer);
  // A writer of a file without a known layout (written empty, or under a
  // gate of its own).
  void add(const std::string& file, generator::Writer writer);
  // A file the package always carries empty: the run creates it when it is
  // selected, with no writer of its own.
  void addEmpty(const std::string& file);

  generator::WriterTable writers;
  LayoutTable layouts;
};

const generator::WriterTable& writerTable();
const LayoutTable& layoutTable();

// The layout of a file named in any case, with or without ".txt", in a table
// of layouts (the monthly package's by default); null when none is declared.
const RecordLayout* findLayout(std::string_view file, const LayoutTable& layouts = layoutTable());

}  // namespace quirana::records
