// A package folder read against the court's layouts, whoever made it: the
// check support staff run before a package is sent.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/record_layout.hpp"
#include "records/writers.hpp"

namespace quirana::records {

enum class FileStatus {
  Checked,            // a file with a declared layout, read against it
  LayoutNotDeclared,  // a file of the package whose layout is not declared yet
  Unknown             // a name that is no file of the package
};

struct PackageFile {
  std::string name;  // as it is in the folder
  FileStatus status = FileStatus::Unknown;
  FileCheck check;  // for a checked file
};

struct PackageCheck {
  std::vector<PackageFile> files;  // every ".txt" of the folder, by name

  size_t problems() const;
};

// Whether a name (without ".txt", in any case) is a file of the monthly
// package.
bool isPackageFile(std::string_view name);

// Reads every ".txt" of the folder (names compared in any case) against a
// table of layouts (the monthly package's by default). Throws FileError when
// the folder or a file cannot be read.
PackageCheck checkPackage(const std::filesystem::path& folder, const LayoutTable& layouts = layoutTable());

}  // namespace quirana::records
