// Multi-year plan: action, indicator and programme movements, and the
// chronological numbers of actions not correlated with the budget.
#include "sequencing/kinds.hpp"

namespace quirana::sequencing {
using namespace kindsql;
namespace {

// Binds the financial year's first of January as a DATE parameter; it dates every 'NV' movement,
// which has no month of its own.
Sql firstOfYear(const RunContext& run) { return {"CAST(? AS DATE)", {db::Value(run.MEXER + "-01-01")}}; }

// Kind 13: the sources of one month condition `op`; each row says which table
// holds its number (TB 'N' for actions, 'A' for alterations) and its month.
// An action included by an alteration of the year is numbered in its
// alteration's month only: taken in January as well, it would get a second
// number over the first, leaving that number a gap in the series.
Sql uncorrelatedSources(const RunContext& run, const char* op) {
  // The January part belongs to the scope whenever January does: for "=" only when the run's month
  // is 1, and for "<" only when the run is past January. In month 3, for example, the
  // earlier-month queries include the January rows and the events query does not.
  const bool january = std::string(op) == "=" ? run.month() == 1 : run.month() > 1;
  // Shared joins: only programmes whose PPA and LDO values differ, and the entity table joined on
  // an entity column that each caller appends (A.EMPRESA or H.EMPRESA).
  const std::string common =
      " INNER JOIN PPA_PROGRAMA B ON B.CODPROG = A.CODPROG AND B.PPA <> B.LDO"
      " INNER JOIN TABEMPRESA C ON C.EMPRESA = ";
  Sql sql;
  // Base actions of a PPA or LDO register with no CODLEI_DIVERSAS, dated by the register's DTENVIO
  // and always given month 1. The two placeholders take the court code and then the year used by
  // the exclusion.
  if (january)
    sql = text(
              "SELECT 'N' AS TB, A.CODACAO AS CHAVE, D.DTENVIO AS DT, A.CODACAO, A.CODLEI, 1 AS MES,"
              " A.SEQ_ORDCRO_NCORR AS NUM FROM PPA_ACOES A LEFT JOIN PPA_CADASTRO D ON D.CODLEI = A.CODLEI" +
                  common +
                  "A.EMPRESA WHERE D.MODULO IN ('PPA', 'LDO') AND A.CODLEI_DIVERSAS IS NULL AND C.CODAUDESP = ?"
                  " AND NOT (COALESCE(A.TIPO_LANC, '') = 'IN' AND COALESCE(EXTRACT(YEAR FROM D.DTINIALT), 0) = ?)",
              {run.courtCode(), db::Value(run.year())}) +
          " UNION ";
  // 'IN' actions and alterations ('A', keyed by CODALT) are dated and placed by their register's
  // DTINIALT within the op months, and an alteration takes its entity from its action H. Every
  // part returns NUM, so the same union serves both the events and the MIN/MAX scalars.
  sql = sql +
        text(
            "SELECT 'N' AS TB, A.CODACAO AS CHAVE, D.DTINIALT AS DT, A.CODACAO, A.CODLEI,"
            " EXTRACT(MONTH FROM D.DTINIALT) AS MES, A.SEQ_ORDCRO_NCORR AS NUM FROM PPA_ACOES A INNER JOIN "
            "PPA_CADASTRO D ON D.CODLEI = A.CODLEI" +
                common + "A.EMPRESA WHERE A.TIPO_LANC = 'IN' AND A.CODLEI_DIVERSAS IS NULL AND C.CODAUDESP = ? AND ",
            {run.courtCode()}) +
        monthOf("D.DTINIALT", op, run) +
        text(
            " UNION SELECT 'A', A.CODALT, D.DTINIALT, A.CODACAO, A.CODLEI, EXTRACT(MONTH FROM D.DTINIALT),"
            " A.SEQ_ORDCRO_NCORR FROM PPA_ACAOALT A INNER JOIN PPA_ACOES H ON H.CODACAO = A.CODACAO"
            " INNER JOIN PPA_CADASTRO D ON D.CODLEI = A.CODLEI" +
                common + "H.EMPRESA WHERE H.CODLEI_DIVERSAS IS NULL AND C.CODAUDESP = ? AND ",
            {run.courtCode()}) +
        monthOf("D.DTINIALT", op, run);
  return sql;
}

// Kind 6: one source of action movements, of every entity (each row carries
// its own entity's court code). `nv` is the law the 'NV' source names
// ("DIVERSAS", "LDO", "PPA"); empty for the 'IN' and 'AL' sources. The
// alterations have no entity, project, nature or resend month of their own:
// those come from the altered action H.
Sql actionSource(const RunContext& run, const std::string& nv, bool alteration) {
  // Alteration rows read entity, function, subfunction, nature, project, CODLEI_DIVERSAS and
  // ENVIOTCE from the altered action H; the other fields come from the alteration A.
  const std::string action = alteration ? "H" : "A";
  const bool isNew = !nv.empty();
  // These defaults serve the 'PPA', 'IN' and 'AL' sources: law and join both come from the row's
  // own CODLEI, and the table name is PPA_CADASTRO.
  std::string law = "D.CODLEI";
  std::string lawJoin = "A.CODLEI";
  std::string tb = "CAST('PPA_CADASTRO' AS VARCHAR(31))";
  // 'DIVERSAS' reports the action's CODLEI_DIVERSAS as its law but still joins the register by
  // A.CODLEI. 'LDO' joins the register through the programme's CODLEI_LDO.
  if (nv == "DIVERSAS") {
    law = "A.CODLEI_DIVERSAS";
    tb = "CAST('CAD_LEISDIVERSAS' AS VARCHAR(31))";
  } else if (nv == "LDO") {
    lawJoin = "B.CODLEI_LDO";
  }
  const std::string tipo = isNew ? "'NV'" : alteration ? "'AL'" : "'IN'";
  // An alteration with SITUACAO 'EX' becomes movement 4 and any other alteration becomes 2. Other
  // rows take TIPOMOVTCE, or '1' when it is null.
  const std::string tipomov = alteration ? "CASE WHEN A.SITUACAO = 'EX' THEN '4' ELSE '2' END"
                                         : "COALESCE(CAST(A.TIPOMOVTCE AS VARCHAR(1)), '1')";
  // New movements are dated at the start of the year and span the register's ANOINI to ANOFIM.
  // 'IN' and 'AL' movements start at DTINIALT and end on 31 December of that year.
  Sql dtmov = isNew ? firstOfYear(run) : text("D.DTINIALT");
  Sql sql =
      text("SELECT " + tipo + " AS TIPO, " + tb + " AS TABELA, C.CODAUDESP AS IDPESSOA, A.CODACAO, " + law +
           " AS CODLEI, " + tipomov + " AS TIPOMOV, ") +
      dtmov +
      text(" AS DTMOV, " + action + ".FUNCAO, " + action + ".SUBFUNCAO, D.ANOINI AS ANOFUNCAO, COALESCE(" + action +
           ".NATUREZA, '99') AS NATUREZA, '99' AS TIPOEXECUCAO,"
           " CASE WHEN L.MODULO = '5' THEN SUBSTRING(F.PROJATIV FROM 1 FOR 1) ELSE F.TIPO END AS TIPOACAO,"
           " 'N' AS ACAOCONTINUA, REPLACE(SUBSTRING(B.JUSTIF FROM 1 FOR 250), '''', '') AS DESCRICAO,"
           " COALESCE(F.PRODUTO_TCE, 0) AS CODPRODUTO, COALESCE(G.TCEMT_COD, 0) AS MEDIDA, ") +
      (isNew ? text("CAST(D.ANOINI || '-01-01' AS DATE) AS DTINICIO, CAST(D.ANOFIM || '-12-31' AS DATE) AS DTFIM")
             : text("D.DTINIALT AS DTINICIO, CAST(EXTRACT(YEAR FROM D.DTINIALT) || '-12-31' AS DATE) AS DTFIM")) +
      text(", 0 AS CODLEI_MOV, REPLACE(SUBSTRING(D.JUSTIFICA FROM 1 FOR 250), '''', '') AS NOTA, " + action +
               ".ENVIOTCE" +
               (alteration ? " FROM PPA_ACAOALT A INNER JOIN PPA_ACOES H ON H.CODACAO = A.CODACAO"
                           : " FROM PPA_ACOES A") +
               " INNER JOIN PPA_PROGRAMA B ON B.CODPROG = A.CODPROG"
               " INNER JOIN TABEMPRESA C ON C.EMPRESA = " +
               action + ".EMPRESA INNER JOIN PPA_CADASTRO D ON D.CODLEI = " + lawJoin +
               " INNER JOIN TABPROGRAMA E ON E.PROGRAMA = B.PROGRAMA"
               " INNER JOIN TABPROJATIV F ON F.PROJATIV = " +
               action +
               ".PROJATIV LEFT JOIN CADUNIMEDIDA G ON G.SIGLA = F.UNIDADE"
               " LEFT JOIN CAD_LEISDIVERSAS L ON L.CODLEI = " +
               action + ".CODLEI_DIVERSAS WHERE ");
  // 'NV' rows have no date condition. In January (? = 1) every one is taken; in any other month
  // only those whose ENVIOTCE equals MES1, so an action marked '04' is taken in April alone.
  if (isNew) {
    sql = sql +
          text("A.TIPO_LANC = 'NV' AND (? = 1 OR A.ENVIOTCE = ?)", {db::Value(run.month()), db::Value(run.MES1)});
    // Only the 'DIVERSAS' source requires a CODLEI_DIVERSAS; the 'LDO' and 'PPA' sources keep
    // actions with or without one.
    if (nv == "DIVERSAS") sql = sql + " AND A.CODLEI_DIVERSAS IS NOT NULL";
    return sql;
  }
  // The alteration source has no TIPO_LANC condition. Both it and the 'IN' source keep only
  // alterations starting in the run's month.
  if (!alteration) sql = sql + "A.TIPO_LANC = 'IN' AND ";
  return sql + monthOf("D.DTINIALT", "=", run);
}

// Kind 26: one source of programme movements over the programme A, its law B
// and its register C.
Sql programmeSource(const RunContext& run, char source) {
  // Sources a, b and c are the 'NV' movements, which the caller adds only in January; d gives 'IN'
  // movements and e gives 'AL' movements.
  const bool isNew = source == 'a' || source == 'b' || source == 'c';
  std::string law = "COALESCE(A.CODLEI, 0)",
              from = " FROM PPA_PROGRAMA A LEFT JOIN PPA_CADASTRO B ON B.CODLEI = A.CODLEI";
  // Cast: the union would pad the shorter table name, which names the act.
  std::string tb = "CAST('PPA_CADASTRO' AS VARCHAR(31))", tipomov = "'1'",
              tipo = isNew           ? "'NV'"
                     : source == 'd' ? "'IN'"
                                     : "'AL'";
  // (a) lists programmes whose actions name a CODLEI_DIVERSAS, under that law. (b) joins the
  // register by CODLEI_LDO and reports 0 when there is none. (c) keeps the defaults. (d) drops
  // programmes without a register row through its INNER JOIN. (e) reads the programme alterations
  // D.
  if (source == 'a') {
    law = "D.CODLEI_DIVERSAS";
    tb = "CAST('CAD_LEISDIVERSAS' AS VARCHAR(31))";
    from +=
        " INNER JOIN PPA_ACOES D ON D.CODPROG = A.CODPROG AND D.CODLEI_DIVERSAS IS NOT NULL"
        " INNER JOIN CAD_LEISDIVERSAS E ON E.CODLEI = D.CODLEI_DIVERSAS";
  } else if (source == 'b') {
    law = "COALESCE(A.CODLEI_LDO, 0)";
    from = " FROM PPA_PROGRAMA A LEFT JOIN PPA_CADASTRO B ON B.CODLEI = A.CODLEI_LDO";
  } else if (source == 'd') {
    from = " FROM PPA_PROGRAMA A INNER JOIN PPA_CADASTRO B ON B.CODLEI = A.CODLEI";
  } else if (source == 'e') {
    law = "D.CODLEI";
    tipomov = "CASE WHEN D.SITUACAO = 'EX' THEN '4' ELSE '2' END";
    from =
        " FROM PPA_PROGALT D INNER JOIN PPA_PROGRAMA A ON A.CODPROG = D.CODPROG"
        " INNER JOIN PPA_CADASTRO B ON B.CODLEI = D.CODLEI";
  }
  // Source (a) gives a programme once per law, however many of its actions
  // name that law: each would otherwise be a duplicate movement.
  Sql sql = text("SELECT " + std::string(source == 'a' ? "DISTINCT " : "") + tipo +
                     " AS TIPO, CAST(? AS INTEGER) AS IDPESSOA, A.PROGRAMA, " + law + " AS CODLEI, " + tipomov +
                     " AS TIPOMOV, ",
                 {db::Value(run.entity())}) +
            (source == 'e' ? text("B.DTINIALT") : firstOfYear(run)) +
            text(
                " AS DTMOV, C.NOME AS DESCRICAO, CASE C.CLASSIF WHEN 1 THEN 'S' WHEN 2 THEN 'N' END AS FINALISTICO,"
                " SUBSTRING(C.OBJETIVO FROM 1 FOR 250) AS OBJETIVO, 0 AS CODLEI_MOV,"
                " SUBSTRING(B.JUSTIFICA FROM 1 FOR 250) AS NOTA, " +
                tb + " AS TABELA" + from + " LEFT JOIN TABPROGRAMA C ON C.PROGRAMA = A.PROGRAMA WHERE ");
  // 'NV' rows have no date condition. 'IN' rows need the programme's TIPO_LANC 'IN', and both 'IN'
  // and 'AL' keep only register alterations starting in the month.
  if (isNew) return sql + "A.TIPO_LANC = 'NV'";
  if (source == 'd') sql = sql + "A.TIPO_LANC = 'IN' AND ";
  return sql + monthOf("B.DTINIALT", "=", run);
}

// Kind 7: one source of indicator movements over the indicator A (for
// alterations X, the indicator altered), its law B, programme C and register D.
Sql indicatorSource(const RunContext& run, const std::string& tipo) {
  // For alterations, A is PPA_METAALT, supplying CODMETA, CODLEI, CODPROG, INDICER and SITUACAO.
  // X, the altered indicator, supplies type, nature, description and unit.
  const bool alteration = tipo == "AL";
  const std::string m = alteration ? "X" : "A";
  Sql sql =
      text("SELECT '" + tipo + "' AS TIPO, CAST(? AS INTEGER) AS IDPESSOA, A.CODMETA, A.CODLEI, " +
               (alteration ? "CASE WHEN A.SITUACAO = 'EX' THEN '4' ELSE '2' END" : "'1'") + " AS TIPOMOV, ",
           {db::Value(run.entity())}) +
      (tipo == "NV" ? firstOfYear(run) : text("B.DTINIALT")) +
      text(" AS DTMOV, " + m + ".TIPOINDIC AS TIPOINDICADOR, " + m + ".NATURINDIC AS TIPONATUREZA, " + m +
           ".DESCRICAO, COALESCE(D.TCE_PUBLICO, 0) AS PUBLICOALVO, " + (alteration ? "B.DTINIALT" : "B.DTENVIO") +
           " AS DTBASE, COALESCE(E.TCEMT_COD, 0) AS MEDIDA, A.INDICER AS MEDIDAESPERADA, 0 AS CODLEI_MOV,"
           " SUBSTRING(B.JUSTIFICA FROM 1 FOR 250) AS NOTA" +
           (alteration ? " FROM PPA_METAALT A INNER JOIN PPA_METAS X ON X.CODMETA = A.CODMETA" : " FROM PPA_METAS A") +
           " INNER JOIN PPA_CADASTRO B ON B.CODLEI = A.CODLEI"
           " INNER JOIN PPA_PROGRAMA C ON C.CODPROG = A.CODPROG"
           " INNER JOIN TABPROGRAMA D ON D.PROGRAMA = C.PROGRAMA"
           " LEFT JOIN CADUNIMEDIDA E ON E.SIGLA = " +
           m + ".UNIDADE WHERE ");
  // DTBASE is the register's DTINIALT for alterations and its DTENVIO otherwise; the row filters
  // split by TIPO as in the programme sources.
  if (tipo == "NV") return sql + "A.TIPO_LANC = 'NV'";
  if (tipo == "IN") sql = sql + "A.TIPO_LANC = 'IN' AND ";
  return sql + monthOf("B.DTINIALT", "=", run);
}

}  // namespace

SequenceKind actionMovementKind() {
  PlanMovements target;
  target.table = "PR_MOVIMENTOACAO";
  // The sources bind no entity and return each row's own court code, hence everyEntity. UNION
  // rather than UNION ALL drops rows that two sources produce identically.
  target.everyEntity = true;
  target.events = [](const RunContext& run) {
    return text(
               "SELECT T.IDPESSOA, T.CODACAO, T.CODLEI, T.TIPOMOV, T.DTMOV, T.FUNCAO, T.SUBFUNCAO, T.ANOFUNCAO,"
               " T.NATUREZA, T.TIPOEXECUCAO, T.TIPOACAO, T.ACAOCONTINUA, T.DESCRICAO, T.CODPRODUTO, T.MEDIDA,"
               " T.DTINICIO, T.DTFIM, T.CODLEI_MOV, T.NOTA, T.TABELA, T.ENVIOTCE FROM (") +
           actionSource(run, "DIVERSAS", false) + " UNION " + actionSource(run, "LDO", false) + " UNION " +
           actionSource(run, "PPA", false) + " UNION " + actionSource(run, "", false) + " UNION " +
           actionSource(run, "", true) + ") T ORDER BY T.TIPO, T.CODACAO, T.CODLEI, T.DTMOV";
  };
  return {"6", "Movimento Ação", "Movimento Ação.", "", {}, std::move(target)};
}

SequenceKind indicatorMovementKind() {
  PlanMovements target;
  target.table = "PR_MOVIMENTOINDICADOR";
  target.events = [](const RunContext& run) {
    Sql sql = text(
        "SELECT T.IDPESSOA, T.CODMETA, T.CODLEI, T.TIPOMOV, T.DTMOV, T.TIPOINDICADOR, T.TIPONATUREZA,"
        " T.DESCRICAO, T.PUBLICOALVO, T.DTBASE, T.MEDIDA, T.MEDIDAESPERADA, T.CODLEI_MOV, T.NOTA FROM (");
    // New indicators are added only in January; every month adds the 'IN' and 'AL' movements of
    // its alterations.
    if (run.month() == 1) sql = sql + indicatorSource(run, "NV") + " UNION ALL ";
    return sql + indicatorSource(run, "IN") + " UNION ALL " + indicatorSource(run, "AL") +
           ") T ORDER BY T.TIPO, T.CODMETA, T.CODLEI, T.DTMOV";
  };
  return {"7", "Movimento Indicador", "Movimento Indicador.", "", {}, std::move(target)};
}

SequenceKind uncorrelatedActionKind() {
  InPlace target;
  target.preconditionText = "Ações";
  // Each event is keyed by CHAVE and TB, both bound after the number into each update. The '? ='
  // test compares the bound TB, so a row (15, 'A') numbered 7 leaves PPA_ACOES untouched and sets
  // CODALT 15 in PPA_ACAOALT to 7.
  target.keyColumns = 2;
  target.events = [](const RunContext& run) {
    // On equal date, action and law, 'A' rows come before 'N' rows, and CHAVE breaks the last tie
    // so a rerun repeats the order.
    return text("SELECT T.CHAVE, T.TB FROM (") + uncorrelatedSources(run, "=") +
           ") T ORDER BY T.DT, T.CODACAO, T.CODLEI, T.TB, T.CHAVE";
  };
  target.update = "UPDATE PPA_ACOES Z SET Z.SEQ_ORDCRO_NCORR = ? WHERE Z.CODACAO = ? AND ? = 'N'";
  target.secondUpdate = "UPDATE PPA_ACAOALT Z SET Z.SEQ_ORDCRO_NCORR = ? WHERE Z.CODALT = ? AND ? = 'A'";
  // Gives the month of the first earlier row whose number is null or 0. For a January run the "<"
  // scope is empty, so MIN yields null.
  target.firstUnnumberedMonth = [](const RunContext& run) {
    return text("SELECT MIN(T.MES) FROM (") + uncorrelatedSources(run, "<") + ") T WHERE T.NUM IS NULL OR T.NUM = 0";
  };
  // Takes the highest number given in the earlier months, over actions and alterations together.
  target.highestEarlier = [](const RunContext& run) {
    return text("SELECT MAX(T.NUM) FROM (") + uncorrelatedSources(run, "<") + ") T";
  };
  return {"13", "Ação Não Correlacionada", "Ação Não Correlacionada.", "", {}, std::move(target)};
}

SequenceKind programmeMovementKind() {
  PlanMovements target;
  target.table = "PR_MOVIMENTOPROGRAMA";
  target.events = [](const RunContext& run) {
    Sql sql = text(
        "SELECT T.IDPESSOA, T.PROGRAMA, T.CODLEI, T.TIPOMOV, T.DTMOV, T.DESCRICAO, T.FINALISTICO,"
        " T.OBJETIVO, T.CODLEI_MOV, T.NOTA, T.TABELA FROM (");
    // UNION ALL keeps every row; source a removes its own repeats with DISTINCT.
    if (run.month() == 1)
      sql = sql + programmeSource(run, 'a') + " UNION ALL " + programmeSource(run, 'b') + " UNION ALL " +
            programmeSource(run, 'c') + " UNION ALL ";
    return sql + programmeSource(run, 'd') + " UNION ALL " + programmeSource(run, 'e') +
           ") T ORDER BY T.TIPO, T.PROGRAMA, T.CODLEI, T.DTMOV";
  };
  return {"26", "Movimento Programa", "Movimento Programa.", "", {}, std::move(target)};
}

}  // namespace quirana::sequencing
