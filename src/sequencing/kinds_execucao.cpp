// Budget execution: quantitative settlements, commitment and settlement
// reversals, settlements, payments and funded-debt payments.
#include "sequencing/kinds.hpp"

namespace quirana::sequencing {
namespace {
using namespace kindsql;

// Commitment B of the entity through its allocation C.
const std::string kChain =
    " INNER JOIN DESPES B ON B.PKEMP = A.PKEMP"
    " INNER JOIN DESDIS C ON C.FICHA = B.FICHA"
    " INNER JOIN TABEMPRESA D ON D.EMPRESA = C.EMPRESA";

// Builds the FROM/WHERE body used by the settlement kinds and by the payment precondition. The
// court-code placeholder comes first. Then come either reversals (negative VADEM, payable) or
// settlements (positive VADEM, payableSettlement), and last the month condition with the caller's
// operator. The sign split keeps the two kinds' rows apart although both use the same number
// column.
Sql settlements(const RunContext& run, const char* op, bool reversals) {
  return text(" FROM VIEWLIQ A" + kChain + " WHERE D.CODAUDESP = ?", {run.courtCode()}) +
         (reversals ? " AND A.VADEM < 0 AND " + payable("C") : " AND A.VADEM > 0 AND " + payableSettlement("C")) +
         " AND " + monthOf("A.DATAE", op, run);
}

SequenceKind settlementKindOf(bool reversals) {
  // The update takes the number followed by PKEMP and NUMSUB, which are the first two select
  // columns, matching keyColumns 2. The tail orders by date, commitment number, NUMSUB and PKEMP.
  InPlace target = inPlace(
      reversals ? "Liquidação de anulação" : "Liquidação",
      [reversals](const RunContext& run, const char* op) { return settlements(run, op, reversals); }, "A.DATAE",
      "A.LIQSEQ_ORDCRONOL", "SELECT A.PKEMP, A.NUMSUB, A.DATAE, B.NEMPG",
      " ORDER BY A.DATAE, B.NEMPG, A.NUMSUB, A.PKEMP", 2,
      "UPDATE VIEWLIQ Z SET Z.LIQSEQ_ORDCRONOL = ? WHERE Z.PKEMP = ? AND Z.NUMSUB = ?");
  // Reversals become kind "5" and plain settlements kind "4"; neither has preconditions.
  if (reversals) return {"5", "Liquidação (Estorno)", "Anulação de Liquidação.", "", {}, std::move(target)};
  return {"4", "Liquidação", "Liquidação.", "", {}, std::move(target)};
}

// The procurement of a settled item: modality from the procurement's text,
// the first match winning.
const std::string kModality =
    "CASE WHEN G.LICIT LIKE '%CONVITE%' THEN '1' WHEN G.LICIT LIKE '%TOMADA%' THEN '2'"
    " WHEN G.LICIT LIKE '%CONCORR%' THEN '3' WHEN G.LICIT LIKE '%CONCURSO%' THEN '4'"
    " WHEN G.LICIT LIKE '%LEILÃO%' THEN '5' WHEN G.LICIT LIKE '%PREGÃO%' THEN '6'"
    " WHEN G.LICIT LIKE '%DISPEN%' THEN '7' WHEN G.LICIT LIKE '%INEXIGIB%' THEN '8' END";

// Settlement items E joined to their settlement A through NUMLIQ, then to the commitment chain of
// kChain.
const std::string kItems =
    " FROM VIEWLIQ_ITEM E"
    " INNER JOIN VIEWLIQ A ON A.PKEMP = E.PKEMP AND A.NUMSUB = E.NUMLIQ" +
    kChain;

SequenceKind quantitativeKind(bool reversals) {
  IntoTable target;
  // Both quantitative kinds number the SEQ column.
  target.numberColumn = "SEQ";
  if (!reversals) {
    target.table = "PR_VIEWLIQ_QUANT";
    // Grouped and numbered in the order of the columns, the procurement
    // item before its lot; the row keeps the item's first five characters.
    target.events = [](const RunContext& run) {
      // Inner select columns 1 to 17 are all the non-aggregate ones, so GROUP BY 1..17 folds the
      // items of a settlement that share them into one row. That row sums QTD and VLUNIT, with 0
      // when the sums are NULL. TIPODOC_VENCEDOR has no ELSE, so a winner whose CODTIP is neither
      // 1 nor 2 gets NULL. The only placeholder is the court code, followed by monthOf's.
      return text(
                 "SELECT T.IDPESSOA, T.ANO, T.PKEMP, T.NUMSUB, T.MES, T.CATEG_DESP, T.OBJETO_DESP, T.IDPESSOA_LIC,"
                 " T.NUMPRO_LIC, T.ANO_LIC, T.MODALI_LIC, T.LOTE_LIC, SUBSTRING(T.ITEMLIC FROM 1 FOR 5) AS ITEM_LIC,"
                 " T.TIPODOC_VENCEDOR, T.DOC_VENCEDOR, T.UNIDMED, T.QTDE, T.VLITEM, T.VLDESCO, T.HISTO_ITEM,"
                 " T.QTDE_ENTRADA FROM (SELECT A.PKEMP, A.NUMSUB,"
                 " LPAD(EXTRACT(MONTH FROM A.DATAE), 2, '0') AS MES, EXTRACT(YEAR FROM A.DATAE) AS ANO,"
                 " D.CODAUDESP AS IDPESSOA, H.CODAUDESP AS IDPESSOA_LIC, G.NUMPRO AS NUMPRO_LIC, G.ANO AS ANO_LIC,"
                 " E.CATEG_DESP_TCE AS CATEG_DESP, E.OBJ_DESP_TCE AS OBJETO_DESP, E.ITEMLIC, E.LOTELIC AS LOTE_LIC, " +
                     digits("K.INSMF") +
                     " AS DOC_VENCEDOR, CASE K.CODTIP WHEN 1 THEN '3' WHEN 2 THEN '2' END AS TIPODOC_VENCEDOR, " +
                     kModality +
                     " AS MODALI_LIC, COALESCE(I.TCEMT_COD, 0) AS UNIDMED,"
                     " SUBSTRING(A.PRODU FROM 1 FOR 1000) AS HISTO_ITEM,"
                     " COALESCE(CAST(SUM(E.QTD) AS NUMERIC(15,3)), 0) AS QTDE,"
                     " COALESCE(CAST(SUM(E.VLUNIT) AS NUMERIC(15,2)), 0) AS VLITEM,"
                     " CAST(0 AS NUMERIC(15,2)) AS VLDESCO, CAST(0 AS NUMERIC(15,3)) AS QTDE_ENTRADA" +
                     kItems +
                     " LEFT JOIN CADLICITACAO F ON F.NLICITACAO = B.NUMLIC"
                     " LEFT JOIN CADLIC G ON G.NUMLIC = F.NUMLIC"
                     " LEFT JOIN TABEMPRESA H ON H.EMPRESA = G.EMPRESA"
                     " LEFT JOIN CADUNIMEDIDA I ON I.SIGLA = E.UND"
                     " LEFT JOIN PROLIC J ON J.NUMLIC = G.NUMLIC AND J.CODIF = B.CODIF"
                     " LEFT JOIN DESFOR K ON K.CODIF = J.CODIF"
                     " WHERE D.CODAUDESP = ? AND A.VADEM > 0 AND " +
                     payable("C") + " AND ",
                 {run.courtCode()}) +
             monthOf("A.DATAE", "=", run) +
             " GROUP BY 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17) T"
             " ORDER BY T.PKEMP, T.NUMSUB, T.MES, T.ANO, T.IDPESSOA, T.IDPESSOA_LIC, T.NUMPRO_LIC, T.ANO_LIC,"
             " T.CATEG_DESP, T.OBJETO_DESP, T.ITEMLIC, T.LOTE_LIC, T.DOC_VENCEDOR, T.TIPODOC_VENCEDOR, T.MODALI_LIC,"
             " T.UNIDMED, T.HISTO_ITEM";
    };
    return {"1",
            "Liquidação Quantitativa de Empenho",
            "Liquidação Quantitativa de Empenho",
            "LIQUIDACAOQUANTITATIVAEMPENHO",
            {},
            std::move(target)};
  }
  target.table = "PR_VIEWLIQ_QUANTEST";
  // A reversal reaches the settlement it reverses through NUMSUBA, and that settlement's
  // PR_VIEWLIQ_QUANT row supplies SEQORIG and ANOORIG. Because these are inner joins, reversals
  // whose original has no quantitative row are left out. The GROUP BY positions are IDPESSOA (1),
  // ANO (2), SEQORIG (3), ANOORIG (4), PKEMP (5), NUMSUB (6), ITEM (7), MES (8) and MOTIVO (12).
  // The ordering runs by commitment number, PKEMP, NUMSUB, ITEM and SEQORIG.
  target.events = [](const RunContext& run) {
    return text(
               "SELECT D.CODAUDESP AS IDPESSOA, EXTRACT(YEAR FROM A.DATAE) AS ANO, Q.SEQ AS SEQORIG,"
               " Q.ANO AS ANOORIG, A.PKEMP, A.NUMSUB, E.ITEM, LPAD(EXTRACT(MONTH FROM A.DATAE), 2, '0') AS MES,"
               " COALESCE(CAST(SUM(E.QTD) AS NUMERIC(15,3)), 0) AS QTDE,"
               " COALESCE(CAST(SUM(E.VLUNIT) AS NUMERIC(15,2)), 0) AS VLITEM, CAST(0 AS NUMERIC(15,2)) AS VLDESCO,"
               " SUBSTRING(A.PRODU FROM 1 FOR 1000) AS MOTIVO" +
                   kItems +
                   " INNER JOIN VIEWLIQ J ON J.PKEMP = A.PKEMP AND J.NUMSUB = A.NUMSUBA"
                   " INNER JOIN PR_VIEWLIQ_QUANT Q ON Q.PKEMP = J.PKEMP AND Q.NUMSUB = J.NUMSUB"
                   " WHERE D.CODAUDESP = ? AND A.VADEM < 0 AND " +
                   payable("C") + " AND ",
               {run.courtCode()}) +
           monthOf("A.DATAE", "=", run) +
           " GROUP BY B.NEMPG, 5, 6, 7, 2, 3, 4, 8, 12, 1"
           " ORDER BY B.NEMPG, 5, 6, 7, 3";
  };
  return {"2",
          "Liquidação Quantitativa de Empenho (Estorno)",
          "Estorno de Liquidação Quantitativa de Empenho",
          "",
          {},
          std::move(target)};
}

// Payment splits A of the entity's payable commitments, with their account
// B, commitment D, allocation E, sub-commitment I and its settlement J.
const std::string kSplits =
    " FROM RATEIO_PAGAMENTO A"
    " INNER JOIN DESCON B ON B.CONTA = A.CONTA"
    " INNER JOIN DESPES D ON D.PKEMP = A.PKEMP"
    " INNER JOIN DESDIS E ON E.FICHA = D.FICHA"
    " INNER JOIN TABEMPRESA F ON F.EMPRESA = E.EMPRESA"
    " INNER JOIN DESSUB I ON I.PKEMP = A.PKEMP AND I.NUMSUB = A.NUMSUB"
    " INNER JOIN VIEWLIQ J ON J.PKEMP = I.PKEMP AND J.NUMSUB = I.NUMLIQ";

SequenceKind fundedDebtKind(bool reversals) {
  // Payments and their reversals each keep their own number column on RATEIO_PAGAMENTO.
  const std::string number = reversals ? "SEQ_BAIXADIVIDAEST" : "SEQ_BAIXADIVIDA";
  // SELECT DISTINCT on ID and DTLAN gives one row per split even when the DESSUB and VIEWLIQ joins
  // match it more than once. keyColumns 1 pairs ID with the single key placeholder of the update.
  InPlace target = inPlace(
      reversals ? "Estorno de Baixa de Dívida Fundada" : "Baixa de Dívida Fundada",
      [reversals](const RunContext& run, const char* op) {
        // Splits of commitments tied to a funded debt: positive VALOR for payments and negative
        // for reversals. Splits whose trimmed cheque number is DESCONTO are left out, and the
        // court code is bound before the month condition's parameters.
        return text(kSplits +
                        " INNER JOIN CADDIVIDA_FUNDADA M ON M.CODIGO = D.CODDIVIDA_FUNDADA"
                        " WHERE F.CODAUDESP = ? AND A.VALOR " +
                        (reversals ? "< 0" : "> 0") +
                        " AND TRIM(A.CHEQN) <> 'DESCONTO' AND D.CODDIVIDA_FUNDADA IS NOT NULL AND " + payable("E") +
                        " AND ",
                    {run.courtCode()}) +
               monthOf("A.DTLAN", op, run);
      },
      "A.DTLAN", "A." + number, "SELECT DISTINCT A.ID, A.DTLAN", " ORDER BY A.DTLAN, A.ID", 1,
      "UPDATE RATEIO_PAGAMENTO Z SET Z." + number + " = ? WHERE Z.ID = ?");
  if (reversals)
    return {
        "25", "Baixa de Dívida Fundada (Estorno)", "Estorno de Baixa de Dívida Fundada.", "", {}, std::move(target)};
  return {"24", "Baixa de Dívida Fundada", "Baixa de Dívida Fundada.", "", {}, std::move(target)};
}

// One branch of the payments: the ordinary splits, or the discount splits
// of a payment order line summed per deducted revenue allocation.
std::string paymentBranch(bool discounts) {
  // Discount splits with positive VALOR are summed per payment line and deducted revenue
  // allocation FICHAREC, and the group takes the lowest ID. For example, splits 12 worth 10 and 15
  // worth 5 become one row with ID 12 and VALOR 15. The ordinary branch drops DESCON cheques, so
  // no split lands in both branches.
  const std::string splits =
      discounts ? "(SELECT MIN(X.ID) AS ID, X.NEMPG, X.DTLAN, X.PKEMP, X.NUMSUB, X.CONTA, X.CHEQORDR, X.FICHAREC,"
                  " SUM(X.VALOR) AS VALOR FROM RATEIO_PAGAMENTO X WHERE X.CHEQN LIKE '%DESCON%' AND X.VALOR > 0"
                  " GROUP BY X.NEMPG, X.DTLAN, X.PKEMP, X.NUMSUB, X.CONTA, X.CHEQORDR, X.FICHAREC) A"
                : "RATEIO_PAGAMENTO A";
  std::string from = kSplits;
  // Replaces the first occurrence, which is the FROM source of kSplits, over 18 characters, the
  // length of "RATEIO_PAGAMENTO A". For ordinary splits the replacement is the same text, so
  // kSplits stays unchanged.
  from.replace(from.find("RATEIO_PAGAMENTO A"), 18, splits);
  // SEQLIQ reads the settlement numbers, which paymentKindOf's settled precondition checks first.
  // SEQ_CAIXABANCO comes from a non-discount cash or bank movement with TIPOOPER '3' or '6' on the
  // same PKEMP and NUMSUB, or 0 if there is none. FICHADESCO is 0 for ordinary rows and FICHAREC
  // for discount rows; the reversal query matches on that value. The placeholders run year, MES1,
  // court code, month, year.
  return "SELECT A.NEMPG, EXTRACT(YEAR FROM A.DTLAN) AS ANO,"
         " CASE WHEN B.BALCO LIKE '3111%' THEN '1' ELSE '2' END AS TIPOOPER, F.CODAUDESP AS IDPESSOA,"
         " COALESCE(J.LIQSEQ_ORDCRONOL, 0) AS SEQLIQ, EXTRACT(YEAR FROM J.DATAE) AS ANOLIQ,"
         " F.CODAUDESP AS IDPESSOALIQ, A.DTLAN, CAST(A.VALOR AS NUMERIC(18,2)) AS VALOR,"
         " COALESCE(CASE WHEN B.BALCO LIKE '3111%' THEN MC.CODIGO ELSE MB.CODIGO END, 0) AS SEQ_CAIXABANCO,"
         " CAST(? AS INTEGER) AS ANO_CAIXABANCO, '2' AS TIPODOCRESP,"
         " (SELECT FIRST 1 " +
         digits("T.CPF_CONT") +
         " FROM TABEMPRESA T WHERE T.CODAUDESP = F.CODAUDESP ORDER BY T.EMPRESA) AS DOCRESP,"
         " CAST(? AS VARCHAR(2)) AS MES, A.ID AS IDRATEIO, A.PKEMP, A.NUMSUB, COALESCE(A.CHEQORDR, 0) AS CHEQORDR, " +
         std::string(discounts ? "COALESCE(A.FICHAREC, 0)" : "0") + " AS FICHADESCO" + from +
         " LEFT JOIN CHEQORD K ON K.CHEQORD = A.CHEQORDR"
         " LEFT JOIN PR_MOVIMENTODIARIOBANCO MB ON MB.PKEMP = A.PKEMP AND MB.NUMSUB = A.NUMSUB"
         "   AND MB.DESCONTO <> 'S' AND MB.TIPOOPER IN ('3', '6')"
         " LEFT JOIN PR_MOVIMENTODIARIOCAIXA MC ON MC.PKEMP = A.PKEMP AND MC.NUMSUB = A.NUMSUB"
         "   AND MC.DESCONTO <> 'S' AND MC.TIPOOPER IN ('3', '6')"
         " WHERE F.CODAUDESP = ? AND A.VALOR > 0 AND " +
         payable("E") + (discounts ? "" : " AND COALESCE(A.CHEQN, '') NOT LIKE '%DESCON%'") +
         " AND EXTRACT(MONTH FROM A.DTLAN) = ? AND EXTRACT(YEAR FROM A.DTLAN) = ?";
}

SequenceKind paymentKindOf() {
  IntoTable target;
  target.table = "PR_PAGAMENTOS";
  target.events = [](const RunContext& run) {
    // Sorting by FICHADESCO after NUMSUB puts a sub-commitment's ordinary row, with FICHADESCO 0,
    // before its discount rows that carry a positive allocation.
    Sql sql = text(
        "SELECT T.ANO, T.TIPOOPER, T.IDPESSOA, T.SEQLIQ, T.ANOLIQ, T.IDPESSOALIQ, T.DTLAN, T.VALOR,"
        " T.SEQ_CAIXABANCO, T.ANO_CAIXABANCO, T.TIPODOCRESP, T.DOCRESP, T.MES, T.IDRATEIO, T.PKEMP, T.NUMSUB,"
        " T.CHEQORDR, T.FICHADESCO FROM (" +
        paymentBranch(false) + " UNION ALL " + paymentBranch(true) +
        ") T ORDER BY T.DTLAN, T.NEMPG, T.NUMSUB, T.FICHADESCO, T.IDRATEIO");
    // Five values per branch in the order of paymentBranch's placeholders, ten in all.
    for (int branch = 0; branch < 2; ++branch)
      sql.params.insert(sql.params.end(), {db::Value(run.year()), db::Value(run.MES1), run.courtCode(),
                                           db::Value(run.month()), db::Value(run.year())});
    return sql;
  };
  // Holds only when no positive settlement of the month still has LIQSEQ_ORDCRONOL NULL or 0. It
  // reuses the settlement body with "=", so it checks the same rows that kind "4" numbers.
  Precondition settled{[](db::Transaction& tx, const RunContext& run) {
                         const Sql unnumbered = text("SELECT COUNT(*)") + settlements(run, "=", false) +
                                                " AND (A.LIQSEQ_ORDCRONOL IS NULL OR A.LIQSEQ_ORDCRONOL = 0)";
                         return tx.scalar(unnumbered.text, unnumbered.params).asInt() == 0;
                       },
                       "Execute a atualização de sequência de Liquidação para o mês."};
  // The bank-movement check is given stopsRun false here, unlike in the treasury kinds.
  return {"14",
          "Pagamentos",
          "Pagamentos",
          "PAGAMENTO",
          {monthHasRows("PR_MOVIMENTODIARIOBANCO",
                        "Execute a atualização de sequência de Movimento Diário de Conta Bancária para o mês.", false),
           std::move(settled)},
          std::move(target)};
}

SequenceKind paymentReversalKindOf() {
  IntoTable target;
  target.table = "PR_PAGAMENTOS_EST";
  target.events = [](const RunContext& run) {
    // Both branches take TIPOOPER from account H's prefix. In the second branch it is the only
    // source; that branch takes 'DA' reversals on allocations with EXTRA 'N' through the
    // commitment named by PKEMPA and its lowest-ID positive split D. There NUMSUBA is 0 and CODPAG
    // is D's PR_PAGAMENTOS code.
    const std::string account = "CASE WHEN H.BALCO LIKE '3111%' THEN '1' ELSE '2' END";
    // Shared head of both branches; its entity and MES1 placeholders begin each branch's
    // five-value group.
    const std::string common =
        " CAST(? AS INTEGER) AS IDPESSOA, EXTRACT(YEAR FROM A.DTLAN) AS ANO, A.DTLAN,"
        " CAST(? AS VARCHAR(2)) AS MES, A.ID AS IDRATEIO, A.PKEMP, A.NUMSUB";
    const std::string month = " AND EXTRACT(MONTH FROM A.DTLAN) = ? AND EXTRACT(YEAR FROM A.DTLAN) = ?";
    // The first branch takes reversal splits of commitments whose TPEM is not 'DA'. When the
    // trimmed cheque number is DESCONTO, CODPAG comes from the PR_PAGAMENTOS discount row whose
    // FICHADESCO equals the deducted allocation; otherwise it comes from the reversed split E's
    // ordinary row, with FICHADESCO 0. TIPOOPER is '3' when the discount's revenue allocation
    // starts with 2188. VALOR negates the discount amount when one is found, else the split's own,
    // so -80 gives 80. UNION drops rows that are identical across branches.
    Sql sql = text(
        "SELECT T.IDPESSOA, T.ANO, T.CODPAG, T.TIPOOPER, T.DTLAN, T.VALOR, T.MES, T.IDRATEIO, T.PKEMP, T.NUMSUB,"
        " T.NUMSUBA, T.IDRATEIO_PAG FROM ("
        "SELECT" +
        common +
        ", C.NUMSUBA, E.ID AS IDRATEIO_PAG,"
        " CASE WHEN TRIM(A.CHEQN) = 'DESCONTO' THEN PI.CODIGO ELSE PK.CODIGO END AS CODPAG,"
        " CASE WHEN N.BALCO_TCE LIKE '2188%' THEN '3' ELSE " +
        account +
        " END AS TIPOOPER,"
        " CAST(CASE WHEN J.FICHA IS NOT NULL THEN -J.VALOR ELSE -A.VALOR END AS NUMERIC(18,2)) AS VALOR"
        " FROM RATEIO_PAGAMENTO A"
        " INNER JOIN DESPES B ON B.PKEMP = A.PKEMP"
        " INNER JOIN DESSUB C ON C.PKEMP = A.PKEMP AND C.NUMSUB = A.NUMSUB"
        // One reversed split and one discount line per reversal: the reversed
        // order line may hold several splits with the same cheque number, and
        // a revenue record is deducted on many orders; every match would add
        // a reversal row of its own. The discount line is the one of the
        // reversal's own payment order line.
        " INNER JOIN RATEIO_PAGAMENTO E ON E.ID = (SELECT MIN(X.ID) FROM RATEIO_PAGAMENTO X"
        "   WHERE X.PKEMP = A.PKEMP AND X.NUMSUB = C.NUMSUBA AND X.CHEQN = A.CHEQN)"
        " INNER JOIN DESDIS G ON G.FICHA = B.FICHA"
        " INNER JOIN TABEMPRESA F ON F.EMPRESA = G.EMPRESA"
        " INNER JOIN DESCON H ON H.CONTA = A.CONTA"
        " LEFT JOIN DESCSUB J ON J.ORDPG = (SELECT MIN(S.ORDPG) FROM SUBORD S"
        "   WHERE S.PKEMP = A.PKEMP AND S.NUMSUB = A.NUMSUB) AND J.NUMSUB = A.NUMSUB AND J.COMP = 'S'"
        "   AND J.FICHA = A.FICHAREC"
        " LEFT JOIN RECDIS N ON N.FICHA = J.FICHA"
        " LEFT JOIN PR_PAGAMENTOS PI ON PI.PKEMP = E.PKEMP AND PI.NUMSUB = E.NUMSUB AND PI.FICHADESCO = J.FICHA"
        " LEFT JOIN PR_PAGAMENTOS PK ON PK.IDRATEIO = E.ID AND PK.FICHADESCO = 0"
        " WHERE A.VALOR < 0 AND B.TPEM <> 'DA' AND F.CODAUDESP = ? AND " +
        payable("G") + month + " UNION SELECT" + common + ", 0 AS NUMSUBA, D.ID AS IDRATEIO_PAG, I.CODIGO AS CODPAG, " +
        account +
        " AS TIPOOPER, CAST(-A.VALOR AS NUMERIC(18,2)) AS VALOR"
        " FROM RATEIO_PAGAMENTO A"
        " INNER JOIN DESPES B ON B.PKEMP = A.PKEMP"
        " INNER JOIN DESDIS G ON G.FICHA = B.FICHA"
        " INNER JOIN TABEMPRESA F ON F.EMPRESA = G.EMPRESA"
        " INNER JOIN DESCON H ON H.CONTA = A.CONTA"
        " INNER JOIN DESPES C ON C.PKEMP = B.PKEMPA"
        " INNER JOIN RATEIO_PAGAMENTO D ON D.ID = (SELECT MIN(X.ID) FROM RATEIO_PAGAMENTO X"
        "   WHERE X.PKEMP = C.PKEMP AND X.VALOR > 0)"
        " LEFT JOIN PR_PAGAMENTOS I ON I.IDRATEIO = D.ID"
        " WHERE A.VALOR < 0 AND B.TPEM = 'DA' AND G.EXTRA = 'N' AND F.CODAUDESP = ?" +
        month + ") T ORDER BY T.DTLAN, T.IDRATEIO");
    for (int branch = 0; branch < 2; ++branch)
      sql.params.insert(sql.params.end(), {db::Value(run.entity()), db::Value(run.MES1), run.courtCode(),
                                           db::Value(run.month()), db::Value(run.year())});
    return sql;
  };
  // Checked without stopping the run: PR_PAGAMENTOS must hold rows for the month, since CODPAG is
  // looked up there.
  return {"15",
          "Pagamentos (Estorno)",
          "Estorno de Pagamentos",
          "ESTORNOPAGAMENTO",
          {monthHasRows("PR_PAGAMENTOS", "Execute a atualização de sequência de Pagamentos para o mês.", false)},
          std::move(target)};
}

}  // namespace

// The public kind builders forward to the shared builders above, with the flag choosing the
// reversal variant.
SequenceKind quantitativeSettlementKind() { return quantitativeKind(false); }
SequenceKind quantitativeSettlementReversalKind() { return quantitativeKind(true); }

SequenceKind commitmentReversalKind() {
  // Commitments with negative VADEM and TPEM 'AN' or 'DA' are numbered in ESTORNOSEQ_ORDCRONOL,
  // keyed by PKEMP alone (keyColumns 1).
  InPlace target = inPlace(
      "Anulação de Empenho",
      [](const RunContext& run, const char* op) {
        return text(
                   " FROM DESPES A INNER JOIN DESDIS C ON C.FICHA = A.FICHA"
                   " INNER JOIN TABEMPRESA D ON D.EMPRESA = C.EMPRESA"
                   " WHERE D.CODAUDESP = ? AND A.VADEM < 0 AND A.TPEM IN ('AN', 'DA') AND " +
                       payable("C") + " AND ",
                   {run.courtCode()}) +
               monthOf("A.DATAE", op, run);
      },
      "A.DATAE", "A.ESTORNOSEQ_ORDCRONOL", "SELECT A.PKEMP, A.DATAE, A.NEMPG", " ORDER BY A.DATAE, A.NEMPG, A.PKEMP", 1,
      "UPDATE DESPES Z SET Z.ESTORNOSEQ_ORDCRONOL = ? WHERE Z.PKEMP = ?");
  return {"3", "Empenhos (Estorno)", "Estorno de Empenho.", "ESTORNOEMPENHO", {}, std::move(target)};
}

SequenceKind settlementKind() { return settlementKindOf(false); }
SequenceKind settlementReversalKind() { return settlementKindOf(true); }
SequenceKind paymentKind() { return paymentKindOf(); }
SequenceKind paymentReversalKind() { return paymentReversalKindOf(); }
SequenceKind fundedDebtPaymentKind() { return fundedDebtKind(false); }
SequenceKind fundedDebtPaymentReversalKind() { return fundedDebtKind(true); }

}  // namespace quirana::sequencing
