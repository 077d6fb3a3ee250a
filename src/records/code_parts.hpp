// Codes that the court's layouts split into one field per level: revenue
// codes and ledger account codes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/record_layout.hpp"
#include "generator/monthly_run.hpp"

namespace quirana::records {

// The revenue code "9999.99.99.99.99" as eight fields: its first four digits
// one by one, then the pairs after each separator.
std::vector<LayoutField> revenueCodeFields(const std::string& column);
std::vector<generator::FieldValue> revenueCode(std::string_view code);

// A ledger account (BALCO) as twelve fields: five levels of one digit, then
// seven of two, of kind `kind`; `column` names the account in the field
// names where a layout splits more than one. The query computes them under
// the level names, or the writer cuts a code it holds.
std::vector<LayoutField> accountFields(const std::string& kind = "N", const std::string& column = {});
std::vector<generator::FieldValue> accountParts(const db::Dataset& row);
std::vector<generator::FieldValue> accountParts(std::string_view balco);
// The SQL select list of those columns for the account column `balco`.
std::string accountPartsSql(const std::string& balco);

}  // namespace quirana::records
