/*
 * Checks a folder of package text files against the known record layouts. Each .txt file whose
 * stem has a layout is read whole and checked by checkRecordFile. A stem without a layout is
 * marked as either a package file with no declared layout or an unknown file. The files are sorted
 * by name, and problems() sums findings across all of them.
 */
#include "records/package_check.hpp"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <sstream>

#include "common/record_file.hpp"
#include "common/text.hpp"
#include "generator/catalog.hpp"
#include "records/writers.hpp"

namespace quirana::records {
namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // Failures to open or to read throw FileError carrying errno.
  if (!in) throw FileError("ler o arquivo", path, errno);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) throw FileError("ler o arquivo", path, errno);
  return bytes.str();
}

}  // namespace

// Names are compared without regard to case, first against the selection tree and then against the
// names each module step writes.
bool isPackageFile(std::string_view name) {
  for (const auto& module : generator::selectionTree())
    for (const auto& file : module.files)
      if (iequals(file.name, name)) return true;
  // A file the run writes without a node of its own (DescarteLicitacao).
  for (const auto& step : generator::moduleSteps())
    for (const auto& file : step.writers)
      if (iequals(file, name)) return true;
  return false;
}

size_t PackageCheck::problems() const {
  size_t total = 0;
  // findingsLeftOut is added too, so the total also counts findings that were not kept.
  for (const PackageFile& f : files) total += f.check.findings.size() + f.check.findingsLeftOut;
  return total;
}

PackageCheck checkPackage(const fs::path& folder, const LayoutTable& layouts) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) throw FileError("ler a pasta", folder, ec ? ec.value() : ENOTDIR);
  PackageCheck result;
  fs::directory_iterator entries(folder, ec);
  if (ec) throw FileError("ler a pasta", folder, ec.value());
  for (const fs::directory_entry& entry : entries) {
    const std::string name = pathText(entry.path().filename());
    // Names of four characters or fewer are skipped, so a file named just ".txt" is ignored. The
    // extension is compared without regard to case, so "A.TXT" is accepted.
    if (name.size() <= 4 || !iequals(std::string_view(name).substr(name.size() - 4), ".txt")) continue;
    // Entries that are not regular files, or whose type cannot be read, are skipped.
    if (!entry.is_regular_file(ec)) continue;
    PackageFile file;
    file.name = name;
    const std::string_view stem = std::string_view(name).substr(0, name.size() - 4);
    if (const RecordLayout* layout = findLayout(stem, layouts)) {
      file.status = FileStatus::Checked;
      file.check = checkRecordFile(readAll(entry.path()), *layout);
    } else {
      file.status = isPackageFile(stem) ? FileStatus::LayoutNotDeclared : FileStatus::Unknown;
    }
    result.files.push_back(std::move(file));
  }
  // Directory iteration order is unspecified, so the files are sorted by name, byte by byte, for a
  // stable order.
  std::sort(result.files.begin(), result.files.end(),
            [](const PackageFile& a, const PackageFile& b) { return a.name < b.name; });
  return result;
}

}  // namespace quirana::records
