/*
 * Copies the acts known to the accounting product into PR_LEIATO, and supplies that table's
 * maintenance window. The update runs one UNION ALL query over eleven product tables, then
 * optionally reads the daily-allowance law file, and passes each act to store. store uses a Known
 * cache of existing rows, keyed by product code, law text and source table, to choose between
 * refreshing a row and inserting one under the next CODIGO. Each stored act is added to that
 * cache, so an act that comes back later in the same run is refreshed, not inserted twice. The
 * columns, settings, filter lists and filter drive the window.
 */
#include "registers/lei_ato_register.hpp"

#include <map>

#include "common/data_packet.hpp"
#include "common/text.hpp"
#include "config/config.hpp"
#include "database/packet_dataset.hpp"

namespace quirana::registers {

namespace {

// The first CADCLI row's MEXER, taken as the application year by most branches and as the year the
// works-measurement branch filters on.
const char* const kYear = "(SELECT FIRST 1 MEXER FROM CADCLI)";

// Every branch casts to the same column names, types and order so the UNION ALL lines up. tb and
// cad are placed inside quotes as literals, while every other argument is an SQL expression placed
// as is, so a literal text there must carry its own quotes, as "'Portaria'" does.
std::string branch(const std::string& tb, const std::string& cod, const std::string& lei, const std::string& tipoCod,
                   const std::string& escopoCod, const std::string& anoLei, const std::string& dtlei,
                   const std::string& anoAplic, const std::string& tipo, const std::string& escopo,
                   const std::string& cad, const std::string& from) {
  return "SELECT DISTINCT CAST('" + tb + "' AS VARCHAR(50)) AS TB, CAST(" + cod + " AS INTEGER) AS COD, CAST(" + lei +
         " AS VARCHAR(20)) AS LEI, CAST(" + tipoCod + " AS VARCHAR(10)) AS TIPO_COD, CAST(" + escopoCod +
         " AS VARCHAR(10)) AS ESCOPO_COD, CAST(" + anoLei + " AS VARCHAR(4)) AS ANO_LEI, CAST(" + dtlei +
         " AS DATE) AS DTLEI, CAST(" + anoAplic + " AS VARCHAR(4)) AS ANO_APLIC, CAST(" + tipo +
         " AS VARCHAR(100)) AS TIPO, CAST(" + escopo + " AS VARCHAR(100)) AS ESCOPO, CAST('" + cad +
         "' AS VARCHAR(50)) AS QORN_CAD FROM " + from;
}

// Gives back SQL text, not a value: yearOf("A.DTLEI") is "EXTRACT(YEAR FROM A.DTLEI)".
std::string yearOf(const std::string& date) { return "EXTRACT(YEAR FROM " + date + ")"; }

// The part of the debt law before its first "/".
const std::string kDebtLaw =
    "CASE WHEN POSITION('/' IN A.LEI) > 0 THEN SUBSTRING(A.LEI FROM 1 FOR POSITION('/' IN A.LEI) - 1) ELSE A.LEI END";

// Built once and reused. The two CADDECRETO branches differ: the first takes the law behind each
// decree, skipping the budget law already given by PARAMORC, and the second takes the decree
// itself as the act.
const std::string& sourceQuery() {
  static const std::string sql =
      branch("TABAUTORIZADOR", "A.PORT", "A.PORT", "'6'", "62", yearOf("A.DTPORT"), "A.DTPORT", kYear, "'Portaria'",
             "'Nomeação/Designação ou Baixa dos Secretários Municipais'",
             "Cadastro de Autorizador de Despesa por Unidade",
             "TABAUTORIZADOR A WHERE COALESCE(TRIM(A.PORT), '') <> ''") +
      " UNION ALL " +
      branch("PARAMORC", "A.LEI", "A.LEI", "'1'", "3", yearOf("A.DTLEI"), "A.DTLEI", kYear, "'Lei Ordinária'",
             "'LOA'", "Cadastro de Lei do Orçamento", "PARAMORC A") +
      " UNION ALL " +
      branch("PPA_CADASTRO", "A.CODLEI", "A.LEI", "'1'", "CASE WHEN A.MODULO = 'LDO' THEN 2 ELSE 1 END",
             yearOf("A.DTLEI"), "A.DTLEI", "CASE WHEN A.TIPO_LANC = 'AL' THEN EXTRACT(YEAR FROM A.DTINIALT) ELSE A.ANOINI END",
             "'Lei Ordinária'", "A.MODULO", "Cadastro do PPA/LDO", "PPA_CADASTRO A") +
      " UNION ALL " +
      branch("CADDECRETO", "A.DECRETO", "A.LEI", "'1'", "21", yearOf("A.DTLEI"), "A.DTLEI", kYear, "'Lei Ordinária'",
             "'Créditos Adicionais'", "Suplementação", "CADDECRETO A WHERE A.LEI <> (SELECT FIRST 1 LEI FROM PARAMORC)") +
      " UNION ALL " +
      branch("CADDECRETO", "A.DECRETO", "A.DECRETO", "'3'", "21", yearOf("A.DTLEI"), "A.DTLEI", kYear, "'Decreto'",
             "'Créditos Adicionais'", "Suplementação", "CADDECRETO A") +
      " UNION ALL " +
      branch("CAD_LEISDIVERSAS", "A.CODLEI", "CAST(A.LEI AS VARCHAR(10))",
             "CASE A.TIPO_ANEXO WHEN '9' THEN '5' WHEN '2' THEN '3' ELSE A.TIPO_ANEXO END", "A.MODULO",
             yearOf("A.DTLEI"), "A.DTLEI", "A.ANOINI",
             "CASE A.TIPO_ANEXO WHEN '1' THEN 'Lei' WHEN '2' THEN 'Decreto' WHEN '9' THEN 'Resolução' "
             "WHEN '104' THEN 'Orçamento base (execução direta) ou do edital (execução indireta)' "
             "WHEN '105' THEN 'Planilha Orçamentária Contratada' WHEN '106' THEN 'Planilha Orçamentária Aditivo' "
             "WHEN '107' THEN 'Termo de Paralisação' WHEN '108' THEN 'Termo(s) de Recebimento Definitivo' END",
             "CASE A.MODULO WHEN '4' THEN 'PMS - Plano Municipal de Saúde' "
             "WHEN '5' THEN 'ECA - Plano de Ação dos Direitos da Criança e Adolescente' "
             "WHEN '6' THEN 'Fundo Especial - Poder Legislativo' WHEN '9' THEN 'Plano PLACIC' "
             "WHEN '3' THEN 'Lei Orçamentária Anual - LOA' WHEN '55' THEN 'Orçamento Anual de Consórcios Públicos' "
             "WHEN '59' THEN 'Ato de Fixação/Refixação dos Subsídios dos Agentes Políticos' "
             "WHEN '57' THEN 'Descarte de Número de Licitação' WHEN '16' THEN 'Comissão de Recebimento de Bens' "
             "WHEN '38' THEN 'Orçamentos de Obras Públicas' WHEN '7' THEN 'IPF - Instrumento de Programação Financeira' "
             "END",
             "Documentos Diversos", "CAD_LEISDIVERSAS A") +
      " UNION ALL " +
      branch("COMISSAO", "A.CODCOMISS", "A.PORTARIA", "'6'",
             "CASE A.TIPO WHEN 'P' THEN 11 WHEN 'E' THEN 12 WHEN 'S' THEN 15 WHEN 'L' THEN 13 WHEN 'G' THEN 14 ELSE 11 "
             "END",
             yearOf("A.DATA"), "A.DATA", kYear, "'Portaria'",
             "CASE A.TIPO WHEN 'E' THEN 'Comissão Especial de Licitações' WHEN 'S' THEN 'Servidor Designado' "
             "WHEN 'L' THEN 'Designação de Leiloeiro' WHEN 'G' THEN 'Designação de Pregoeiro' "
             "ELSE 'Comissão Permanente de Licitações' END",
             "Comissão de Licitação", "COMISSAO A") +
      " UNION ALL " +
      branch("CADDIVIDA_FUNDADA", kDebtLaw, kDebtLaw, "'1'", "64", yearOf("A.DTLEI"), "A.DTLEI", kYear,
             "'Lei Ordinária'", "'Empréstimos/Financiamentos e Parcelamentos'", "Cadastro de Divida Fundada",
             "CADDIVIDA_FUNDADA A") +
      " UNION ALL " +
      branch("VIEWLIQ_DOCFISCAL", "A.NUMDOC", "A.NUMDOC", "'304'", "'19'", yearOf("A.DATADOC"), "A.DATADOC", kYear,
             "'Ato Administrativo'", "'Diárias'", "Documentos Fiscais de Liquidação (Concessão)",
             "VIEWLIQ_DOCFISCAL A INNER JOIN VIEWLIQ D ON D.PKEMP = A.PKEMP AND D.NUMSUB = A.NUMSUB "
             "INNER JOIN DESPES B ON B.PKEMP = A.PKEMP WHERE B.ELEMENTO = '14'") +
      " UNION ALL " +
      branch("PR_ORGAOOFICIAL", "A.CODIGO", "A.LEI", "'1'", "17", "A.ANOLEI", "A.DTLEI", kYear, "'Lei'",
             "'Órgão Oficial'", "Cadastro Órgão Oficial", "PR_ORGAOOFICIAL A WHERE A.LEI IS NOT NULL") +
      " UNION ALL " +
      branch("CADOBRAMEDICAO", "A.NUMMED", "A.SEQMEDOBRA", "'109'", "39", yearOf("A.DTMED"), "A.DTMED", kYear,
             "'Medição'", "'Boletins de Medição de Obras Públicas'", "Cadastro de Medição de Obra",
             std::string("CADOBRAMEDICAO A WHERE A.SEQMEDOBRA IS NOT NULL AND EXTRACT(YEAR FROM A.DTMED) = ") + kYear);
  return sql;
}

// Blank or all-space text is stored as NULL; otherwise the trimmed text, so "  12 " is written as
// "12".
db::Value textOrNull(const std::string& text) {
  const std::string_view t = trimBlanks(text);
  return t.empty() ? db::Value() : db::Value(std::string(t));
}

// The acts already registered, by the product's key.
class Known {
 public:
  // Reads the whole table once, before any act is stored; when two rows share a key, the later one
  // read wins.
  explicit Known(db::Connection& db) {
    const db::Dataset d = db.query("SELECT CODIGO, QORN_CODIGO, QORN_LEIATO, TB FROM PR_LEIATO");
    for (size_t r = 0; r < d.size(); ++r)
      codes_[key(d.at(r, "QORN_CODIGO").asString(), d.at(r, "QORN_LEIATO").asString(), d.at(r, "TB").asString())] =
          d.at(r, "CODIGO");
  }
  // The unit separator between parts keeps ("1", "23") and ("12", "3") apart, which plain
  // concatenation would merge into "123".
  static std::string key(const std::string& cod, const std::string& lei, const std::string& tb) {
    return std::string(trimBlanks(cod)) + '\x1f' + std::string(trimBlanks(lei)) + '\x1f' + std::string(trimBlanks(tb));
  }
  const db::Value* find(const std::string& k) const {
    const auto it = codes_.find(k);
    return it == codes_.end() ? nullptr : &it->second;
  }
  // Assigns rather than emplaces, so a key already present takes the new code.
  void add(const std::string& k, const db::Value& code) { codes_[k] = code; }

