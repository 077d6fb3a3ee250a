/*
 * Holds two grids: the VINCODIGO grid edits ENVIADO_TCE and TIPOREENVIO by the key VINGRUPO,
 * VINCODIGO and is filtered in memory by relacionarFonteFilter. The sources grid reads
 * PR_ASSOCIAFONTES joined to its name tables through a search that fontesAssociadasQuery builds
 * with bound parameters. fonteDetalhe reads one association by the number held in VINCODIGO_TCE2,
 * and padCode zero-pads typed codes.
 */
#include "registers/relacionar_fonte.hpp"

#include "common/helpers.hpp"
#include "common/text.hpp"

namespace quirana::registers {

namespace {

const char* const kFonteSelect =
    "SELECT A.CODIGO, A.FONTE, A.ORIGEM, A.APLICACAO, A.DESDOBRAMENTO, A.DETALHAMENTO, A.DESDOBRO, "
    "B.NOME_ORIGEM, C.NOME_APLICACAO, D.NOME_DESDOBRAMENTO, E.NOME_DETALHAMENTO, F.NOME_FONTE, F.PERM_DESDOBR "
    "FROM PR_ASSOCIAFONTES A "
    "INNER JOIN PR_ORIGEM B ON B.ORIGEM = A.ORIGEM "
    "INNER JOIN PR_APLICACAO C ON C.APLICACAO = A.APLICACAO "
    "INNER JOIN PR_DESDOBRAMENTO D ON D.DESDOBRAMENTO = A.DESDOBRAMENTO "
    "INNER JOIN PR_DETALHAMENTO E ON E.DETALHAMENTO = A.DETALHAMENTO "
    "INNER JOIN PR_FONTEPADRAO F ON F.FONTE = A.FONTE";

}  // namespace

std::vector<Column> relacionarFonteColumns() {
  // CODIGO and DESCRICAO are aliases computed by the select, so stored=false keeps them out of the
  // UPDATE; VINCODIGO_TCE has no title, so it is loaded but not shown.
  return {{.name = "ENVIADO_TCE", .title = "Enviado?", .editable = true, .flag = true},
          {.name = "VINCODIGO_TCE2", .title = "Código TCE"},
          {.name = "CODIGO", .title = "Vínculo QORN", .stored = false},
          {.name = "DESCRICAO", .title = " Descrição", .stored = false},
          {.name = "TIPOREENVIO", .title = "Ano Vínculo QORN", .editable = true, .choices = {"2013"}},
          {.name = "VINGRUPO", .key = true},
          {.name = "VINCODIGO", .key = true},
          {.name = "VINCODIGO_TCE"}};
}

Settings relacionarFonteSettings() {
  Settings s;
  s.read = [](RecordSet& rows, db::Connection& db) {
    rows.load(db,
              "SELECT V.VINGRUPO, V.VINCODIGO, (V.VINGRUPO||' '||V.VINCODIGO) AS CODIGO,\n"
              "V.VINCODIGONOME AS DESCRICAO, V.VINCODIGO_TCE2, V.VINCODIGO_TCE, V.TIPOREENVIO, V.ENVIADO_TCE\n"
              "FROM VINCODIGO V\n"
              "ORDER BY V.VINGRUPO, V.VINCODIGO");
  };
  s.messages.saved = Message{"", "Alteração Salva Com Sucesso!", Icon::Information};
  s.afterSave = AfterSave::Stay;
  return s;
}

Filter relacionarFonteFilter(const std::string& grupo, const std::string& codigo, const std::string& descricao) {
  Filter f;
  // Group matches from the start, code at the end ignoring trailing blanks, and description
  // anywhere ignoring case; a blank box adds no term.
  addTerm(f, "VINGRUPO", Term::Kind::Prefix, grupo);
  addTerm(f, "VINCODIGO", Term::Kind::Suffix, codigo);
  addTerm(f, "DESCRICAO", Term::Kind::Contains, descricao);
  return f;
}

std::vector<Column> fontesAssociadasColumns() {
  return {{.name = "CODIGO", .title = "Código", .kind = FieldKind::Integer},
          {.name = "FONTE", .title = "Fonte"},
          {.name = "ORIGEM", .title = "Origem"},
          {.name = "APLICACAO", .title = "Aplicação"},
          {.name = "DESDOBRAMENTO", .title = "Desdobramento"},
          {.name = "DETALHAMENTO", .title = "Detalhamento"},
          {.name = "PERM_DESDOBR", .title = "Permite Desdobro?"},
          {.name = "NOME_FONTE"},
          {.name = "NOME_ORIGEM"},
          {.name = "NOME_APLICACAO"},
          {.name = "NOME_DESDOBRAMENTO"},
          {.name = "NOME_DETALHAMENTO"}};
}

std::pair<std::string, db::Params> fontesAssociadasQuery(const FonteSearch& search) {
  std::string where;
  db::Params params;
  // The first condition opens the WHERE and later ones join with AND; each condition's parameters
  // are pushed right after it, keeping them in placeholder order.
  const auto add = [&](const std::string& condition) { where += (where.empty() ? " WHERE " : " AND ") + condition; };
  if (!isBlank(search.descricao)) {
    const SearchCondition name = PESQUISA("F.NOME_FONTE", search.descricao);
    add(name.sql);
    // The name condition's patterns are bound in the order it gives them, before any later
    // condition's value.
    for (const std::string& p : name.patterns) params.emplace_back(p);
  }
  if (!isBlank(search.codigo)) {
    const auto code = parseInteger(trimBlanks(search.codigo));
    add(" A.CODIGO = ? ");
    // A code that is not a number still adds the condition, bound to -1, instead of dropping the
    // code from the search.
    params.push_back(code ? db::Value(static_cast<int64_t>(*code)) : db::Value(int64_t{-1}));
  }
  const std::pair<const char*, const std::string*> equals[] = {
      {" A.FONTE = CAST(? AS VARCHAR(40)) ", &search.fonte},
      {" A.ORIGEM = CAST(? AS VARCHAR(40)) ", &search.origem},
      {" A.APLICACAO = CAST(? AS VARCHAR(40)) ", &search.aplicacao},
      {" A.DESDOBRAMENTO = CAST(? AS VARCHAR(40)) ", &search.desdobramento},
      {" A.DETALHAMENTO = CAST(? AS VARCHAR(40)) ", &search.detalhamento}};
  for (const auto& [condition, value] : equals)
    if (!isBlank(*value)) {
      add(condition);
      // Each box's text is bound trimmed, and the SQL casts the parameter to VARCHAR(40) for the
      // comparison.
      params.emplace_back(std::string(trimBlanks(*value)));
    }
  return {std::string(kFonteSelect) + where + " ORDER BY A.FONTE, A.CODIGO", params};
}

std::optional<db::Dataset> fonteDetalhe(db::Connection& db, const std::string& VINCODIGO_TCE2) {
  const auto code = parseInteger(trimBlanks(VINCODIGO_TCE2));
  // Blank or non-numeric text answers nothing without a query, and so does a number that finds no
  // row.
  if (!code) return std::nullopt;
  db::Dataset d = db.query(std::string(kFonteSelect) + " WHERE A.CODIGO = ? ORDER BY A.CODIGO",
                           {db::Value(static_cast<int64_t>(*code))});
  if (d.empty()) return std::nullopt;
  return d;
}

std::string padCode(const std::string& typed, int width) {
  const std::string_view t = trimBlanks(typed);
  // With width 5, "42" becomes "00042", while "A1", "123456" and a blank come back trimmed but not
  // padded.
  if (t.empty() || !allDigits(t) || t.size() >= static_cast<size_t>(width)) return std::string(t);
  return std::string(static_cast<size_t>(width) - t.size(), '0') + std::string(t);
}

}  // namespace quirana::registers
