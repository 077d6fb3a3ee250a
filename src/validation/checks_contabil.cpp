#include "validation/checks_contabil.hpp"

#include "common/decimal.hpp"
#include "common/text.hpp"

namespace quirana::TMSG {
namespace {

// The account of the row: its column when the query has one, otherwise its
// levels put back together.
std::string account(const db::Dataset& cds) {
  // Without a BALCO column, the twelve level columns are joined in order, CLASSE first and N12
  // last, with no separator between them.
  if (cds.hasColumn("BALCO")) return cds.str("BALCO");
  std::string balco;
  for (const char* level :
       {"CLASSE", "GRUPO", "SUBGRUPO", "TITULO", "SUBTITULO", "ITEM", "SUBITEM", "N8", "N9", "N10", "N11", "N12"})
    balco += cds.str(level);
  return balco;
}

bool openingCreditor(const db::Dataset& cds, std::string_view Arquivo) {
  if (!trimBlanks(cds.str("CNPJCREDOR")).empty()) return false;
  Log(Arquivo, "Fornecedor não informado no lançamento contábil ou não possui CPF/CNPJ em seu cadastro.",
      "MÓDULO DIÁRIO/RAZÃO - LANÇAMENTOS INICIAIS\r (CONTA CONTÁBIL: " + account(cds) + ")",
      static_cast<int>(cds.recNo()));
  return true;
}

// A NULL sum counts as zero with two decimals, so a missing total compares equal to a zero one
// instead of failing.
Decimal amount(const db::Value& v) { return v.isNull() ? Decimal{0, 2} : v.asDecimal(); }

}  // namespace

bool SaldoExercicioAnteriorContaDeposito_MSG(const db::Dataset& cds) {
  return openingCreditor(cds, "SaldoExercicioAnteriorContaDeposito");
}

bool SaldoExercicioAnteriorRealizavel_MSG(const db::Dataset& cds) {
  return openingCreditor(cds, "SaldoExercicioAnteriorRealizavel");
}

bool MovimentoContabilMensal_INCONS(db::Connection& db, const std::string& IDPESSOA, const std::string& M,
                                    const std::string& A) {
  // Sums the commitment values (VADEM) of budget lines with EXTRA 'S' and an account starting with
  // 3211, split by RPROC into processed and not processed. As plain aggregates without GROUP BY,
  // they yield exactly one row, which the loop reads at row 0.
  const db::Dataset module = db.query(
      "SELECT CAST(COALESCE(SUM(CASE WHEN C.RPROC = 'S' THEN A.VADEM ELSE 0 END),0) AS NUMERIC(18,2)) AS VALOR_PROC, "
      "CAST(COALESCE(SUM(CASE WHEN C.RPROC = 'N' THEN A.VADEM ELSE 0 END),0) AS NUMERIC(18,2)) AS VALOR_NPROC "
      "FROM DESPES A INNER JOIN DESDIS C ON C.FICHA = A.FICHA INNER JOIN TABEMPRESA B ON B.EMPRESA = C.EMPRESA "
      "WHERE B.CODAUDESP = " + IDPESSOA + " AND C.EXTRA = 'S' AND C.BALCO LIKE '3211%' AND A.VADEM > 0 "
      "AND EXTRACT(MONTH FROM A.DT_INSERIR) = " + M + " AND EXTRACT(YEAR FROM A.DT_INSERIR) = " + A);
  // Gives one row per kind present: accounts starting with 531 are NPROC and those starting with
  // 532 are PROC. Only IE 0 or 1 postings count, and the year comes from CADCLI.MEXER rather than
  // from A. A kind with no postings yields no row, so its module total is never compared.
  const db::Dataset ledger = db.query(
      "SELECT CASE WHEN A.BALCO LIKE '531%' THEN 'NPROC' ELSE 'PROC' END AS TIPO, "
      "CAST(SUM(COALESCE(A.DEBIT,0) - COALESCE(A.CREDI,0)) AS NUMERIC(18,2)) AS TOTAL_DIARIO "
      "FROM CONDIA_TCE A INNER JOIN TABEMPRESA B ON B.EMPRESA = A.UG WHERE B.CODAUDESP = " + IDPESSOA +
      " AND A.IE IN (0,1) AND EXTRACT(MONTH FROM A.DATAE) = " + M +
      " AND EXTRACT(YEAR FROM A.DATAE) = (SELECT CADCLI.MEXER FROM CADCLI) "
      "AND (A.BALCO LIKE '531%' OR A.BALCO LIKE '532%') GROUP BY 1 ORDER BY 1");
  bool found = false;
  for (size_t r = 0; r < ledger.size(); ++r) {
    const bool unprocessed = ledger.at(r, "TIPO").asString() == "NPROC";
    const Decimal total = amount(ledger.at(r, "TOTAL_DIARIO"));
    const Decimal module_total = amount(module.at(0, unprocessed ? "VALOR_NPROC" : "VALOR_PROC"));
    // Comparing raw units is meaningful because both queries cast their totals to NUMERIC(18,2).
    if (total.units == module_total.units) continue;
    found = true;
    const std::string kind = unprocessed ? "Não Processados" : "Processados";
    const std::string account = unprocessed ? "5.3.1 (Inscrição de RAP Não Processado)" : "5.3.2 (Inscrição de RAP Processado)";
    Log("MovimentoContabilMensal",
        std::string(unprocessed ? "REGRA 5107" : "REGRA 5108") + ": A soma dos empenhos de Restos a Pagar " + kind +
            " \r com o valor " + module_total.toString() + " é diferente \r do total de (Débitos - Créditos) das contas " +
            account + " com o valor " + total.toString() + " contabilizados \r no módulo Diário para o Saldo de Balanço.",
        std::string(" 1 - Verifique os valores informados de Débito e Crédito para as contas iniciadas com ") +
            (unprocessed ? "5.3.1" : "5.3.2") +
            " \rdo módulo Diário Razão.\r 2 - Verifique os movimentos de empenhos de Restos a Pagar. ",
        1);
  }
  return found;
}

}  // namespace quirana::TMSG
