/*
 * Checks every file of a package folder against a layout table and prints the outcome, and prints
 * one file's layout as a table. checkPackageFolder picks the daily or the monthly table and hands
 * the resulting PackageCheck to printText or printJson. Both printers read the same data for each
 * file: its status, its findings and the count of findings left out of the list. showLayout pads
 * its columns by character count, so names with accents still line up.
 */
#include "cli/package_check_command.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <iostream>

#include "common/json.hpp"
#include "common/text.hpp"
#include "daily/daily_package.hpp"
#include "records/package_check.hpp"
#include "records/writers.hpp"

namespace quirana::cli {
namespace {

using records::FileStatus;
using records::PackageCheck;
using records::PackageFile;

// Exit codes: 1 when the check found problems, 2 when showLayout finds no declared layout.
constexpr int kProblems = 1;
constexpr int kCannotRun = 2;

std::string where(const LayoutFinding& f) {
  if (f.line == 0) return "arquivo";
  if (f.field == 0) return fmt::format("linha {}", f.line);
  return fmt::format("linha {}, campo {} ({})", f.line, f.field, f.fieldName);
}

// The singular is used only for exactly 1, so 0 gives "0 linhas" and 1 gives "1 linha".
std::string plural(size_t n, const char* one, const char* many) { return fmt::format("{} {}", n, n == 1 ? one : many); }

std::vector<std::string> namesWith(const PackageCheck& check, FileStatus status) {
  std::vector<std::string> names;
  for (const PackageFile& f : check.files)
    if (f.status == status) names.push_back(f.name);
  return names;
}

void printText(const std::filesystem::path& folder, const PackageCheck& check) {
  std::cout << "Pasta: " << folder.string() << "\n";
  size_t checked = 0, withProblems = 0;
  for (const PackageFile& f : check.files) {
    if (f.status != FileStatus::Checked) continue;
    ++checked;
    // The count adds the findings that were not kept in the list. A file with 20 listed findings
    // and 5 left out reports 25 problems.
    const size_t problems = f.check.findings.size() + f.check.findingsLeftOut;
    if (problems > 0) ++withProblems;
    std::cout << f.name << ": " << plural(f.check.lines, "linha", "linhas") << ", "
              << (problems == 0 ? "sem problemas" : plural(problems, "problema", "problemas")) << "\n";
    for (const LayoutFinding& finding : f.check.findings)
      std::cout << "  " << where(finding) << ": " << finding.problem << "\n";
    if (f.check.findingsLeftOut > 0)
      std::cout << "  ... e mais " << plural(f.check.findingsLeftOut, "problema", "problemas") << " neste arquivo\n";
  }
  // Prints nothing for an empty list. Otherwise it prints the caption followed by the names,
  // separated by commas.
  const auto list = [](const char* caption, const std::vector<std::string>& names) {
    if (names.empty()) return;
    std::cout << caption;
    for (size_t i = 0; i < names.size(); ++i) std::cout << (i == 0 ? " " : ", ") << names[i];
    std::cout << "\n";
  };
  list("Não verificados, leiaute ainda não declarado:", namesWith(check, FileStatus::LayoutNotDeclared));
  list("Não verificados, nomes que não são arquivos do pacote:", namesWith(check, FileStatus::Unknown));
  std::cout << "Resultado: " << plural(checked, "arquivo verificado", "arquivos verificados") << ", " << withProblems
            << " com problemas, " << plural(check.problems(), "problema", "problemas") << " no total.\n";
}

const char* statusName(FileStatus status) {
  switch (status) {
    case FileStatus::Checked:
      return "verificado";
    case FileStatus::LayoutNotDeclared:
      return "sem_leiaute";
    case FileStatus::Unknown:
      return "desconhecido";
  }
  // Reached only for a value outside the three enumerators.
  return "";
}

// Files with any status other than Checked carry only their name and "situacao". Only checked
// files get "linhas", the "problemas" array and "problemas_omitidos".
void printJson(const std::filesystem::path& folder, const PackageCheck& check) {
  std::string out = "{\"pasta\": " + jsonString(folder.string()) + ", \"arquivos\": [";
  for (size_t i = 0; i < check.files.size(); ++i) {
    const PackageFile& f = check.files[i];
    out += (i == 0 ? "\n  " : ",\n  ");
    out += "{\"arquivo\": " + jsonString(f.name) + ", \"situacao\": \"" + statusName(f.status) + "\"";
    if (f.status == FileStatus::Checked) {
      out += fmt::format(", \"linhas\": {}, \"problemas\": [", f.check.lines);
      for (size_t k = 0; k < f.check.findings.size(); ++k) {
        const LayoutFinding& finding = f.check.findings[k];
        out +=
            fmt::format("{}{{\"linha\": {}, \"campo\": {}, \"nome_campo\": {}, \"problema\": {}}}", k == 0 ? "" : ", ",
                        finding.line, finding.field, jsonString(finding.fieldName), jsonString(finding.problem));
      }
      out += fmt::format("], \"problemas_omitidos\": {}", f.check.findingsLeftOut);
    }
    out += "}";
  }
  // In fmt, "{}" is the total, and the doubled brace at the end is a literal "}" that closes the
  // top-level object.
  out += fmt::format("\n], \"total_problemas\": {}}}\n", check.problems());
  std::cout << out;
}

// Pads by characters rather than bytes, using charLength. Text already as wide as the width, or
// wider, is returned unchanged and is never cut.
std::string padded(const std::string& text, size_t width) {
  const size_t length = charLength(text);
  return text + std::string(length < width ? width - length : 0, ' ');
}

}  // namespace

int checkPackageFolder(const std::string& folder, bool json, bool daily) {
  // The path is made absolute and normalized, so the printed folder has no "." or ".." segments.
  const std::filesystem::path path = std::filesystem::absolute(utf8Path(folder)).lexically_normal();
  const PackageCheck check = records::checkPackage(path, daily ? daily::dailyLayouts() : records::layoutTable());
  if (json)
    printJson(path, check);
  else
    printText(path, check);
  // Exit 0 only when check.problems() is zero.
  return check.problems() == 0 ? 0 : kProblems;
}

int showLayout(const std::string& file, bool daily) {
  const RecordLayout* layout = records::findLayout(file, daily ? daily::dailyLayouts() : records::layoutTable());
  if (!layout) {
    std::string_view name = file;
    // The ".txt" suffix is dropped case-insensitively, so "X.TXT" and "X" both give "X" for
    // isPackageFile. The "not a package file" message still shows the name exactly as typed.
    if (name.size() > 4 && iequals(name.substr(name.size() - 4), ".txt")) name.remove_suffix(4);
    std::cerr << (records::isPackageFile(name) ? fmt::format("O leiaute de {}.txt ainda não está declarado.\n", name)
                                               : fmt::format("{} não é um arquivo do pacote mensal.\n", file));
    return kCannotRun;
  }
  // The name column starts at the width of the "Campo" header and grows to the longest field name.
  size_t nameWidth = charLength("Campo");
  for (const LayoutField& f : layout->fields) nameWidth = std::max(nameWidth, charLength(f.name));
  std::cout << layout->file << ".txt: " << plural(layout->fields.size(), "campo", "campos") << "; "
            << lineEndDescription(layout->end) << "\n\n";
  std::cout << fmt::format("{:>3}  {}  {}  {}\n", "#", padded("Campo", nameWidth), padded("Tipo", 12), "Largura");
  for (size_t i = 0; i < layout->fields.size(); ++i) {
    const LayoutField& f = layout->fields[i];
    // An empty kind means the value is written as is. Its type and width show a dash, and a note
    // is printed below the table.
    const bool asIs = f.kind.empty();
    std::cout << fmt::format("{:>3}  {}  {}  {}\n", i + 1, padded(f.name, nameWidth), padded(asIs ? "—" : f.kind, 12),
                             asIs ? "—" : std::to_string(f.width));
  }
  if (std::any_of(layout->fields.begin(), layout->fields.end(), [](const LayoutField& f) { return f.kind.empty(); }))
    std::cout << "\n—: o valor vai como está, sem formatação.\n";
  return 0;
}

}  // namespace quirana::cli
