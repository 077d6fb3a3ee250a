/*
 * Finds the account code an entity reports for a product account, using two lookups among accounts
 * still open in the working year.
 */
#include "database/account_lookup.hpp"

namespace quirana {
namespace {

// Drops every '-' and '.': "12.345-6" becomes "123456".
std::string withoutSeparators(std::string_view code) {
  std::string out;
  for (char c : code)
    if (c != '-' && c != '.') out += c;
  return out;
}

// Accounts still open in the working year.
constexpr std::string_view kOpen =
    " AND (A.DATA_ENCERRA IS NULL OR A.DATA_ENCERRA >= '01.01.'||(SELECT CADCLI.MEXER FROM CADCLI)) ";

}  // namespace

// If A is an open account of the entity whose BALCO starts with 3114, its CONTAC is used to find
// an open account of the entity with that CONTAC and another BALCO, and that account's CONTA is
// answered. If either lookup finds nothing, A is answered. Only the first row of each lookup is
// used.
std::string Retorna_ContaCMovimento(db::Connection& db, std::string_view E, std::string_view A) {
  const db::Dataset investment = db.query(
      "SELECT A.conta, A.contac FROM DESCON A LEFT JOIN TABEMPRESA B ON B.EMPRESA = A.EMPRESA "
      "LEFT JOIN AGENCIA C ON C.AGENCIA = A.AGENCIA WHERE  (A.BALCO LIKE '3114%')  AND A.conta = ? "
      "AND B.codaudesp = ?" + std::string(kOpen),
      {std::string(A), std::string(E)});
  if (investment.empty()) return withoutSeparators(A);
  const db::Dataset ordinary = db.query(
      "SELECT A.conta, A.contac, A.BALCO FROM DESCON A LEFT JOIN TABEMPRESA B ON B.EMPRESA = A.EMPRESA "
      "LEFT JOIN AGENCIA C ON C.AGENCIA = A.AGENCIA WHERE  (A.BALCO NOT LIKE '3114%')  AND A.CONTAC = ?  "
      "AND B.codaudesp = ?" + std::string(kOpen),
      {investment.at(0, "CONTAC").asString(), std::string(E)});
  if (ordinary.empty()) return withoutSeparators(A);
  return withoutSeparators(ordinary.at(0, "CONTA").asString());
}

}  // namespace quirana
