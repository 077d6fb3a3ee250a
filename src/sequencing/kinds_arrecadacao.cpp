// Treasury: daily tax collection and its reversals.
#include "sequencing/kinds.hpp"

namespace quirana::sequencing {
using namespace kindsql;
namespace {

// One branch of the collection: receipts of budget revenue, or deductions
// (receipts that name the deducted allocation).
std::string collectionBranch(bool deductions) {
  const std::string code = deductions ? "'9' || SUBSTRING(B.CODRE FROM 2)"
                                      : "CASE WHEN Z.CODRE IS NOT NULL THEN B.CODRE ELSE C.CODRE_ORIGEM END";
  return "SELECT CAST(? AS INTEGER) AS IDPESSOA, CAST(? AS INTEGER) AS ANO, CAST(? AS VARCHAR(2)) AS MES, " + code +
         " AS RECEITA, CASE WHEN B.CODRE LIKE '1913%' OR B.CODRE LIKE '1931%' OR B.CODRE LIKE '1932%' THEN 2 ELSE 1"
         " END AS TIPOORIG, 1 AS TIPOARREC,"
         " CASE WHEN P.CODIF IS NULL THEN '3' WHEN P.CODTIP = 1 THEN '3' WHEN P.CODTIP = 2 THEN '2' END AS TIPODOC,"
         " COALESCE(" +
         digits("P.INSMF") + ", (SELECT FIRST 1 " + digits("K.CGC") + " FROM CADCLI K)) AS DOC, A.DTLAN, CAST(" +
         (deductions ? "-A.VAREC" : "A.VAREC") +
         " AS NUMERIC(15,2)) AS VALOR, A.NLANC AS RECEIT"
         " FROM RECEIT A INNER JOIN RECDIS B ON B.FICHA = " +
         (deductions ? "A.FICHADEDUZ" : "A.FICHA") +
         " INNER JOIN TABEMPRESA D ON D.EMPRESA = B.EMPRESA"
         " LEFT JOIN RECTAB C ON C.CODRE = B.CODRE"
         " LEFT JOIN RECTAB Z ON Z.CODRE = C.CODRE_ORIGEM AND Z.TIPO = 'S'"
         " LEFT JOIN DESFOR P ON P.CODIF = A.CODIF"
         " WHERE A.VAREC > 0 AND B.EXTRA = 'N' AND B.CODRE NOT LIKE '95%' AND D.CODAUDESP = ?"
         " AND EXTRACT(MONTH FROM A.DTLAN) = ?";
}

}  // namespace

SequenceKind taxCollectionKind() {
  IntoTable target;
  target.table = "PR_DIARIOARRECADACAO";
  target.deleteRule = DeleteRule::FromMonthAnyYear;
  target.events = [](const RunContext& run) {
    Sql sql = text(
        "SELECT T.IDPESSOA, T.ANO, T.MES, T.RECEITA, T.TIPOORIG, T.TIPOARREC, T.TIPODOC, T.DOC, T.DTLAN,"
        " T.VALOR, T.RECEIT FROM (" +
        collectionBranch(false) + " UNION ALL " + collectionBranch(true) + ") T ORDER BY T.DTLAN, T.RECEIT");
    for (int branch = 0; branch < 2; ++branch)
      sql.params.insert(sql.params.end(), {db::Value(run.entity()), db::Value(run.year()), db::Value(run.MES1),
                                           run.courtCode(), db::Value(run.month())});
    return sql;
  };
  return {"28", "Diário de Arrecadação", "Diário Arrecadacao.", "DIARIOARRECADACAO", {}, std::move(target)};
}

SequenceKind taxCollectionReversalKind() {
  IntoTable target;
  target.table = "PR_ESTORNODIARIOARRECADACAO";
  target.events = [](const RunContext& run) {
    return text(
               "SELECT CAST(? AS INTEGER) AS IDPESSOA, CAST(? AS INTEGER) AS ANO, DA.CODIGO AS CODORIG, A.DTLAN,"
               " CAST(-A.VAREC AS NUMERIC(15,2)) AS VALOR, A.HISTO AS MOTIVO, CAST(? AS VARCHAR(2)) AS MES,"
               " A.NLANC AS RECEIT, A.NLANC_ANULA AS RECEIT_ORIG"
               " FROM RECEIT A INNER JOIN RECDIS B ON B.FICHA = A.FICHA"
               " INNER JOIN TABEMPRESA D ON D.EMPRESA = B.EMPRESA"
               " INNER JOIN PR_DIARIOARRECADACAO DA ON DA.RECEIT = A.NLANC_ANULA AND DA.IDPESSOA = D.CODAUDESP"
               " WHERE A.VAREC < 0 AND B.EXTRA = 'N' AND B.CODRE NOT LIKE '95%' AND D.CODAUDESP = ? AND ",
               {db::Value(run.entity()), db::Value(run.year()), db::Value(run.MES1), run.courtCode()}) +
           monthOf("A.DTLAN", "=", run) + " ORDER BY A.DTLAN, A.NLANC";
  };
  return {"29",
          "Diário de Arrecadação (Estorno)",
          "Estorno de Receita do Diário de Arrecadação ",
          "ESTORNODIARIOARRECADACAO",
          {},
          std::move(target)};
}

}  // namespace quirana::sequencing
