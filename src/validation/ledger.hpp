// The ledger side of the checks that compare a module's total with the
// accounting ledger: postings of CONDIA_TCE of the entity in the working
// year, by account prefix.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/decimal.hpp"
#include "database/firebird.hpp"

namespace quirana::TMSG {

struct LedgerAccounts {
  std::vector<std::string_view> prefixes;  // an account counts when it begins with one of them
  bool creditMinusDebit = false;           // else debit - credit
  std::optional<int> month;                // none: the whole year
  std::vector<std::string_view> events;    // none: any event
};

// The balance of the accounts, opening and closing postings left out; rounded
// to cents.
Decimal ledgerBalance(db::Connection& db, int64_t IDPESSOA, const LedgerAccounts& accounts);

// The entity's court code as a number; throws on anything but digits.
int64_t courtCode(const std::string& IDPESSOA);

// The month as the caller passes it, quoted ("'03'") or not ("01").
int monthOf(const std::string& M);

}  // namespace quirana::TMSG
