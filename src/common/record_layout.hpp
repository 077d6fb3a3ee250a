// The court's layout of a package file, declared once as data: the writer
// formats its values by it and the package check reads files against it.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace quirana {

// One field: its name as the court's table gives it, the kind given to Ret
// and the court's width. A field declared by its name alone is written as
// its value is, without the formatter.
struct LayoutField {
  std::string name;
  std::string kind;
  int width = 0;
};

// What follows the last field of a line. Nearly every layout puts "|" and
// CR LF after it; a few end with CR LF alone, or with nothing at all.
enum class LineEnd { SeparatorCrLf, CrLf, Nothing };

struct RecordLayout {
  std::string file;  // file name without ".txt"
  std::vector<LayoutField> fields;
  LineEnd end = LineEnd::SeparatorCrLf;
};

// Fields, or values, of several groups in order: for layouts that share a
// run of fields.
template <typename T>
std::vector<T> joined(std::initializer_list<std::vector<T>> groups) {
  std::vector<T> all;
  for (const auto& g : groups) all.insert(all.end(), g.begin(), g.end());
  return all;
}

// The formatted fields (UTF-8) as one line of the layout, ending included.
std::string recordLine(const std::vector<std::string>& fields, LineEnd end);

// A fault of a package file against its layout. `line` counts from 1 (0:
// the file as a whole), `field` from 1 (0: the line as a whole).
struct LayoutFinding {
  size_t line = 0;
  size_t field = 0;
  std::string fieldName;
  std::string problem;  // Portuguese, for the person who sends the package
};

struct FileCheck {
  size_t lines = 0;
  std::vector<LayoutFinding> findings;  // the first kMaxFindings
  size_t findingsLeftOut = 0;           // beyond those
};

inline constexpr size_t kMaxFindings = 200;

// Reads the bytes of a package file against its layout: Windows-1252, CR LF
// line ends, the number of fields and each field against its kind and width.
// An empty field passes whatever its kind: it is how the court's files say
// that a value is absent.
FileCheck checkRecordFile(std::string_view bytes, const RecordLayout& layout);

// The line ending as the layout tables describe it, in Portuguese.
std::string lineEndDescription(LineEnd end);

}  // namespace quirana
