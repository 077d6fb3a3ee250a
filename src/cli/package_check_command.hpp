#pragma once

#include <string>

namespace quirana::cli {

// `quirana validar`: every ".txt" of the folder against the court's layouts
// (those of the daily package with `daily`), as text or JSON. Answers 0 when
// every checked file conforms, 1 when some has a problem; a folder or file
// that cannot be read throws FileError.
int checkPackageFolder(const std::string& folder, bool json, bool daily = false);

// `quirana layout`: a file's layout as a table; 2 when none is declared.
int showLayout(const std::string& file, bool daily = false);

}  // namespace quirana::cli
