/*
 * Supplies the PR_ORGAOOFICIAL window: its columns, settings and confirm rules, the list of organ
 * types and two lookups for the boxes. The read joins each organ with its supplier's name from
 * DESFOR, and the rules stop at the first failure. nomeFornecedor and checkProcesso answer on
 * typed values without changing any row.
 */
#include "registers/orgao_oficial.hpp"

#include "common/text.hpp"

namespace quirana::registers {

namespace {

const std::string kNeedsLaw =
    "Tipo de Órgão é diferente de \"4 - Veículo de Publicação Não Oficial\", portanto, \r é necessário digitar ";

// Checked in order and returns at the first failure, as RuleMode::FirstRule expects. Only a new
// organ with a supplier is checked for a duplicate, against organs with no DTBAIXA and another
// CODIGO. Any type other than "4", a blank type included, requires the law's number, year and
// date.
std::vector<Message> orgaoRules(db::Connection& db, const RecordSet& rows, size_t row, bool isNew) {
  const auto blank = [&](const char* column) { return isBlank(rows.text(row, column)); };
  if (blank("IDPESSOA")) return {{"Aviso", "Entidade TCE não pode ser vazia.", Icon::Error}};
  if (isNew && !blank("CODIF") &&
      !db.query("SELECT * FROM PR_ORGAOOFICIAL  WHERE DTBAIXA IS NULL  AND CODIF = ? AND CODIGO <> ?",
                {rows.value(row, "CODIF"), rows.value(row, "CODIGO")})
           .empty())
    return {{"Aviso", "Já existe registro de Órgão Oficial para este Fornecedor.", Icon::Error}};
  const std::string tipo = rows.text(row, "TIPOORGAO");
  // Type "1" also needs a licitação; its law fields are checked next, as for types 2 and 3.
  if (tipo == "1" && blank("NUMLIC"))
    return {{"Aviso",
             "Tipo de Órgão é igual a \"1 - Empresa Contratada - Órgão Oficial\", portanto, \r é necessário informar "
             "a licitação",
             Icon::Information}};
  if (tipo != "4") {
    if (blank("LEI")) return {{"Aviso", kNeedsLaw + "o Número da Lei", Icon::Information}};
    if (blank("ANOLEI")) return {{"Aviso", kNeedsLaw + "o Ano da Lei", Icon::Information}};
    if (blank("DTLEI")) return {{"Aviso", kNeedsLaw + "a Data da Lei", Icon::Information}};
  }
  return {};
}

}  // namespace

std::vector<Column> orgaoOficialColumns() {
  return {{.name = "CODIGO", .title = "Código", .kind = FieldKind::Integer, .key = true},
          {.name = "IDPESSOA", .title = "Entidade TCE", .kind = FieldKind::Integer, .key = true},
          {.name = "NOME", .title = "Fornecedor", .stored = false},
          {.name = "DTINI", .title = "Data de Início", .kind = FieldKind::Date},
          {.name = "PROCLIC", .title = "Proc. Licit."},
          {.name = "TIPOORGAO", .title = "Tipo de Órgão", .kind = FieldKind::Integer},
          {.name = "LEI", .title = "Lei", .kind = FieldKind::Integer},
          {.name = "DTLEI", .title = "Data da Lei", .kind = FieldKind::Date},
          {.name = "ANOLEI", .title = "Ano da Lei"},
          {.name = "CODIF", .kind = FieldKind::Integer},
          {.name = "NUMLIC", .kind = FieldKind::Integer},
          {.name = "OBS"}};
}

Settings orgaoOficialSettings(TDM& dm) {
  Settings s;
  s.read = [](RecordSet& rows, db::Connection& db) {
    // NOME comes from the join and is marked not stored, so saving writes only the table's own
    // columns.
    rows.load(db, "SELECT A.*, B.NOME FROM PR_ORGAOOFICIAL A\nLEFT JOIN DESFOR B ON B.CODIF = A.CODIF");
  };
  s.rules = [&dm](const RecordSet& rows, size_t row, bool isNew) {
    return orgaoRules(dm.Conexao(), rows, row, isNew);
  };
  s.ruleMode = RuleMode::FirstRule;
  // The database numbers a new organ.
  s.newRow = [](RecordSet& rows, size_t row) { rows.setValue(row, "CODIGO", db::Value(0)); };
  s.messages.deleted = Message{"Excluído", "Registro Excluído com Sucesso!", Icon::Information};
  return s;
}

const std::vector<std::pair<std::string, std::string>>& tiposOrgao() {
  static const std::vector<std::pair<std::string, std::string>> tipos = {
      {"1", "1 - Empresa Contratada - Órgão Oficial"},
      {"2", "2 - Órgão Oficial Próprio"},
      {"3", "3 - Órgão Oficial Eletrônico"},
      {"4", "4 - Veículo de Publicação Não Oficial"}};
  return tipos;
}

std::optional<std::string> nomeFornecedor(db::Connection& db, const std::string& CODIF) {
  const auto code = parseInteger(trimBlanks(CODIF));
  // Text that is not an integer answers nullopt without querying the database.
  if (!code) return std::nullopt;
  const db::Dataset d = db.query("SELECT NOME FROM DESFOR WHERE CODIF = ?", {db::Value(static_cast<int64_t>(*code))});
  if (d.empty()) return std::nullopt;
  return d.at(0, "NOME").asString();
}

// Only the first matching process is read; a COMP that is NULL or other than 3 gives the "Não
// Encerrada" warning but still returns its NUMLIC.
ProcessoCheck checkProcesso(db::Connection& db, const std::string& PROCLIC) {
  // Longer than the column: no process has it (and the comparison would fail).
  const bool fits = charLength(PROCLIC) <= 9;
  const db::Dataset d =
      fits ? db.query("SELECT A.NUMLIC, A.COMP FROM CADLIC A WHERE (A.PROCLIC = ?) ", {PROCLIC}) : db::Dataset();
  if (d.empty()) return {std::nullopt, Message{"Aviso", "Licitação Não Existe.", Icon::Warning}};
  ProcessoCheck check{d.at(0, "NUMLIC").asInt(), std::nullopt};
  if (d.at(0, "COMP").isNull() || d.at(0, "COMP").asInt() != 3)
    check.warning = Message{"Aviso", "Licitação Não Encerrada.", Icon::Warning};
  return check;
}

}  // namespace quirana::registers