 private:
  std::map<std::string, db::Value> codes_;
};

// One act: refreshed when known, else inserted under the next court code.
struct Act {
  // Kept as a value rather than text because both inserts and updates write it into QORN_CODIGO as
  // it came from the source.
  db::Value cod;
  std::string lei, tb, cad, tipo, escopo, tipoCod, escopoCod, anoLei, anoInicial;
  db::Value dtlei;
};

// values follows the column order QORN_CODIGO through ANOINICIAL, shared by the UPDATE and the
// INSERT. The UPDATE appends the known CODIGO for its WHERE, and the INSERT puts the new CODIGO
// and TB in front. Any database error on this act is recorded in refused and the caller goes on to
// the next one.
void store(db::Connection& db, Known& known, const Act& act, LeiAtoUpdate& result) {
  const std::string k = Known::key(act.cod.asString(), act.lei, act.tb);
  const db::Params values = {act.cod,           textOrNull(act.lei),        textOrNull(act.cad),
                             textOrNull(act.tipo), textOrNull(act.escopo),   textOrNull(act.tipoCod),
                             textOrNull(act.escopoCod), act.dtlei,           textOrNull(act.anoLei),
                             textOrNull(act.anoInicial)};
  try {
    if (const db::Value* code = known.find(k)) {
      db::Params p = values;
      p.push_back(*code);
      // EXCLUIDO_SIMAM keeps a mark already set and only becomes 'N' when it is NULL or blank.
      db.execute("UPDATE PR_LEIATO SET QORN_CODIGO = ?, QORN_LEIATO = ?, QORN_CAD = ?, TIPO = ?, ESCOPO = ?, "
                 "TIPO_COD = ?, ESCOPO_COD = ?, DTLEI = ?, ANOLEI = ?, ANOINICIAL = ?, "
                 "EXCLUIDO_SIMAM = COALESCE(NULLIF(TRIM(EXCLUIDO_SIMAM), ''), 'N') WHERE CODIGO = ?",
                 p);
      ++result.refreshed;
      return;
    }
    // MAX is read again for every insert, so codes assigned earlier in this same run are counted.
    const db::Value max = db.scalar("SELECT MAX(CODIGO) FROM PR_LEIATO");
    const int64_t last = max.isNull() ? 0 : max.asInt();
    // An empty table, or a maximum of zero or below, starts at 1; a maximum of 41 gives 42.
    const db::Value next(last > 0 ? last + 1 : int64_t{1});
    db::Params p = {next, textOrNull(act.tb)};
    p.insert(p.end(), values.begin(), values.end());
    db.execute("INSERT INTO PR_LEIATO (CODIGO, TB, QORN_CODIGO, QORN_LEIATO, QORN_CAD, TIPO, ESCOPO, TIPO_COD, "
               "ESCOPO_COD, DTLEI, ANOLEI, ANOINICIAL, EXCLUIDO_SIMAM) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'N')",
               p);
    // Recorded so a later act with the same key in this run, from the query or the law file, is
    // refreshed instead of inserted again.
    known.add(k, next);
    ++result.inserted;
  } catch (const db::Error& e) {
    result.refused.push_back(e.what());
  }
}

}  // namespace

std::vector<Column> leiAtoColumns() {
  // Only the two flags and CODIGO are editable; TB has no title.
  return {{.name = "ENVIADO_TCE", .title = "Enviado?", .editable = true, .flag = true},
          {.name = "CODIGO", .title = "Código", .kind = FieldKind::Integer, .key = true, .editable = true},
          {.name = "QORN_CODIGO", .title = "QORN Código", .kind = FieldKind::Integer},
          {.name = "QORN_LEIATO", .title = "QORN Lei/Ato"},
          {.name = "QORN_CAD", .title = "QORN Cadastro"},
          {.name = "TIPO_COD", .title = "Tipo Cód.", .kind = FieldKind::Integer},
          {.name = "TIPO", .title = "Tipo Documento"},
          {.name = "ESCOPO_COD", .title = "Escopo Cód.", .kind = FieldKind::Integer},
          {.name = "ESCOPO", .title = "Escopo"},
          {.name = "DTLEI", .title = "Data da Lei", .kind = FieldKind::Date},
          {.name = "ANOLEI", .title = "Ano da Lei"},
          {.name = "ANOINICIAL", .title = "Ano de Início"},
          {.name = "EXCLUIDO_SIMAM", .title = "Excluir SIMAM", .editable = true, .flag = true},
          {.name = "TB"}};
}

Settings leiAtoSettings() {
  Settings s;
  // Reads every row in CODIGO order; the window sets no rules, new-row values or delete guard.
  s.read = [](RecordSet& rows, db::Connection& db) { rows.load(db, "SELECT * FROM PR_LEIATO ORDER BY CODIGO"); };
  s.messages.saved = Message{"", "Salvo com sucesso!", Icon::Information};
  s.messages.deleteQuestion = {"Excluir", "Confirma a Exclusão do Registro Selecionado?", Icon::Question};
  return s;
}

LeiAtoUpdate atualizarLeiAto(db::Connection& db, const std::filesystem::path& dataFolder) {
  LeiAtoUpdate result;
  // Read before the loops because every law from the allowance file takes this year as its initial
  // year.
  const db::Value year = db.scalar(std::string("SELECT FIRST 1 MEXER FROM CADCLI"));
  // Only rows from PPA_CADASTRO are removed, those whose QORN_CODIGO no longer matches any CODLEI
  // there; rows from other tables are left alone.
  db.execute("DELETE FROM PR_LEIATO A WHERE A.TB = 'PPA_CADASTRO' AND CAST(A.QORN_CODIGO AS INTEGER) NOT IN "
             "(SELECT Z.CODLEI FROM PPA_CADASTRO Z WHERE Z.CODLEI = A.QORN_CODIGO AND 'PPA_CADASTRO' = A.TB)  ");
  // Built after the delete, so the cache never holds the code of a row that was just removed.
  Known known(db);
  const db::Dataset source = db.query(sourceQuery());
  for (size_t r = 0; r < source.size(); ++r) {
    Act act;
    act.cod = source.at(r, "COD");
    act.lei = source.at(r, "LEI").asString();
    act.tb = source.at(r, "TB").asString();
    act.cad = source.at(r, "QORN_CAD").asString();
    act.tipo = source.at(r, "TIPO").asString();
    act.escopo = source.at(r, "ESCOPO").asString();
    act.tipoCod = source.at(r, "TIPO_COD").asString();
    act.escopoCod = source.at(r, "ESCOPO_COD").asString();
    act.anoLei = source.at(r, "ANO_LEI").asString();
    act.anoInicial = source.at(r, "ANO_APLIC").asString();
    act.dtlei = source.at(r, "DTLEI");
    store(db, known, act, result);
  }
  // The file is optional; is_regular_file with an error code reports a missing file as false
  // instead of throwing.
  const std::filesystem::path file = findFileNoCase(dataFolder, "LeiDiarias2013.xml");
  std::error_code ec;
  if (std::filesystem::is_regular_file(file, ec)) {
    db::Dataset laws;
    try {
      // If the packet cannot be read, its error is recorded and laws stays empty, so the loop
      // below stores nothing.
      laws = packetDataset(loadDataPacket(file), "AnoLei");
    } catch (const DataPacketError& e) {
      result.refused.push_back(e.what());
    }
    for (size_t r = 0; r < laws.size(); ++r) {
      const std::string lei(trimBlanks(laws.at(r, "Lei").asString()));
      // Rows with no law are skipped without a message; a law that is not an integer is recorded
      // in refused and skipped.
      if (lei.empty()) continue;
      const auto number = parseInteger(lei);
      if (!number) {
        result.refused.push_back("Lei de diárias \"" + lei + "\" não é um número.");
        continue;
      }
      const std::string tipoDocumento = laws.at(r, "TipoDocumento").asString();
      Act act;
      act.cod = db::Value(static_cast<int64_t>(*number));
      act.lei = lei;
      act.tb = "RORUV_DIARIAS";
      act.cad = "Lei de Diárias";
      // TipoDocumento supplies both the type code, its first character, and the type name, a slice
      // of it taken by midChars.
      act.tipo = midChars(tipoDocumento, 5, 50);
      act.tipoCod = std::string(leftChars(tipoDocumento, 1));
      act.escopo = "Diárias";
      act.escopoCod = "19";
      act.dtlei = laws.at(r, "Data");
      act.anoLei = laws.at(r, "AnoLei").asString();
      act.anoInicial = year.asString();
      store(db, known, act, result);
    }
  }
  return result;
}

LeiAtoLists leiAtoLists(db::Connection& db) {
  LeiAtoLists lists;
  const std::pair<std::string, std::string> todos = {"", "Todos"};
  lists.tipos.push_back(todos);
  lists.escopos.push_back(todos);
  lists.cadastros.push_back({"", "Todos"});
  const auto fill = [&](const char* sql, std::vector<std::pair<std::string, std::string>>& list) {
    const db::Dataset d = db.query(sql);
    // Reads by position: column 0 is the value and column 1 the caption.
    for (size_t r = 0; r < d.size(); ++r) list.emplace_back(d.at(r, size_t{0}).asString(), d.at(r, size_t{1}).asString());
  };
  // The code is zero-padded in the caption, so type 6 is listed as "006 - " followed by its name,
  // and scope 3 as "03 - " followed by its name.
  fill("SELECT DISTINCT TIPO_COD, RIGHT('000'||TIPO_COD,3)||' - '||TIPO FROM PR_LEIATO WHERE TIPO_COD IS NOT NULL",
       lists.tipos);
  fill("SELECT DISTINCT ESCOPO_COD, RIGHT('00'||ESCOPO_COD,2)||' - '||ESCOPO FROM PR_LEIATO WHERE ESCOPO_COD IS NOT NULL",
       lists.escopos);
  // Only this list is sorted; the other two come in whatever order DISTINCT returns.
  fill("SELECT DISTINCT TB, QORN_CAD FROM PR_LEIATO WHERE TB IS NOT NULL ORDER BY TB", lists.cadastros);
  return lists;
}

Filter leiAtoFilter(const std::string& tipo, const std::string& escopo, const std::string& cadastro,
                    const std::string& qornCodigo) {
  Filter f;
  addTerm(f, "TIPO_COD", Term::Kind::Equals, tipo);
  addTerm(f, "ESCOPO_COD", Term::Kind::Equals, escopo);
  addTerm(f, "TB", Term::Kind::Equals, cadastro);
  addTerm(f, "QORN_CODIGO", Term::Kind::Equals, qornCodigo);
  return f;
}

}  // namespace quirana::registers
