/*
 * Builds SQL fragments by plain string concatenation, each taking the alias or column it applies
 * to and returning text that callers splice into their own queries. Only inDays emits
 * placeholders, two per use, and periodParams supplies their values in the same order (start, then
 * end) whenever RunState has a period. inPeriod and procurementSelection choose between those days
 * and the month/year text from the same RunState test, so a query binds periodParams exactly when
 * its fragments were built with a period.
 */
#include "records/procurement_sql.hpp"

namespace quirana::records {

std::string modalityCode(const std::string& licit) {
  std::string sql = "CASE";
  int code = 0;
  // Codes follow this list's order, 1 to 8, and a CASE stops at its first true WHEN: a text
  // holding both "CONVITE" and "TOMADA" gets 1.
  for (const char* name : {"CONVITE", "TOMADA", "CONCORR", "CONCURSO", "LEILÃO", "PREGÃO", "DISPEN", "INEXIGIB"})
    sql += " WHEN " + licit + " LIKE '%" + name + "%' THEN " + std::to_string(++code);
  return sql + " END";
}

std::string documentDigits(const std::string& column) {
  return "REPLACE(REPLACE(REPLACE(" + column + ",'.',''),'-',''),'/','')";
}

std::string beforeSlash(const std::string& column) {
  return "CASE WHEN POSITION('/' IN " + column + ") > 0 THEN SUBSTRING(" + column + " FROM 1 FOR POSITION('/' IN " +
         column + ") - 1) ELSE " + column + " END";
}

std::string contractNumber(const std::string& contratos) {
  const std::string& c = contratos;
  return "CASE WHEN " + c + ".ANO < (SELECT MEXER FROM CADCLI) THEN " + beforeSlash(c + ".CODIGO") + " ELSE " + c +
         ".CONTRATONUM END";
}

std::string supplierDocumentType(const std::string& desfor) {
  return "CASE WHEN " + desfor + ".CODTIP = 1 THEN 3 WHEN " + desfor + ".CODTIP = 2 THEN 2 END";
}

std::string latestSession(const std::string& prolics) {
  return prolics + ".SESSAO IN (SELECT MAX(SE.SESSAO) FROM CADLIC_SESSAO SE WHERE SE.NUMLIC = " + prolics + ".NUMLIC)";
}

std::string inDays(const std::string& date) { return " " + date + " BETWEEN ? AND ? "; }

db::Params periodParams(const generator::RunState& s) {
  // No period means inDays was never used, so there is nothing to bind.
  if (!s.periodo) return {};
  return {db::Value(s.periodo->INI), db::Value(s.periodo->FIM)};
}

std::string inPeriod(const generator::RunState& s, const std::string& date) {
  const std::string year = "EXTRACT(YEAR FROM " + date + ") = " + s.Mexer;
  if (s.periodo) return inDays(date) + "AND " + year;
  return "EXTRACT(MONTH FROM " + date + ") = " + s.Mes + " AND " + year;
}

std::string dailyEntity(const generator::RunState& s, const std::string& alias) {
  if (!s.periodo) return "";
  return " AND " + alias + ".EMPRESA IN (SELECT E.EMPRESA FROM TABEMPRESA E WHERE E.CODAUDESP = " + s.IDPESSOA + ")";
}

std::string procurementSelection(const generator::RunState& s, const std::string& cadlic, const std::string& extra,
                                 bool monthIn) {
  const std::string marked = " (" + cadlic + ".NUMLIC IN (" + s.LICITACAO_SEL + ")" + extra + ") ";
  if (s.REENVIO) return " AND" + marked;
  if (s.periodo) return " AND" + inDays(cadlic + ".DATAE") + "OR" + marked;
  // With Mes "03" this gives " = 03"; with monthIn it gives " IN (03) ".
  const std::string month = monthIn ? " IN (" + s.Mes + ") " : " = " + s.Mes;
  return " AND EXTRACT(MONTH FROM " + cadlic + ".DATAE)" + month + " AND EXTRACT(YEAR FROM " + cadlic +
         ".DATAE) = " + s.Mexer + " OR" + marked;
}

}  // namespace quirana::records
