// Treasury: daily cash and bank movements and their reversals.
#include "sequencing/kinds.hpp"

namespace quirana::sequencing {
using namespace kindsql;
namespace {

const std::string kCash = "B.BALCO LIKE '3111%'";

// Debit and credit of a line: receipts move a negative credit to the debit,
// payments a negative debit to the credit.
const std::string kRecorded =
    "CAST(COALESCE(A.DEBIT, 0) AS NUMERIC(15,2)), CAST(COALESCE(A.CREDI, 0) AS NUMERIC(15,2))";
const std::string kReceipt =
    "CAST(CASE WHEN A.CREDI < 0 THEN COALESCE(A.DEBIT, 0) - A.CREDI ELSE COALESCE(A.DEBIT, 0) END AS NUMERIC(15,2)),"
    " CAST(CASE WHEN A.CREDI < 0 THEN 0 ELSE COALESCE(A.CREDI, 0) END AS NUMERIC(15,2))";
const std::string kPayment =
    "CAST(CASE WHEN A.DEBIT < 0 THEN 0 ELSE COALESCE(A.DEBIT, 0) END AS NUMERIC(15,2)),"
    " CAST(CASE WHEN A.DEBIT < 0 THEN COALESCE(A.CREDI, 0) - A.DEBIT ELSE COALESCE(A.CREDI, 0) END AS NUMERIC(15,2))";

// The columns every branch gives, in this order.
struct Branch {
  std::string tipo;     // TIPOOPER
  std::string amounts;  // DEBIT, CREDI
  std::string pkempNumsub = "0, 0";
  std::string consigna = "'N'", desconto = "'N'";
  std::string contra = "''", empresaContra = "'0'", docum = "A.CHEQN", tipoDoc = "COALESCE(A.TIPODOCFINAN, 0)";
  std::string contaFornec = "0";
  std::string joins, where;
};

std::string branchSql(const Branch& b, bool cashKind) {
  return "SELECT A.REG AS ORDCAIREG, A.DTLAN, B.CONTA, B.BALCO_TCE, B.VINCODIGO, CAST(TRIM(" + b.tipo +
         ") AS VARCHAR(2)) AS TIPOOPER, " + b.amounts.substr(0, b.amounts.find(", CAST")) + " AS DEBIT, " +
         b.amounts.substr(b.amounts.find(", CAST") + 2) + " AS CREDI, " +
         b.pkempNumsub.substr(0, b.pkempNumsub.find(',')) + " AS PKEMP, " +
         b.pkempNumsub.substr(b.pkempNumsub.find(',') + 1) + " AS NUMSUB, CAST(" + b.consigna +
         " AS CHAR(1)) AS CONSIGNA, CAST(" + b.desconto + " AS CHAR(1)) AS DESCONTO, CAST(COALESCE(" + b.contra +
         ", '') AS VARCHAR(21)) AS CONTRAPARTIDA, CAST(" + b.empresaContra +
         " AS VARCHAR(7)) AS EMPRESA_CONTRA, CAST(" + b.docum + " AS VARCHAR(20)) AS DOCUM, CAST(" + b.tipoDoc +
         " AS INTEGER) AS TIPODOCFINAN, CAST(COALESCE(" + b.contaFornec +
         ", 0) AS VARCHAR(9)) AS SEQ_CONTAFORNEC"
         " FROM ORDCAI A INNER JOIN DESCON B ON B.CONTA = A.CONTA INNER JOIN TABEMPRESA C ON C.EMPRESA = B.EMPRESA" +
         b.joins +
         " WHERE C.CODAUDESP = ? AND EXTRACT(MONTH FROM A.DTLAN) = ? AND EXTRACT(YEAR FROM A.DTLAN) = ? AND " +
         (cashKind ? kCash : "B.BALCO NOT LIKE '3111%' AND UPPER(COALESCE(A.NOME, '')) <> 'SALDO DE BALANCO'") +
         " AND " + b.where;
}

// The court account of the other entity's cash-book line of a transfer
// between entities: `entity` is that entity's number, `document` joins its
// line AA to the document of the transfer, `link` ties it to this transfer.
std::string otherEntityLine(const std::string& entity, const std::string& document, const std::string& link) {
  return "(SELECT FIRST 1 BB.BALCO_TCE FROM ORDCAI AA INNER JOIN DESCON BB ON BB.CONTA = AA.CONTA INNER JOIN " +
         document + link + " AND BB.EMPRESA = " + entity + " ORDER BY AA.REG)";
}

std::vector<Branch> branches(bool cashKind) {
  const std::string transfer =
      " INNER JOIN TRANSFERENCIA D ON D.NTRANSF = A.NTRANSF"
      " LEFT JOIN DESCON O ON O.CONTA = D.CONTAORIGEM LEFT JOIN DESCON DS ON DS.CONTA = D.CONTADESTINO";
  const std::string otherLine =
      "(SELECT FIRST 1 BB.BALCO_TCE FROM ORDCAI AA INNER JOIN DESCON BB ON BB.CONTA = AA.CONTA"
      " WHERE AA.NTRANSF = A.NTRANSF AND AA.REG <> A.REG ORDER BY AA.REG)";
  const std::string originCash = "COALESCE(O.BALCO, '') LIKE '3111%'";
  const std::string destinationCash = "COALESCE(DS.BALCO, '') LIKE '3111%'";
  const std::string cheque =
      " INNER JOIN CHEQORD D ON D.CHEQORD = A.CHEQORD INNER JOIN SUBORD E ON E.ORDPG = D.ORDPG"
      " INNER JOIN DESPES F ON F.PKEMP = E.PKEMP";
  const std::string chequeAllocation = cheque +
                                       " INNER JOIN DESDIS G ON G.FICHA = F.FICHA"
                                       " LEFT JOIN CONPLA_TCE M ON M.BALCO = G.BALCO_TCE";
  const std::string paymentType = "CASE WHEN " + realisable("G", "M") +
                                  " THEN '16' WHEN G.EXTRA = 'N' THEN '3'"
                                  " WHEN G.EXTRA = 'S' AND G.BALCO LIKE '3211%' THEN '6' ELSE '4' END";
  const std::string supplierAccount =
      "(SELECT FIRST 1 X.SEQ_ORDCRO FROM DESFOR_BANCO X WHERE X.CODIF = F.CODIF AND X.BANCO = D.DESFOR_BANCO"
      " AND X.AGENCIA = D.DESFOR_AGENCIA AND X.CONTA = D.DESFOR_CONTA)";
  const std::string notDiscount = "COALESCE(A.CHEQN, '') NOT LIKE '%DESCON%'";
  const std::string discounts =
      " FROM DESCSUB Q INNER JOIN RECDIS N ON N.FICHA = Q.FICHA WHERE Q.ORDPG = D.ORDPG AND Q.NUMSUB = E.NUMSUB"
      " AND Q.COMP = 'S' AND COALESCE(N.BALCO_TCE, 'X') NOT LIKE '2188%'";

  std::vector<Branch> list;
  Branch b;
  b.amounts = kRecorded;
  b.joins = transfer;
  b.contra = otherLine;
  b.docum = "COALESCE(A.CHEQN, D.CHEQN)";
  b.tipoDoc = "COALESCE(A.TIPODOCFINAN, D.TIPODOCFINAN, 0)";
  b.tipo = "'19'";
  b.where = cashKind ? "NOT " + destinationCash : originCash;
  list.push_back(b);
  b.tipo = "'18'";
  b.where = cashKind ? "NOT " + originCash : destinationCash;
  list.push_back(b);
  if (!cashKind) {
    b.tipo = "'5'";
    b.where = "NOT " + originCash + " AND NOT " + destinationCash;
    list.push_back(b);
  }

  b = Branch{};
  b.tipo = "'7'";
  b.amounts = kReceipt;
  b.joins =
      " INNER JOIN ORDCRE D ON D.ORDCRE = A.ORDCRE INNER JOIN TRANSFENTIDADE E ON E.TRANSFENTIDADE = D.TRANSFENTIDADE"
      " LEFT JOIN TABEMPRESA OE ON OE.EMPRESA = E.ENTIDADEORIGEM";
  b.empresaContra = "COALESCE(CAST(OE.CODAUDESP AS VARCHAR(7)), '0')";
  b.contra = otherEntityLine("E.ENTIDADEORIGEM", "CHEQORD DD ON DD.CHEQORD = AA.CHEQORD",
                             " INNER JOIN SUBORD EE ON EE.ORDPG = DD.ORDPG INNER JOIN DESPES FF ON FF.PKEMP = EE.PKEMP"
                             " WHERE FF.TRANSFENTIDADE = E.TRANSFENTIDADE");
  b.docum = "E.CHEQUE";
  b.tipoDoc = "COALESCE(A.TIPODOCFINAN, E.TIPODOCFINAN, 0)";
  b.where = "A.ORDCRE IS NOT NULL";
  list.push_back(b);

  b = Branch{};
  b.tipo = "'7'";
  b.amounts = kPayment;
  b.joins = cheque +
            " INNER JOIN TRANSFENTIDADE G ON G.TRANSFENTIDADE = F.TRANSFENTIDADE"
            " LEFT JOIN TABEMPRESA OE ON OE.EMPRESA = G.ENTIDADEDESTINO";
  b.empresaContra = "COALESCE(CAST(OE.CODAUDESP AS VARCHAR(7)), '0')";
  b.contra = otherEntityLine("G.ENTIDADEDESTINO", "ORDCRE DD ON DD.ORDCRE = AA.ORDCRE",
                             " WHERE DD.TRANSFENTIDADE = G.TRANSFENTIDADE");
  b.docum = "COALESCE(A.CHEQN, D.CHEQN)";
  b.tipoDoc = "COALESCE(A.TIPODOCFINAN, D.TIPODOCFINAN, 0)";
  b.contaFornec = "(SELECT FIRST 1 X.SEQ_ORDCRO FROM DESFOR_BANCO X WHERE X.CODIF = F.CODIF AND X.PADRAO = 'S')";
  b.where = "A.CHEQORD IS NOT NULL";
  list.push_back(b);

  b = Branch{};
  b.tipo = "CASE WHEN " + realisable("F", "M") + " THEN '15' WHEN F.EXTRA = 'N' THEN '1' ELSE '2' END";
  b.amounts = kReceipt;
  b.joins =
      " INNER JOIN ORDCRE D ON D.ORDCRE = A.ORDCRE INNER JOIN RECEIT E ON E.ORDCRE = D.ORDCRE"
      " INNER JOIN RECDIS F ON F.FICHA = E.FICHA LEFT JOIN CONPLA_TCE M ON M.BALCO = F.BALCO_TCE";
  b.docum = "CASE WHEN E.PKEMP IS NOT NULL THEN 'DESCONTO' ELSE COALESCE(A.CHEQN, CAST(E.NLANC AS VARCHAR(20))) END";
  b.tipoDoc = "COALESCE(A.TIPODOCFINAN, E.TIPODOCFINAN, 0)";
  b.where = "D.TRANSFENTIDADE IS NULL AND NOT (COALESCE(F.BALCO_TCE, 'X') LIKE '2188%' AND E.PKEMP IS NOT NULL)";
  list.push_back(b);

  b = Branch{};
  b.tipo = paymentType;
  b.amounts = kPayment;
  b.pkempNumsub = "E.PKEMP, E.NUMSUB";
  b.joins = chequeAllocation;
  b.docum = "COALESCE(A.CHEQN, D.CHEQN)";
  b.tipoDoc = "COALESCE(A.TIPODOCFINAN, D.TIPODOCFINAN, 0)";
  b.contaFornec = supplierAccount;
  b.where = std::string("F.TRANSFENTIDADE IS NULL AND COALESCE(G.BALCO_TCE, 'X') NOT LIKE '2188%' AND ") + notDiscount +
            (cashKind ? "" : " AND D.VALOR > 0");
  list.push_back(b);

  Branch deposit = b;
  deposit.tipo = "'17'";
  if (!cashKind) deposit.consigna = deposit.desconto = "'S'";
  deposit.where = "G.EXTRA = 'S' AND COALESCE(G.BALCO_TCE, 'X') LIKE '2188%' AND " + notDiscount;
  list.push_back(deposit);

  Branch discount = b;
  discount.desconto = "'S'";
  discount.amounts = "CAST(CASE WHEN (SELECT SUM(Q.VALOR)" + discounts + ") >= 0 THEN (SELECT SUM(Q.VALOR)" +
                     discounts + ") ELSE 0 END AS NUMERIC(15,2)), CAST(CASE WHEN (SELECT SUM(Q.VALOR)" + discounts +
                     ") < 0 THEN (SELECT SUM(Q.VALOR)" + discounts + ") ELSE 0 END AS NUMERIC(15,2))";
  discount.tipoDoc = "2";
  discount.contaFornec = "0";
  discount.where = "A.CHEQN LIKE '%DESCON%' AND EXISTS (SELECT 1" + discounts + ")";
  list.push_back(discount);
  return list;
}

Sql movements(const RunContext& run, bool cashKind) {
  std::string inner;
  size_t count = 0;
  for (const Branch& b : branches(cashKind)) {
    inner += (count++ ? " UNION ALL " : "") + branchSql(b, cashKind);
  }
  const std::string columns =
      cashKind ? "T.IDPESSOA, T.ANO, T.BALCO_TCE, T.ANOAPLIC, T.VINCODIGO, T.DTLAN, T.TIPOOPER, T.TIPODOCFINAN,"
                 " T.DOCUM AS NUMDOC, T.DTLAN AS DTDOC, T.EMPRESA_CONTRA AS IDPESSOA_CONTRA, T.DEBIT, T.CREDI,"
                 " T.CONTRAPARTIDA AS BALCO_TCE_CONTRA, T.SEQ_CONTAFORNEC AS CONTACREDOR, T.MES, T.DESCONTO,"
                 " T.PKEMP, T.NUMSUB, T.CONSIGNA, T.ORDCAIREG"
               : "T.IDPESSOA, T.ANO, T.CONTA, T.BALCO_TCE, T.ANOAPLIC, T.DTLAN, T.TIPOOPER, T.DEBIT, T.CREDI, T.MES,"
                 " T.DESCONTO, T.PKEMP, T.NUMSUB, T.CONSIGNA, T.ORDCAIREG";
  Sql sql = text(
      "SELECT " + columns +
          " FROM (SELECT CAST(? AS INTEGER) AS IDPESSOA, CAST(? AS INTEGER) AS ANO, CAST(? AS INTEGER) AS ANOAPLIC,"
          " CAST(? AS VARCHAR(2)) AS MES, U.* FROM (" +
          inner + ") U) T ORDER BY T.DTLAN, T.ORDCAIREG, T.TIPOOPER, T.PKEMP, T.NUMSUB, T.DESCONTO",
      {db::Value(run.entity()), db::Value(run.year()), db::Value(run.year()), db::Value(run.MES1)});
  for (size_t i = 0; i < count; ++i)
    sql.params.insert(sql.params.end(), {run.courtCode(), db::Value(run.month()), db::Value(run.year())});
  return sql;
}

// Negative cheques that reverse a payment whose movement was numbered. The
// discount line of that payment shares its commitment and sub-number; it is
// left out so that a reversal is numbered once, against the payment itself.
Sql reversals(const RunContext& run, bool cashKind) {
  const std::string movement = cashKind ? "PR_MOVIMENTODIARIOCAIXA" : "PR_MOVIMENTODIARIOBANCO";
  return text(
             "SELECT CAST(? AS INTEGER) AS IDPESSOA, CAST(? AS INTEGER) AS ANO, MV.CODIGO AS CODORIG,"
             " MV.ANO AS ANOORIG, A.DTLAN, " +
                 kPayment.substr(0, kPayment.find(", CAST")) + " AS DEBIT, " +
                 kPayment.substr(kPayment.find(", CAST") + 2) +
                 " AS CREDI, CAST(? AS VARCHAR(2)) AS MES, SUBSTRING(F.PRODU FROM 1 FOR 250) AS MOTIVO, E.PKEMP,"
                 " E.NUMSUB, D.CHEQORD, A.REG AS ORDCAIREG, MV.ORDCAIREG AS ORDCAIREG_ORIG"
                 " FROM ORDCAI A INNER JOIN DESCON B ON B.CONTA = A.CONTA"
                 " INNER JOIN TABEMPRESA C ON C.EMPRESA = B.EMPRESA"
                 " INNER JOIN CHEQORD D ON D.CHEQORD = A.CHEQORD INNER JOIN SUBORD E ON E.ORDPG = D.ORDPG"
                 " INNER JOIN DESPES F ON F.PKEMP = E.PKEMP INNER JOIN DESDIS G ON G.FICHA = F.FICHA"
                 " INNER JOIN DESSUB H ON H.PKEMP = E.PKEMP AND H.NUMSUB = E.NUMSUB"
                 " INNER JOIN " +
                 movement +
                 " MV ON MV.PKEMP = E.PKEMP AND MV.NUMSUB = H.NUMSUBA AND MV.DESCONTO <> 'S'"
                 " WHERE C.CODAUDESP = ? AND D.VALOR < 0 AND F.TRANSFENTIDADE IS NULL AND " +
                 (cashKind ? kCash : "B.BALCO NOT LIKE '3111%'") +
                 " AND UPPER(COALESCE(A.NOME, '')) <> 'SALDO DE BALANCO' AND COALESCE(A.CHEQN, '') NOT LIKE '%DESCON%'"
                 " AND COALESCE(G.BALCO_TCE, 'X') NOT LIKE '2188%' AND ",
             {db::Value(run.entity()), db::Value(run.year()), db::Value(run.MES1), run.courtCode()}) +
         monthOf("A.DTLAN", "=", run) + " ORDER BY A.DTLAN, A.REG, E.PKEMP, E.NUMSUB";
}

}  // namespace

SequenceKind cashMovementKind() {
  IntoTable target;
  target.table = "PR_MOVIMENTODIARIOCAIXA";
  target.events = [](const RunContext& run) { return movements(run, true); };
  return {"9", "Movimento Diário Caixa", "Movimento Diário Caixa.", "MOVIMENTODIARIOCAIXA", {}, std::move(target)};
}

SequenceKind bankMovementKind() {
  IntoTable target;
  target.table = "PR_MOVIMENTODIARIOBANCO";
  target.events = [](const RunContext& run) { return movements(run, false); };
  return {"10",
          "Movimento Diário Conta Bancária",
          "Movimento Diário Conta Bancária.",
          "MOVIMENTODIARIOCONTABANCARIA",
          {},
          std::move(target)};
}

SequenceKind bankMovementReversalKind() {
  IntoTable target;
  target.table = "PR_MOVIMENTODIARIOBANCOEST";
  target.events = [](const RunContext& run) { return reversals(run, false); };
  return {"11",
          "Estorno de Movimento Diário Conta Bancária",
          "Estorno de Movimento Diário de Conta Bancária.",
          "ESTORNOMOVIMENTODIARIOCONTABANCARIA",
          {},
          std::move(target)};
}

SequenceKind cashMovementReversalKind() {
  IntoTable target;
  target.table = "PR_MOVIMENTODIARIOCAIXAEST";
  target.events = [](const RunContext& run) { return reversals(run, true); };
  return {"12",
          "Estorno de Movimento Diário Caixa",
          "Estorno de Movimento Diário de Caixa.",
          "ESTORNOMOVIMENTODIARIOCAIXA",
          {},
          std::move(target)};
}

}  // namespace quirana::sequencing
