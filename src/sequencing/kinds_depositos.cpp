// Treasury movements that hang on the numbered cash and bank movements:
// realisable assets, restitutable deposits and their reversals, financial
// transfers between entities.
#include "sequencing/kinds.hpp"

namespace quirana::sequencing {
using namespace kindsql;
namespace {

// Message of the bank-movement precondition; bankMovementsFirst passes it with stopsRun set to
// true.
const char* const kBankFirst =
    "Lançamentos de Conciliação (Movimento Diário Banco) com código sequencial nulo para o mês \r"
    "Primeiramente execute as atualizações \"Movimento Diário Conta Bancária\" e \"Movimento Diário Caixa\".";

// A kind that lists this check fails it when PR_MOVIMENTODIARIOBANCO has no row for the run's
// entity, year and MES1.
Precondition bankMovementsFirst() { return monthHasRows("PR_MOVIMENTODIARIOBANCO", kBankFirst, true); }

// The numbered cash movement of a line on a cash account, else its bank one.
std::string movementOf(const std::string& line, const std::string& accountTce) {
  // Starting from the one-row RDB$DATABASE keeps a candidate row even when neither movement table
  // references the line. FIRST 1 with the ORDER BY keeps the scalar subquery to one value when
  // several movements reference it. Accounts whose code starts with 1111101 take the cash code and
  // all others the bank code; with no match the result is NULL.
  return "(SELECT FIRST 1 CASE WHEN " + accountTce +
         " LIKE '1111101%' THEN MC.CODIGO ELSE MB.CODIGO END FROM RDB$DATABASE"
         " LEFT JOIN PR_MOVIMENTODIARIOCAIXA MC ON MC.ORDCAIREG = " +
         line + " LEFT JOIN PR_MOVIMENTODIARIOBANCO MB ON MB.ORDCAIREG = " + line + " ORDER BY MC.CODIGO, MB.CODIGO)";
}

std::string documentType(const std::string& supplier) {
  // Maps the supplier's CODTIP: 1 gives '3', 2 gives '2', and any other value, NULL included,
  // falls to '0'.
  return "CASE " + supplier + ".CODTIP WHEN 1 THEN '3' WHEN 2 THEN '2' ELSE '0' END";
}
// The supplier's INSMF passed through digits(), or '0' when that yields NULL.
std::string document(const std::string& supplier) { return "COALESCE(" + digits(supplier + ".INSMF") + ", '0')"; }

// The cash-book lines of the entity's accounts B in the month, without the
// balance line and discount cheques.
std::string lines(const std::string& joins) {
  // The caller's joins go between the fixed account joins and the WHERE, so they may use aliases
  // A, B and C. The three placeholders take court code, month and year in that order, which is
  // what the callers' parameter loops append.
  return " FROM ORDCAI A INNER JOIN DESCON B ON B.CONTA = A.CONTA INNER JOIN TABEMPRESA C ON C.EMPRESA = B.EMPRESA" +
         joins +
         " WHERE C.CODAUDESP = ? AND EXTRACT(MONTH FROM A.DTLAN) = ? AND EXTRACT(YEAR FROM A.DTLAN) = ?"
         " AND UPPER(COALESCE(A.NOME, '')) <> 'SALDO DE BALANCO' AND COALESCE(A.CHEQN, '') NOT LIKE '%DESCON%'";
}

// Joins a cash-book line through its cheque order D and SUBORD row E to the commitment F; lines
// without a matching cheque order drop out of the inner joins.
const std::string kCheque =
    " INNER JOIN CHEQORD D ON D.CHEQORD = A.CHEQORD INNER JOIN SUBORD E ON E.ORDPG = D.ORDPG"
    " INNER JOIN DESPES F ON F.PKEMP = E.PKEMP";

// Columns shared by the realisable and deposit branches.
std::string movementColumns(const std::string& tipo, const std::string& alloc, const std::string& receipt,
                            const std::string& commitment, const std::string& creditor, const std::string& valor) {
  // Ends with a trailing comma so the caller can append its remaining columns, and both UNION ALL
  // branches of a caller must produce the same column list in the same order. NOTAS keeps the
  // first 250 characters of the receipt text.
  return "SELECT CAST(" + tipo + " AS VARCHAR(2)) AS TIPOMOV, " + alloc + ".BALCO_TCE AS BALCO, " + alloc + ".FICHA, " +
         alloc + ".VINCODIGO AS FONTE, " + documentType(creditor) + " AS TIPODOC, " + document(creditor) +
         " AS DOC, A.DTLAN, CAST(" + valor + " AS NUMERIC(18,2)) AS VALOR, SUBSTRING(" + receipt +
         " FROM 1 FOR 250) AS NOTAS, " + commitment + ".NEMPG, EXTRACT(YEAR FROM " + commitment +
         ".DATAE) AS ANO_NEMPG, ";
}

Sql realisableMovements(const RunContext& run) {
  // Credit-side lines take a positive credit, or a negative debit turned positive, e.g. DEBIT -50
  // gives VALOR 50. The commitment comes from the revenue's PKEMP through left joins, so revenue
  // without a commitment is kept with NULL commitment columns.
  const std::string receipts =
      movementColumns("CASE WHEN B.BALCO_TCE LIKE '1111101%' THEN '4' ELSE '5' END", "P", "A.NOME", "F", "Z",
                      "CASE WHEN A.DEBIT < 0 THEN -A.DEBIT ELSE A.CREDI END") +
      "G.CODAUDESP AS IDPESSOA_NEMPG, " + movementOf("A.REG", "B.BALCO_TCE") +
      " AS SEQ_BANCOCAIXA, O.NLANC AS RECEIT, O.PKEMP, O.NUMSUB, A.REG" +
      lines(
          " INNER JOIN ORDCRE K ON K.ORDCRE = A.ORDCRE INNER JOIN RECEIT O ON O.ORDCRE = K.ORDCRE"
          " INNER JOIN RECDIS P ON P.FICHA = O.FICHA LEFT JOIN CONPLA_TCE M ON M.BALCO = P.BALCO_TCE"
          " LEFT JOIN DESPES F ON F.PKEMP = O.PKEMP LEFT JOIN DESDIS FD ON FD.FICHA = F.FICHA"
          " LEFT JOIN TABEMPRESA G ON G.EMPRESA = FD.EMPRESA LEFT JOIN EXTRA J ON J.EXTRA = P.FICHA"
          " LEFT JOIN DESFOR Z ON Z.CODIF = COALESCE(J.CODIF, O.CODIF)") +
      " AND (A.CREDI > 0 OR A.DEBIT < 0) AND " + realisable("P", "M");
  // Debit-side lines found through their cheque order, mirroring the receipts: DEBIT 30 gives 30
  // and CREDI -20 gives 20. RECEIT is 0, and the creditor comes from EXTRA when present, else from
  // the commitment.
  const std::string payments =
      movementColumns("CASE WHEN B.BALCO_TCE LIKE '1111101%' THEN '1' ELSE '2' END", "I", "A.NOME", "F", "Z",
                      "CASE WHEN A.CREDI < 0 THEN -A.CREDI ELSE A.DEBIT END") +
      "C.CODAUDESP AS IDPESSOA_NEMPG, " + movementOf("A.REG", "B.BALCO_TCE") +
      " AS SEQ_BANCOCAIXA, 0 AS RECEIT, E.PKEMP, E.NUMSUB, A.REG" +
      lines(kCheque +
            " INNER JOIN DESDIS I ON I.FICHA = F.FICHA LEFT JOIN CONPLA_TCE M ON M.BALCO = I.BALCO_TCE"
            " LEFT JOIN EXTRA J ON J.EXTRA = I.FICHA LEFT JOIN DESFOR Z ON Z.CODIF = COALESCE(J.CODIF, F.CODIF)") +
      " AND (A.DEBIT > 0 OR A.CREDI < 0) AND " + realisable("I", "M");
  // The outer placeholders are entity, entity, year and year, and each branch then adds three from
  // lines(). For entity 7, year 2023 and month 5 the list is 7, 7, 2023, 2023, court, 5, 2023,
  // court, 5, 2023.
  Sql sql = text(
      "SELECT CAST(? AS INTEGER) AS IDPESSOA, CAST(? AS INTEGER) AS IDORIGDEST, T.BALCO, T.FICHA,"
      " CAST(? AS INTEGER) AS ANO, T.TIPOMOV, T.FONTE, CAST(? AS INTEGER) AS ANOAPLICPLANO,"
      " T.TIPODOC AS TIPODOCDEV, T.DOC AS DOCDEV, T.DTLAN, T.VALOR, T.NOTAS, T.SEQ_BANCOCAIXA, T.RECEIT,"
      " T.PKEMP, T.NUMSUB, T.NEMPG, T.ANO_NEMPG, T.IDPESSOA_NEMPG FROM (" +
          receipts + " UNION ALL " + payments + ") T ORDER BY T.FICHA, T.DTLAN, T.REG, T.RECEIT",
      {db::Value(run.entity()), db::Value(run.entity()), db::Value(run.year()), db::Value(run.year())});
  // One triple per UNION ALL branch, receipts first, matching the order in which their
  // placeholders appear in the text.
  for (int branch = 0; branch < 2; ++branch)
    sql.params.insert(sql.params.end(), {run.courtCode(), db::Value(run.month()), db::Value(run.year())});
  return sql;
}

Sql deposits(const RunContext& run) {
  // Deposit receipts are read from RECEIT rather than from the cash book. They are limited to
  // positive VAREC on allocations whose BALCO_TCE starts with 2188 and whose CODRE does not start
  // with 95. SEQ_BANCOCAIXA comes from the cash-book line of the same credit order with the lowest
  // REG, and REG is filled with NLANC for the outer ORDER BY. TIPOMOV is '1' only when the
  // commitment's allocation has EXTRA 'N'; with no commitment, F is NULL and the case gives '2'.
  const std::string receipts =
      movementColumns("CASE WHEN F.EXTRA = 'N' THEN '1' ELSE '2' END", "B", "A.HISTO", "E", "I", "A.VAREC") +
      "G.CODAUDESP AS IDPESSOA_NEMPG, (SELECT FIRST 1 CASE WHEN M.BALCO_TCE LIKE '1111101%' THEN MC.CODIGO"
      " ELSE MB.CODIGO END FROM ORDCAI L INNER JOIN DESCON M ON M.CONTA = L.CONTA"
      " LEFT JOIN PR_MOVIMENTODIARIOBANCO MB ON MB.ORDCAIREG = L.REG"
      " LEFT JOIN PR_MOVIMENTODIARIOCAIXA MC ON MC.ORDCAIREG = L.REG WHERE L.ORDCRE = A.ORDCRE ORDER BY L.REG)"
      " AS SEQ_BANCOCAIXA, A.NLANC AS RECEIT, A.PKEMP, A.NUMSUB, A.NLANC AS REG"
      " FROM RECEIT A INNER JOIN RECDIS B ON B.FICHA = A.FICHA INNER JOIN EXTRA J ON J.EXTRA = B.FICHA"
      " INNER JOIN RECTAB C ON C.CODRE = B.CODRE INNER JOIN TABEMPRESA D ON D.EMPRESA = B.EMPRESA"
      " LEFT JOIN DESPES E ON E.PKEMP = A.PKEMP LEFT JOIN DESDIS F ON F.FICHA = E.FICHA"
      " LEFT JOIN TABEMPRESA G ON G.EMPRESA = F.EMPRESA LEFT JOIN DESFOR I ON I.CODIF = COALESCE(J.CODIF, A.CODIF)"
      " WHERE D.CODAUDESP = ? AND EXTRACT(MONTH FROM A.DTLAN) = ? AND EXTRACT(YEAR FROM A.DTLAN) = ?"
      " AND A.VAREC > 0 AND B.CODRE NOT LIKE '95%' AND B.BALCO_TCE LIKE '2188%'";
  // Withdrawals are cheque payments from allocations whose BALCO_TCE starts with 2188 and whose
  // EXTRA is 'S', with RECEIT fixed at 0.
  const std::string withdrawals =
      movementColumns("CASE WHEN B.BALCO_TCE LIKE '1111101%' THEN '4' ELSE '5' END", "I", "A.NOME", "F", "Z",
                      "CASE WHEN A.CREDI < 0 THEN -A.CREDI ELSE A.DEBIT END") +
      "C.CODAUDESP AS IDPESSOA_NEMPG, " + movementOf("A.REG", "B.BALCO_TCE") +
      " AS SEQ_BANCOCAIXA, 0 AS RECEIT, E.PKEMP, E.NUMSUB, A.REG" +
      lines(kCheque +
            " INNER JOIN DESDIS I ON I.FICHA = F.FICHA LEFT JOIN EXTRA J ON J.EXTRA = I.FICHA"
            " LEFT JOIN DESFOR Z ON Z.CODIF = COALESCE(J.CODIF, F.CODIF)") +
      " AND (A.DEBIT > 0 OR A.CREDI < 0) AND I.BALCO_TCE LIKE '2188%' AND I.EXTRA = 'S'";
  // Three outer placeholders here (entity, year, year), followed by the two branch triples: nine
  // values in all.
  Sql sql = text(
      "SELECT CAST(? AS INTEGER) AS IDPESSOA, T.BALCO, T.FICHA, CAST(? AS INTEGER) AS ANO,"
      " T.TIPOMOV AS TIPO_DEPOSRESTITU, T.FONTE, CAST(? AS INTEGER) AS ANOAPLICPLANO,"
      " T.TIPODOC AS TIPODOCCREDOR, T.DOC AS DOCCREDOR, T.DTLAN, T.VALOR, T.NOTAS, T.SEQ_BANCOCAIXA,"
      " T.RECEIT, T.PKEMP, T.NUMSUB, T.NEMPG, T.ANO_NEMPG, T.IDPESSOA_NEMPG FROM (" +
          receipts + " UNION ALL " + withdrawals + ") T ORDER BY T.FICHA, T.DTLAN, T.RECEIT, T.REG",
      {db::Value(run.entity()), db::Value(run.year()), db::Value(run.year())});
  for (int branch = 0; branch < 2; ++branch)
    sql.params.insert(sql.params.end(), {run.courtCode(), db::Value(run.month()), db::Value(run.year())});
  return sql;
}

// Receipts and payments of transfers between entities, the receipts
// numbered first.
Sql transfers(const RunContext& run) {
  // Columns shared by both flows. Account prefix 3111 selects both TIPOOPER '1' and the cash
  // movement code; other accounts take '2' and the bank code.
  const std::string common =
      "A.REG AS ORDCAI_REG, A.DTLAN, CASE WHEN B.BALCO LIKE '3111%' THEN '1' ELSE '2' END AS TIPOOPER, " +
      std::string(
          "(SELECT FIRST 1 CASE WHEN B.BALCO LIKE '3111%' THEN MC.CODIGO ELSE MB.CODIGO END FROM RDB$DATABASE"
          " LEFT JOIN PR_MOVIMENTODIARIOCAIXA MC ON MC.ORDCAIREG = A.REG"
          " LEFT JOIN PR_MOVIMENTODIARIOBANCO MB ON MB.ORDCAIREG = A.REG ORDER BY MC.CODIGO, MB.CODIGO)"
          " AS SEQ_CAIXABANCO, COALESCE(A.CHEQORD, 0) AS CHEQORD, ");
  const std::string account =
      " FROM ORDCAI A INNER JOIN DESCON B ON B.CONTA = A.CONTA INNER JOIN TABEMPRESA C ON C.EMPRESA = B.EMPRESA";
  const std::string where =
      " WHERE C.CODAUDESP = ? AND UPPER(COALESCE(A.NOME, '')) <> 'SALDO DE BALANCO'"
      " AND EXTRACT(MONTH FROM A.DTLAN) = ? AND EXTRACT(YEAR FROM A.DTLAN) = ?";
  // FLUXO 1 holds receipts reached through the credit order and the origin entity; FLUXO 2 holds
  // payments reached through the cheque order and the destination entity. Ordering by FLUXO first
  // puts every receipt of the month before any payment. TIPOFLUXO follows the sign and flips
  // between flows: a receipt of -100 gives '2' with VALOR 100, while a payment of -100 gives '1'.
  // Zero values are excluded, and unlike lines() no DESCON filter applies.
  Sql sql = text(
      "SELECT CAST(? AS INTEGER) AS IDPESSOA, CAST(? AS INTEGER) AS ANO, CAST(? AS VARCHAR(2)) AS MES,"
      " T.IDPESSOA_ORIGDEST, T.TIPOOPER, T.TIPOFLUXO, '1' AS TIPONATUR, T.DTLAN, T.VALOR, T.SEQ_CAIXABANCO,"
      " T.ORDCAI_REG, T.ORDCRE, T.CHEQORD, T.TRANSFENTIDADE FROM (SELECT 1 AS FLUXO, " +
          common +
          "A.ORDCRE, E.TRANSFENTIDADE, EO.CODAUDESP AS IDPESSOA_ORIGDEST,"
          " CASE WHEN E.VALOR < 0 THEN '2' ELSE '1' END AS TIPOFLUXO, CAST(ABS(E.VALOR) AS NUMERIC(18,2)) AS VALOR" +
          account +
          " INNER JOIN ORDCRE D ON D.ORDCRE = A.ORDCRE"
          " INNER JOIN TRANSFENTIDADE E ON E.TRANSFENTIDADE = D.TRANSFENTIDADE"
          " LEFT JOIN TABEMPRESA EO ON EO.EMPRESA = E.ENTIDADEORIGEM" +
          where + " AND E.VALOR <> 0 UNION ALL SELECT 2, " + common +
          "0, G.TRANSFENTIDADE, ED.CODAUDESP, CASE WHEN G.VALOR < 0 THEN '1' ELSE '2' END,"
          " CAST(ABS(G.VALOR) AS NUMERIC(18,2))" +
          account + kCheque +
          " INNER JOIN TRANSFENTIDADE G ON G.TRANSFENTIDADE = F.TRANSFENTIDADE"
          " LEFT JOIN TABEMPRESA ED ON ED.EMPRESA = G.ENTIDADEDESTINO" +
          where +
          " AND G.VALOR <> 0) T ORDER BY T.FLUXO, T.DTLAN, T.ORDCAI_REG",
      {db::Value(run.entity()), db::Value(run.year()), db::Value(run.MES1)});
  // The outer values are entity, year and MES1; each branch's where clause then takes court code,
  // month and year.
  for (int branch = 0; branch < 2; ++branch)
    sql.params.insert(sql.params.end(), {run.courtCode(), db::Value(run.month()), db::Value(run.year())});
  return sql;
}

}  // namespace

// Numbered in PR_MOVIMENTOREALIZAVEL by DTLAN; the fourth field is left empty here, unlike the
// other kinds in this file.
SequenceKind realisableMovementKind() {
  IntoTable target;
  target.table = "PR_MOVIMENTOREALIZAVEL";
  target.dateColumn = "DTLAN";
  target.events = realisableMovements;
  return {"16", "Movimento Realizável", "Movimento Realizável.", "", {bankMovementsFirst()}, std::move(target)};
}

// Same target shape as the realisable kind, fed by deposits() and gated by the same bank-movement
// check.
SequenceKind depositKind() {
  IntoTable target;
  target.table = "PR_DEPOSRESTITU";
  target.dateColumn = "DTLAN";
  target.events = deposits;
  return {"17",
          "Depósitos e Valores Restituíveis do Passivo",
          "Movimento Depósito Restituível.",
          "DEPOSITORESTITUIVELPASSIVO",
          {bankMovementsFirst()},
          std::move(target)};
}

// Later months are removed too, as for every other table: a renumbered month
// with more reversals than before would otherwise give numbers that the
// months after it already hold.
SequenceKind depositReversalKind() {
  IntoTable target;
  target.table = "PR_DEPOSRESTITU_EST";
  target.dateColumn = "DTLAN";
  // Takes negative VAREC on the 2188 allocations only when PR_DEPOSRESTITU already holds a type
  // '1' or '2' row for the same PKEMP and FICHA under another NUMSUB. Reversals whose deposit kind
  // 17 has not yet written are therefore left out, and CODDEP is the lowest matching CODIGO. VALOR
  // negates VAREC, e.g. -40 becomes 40. The placeholders are entity, year and court code, followed
  // by those of monthOf.
  target.events = [](const RunContext& run) {
    return text(
               "SELECT CAST(? AS INTEGER) AS IDPESSOA, CAST(? AS INTEGER) AS ANO,"
               " (SELECT MIN(I.CODIGO) FROM PR_DEPOSRESTITU I WHERE I.PKEMP = A.PKEMP AND I.FICHA = A.FICHA"
               "   AND I.NUMSUB <> A.NUMSUB AND I.TIPO_DEPOSRESTITU IN ('1', '2')) AS CODDEP,"
               " A.DTLAN, CAST(-A.VAREC AS NUMERIC(18,2)) AS VALOR, SUBSTRING(A.HISTO FROM 1 FOR 250) AS MOTIVO,"
               " A.PKEMP, A.NUMSUB, A.NLANC AS RECEIT"
               " FROM RECEIT A INNER JOIN RECDIS B ON B.FICHA = A.FICHA INNER JOIN TABEMPRESA D ON D.EMPRESA = "
               "B.EMPRESA"
               " WHERE D.CODAUDESP = ? AND A.VAREC < 0 AND B.CODRE NOT LIKE '95%' AND B.BALCO_TCE LIKE '2188%'"
               " AND EXISTS (SELECT 1 FROM PR_DEPOSRESTITU I WHERE I.PKEMP = A.PKEMP AND I.FICHA = A.FICHA"
               "   AND I.NUMSUB <> A.NUMSUB AND I.TIPO_DEPOSRESTITU IN ('1', '2')) AND ",
               {db::Value(run.entity()), db::Value(run.year()), run.courtCode()}) +
           monthOf("A.DTLAN", "=", run) + " ORDER BY A.DTLAN, A.NLANC";
  };
  return {"17b",
          "Depósitos e Valores Restituíveis do Passivo",
          "Estorno de Movimento Depósito Restituível.",
          "ESTORNODEPOSITORESTITUIVELPASSIVO",
          {},
          std::move(target)};
}

// Unlike the other kinds here, no dateColumn is set on this target.
SequenceKind financialTransferKind() {
  IntoTable target;
  target.table = "PR_TRANSFERENCIAFINANCEIRA";
  target.events = transfers;
  return {"18",
          "Transferência Financeira",
          "Transferência Financeira.",
          "TRANSFERENCIAFINANCEIRA",
          {bankMovementsFirst()},
          std::move(target)};
}

}  // namespace quirana::sequencing
