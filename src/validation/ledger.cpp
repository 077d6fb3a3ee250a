#include "validation/ledger.hpp"

#include <stdexcept>

#include "common/helpers.hpp"
#include "common/text.hpp"

namespace quirana::TMSG {

Decimal ledgerBalance(db::Connection& db, int64_t IDPESSOA, const LedgerAccounts& accounts) {
  const std::string sum =
      accounts.creditMinusDebit
          ? "CAST(COALESCE(SUM(A.CREDI),0) AS NUMERIC(18,2)) - CAST(COALESCE(SUM(A.DEBIT),0) AS NUMERIC(18,2))"
          : "CAST(COALESCE(SUM(A.DEBIT),0) AS NUMERIC(18,2)) - CAST(COALESCE(SUM(A.CREDI),0) AS NUMERIC(18,2))";
  db::Params params{IDPESSOA};
  std::string sql = "SELECT " + sum +
                    " AS TOTAL FROM CONDIA_TCE A INNER JOIN TABEMPRESA B ON B.EMPRESA = A.UG "
                    "WHERE B.CODAUDESP = ? AND EXTRACT(YEAR FROM A.DATAE) = (SELECT CADCLI.MEXER FROM CADCLI) ";
  if (accounts.month) {
    sql += "AND EXTRACT(MONTH FROM A.DATAE) = ? ";
    params.emplace_back(*accounts.month);
  }
  sql += "AND A.BALCO IS NOT NULL AND (";
  for (size_t i = 0; i < accounts.prefixes.size(); ++i) {
    sql += (i ? " OR " : "") + std::string("SUBSTRING(A.BALCO FROM 1 FOR ") +
           std::to_string(accounts.prefixes[i].size()) + ") = ?";
    params.emplace_back(std::string(accounts.prefixes[i]));
  }
  sql += ") AND A.IE NOT IN ('0','1','31','32','33','34')";
  if (!accounts.events.empty()) {
    sql += " AND A.EVENTO IN (";
    for (size_t i = 0; i < accounts.events.size(); ++i) {
      sql += i ? ",?" : "?";
      params.emplace_back(std::string(accounts.events[i]));
    }
    sql += ")";
  }
  const db::Value total = db.query(sql, params).at(0, "TOTAL");
  return total.isNull() ? Decimal{0, 2} : total.asDecimal();
}

int64_t courtCode(const std::string& IDPESSOA) {
  if (!allDigits(IDPESSOA)) throw std::invalid_argument("código do TCE inválido: \"" + IDPESSOA + "\"");
  return std::stoll(IDPESSOA);
}

int monthOf(const std::string& M) {
  const std::string digits = peganumero(M);
  const int month = digits.empty() || digits.size() > 2 ? 0 : std::stoi(digits);
  if (month < 1 || month > 12) throw std::invalid_argument("mês inválido: " + M);
  return month;
}

}  // namespace quirana::TMSG
