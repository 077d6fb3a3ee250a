/*
 * Supplies the PR_PESSOAAM window and its import of people from nine product origins. The confirm
 * rules check the required fields, the document's digits and duplicates, and the delete guard
 * refuses rows already sent. An import loads one origin into a staging RecordSet, where loadOrigin
 * marks each row's problem and collects duplicate documents. markAllForImport and the user tick
 * rows, importRefusal answers a click on a row already imported, and stageImport appends the
 * ticked rows to the people set.
 */
#include "registers/pessoa_am.hpp"

#include "common/helpers.hpp"
#include "common/text.hpp"

namespace quirana::registers {

namespace {

// Every message from these rules is an error under the caption "Aviso".
Message aviso(const char* text) { return {"Aviso", text, Icon::Error}; }

// The document column without ".", "-" and "/".
std::string digitsOf(const std::string& column) {
  // Gives back SQL text: a document "1.2-3/4" compares as "1234".
  return "REPLACE(REPLACE(REPLACE(" + column + ", '.', ''), '-', ''), '/', '')";
}

// The staging row's select list for an origin.
std::string stagingSelect(const std::string& code, const std::string& doc, const std::string& name,
                          const std::string& address, const std::string& tipodoc) {
  // IMPORTADO is 'S' when PR_PESSOAAM already holds the cleaned document and NULL otherwise.
  // IMPORTAR starts at 'N', and PROBLEMA stays NULL for loadOrigin to fill. The address argument
  // must name its own ENDER, CEP, UF and IBGE columns.
  return "SELECT DISTINCT CAST('" + code + "' AS VARCHAR(2)) AS ORIGEM, CAST(NULL AS VARCHAR(1)) AS PROBLEMA, " +
         "(SELECT FIRST 1 CAST('S' AS VARCHAR(1)) FROM PR_PESSOAAM PZ WHERE PZ.DOC = " + digitsOf(doc) +
         ") AS IMPORTADO, CAST('N' AS VARCHAR(1)) AS IMPORTAR, " + digitsOf(doc) + " AS CNPJCREDOR, " + name +
         " AS NOME, " + address + ", " + tipodoc + " AS TIPODOC ";
}

// The first CADCLI row's address, used by origins that carry no address of their own.
const std::string kClientAddress =
    "(SELECT FIRST 1 C.ENDERE FROM CADCLI C) AS ENDER, (SELECT FIRST 1 C.CEP FROM CADCLI C) AS CEP, "
    "(SELECT FIRST 1 C.EST FROM CADCLI C) AS UF, "
    "(SELECT FIRST 1 CAST(C.CIDADE_IBGE AS VARCHAR(7)) FROM CADCLI C) AS IBGE";
const std::string kSupplierAddress = "A.ENDER, A.CEP, A.UF, CAST(A.CODCIDADE AS VARCHAR(7)) AS IBGE";
// Leaves out suppliers that are also registered in TABEMPRESA.
const std::string kNotAnEntity = "NOT EXISTS (SELECT 1 FROM TABEMPRESA T WHERE T.CODIF = A.CODIF)";

// Collects every failing rule, in this order, for RuleMode::AllRules. A document is checked only
// for digits, then as a CPF under type "2" or through cgc under type "3"; other types need digits
// only.
std::vector<Message> pessoaAMRules(db::Connection& db, const RecordSet& rows, size_t row, bool isNew) {
  std::vector<Message> failed;
  const auto blank = [&](const char* column) { return isBlank(rows.text(row, column)); };
  if (blank("TIPODOC")) failed.push_back(aviso("Tipo de documento não pode ser vazio"));
  if (blank("DOC")) failed.push_back(aviso("Documento não pode ser vazio"));
  if (blank("ENDERECO")) failed.push_back(aviso("Endereço não pode ser vazio"));
  if (blank("NOME")) failed.push_back(aviso("Nome não pode ser vazio"));
  if (blank("UF")) failed.push_back(aviso("UF não pode ser vazio"));
  if (blank("CEP")) failed.push_back(aviso("CEP não pode ser vazio"));
  if (blank("IBGE")) failed.push_back(aviso("IBGE não pode ser vazio"));
  const std::string doc = rows.text(row, "DOC");
  const std::string tipo = rows.text(row, "TIPODOC");
  if (!doc.empty()) {
    if (!allDigits(doc))
      failed.push_back(aviso("O documento deve conter apenas números."));
    else if (tipo == "2" && !cpf(doc))
      failed.push_back(aviso("CPF inválido: confira os dígitos do documento."));
    else if (tipo == "3" && !cgc(doc))
      failed.push_back(aviso("CNPJ inválido: confira os dígitos do documento."));
  }
  // Only a new row is checked for a duplicate, on the same type and document.
  if (isNew && !doc.empty() && !tipo.empty() &&
      !db.query("SELECT A.* FROM PR_PESSOAAM A WHERE A.TIPODOC = ? AND A.DOC = ?", {rows.value(row, "TIPODOC"), doc})
           .empty())
    failed.push_back(aviso("Tipo de documento e Nº de documento já existe na base de dados!"));
  return failed;
}

}  // namespace

std::vector<Column> pessoaAMColumns() {
  return {{.name = "TIPODOC", .title = "Tipo Doc. TCE", .kind = FieldKind::Integer},
          {.name = "DOC", .title = "Documento", .key = true},
          {.name = "NOME", .title = "Nome"},
          {.name = "ENDERECO", .title = "Endereço"},
          {.name = "ENVIADO", .title = "Gerado P/ TCE", .flag = true},
          {.name = "EXCLUIDO_SIMAM", .title = "Excluído Do SIM AM", .flag = true},
          {.name = "DTENVIO", .title = "Data Gerado P/ TCE", .kind = FieldKind::Date},
          {.name = "IBGE", .kind = FieldKind::Integer},
          {.name = "UF"},
          {.name = "CEP"},
          {.name = "DTCAD", .kind = FieldKind::Date},
          {.name = "FOLHA_INCORP"}};
}

Settings pessoaAMSettings(TDM& dm) {
  Settings s;
  s.rules = [&dm](const RecordSet& rows, size_t row, bool isNew) { return pessoaAMRules(dm.Conexao(), rows, row, isNew); };
  s.read = [](RecordSet& rows, db::Connection& db) { rows.load(db, kPessoaAMSelect); };
  s.newRow = [](RecordSet& rows, size_t row) {
    // New rows take the current time and FOLHA_INCORP 'N'; stageImport sets the same two values on
    // imported rows.
    rows.setValue(row, "DTCAD", db::Value(Timestamp::now()));
    rows.setValue(row, "FOLHA_INCORP", db::Value("N"));
  };
  s.ruleMode = RuleMode::AllRules;
  s.messages.saved = Message{"", "Salvo com sucesso!", Icon::Information};
  s.messages.deleteQuestion = {"Estornar", "Confirma a Exclusão do Registro Selecionado?", Icon::Question};
  s.messages.deleted = Message{"Atenção", "Registro Excluído com Sucesso", Icon::Information};
  // Refuses a row sent already: ENVIADO 'S', or DTENVIO holding anything but blanks or the bare "/
  // /".
  s.deleteGuard = [](const RecordSet& rows, size_t row) -> std::optional<Message> {
    const std::string sentOn(trimBlanks(rows.text(row, "DTENVIO")));
    if (rows.text(row, "ENVIADO") == "S" || (!sentOn.empty() && sentOn != "/  /"))
      return Message{"Atenção",
                     "Registro não pode ser excluído!\rRegistro já foi gravado em arquivo gerado para validação.",
                     Icon::Warning};
    return std::nullopt;
  };
  return s;
}

// localizarPor picks the column: 0 document prefix, 1 name contains, 2 address contains, 3 CEP
// prefix; any other index gives an empty filter.
Filter locPessoaFilter(size_t localizarPor, const std::string& typed) {
  static const std::pair<const char*, Term::Kind> terms[] = {{"DOC", Term::Kind::Prefix},
                                                             {"NOME", Term::Kind::Contains},
                                                             {"ENDERECO", Term::Kind::Contains},
                                                             {"CEP", Term::Kind::Prefix}};
  Filter f;
  if (localizarPor < std::size(terms)) addTerm(f, terms[localizarPor].first, terms[localizarPor].second, typed);
  return f;
}

// UF is compared with LIKE after upper-casing, so "pr" matches "PR".
db::Dataset cidadesIBGE(db::Connection& db, const std::string& UF) {
  return db.query(
      "SELECT TABMUNICIPIO.CODIGO, TABMUNICIPIO.NOMECIDADE FROM TABMUNICIPIO WHERE  TABMUNICIPIO.UF LIKE UPPER(?) "
      "ORDER BY TABMUNICIPIO.NOMECIDADE",
      {UF});
}

// Built once. Fornecedores takes supplier types 1 and 2 only, as TIPODOC 3 and 2, and skips
// partners, which Sócios lists apart. Parecer takes TIPODOC 4 when the document type is 'O', else
// 2. Folha x Empenho has an empty address, so its rows are always marked "B".
const std::vector<ImportOrigin>& importOrigins() {
  static const std::vector<ImportOrigin> origins = {
      {"DE", "Fornecedores",
       stagingSelect("DE", "A.INSMF", "A.NOME", kSupplierAddress, "CASE A.CODTIP WHEN 1 THEN 3 ELSE 2 END") +
           "FROM DESFOR A WHERE " + kNotAnEntity + " AND A.CODTIP IN (1, 2) AND " + digitsOf("A.INSMF") +
           " <> '99999999999' AND NOT EXISTS (SELECT 1 FROM DESFOR_SOCIOS S WHERE S.CODIF_SOCIO = A.CODIF)"},
      {"AU", "Autorizadores", stagingSelect("AU", "A.CPF", "A.NOME", kClientAddress, "2") + "FROM TABAUTORIZADOR A"},
      {"PA", "Parecer de Licitação",
       stagingSelect("PA", "Z.PARECERRESPDOC",
                     "(SELECT FIRST 1 P.PARECERRESP FROM PARECERLIC P WHERE P.PARECERRESPDOC = Z.PARECERRESPDOC)",
                     kClientAddress, "CASE WHEN Z.PARECERRESPTPDOC = 'O' THEN 4 ELSE 2 END") +
           "FROM PARECERLIC Z INNER JOIN CADLIC X ON X.NUMLIC = Z.NUMLIC"},
      {"SO", "Sócios (Fornecedores)",
       stagingSelect("SO", "A.INSMF", "A.NOME", kSupplierAddress, "2") +
           "FROM DESFOR A INNER JOIN DESFOR_SOCIOS B ON B.CODIF_SOCIO = A.CODIF WHERE " + kNotAnEntity},
      {"FI", "Fiscal de Obras", stagingSelect("FI", "A.CPF", "A.NOME", kClientAddress, "2") + "FROM CADFISCAL A"},
      {"TE", "Tesoureiro",
       stagingSelect("TE", "A.CPF_TESOU", "A.NOME_TESOU", kClientAddress, "2") +
           "FROM TABEMPRESA A WHERE COALESCE(TRIM(A.CPF_TESOU), '') <> ''"},
      {"SE", "Cadastro de Usuário",
       stagingSelect("SE", "A.CPF", "(SELECT FIRST 1 S.NOME FROM SENHA S WHERE S.CPF = A.CPF)", kClientAddress,
                     "2") +
           "FROM SENHA A WHERE COALESCE(TRIM(A.CPF), '') <> ''"},
      {"ST", "Setor Patrimonial",
       stagingSelect("ST", "A.CPF_SET", "(SELECT FIRST 1 P.RESPONSA_SET FROM PT_CADPATS P WHERE P.CPF_SET = A.CPF_SET)",
                     kClientAddress, "2") +
           "FROM PT_CADPATS A"},
      {"FE", "Folha x Empenho",
       stagingSelect("FE", "A.DOC", "A.NOME",
                     "CAST('' AS VARCHAR(80)) AS ENDER, CAST('' AS VARCHAR(9)) AS CEP, CAST('' AS VARCHAR(2)) AS UF, "
                     "CAST('' AS VARCHAR(7)) AS IBGE",
                     "2") +
           "FROM DESPES_SERVPUB A"},
  };
  return origins;
}

std::vector<Column> stagingColumns() {
  return {{.name = "PROBLEMA", .title = "Aviso"},
          {.name = "IMPORTADO", .title = "Importado", .flag = true},
          {.name = "IMPORTAR", .title = "Importar", .editable = true, .flag = true},
          {.name = "TIPODOC", .title = "Tipo Doc. TCE", .kind = FieldKind::Integer},
          {.name = "CNPJCREDOR", .title = "Documento"},
          {.name = "NOME", .title = "Nome"},
          {.name = "ENDER", .title = "Endereço"},
          {.name = "CEP", .title = "CEP"},
          {.name = "UF", .title = "UF"},
          {.name = "IBGE", .title = "IBGE"},
          {.name = "ORIGEM", .title = "Origem"}};
}

// Sorting by document puts repeated documents next to each other, so a single previous value finds
// them all. Later marks overwrite earlier ones, "B" then "D" then "I": a repeated CPF whose digits
// fail ends up "I". Only the second and later copies are marked "D", but the (type, document) pair
// is recorded, which keeps every copy from the tick-all. A blank document never counts as a
// repeat. accept makes the marks part of the loaded rows rather than pending changes.
void loadOrigin(db::Connection& db, const ImportOrigin& origin, RecordSet& staging, Duplicates& duplicates) {
  staging.load(db, origin.sql);
  staging.sortBy("CNPJCREDOR");
  std::string previous;
  for (size_t row = 0; row < staging.size(); ++row) {
    const std::string doc(trimBlanks(staging.text(row, "CNPJCREDOR")));
    const std::string tipo = staging.text(row, "TIPODOC");
    std::string mark;
    for (const char* column : {"CNPJCREDOR", "NOME", "ENDER", "CEP", "UF", "IBGE"})
      if (isBlank(staging.text(row, column))) mark = "B";
    if (!previous.empty() && previous == doc) {
      duplicates.insert({tipo, doc});
      mark = "D";
    }
    previous = doc;
    if (!doc.empty() && ((tipo == "2" && !cpf(doc)) || (tipo == "3" && !cgc(doc)))) mark = "I";
    if (!mark.empty()) staging.setValue(row, "PROBLEMA", db::Value(mark));
  }
  staging.accept();
}

// Rows already imported are never touched. Unticking clears every other row, while ticking sets
// only rows with a document outside the duplicates, leaving the rest as they were.
void markAllForImport(RecordSet& staging, const Duplicates& duplicates, bool ticked) {
  for (size_t row = 0; row < staging.size(); ++row) {
    if (staging.text(row, "IMPORTADO") == "S") continue;
    const std::string doc(trimBlanks(staging.text(row, "CNPJCREDOR")));
    if (!ticked)
      staging.setValue(row, "IMPORTAR", db::Value("N"));
    else if (!doc.empty() && !duplicates.contains({staging.text(row, "TIPODOC"), doc}))
      staging.setValue(row, "IMPORTAR", db::Value("S"));
  }
}

// Answers for a row already imported that is not ticked; otherwise nullopt.
std::optional<Message> importRefusal(const RecordSet& staging, size_t row) {
  if (staging.text(row, "IMPORTAR") != "S" && staging.text(row, "IMPORTADO") == "S")
    return Message{"IMPORTANTE!",
                   "Cadastro de Pessoa já importado.\rAcesse a página do cadastro da pessoa e altere os dados "
                   "manualmente.",
                   Icon::Information};
  return std::nullopt;
}

// Takes ticked rows not yet imported, and a document once per call even when several rows carry
// it. The CEP loses "." and "-", so "80.010-000" becomes "80010000". An IBGE that is not an
// integer, or a CEP left empty, is stored as NULL. Only the "FE" origin marks FOLHA_INCORP 'S'.
// Returns how many rows were appended to people.
size_t stageImport(const RecordSet& staging, const std::string& originCode, RecordSet& people) {
  std::set<std::string> taken;
  size_t added = 0;
  for (size_t row = 0; row < staging.size(); ++row) {
    if (staging.text(row, "IMPORTAR") != "S" || staging.text(row, "IMPORTADO") == "S") continue;
    const std::string doc(trimBlanks(staging.text(row, "CNPJCREDOR")));
    if (!taken.insert(doc).second) continue;
    std::string cep = staging.text(row, "CEP");
    std::erase_if(cep, [](char c) { return c == '.' || c == '-'; });
    const auto ibge = parseInteger(trimBlanks(staging.text(row, "IBGE")));
    const size_t p = people.append();
    people.setValue(p, "TIPODOC", staging.value(row, "TIPODOC"));
    people.setValue(p, "DOC", db::Value(doc));
    people.setValue(p, "NOME", staging.value(row, "NOME"));
    people.setValue(p, "ENDERECO", staging.value(row, "ENDER"));
    people.setValue(p, "IBGE", ibge ? db::Value(static_cast<int64_t>(*ibge)) : db::Value());
    people.setValue(p, "UF", staging.value(row, "UF"));
    people.setValue(p, "CEP", cep.empty() ? db::Value() : db::Value(cep));
    people.setValue(p, "FOLHA_INCORP", db::Value(originCode == "FE" ? "S" : "N"));
    people.setValue(p, "DTCAD", db::Value(Timestamp::now()));
    ++added;
  }
  return added;
}

}  // namespace quirana::registers
