// Agreement addenda, public works, asset movements, reversals of asset
// commitments, expense authorisers and fuel consumption.
#include "sequencing/kinds.hpp"

namespace quirana::sequencing {
using namespace kindsql;

// Every addendum of one agreement on one date shares one number.
SequenceKind agreementAddendumKind() {
  // The 2 matches the two selected columns, agreement and date, which are bound after the number
  // into the update's CONVENIO and DTLAN placeholders. Each distinct pair therefore gets one
  // SEQ_ORDCRO, in order of date and then agreement.
  return {"19",
          "Aditivo de Convênio",
          "Aditivo de Convênio.",
          "",
          {},
          inPlace(
              "Aditivo de Convênio",
              [](const RunContext& run, const char* op) {
                // The source takes the comparison so that one FROM and WHERE can serve both the
                // month's events ("=") and the earlier months ("<"). The court-code placeholder
                // comes before the two month placeholders that monthOf appends.
                return text(
                           " FROM CADCONVADITAMENTO A INNER JOIN CADCONV B ON B.CONVENIO = A.CONVENIO"
                           " INNER JOIN TABEMPRESA C ON C.EMPRESA = B.EMPRESA WHERE C.CODAUDESP = ? AND ",
                           {run.courtCode()}) +
                       monthOf("A.DTLAN", op, run);
              },
              "A.DTLAN", "A.SEQ_ORDCRO", "SELECT DISTINCT A.CONVENIO, A.DTLAN", " ORDER BY A.DTLAN, A.CONVENIO", 2,
              "UPDATE CADCONVADITAMENTO Z SET Z.SEQ_ORDCRO = ? WHERE Z.CONVENIO = ? AND Z.DTLAN = ?")};
}

// Selected by the registration date, numbered in the order of the start date.
SequenceKind worksKind() {
  // Kind 20 is the only kind here with a register row, INTERVENCAO in PR_SEQGERENCIA.TABELA. Its
  // number goes into CADOBRA.SEQ_ORDCRO, keyed by SEQUENCIAL alone.
  return {
      "20",
      "Intervenção",
      "Intervenção.",
      "INTERVENCAO",
      {},
      inPlace(
          "Intervenção",
          [](const RunContext& run, const char* op) {
            return text(" FROM CADOBRA A INNER JOIN TABEMPRESA B ON B.EMPRESA = A.EMPRESA WHERE B.CODAUDESP = ? AND ",
                        {run.courtCode()}) +
                   monthOf("A.DATA", op, run);
          },
          "A.DATA", "A.SEQ_ORDCRO", "SELECT A.SEQUENCIAL, A.DATAINI", " ORDER BY A.DATAINI, A.SEQUENCIAL", 1,
          "UPDATE CADOBRA Z SET Z.SEQ_ORDCRO = ? WHERE Z.SEQUENCIAL = ?")};
}

SequenceKind assetMovementKind() {
  // DISTINCT on key and date makes each movement one event even when the joins repeat it. A
  // movement is kept when its asset's ENVIATCE_PAT is 'S' or null; null also covers a movement
  // with no matching asset row.
  return {
      "21",
      "Movimentação de Bens",
      "Movimentos de Bens Patrimoniais.",
      "",
      {},
      inPlace(
          "Movimentos de Bens Patrimoniais",
          [](const RunContext& run, const char* op) {
            return text(
                       " FROM PT_MOVBEM A LEFT JOIN PT_CADPAT E ON E.CODIGO_PAT = A.CODIGO_PAT_MOV"
                       " LEFT JOIN TABEMPRESA G ON G.EMPRESA = A.EMPRESA_MOV"
                       " WHERE G.CODAUDESP = ? AND (E.ENVIATCE_PAT = 'S' OR E.ENVIATCE_PAT IS NULL) AND ",
                       {run.courtCode()}) +
                   monthOf("A.DATA_MOV", op, run);
          },
          "A.DATA_MOV", "A.SEQ_ORDCRO", "SELECT DISTINCT A.CODIGO_MOV, A.DATA_MOV",
          " ORDER BY A.DATA_MOV, A.CODIGO_MOV", 1, "UPDATE PT_MOVBEM Z SET Z.SEQ_ORDCRO = ? WHERE Z.CODIGO_MOV = ?")};
}

// One number per asset commitment, at the date of its first reversal of the
// month.
SequenceKind assetCommitmentReversalKind() {
  // Only lines with a negative VADEM, one of the listed elements and a commitment number NEMPG_PTE
  // count. The number goes to PT_CADPAT_EMPEN.SEQ_EMPENHOEST, keyed by CODIGO_PTE, not to a
  // SEQ_ORDCRO column.
  return {"22",
          "Estorno dos Empenhos de Bens",
          "Estorno de Empenhos de Bens.",
          "",
          {},
          inPlace(
              "Estorno de Empenho de Bem",
              [](const RunContext& run, const char* op) {
                // A commitment reversed on the 3rd and on the 20th forms one group placed at the
                // 3rd, so it comes before a commitment first reversed on the 10th.
                return text(
                           " FROM DESPES A INNER JOIN PT_CADPAT_EMPEN EM ON EM.PKEMP_PTE = A.PKEMPA"
                           " LEFT JOIN PT_CADPAT P ON P.CODIGO_PAT = EM.CODIGO_PAT_PTE"
                           " LEFT JOIN TABEMPRESA T ON T.EMPRESA = P.EMPRESA_PAT"
                           " WHERE A.VADEM < 0 AND A.ELEMENTO IN ('51', '52', '61') AND EM.NEMPG_PTE IS NOT NULL"
                           " AND T.CODAUDESP = ? AND ",
                           {run.courtCode()}) +
                       monthOf("A.DATAE", op, run);
              },
              "A.DATAE", "EM.SEQ_EMPENHOEST", "SELECT EM.CODIGO_PTE",
              " GROUP BY EM.CODIGO_PTE ORDER BY MIN(A.DATAE), EM.CODIGO_PTE", 1,
              "UPDATE PT_CADPAT_EMPEN Z SET Z.SEQ_EMPENHOEST = ? WHERE Z.CODIGO_PTE = ?")};
}

// Every authoriser of one unit that starts in the month shares one number.
SequenceKind expenseAuthoriserKind() {
  // The five selected values (PODER, ORGAO, UNIDADE, then DTINI's month and year) fill the
  // update's five key placeholders in that order. ORDER BY 1, 2, 3 sorts the units by those three
  // columns.
  return {"23",
          "Autorizador Despesa",
          "Autorizador de Despesa.",
          "",
          {},
          inPlace(
              "Registro de autorizador de despesa",
              [](const RunContext& run, const char* op) {
                // There is no TABEMPRESA join and no court-code parameter here, so the only bound
                // values are the month and year from monthOf.
                return text(" FROM TABAUTORIZADOR A WHERE ") + monthOf("A.DTINI", op, run);
              },
              "A.DTINI", "A.SEQ",
              "SELECT DISTINCT A.PODER, A.ORGAO, A.UNIDADE, EXTRACT(MONTH FROM A.DTINI), EXTRACT(YEAR FROM A.DTINI)",
              " ORDER BY 1, 2, 3", 5,
              "UPDATE TABAUTORIZADOR Z SET Z.SEQ = ? WHERE Z.PODER = ? AND Z.ORGAO = ? AND Z.UNIDADE = ?"
              " AND EXTRACT(MONTH FROM Z.DTINI) = ? AND EXTRACT(YEAR FROM Z.DTINI) = ?")};
}

// Kind 27 inserts rows into PR_CONSUMOCOMBUSTIVEL rather than writing into a source table. The
// rows are numbered in the default CODIGO column and replaced under the default FromMonth rule.
SequenceKind fuelConsumptionKind() {
  IntoTable target;
  target.table = "PR_CONSUMOCOMBUSTIVEL";
  target.events = [](const RunContext& run) {
    // The three leading placeholders are the entity, MES1 as two-digit text and the year, cast so
    // the selected columns get fixed types. Quantities are summed per asset and fuel type for
    // requisitions paid in the month: asset 7 with diesel ('D') requisitions of 40 and 25 gives
    // one row with OBJETODESP '3' and QTDE 65.000. The IN list keeps the CASE from yielding null,
    // and ORDER BY 4 sorts by that mapped type.
    return text(
               "SELECT CAST(? AS INTEGER) AS IDPESSOA, E.CODIGO_PAT AS CDBEM, '1' AS CATEGDESP,"
               " CASE D.TIPOCOMB WHEN 'G' THEN '1' WHEN 'A' THEN '2' WHEN 'D' THEN '3' END AS OBJETODESP,"
               " CAST(? AS VARCHAR(2)) AS MES, CAST(? AS INTEGER) AS ANO,"
               " CAST(SUM(A.QUAN2) AS NUMERIC(15,3)) AS QTDE"
               " FROM ICADREQ A INNER JOIN VEICULO B ON B.PLACA = A.PLACA"
               " INNER JOIN REQUI C ON C.REQUI = A.REQUI INNER JOIN CADEST D ON D.CADPRO = A.CADPRO"
               " INNER JOIN PT_CADPAT E ON E.CODIGO_PAT = B.CODIGO_BEM_PAR"
               " WHERE D.TIPOPRO = 'C' AND C.SAID = 'S' AND (C.COMP <> 'T' OR C.COMP IS NULL)"
               " AND D.TIPOCOMB IN ('A', 'D', 'G') AND ",
               {db::Value(run.entity()), db::Value(run.MES1), db::Value(run.year())}) +
           monthOf("C.DTPAG", "=", run) + " GROUP BY E.CODIGO_PAT, D.TIPOCOMB ORDER BY E.CODIGO_PAT, 4";
  };
  return {"27", "Consumo de Combustível", "Consumo de Combustível.", "", {}, std::move(target)};
}

}  // namespace quirana::sequencing
