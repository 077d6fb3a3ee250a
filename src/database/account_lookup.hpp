// The bank account under which the court knows an account of the entity: an
// investment account is reported under the ordinary account of the same bank
// account number.
#pragma once

#include <string>
#include <string_view>

#include "database/firebird.hpp"

namespace quirana {

// `E` is the entity's court code, `A` the product's account code. Answers the
// account code to report, without "-" and ".". Database errors reach the
// caller.
std::string Retorna_ContaCMovimento(db::Connection& db, std::string_view E, std::string_view A);

}  // namespace quirana
