// The law/act look-up: the court's code of an act that the accounting
// product knows by its own key, searched in the laws-and-acts relation.
#pragma once

#include <string>
#include <vector>

#include "database/dataset.hpp"

namespace quirana::db {

// The index most writers search on, with 'N' as its last key.
inline const std::vector<std::string> kLeiAtoIndex = {"QORN_CODIGO", "TB", "EXCLUIDO_SIMAM"};

// The `result` field of the first row whose index fields equal the keys, or
// the empty text when no row does: a miss never yields another act's code.
// Numeric fields compare as numbers ("012" finds 12), text without the
// blanks around it (a union pads its shorter texts), and a null field equals
// the empty key.
std::string LeiAto(const Dataset& CdsLeiAto, const std::vector<std::string>& index,
                   const std::vector<std::string>& keys, const std::string& result = "CODIGO");

}  // namespace quirana::db
