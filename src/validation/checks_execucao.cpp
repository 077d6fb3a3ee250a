/*
 * Checks the budget execution in two ways. Per-row checks read the writer's dataset and log
 * against its current row. Period checks query the database for one entity, month and year, then
 * either compare the module's totals with the ledger through differs, or match each settlement
 * against its notes and fiscal documents. Every check returns true when it logged at least one
 * message, and the period checks chain their results so that each comparison still runs after an
 * earlier one has logged. A WaitScope around each period check drives the caller's wait indicator,
 * which may be null.
 */
#include "validation/checks_execucao.hpp"

#include <string>

#include "common/decimal.hpp"
#include "common/helpers.hpp"
#include "common/text.hpp"
#include "validation/ledger.hpp"

namespace quirana::TMSG {
namespace {

// The dataset's current record number, used as the line number of every per-row message in this
// file.
int linha(const db::Dataset& cds) { return static_cast<int>(cds.recNo()); }

// The documents of a settlement, or of its reversal, under `Arquivo`.
bool fiscalDocument(const db::Dataset& cds, std::string_view Arquivo) {
  // Single quotes are stripped from the table name, so a quoted value reads bare inside the
  // resolver text.
  std::string tabela(trimBlanks(cds.str("TABELA")));
  std::erase(tabela, '\'');
  const std::string resolver = "MÓDULO CONTAS/RORUV - CADASTRO DE " + tabela + "\r (DOCUMENTO: " + cds.str("NUMDOC") +
                               "\r EMPENHO Nº: " + cds.str("NEMPG") + "\r LIQUIDAÇÃO Nº " + cds.str("NUMSUB") + ")";
  const std::string tipoSerie = cds.str("TIPOSERIE");
  bool found = false;
  // The two tests are independent: a row with series type 99 and series NINF whose type is also
  // missing from TIPOSERIE_TCE logs two messages, and found stays true after either.
  if (tipoSerie == "99" && cds.str("SERIE") == "NINF") {
    Log(Arquivo, "Tipo da Série é 99, portanto, a série da nota deve ser informada.", resolver, linha(cds));
    found = true;
  }
  // The series type is looked up exactly as read, without trimming.
  if (!inTable(std::string_view(tipoSerie), TIPOSERIE_TCE)) {
    Log(Arquivo, "Tipo da Série não existe na tabela padrão TipoSerieFiscal do TCE.", resolver, linha(cds));
    found = true;
  }
  return found;
}

}  // namespace

// Only a LIQUIDANTE that is empty after trimming logs; the resolver points to the users' register
// with the settler's name and commitment number.
bool Liquidacao_MSG(const db::Dataset& cds) {
  if (!trimBlanks(cds.str("LIQUIDANTE")).empty()) return false;
  Log("Liquidacao", "CPF/CNPJ não informado.",
      "MÓDULO QORN8 PRINCIPAL - CADASTRO DE USUÁRIOS DO SISTEMA\r (NOME LIQUIDANTE: " + cds.str("NOME") +
          " EMPENHO Nº " + cds.str("NEMPG") + ")",
      linha(cds));
  return true;
}

// Settlement documents and their reversals share fiscalDocument and differ only in the file name
// under which messages are logged.
bool DocumentoFiscalLiquidacao_MSG(const db::Dataset& cds) { return fiscalDocument(cds, "DocumentoFiscalLiquidacao"); }

bool EstornoDocumentoFiscalLiquidacao_MSG(const db::Dataset& cds) {
  return fiscalDocument(cds, "EstornoDocumentoFiscalLiquidacao");
}

bool LiquidacaoQuantitativaEmpenho_MSG(const db::Dataset& cds) {
  const std::string resolver = "MÓDULO CONTAS - CADASTRO DE ITEM DE LIQUIDAÇÃO\r (EMPENHO Nº " + cds.str("NEMPG") +
                               " LIQUIDAÇÃO Nº " + cds.str("NUMSUB") + ")";
  const std::string categoria = cds.str("CATEG_DESP");
  const std::string objeto = cds.str("OBJETO_DESP");
  bool found = false;
  // Each failing test logs through this lambda, which also sets found. The tests do not stop one
  // another, so an empty category or object still reaches the table look-up below.
  const auto log = [&](std::string_view descricao) {
    Log("LiquidacaoQuantitativaEmpenho", descricao, resolver, linha(cds));
    found = true;
  };
  if (categoria.empty() || objeto.empty())
    log("Relacionamento de Categoria da Despesa do TCE e Objeto da Despesa TCE não informada no item da "
        "liquidação.");
  // The category and object must exist together as a pair in CATEG_OBJ_TCE; each being known on
  // its own is not enough.
  if (!inTable(CodePair(categoria, objeto), CATEG_OBJ_TCE))
    log("Relacionamento de Categoria da Despesa do TCE e Objeto da Despesa TCE não existe na tabela padrão "
        "TipoCategoriaXObjetoDespesa do TCE.");
  // UNIDMED is looked up as read, and one message covers both a missing and an unknown unit.
  if (!inTable(std::string_view(cds.str("UNIDMED")), MEDIDA_TCE))
    log("Tipo de unidade de medida não informado ou não existe na tabela padrão do TCE.");
  return found;
}

namespace {

const char* const kCheckingTitle = "Aguarde: Verificando Inconsistências.";

// Budget lines of the month's execution: ordinary ones, and those of the
// restos a pagar of earlier years.
const char* const kOrdinary = "C.EXTRA = 'N'";
const char* const kRestos = "(C.EXTRA = 'S' AND C.BALCO LIKE '3211%')";
// kOrdinaryOrRestos is kOrdinary OR kRestos written out; keep it in step with them when either
// changes.
const char* const kOrdinaryOrRestos = "(C.EXTRA = 'N' OR (C.EXTRA = 'S' AND C.BALCO LIKE '3211%'))";

// Runs a query whose first row carries TOTAL and returns it as a Decimal; a null TOTAL becomes
// zero with two decimals, so an empty selection still compares.
Decimal sumOf(db::Connection& db, const std::string& sql, const db::Params& params) {
  const db::Value total = db.query(sql, params).at(0, "TOTAL");
  return total.isNull() ? Decimal{0, 2} : total.asDecimal();
}

// One comparison of a module's total with the ledger (credits - debits).
struct Comparison {
  std::string_view arquivo;
  std::string_view lead;     // ends with " com o valor "
  std::string_view account;  // the accounts' text, up to the ledger amount
  std::string_view resolver;
};

bool differs(const Comparison& c, const Decimal& module, const Decimal& ledger) {
  const std::string a = formatMoney(module);
  const std::string b = formatMoney(ledger);
  if (a == b) return false;
  Log(c.arquivo,
      std::string(c.lead) + a + " é diferente \r do total de (Créditos - Débitos) " + std::string(c.account) + b +
          " contabilizado no módulo Diário.",
      c.resolver, 1);
  return true;
}

// The settlements of the month (or their reversals) against the notes and
// fiscal documents entered for them.
bool settlementDocuments(db::Connection& db, const std::string& IDPESSOA, const std::string& M, const std::string& A,
                         bool reversals, WaitIndicator* wait) {
  // The entity's court code, month and year are bound as query parameters rather than spliced into
  // the SQL text.
  const int64_t id = courtCode(IDPESSOA);
  const int month = monthOf(M);
  const int year = std::stoi(A);
  // The sign selects settlements (positive VADEM) or reversals (negative VADEM). The same sign
  // also filters the notes and documents summed for them, so a reversal is set only against
  // negative notes and documents.
  const std::string sign = reversals ? " < 0" : " > 0";
  // The shared FROM and WHERE tail: the entity's settlements dated in the month and year, on
  // ordinary or restos budget lines. It holds three placeholders, and the queries below append it
  // once per SELECT.
  const std::string settlements =
      " FROM VIEWLIQ A INNER JOIN DESPES B ON B.PKEMP = A.PKEMP INNER JOIN DESDIS C ON C.FICHA = B.FICHA "
      "INNER JOIN TABEMPRESA E ON E.EMPRESA = C.EMPRESA WHERE E.CODAUDESP = ? AND EXTRACT(MONTH FROM A.DATAE) = ? "
      "AND EXTRACT(YEAR FROM A.DATAE) = ? AND " + std::string(kOrdinaryOrRestos) + " AND A.VADEM" + sign;
  // CdsAux3 holds the month's settlements with amount, commitment number and type, and serves as
  // the look-up table for the loop below.
  const db::Dataset CdsAux3 = db.query(
      "SELECT B.NEMPG, A.PKEMP, A.NUMSUB, B.TPEM, A.VADEM AS VALIQ" + settlements + " ORDER BY A.PKEMP, A.NUMSUB",
      {id, month, year});
  // Each group repeats the month's settlements; its amounts keep the sign
  // of the settlements it documents.
  const std::string notes = "(SELECT SUM(N.VALOR) FROM NOTA N WHERE N.PKEMP = A.PKEMP AND N.NUMSUB = A.NUMSUB AND "
                            "N.VALOR" + sign + ")";
  // Documents of TIPODOC '1' are left out of the sum, and also out of the test that finds a
  // settlement with no documents.
  const std::string documents =
      "(SELECT SUM(F.VALORDOC) FROM VIEWLIQ_DOCFISCAL F WHERE F.PKEMP = A.PKEMP AND F.NUMSUB = A.NUMSUB AND "
      "F.TIPODOC <> '1' AND F.VALORDOC" + sign + ")";
  // Nine values, because the settlements tail and its three placeholders appear in each of the
  // union's three SELECTs; the sum subqueries add none.
  const db::Params three{id, month, year, id, month, year, id, month, year};
  // The union gives one row per settlement and group: the sum of its notes, the sum of its fiscal
  // documents, or the settlement's own VADEM when it has neither. All three land in the VALORNOTA
  // column named by the first SELECT, and ordering by group, PKEMP and NUMSUB keeps each group
  // together.
  db::Dataset CdsAux4 = db.query(
      "SELECT * FROM (SELECT 'NOTAS DA LIQUIDAÇÃO' AS TIPO, A.PKEMP, A.NUMSUB, A.LIQSEQ_ORDCRONOL, " + notes +
          " AS VALORNOTA" + settlements + " AND " + notes +
          " IS NOT NULL UNION ALL SELECT 'DOCUMENTOS FISCAIS DA LIQUIDAÇÃO', A.PKEMP, A.NUMSUB, A.LIQSEQ_ORDCRONOL, " +
          documents + settlements + " AND " + documents +
          " IS NOT NULL UNION ALL SELECT 'LIQUIDAÇÕES', A.PKEMP, A.NUMSUB, A.LIQSEQ_ORDCRONOL, A.VADEM" + settlements +
          " AND NOT EXISTS (SELECT 1 FROM NOTA N WHERE N.PKEMP = A.PKEMP AND N.NUMSUB = A.NUMSUB) AND NOT EXISTS "
          "(SELECT 1 FROM VIEWLIQ_DOCFISCAL F WHERE F.PKEMP = A.PKEMP AND F.NUMSUB = A.NUMSUB AND F.TIPODOC <> '1')) "
          "ORDER BY 1, 2, 3",
      three);
  // The indicator's total is the union's row count, and it advances once per row.
  WaitScope waiting(wait, kCheckingTitle, reversals ? "Estorno de Liquidação." : "Liquidação.",
                    static_cast<int>(CdsAux4.size()));
  bool found = false;
  for (CdsAux4.first(); !CdsAux4.eof(); CdsAux4.next()) {
    waiting.advance();
    // Each union row is matched to its settlement by PKEMP and NUMSUB; a row with no match in
    // CdsAux3 is skipped.
    const long row = CdsAux3.find({"PKEMP", "NUMSUB"}, {CdsAux4.str("PKEMP"), CdsAux4.str("NUMSUB")});
    if (row < 0) continue;
    const db::Value nota = CdsAux4.field("VALORNOTA");
    // Both sides are compared as formatted money text, with a null VALORNOTA counting as zero. For
    // example, a settlement of 1000 whose notes sum to 900 logs rule 5181 for the notes row.
    const std::string VALORNOTA = formatMoney(nota.isNull() ? Decimal{0, 2} : nota.asDecimal());
    const std::string VALIQ = formatMoney(CdsAux3.at(row, "VALIQ").asDecimal());
    if (VALORNOTA == VALIQ) continue;
    found = true;
    // Messages are logged under the Empenho file with the union row's record number, not the
    // settlement's row in CdsAux3.
    Log("Empenho",
        reversals ? "REGRA 5182: A soma dos documentos fiscais do Estorno da Liquidação com o valor " + VALORNOTA +
                        "\r é diferente do Estorno da liquidação com o valor " + VALIQ + "."
                  : "REGRA 5181: A soma dos documentos fiscais da Liquidação com o valor " + VALORNOTA +
                        "\r é diferente da liquidação com o valor " + VALIQ + ".",
        " Verifique os documentos fiscais da liquidação do módulo Contas.\rMÓDULO CONTAS - LIQUIDAÇÕES \r (EMPENHO Nº: " +
            CdsAux3.at(row, "NEMPG").asString() + " TIPO: '" + CdsAux3.at(row, "TPEM").asString() + "' " +
            " LIQUIDAÇÃO Nº: " + CdsAux3.at(row, "NUMSUB").asString() + ")",
        static_cast<int>(CdsAux4.recNo()));
  }
  return found;
}

}  // namespace

// Sums the month's commitments on ordinary budget lines and compares the total with the ledger's
// credit minus debit for prefix 6221301, limited to events 2.R.001 and 2.R.002. A single differs
// call logs at most one message.
bool Empenho_MSG(db::Connection& db, const std::string& IDPESSOA, const std::string& M, const std::string& A,
                 WaitIndicator* wait) {
  WaitScope waiting(wait, kCheckingTitle, "Empenho.", 1);
  const int64_t id = courtCode(IDPESSOA);
  const int month = monthOf(M);
  const Decimal module = sumOf(
      db,
      "SELECT CAST(COALESCE(SUM(A.VADEM),0) AS NUMERIC(18,2)) AS TOTAL FROM DESPES A INNER JOIN DESDIS C ON "
      "C.FICHA = A.FICHA INNER JOIN TABEMPRESA E ON E.EMPRESA = C.EMPRESA WHERE E.CODAUDESP = ? AND " +
          std::string(kOrdinary) + " AND EXTRACT(MONTH FROM A.DATAE) = ? AND EXTRACT(YEAR FROM A.DATAE) = ?",
      {id, month, std::stoi(A)});
  const Decimal ledger = ledgerBalance(
      db, id, {.prefixes = {"6221301"}, .creditMinusDebit = true, .month = month, .events = {"2.R.001", "2.R.002"}});
  return differs({"Empenho", "REGRA 5174: A soma do valor dos Empenhos com o valor ",
                  "da conta 6.2.2.1.3.01 (CRÉDITO EMPENHADO A LIQUIDAR) \r com o valor ",
                  " 1 - Verifique os valores informados de Débito e Crédito para a conta iniciada com 6.2.2.1.3.01 \r "
                  "do módulo Diário Razão.\r 2 - Verifique os valores Empenhados do Módulo Contas. "},
                 module, ledger);
}

bool Liquidacao_MSG(db::Connection& db, const std::string& IDPESSOA, const std::string& M, const std::string& A,
                    WaitIndicator* wait) {
  const int64_t id = courtCode(IDPESSOA);
  const int month = monthOf(M);
  const db::Params params{id, month, std::stoi(A)};
  // The settled-amount query ends in AND so that each check appends its own budget-line filter.
  // COALESCE(C.RPROC,'N') = 'N' keeps only lines whose RPROC is N or null.
  const std::string settled =
      "SELECT CAST(COALESCE(SUM(A.VADEM),0) AS NUMERIC(18,2)) AS TOTAL FROM VIEWLIQ A INNER JOIN DESPES B ON "
      "B.PKEMP = A.PKEMP INNER JOIN DESDIS C ON C.FICHA = B.FICHA INNER JOIN TABEMPRESA E ON E.EMPRESA = C.EMPRESA "
      "WHERE E.CODAUDESP = ? AND EXTRACT(MONTH FROM A.DATAE) = ? AND EXTRACT(YEAR FROM A.DATAE) = ? AND "
      "COALESCE(C.RPROC,'N') = 'N' AND ";
  bool found = false;
  {
    // This scope ends at the closing brace, before settlementDocuments opens its own WaitScope on
    // the same indicator.
    WaitScope waiting(wait, kCheckingTitle, "Liquidação.", 1);
    // Rule 5179 sets all settlements, ordinary and restos, against prefixes 6221303 and 6313 over
    // the five listed events.
    found = differs({"Empenho", "REGRA 5179: A soma das Liquidações com o valor ",
                     "da conta 6.2.2.1.3.03 (CRÉDITO EMPENHADO LIQUIDADO A PAGAR) \r e conta 6.3.1.3 (RP NÃO "
                     "PROCESSADOS LIQUIDADOS A PAGAR) com o valor ",
                     " 1 - Verifique os valores informados de Débito e Crédito para as contas iniciadas com "
                     "6.2.2.1.3.03 ou 6.3.1.3 \r do módulo Diário Razão.\r 2 - Verifique a movimentação de "
                     "Liquidação para o mês de referência dentro do Módulo Contas. "},
                    sumOf(db, settled + kOrdinaryOrRestos, params),
                    ledgerBalance(db, id,
                                  {.prefixes = {"6221303", "6313"},
                                   .creditMinusDebit = true,
                                   .month = month,
                                   .events = {"3.R.004", "3.R.009", "3.R.018", "3.R.023", "3.R.054"}}));
    // Rule 5180 checks the restos part alone against 6313 on event 3.R.054. The differs call comes
    // before || found, so it runs and logs even when rule 5179 has already failed.
    found = differs({"Empenho", "REGRA 5180: A soma da Liquidações de Restos a Pagar com o valor ",
                     "da conta 6.3.1.3 (RP NÃO PROCESSADOS LIQUIDADOS A PAGAR) \r com o valor ",
                     " 1 - Verifique os valores informados de Débito e Crédito para a conta iniciada com 6.3.1.3 \r "
                     "do módulo Diário Razão.\r 2 - Verifique a movimentação de Liquidação de RAP para o mês de "
                     "referência dentro do Módulo Contas. "},
                    sumOf(db, settled + kRestos, params),
                    ledgerBalance(db, id,
                                  {.prefixes = {"6313"},
                                   .creditMinusDebit = true,
                                   .month = month,
                                   .events = {"3.R.054"}})) ||
            found;
  }
  // settlementDocuments sits left of || for the same reason: the document check always runs.
  return settlementDocuments(db, IDPESSOA, M, A, false, wait) || found;
}

// Reversals are checked only against their documents; no ledger comparison is made for them.
bool EstornoLiquidacao_MSG(db::Connection& db, const std::string& IDPESSOA, const std::string& M,
                           const std::string& A, WaitIndicator* wait) {
  return settlementDocuments(db, IDPESSOA, M, A, true, wait);
}

bool Pagamento_MSG(db::Connection& db, const std::string& IDPESSOA, const std::string& M, const std::string& A,
                   WaitIndicator* wait) {
  WaitScope waiting(wait, kCheckingTitle, "Pagamento.", 1);
  const int64_t id = courtCode(IDPESSOA);
  const int month = monthOf(M);
  const db::Params params{id, month, std::stoi(A)};
  // The payment shares of settled commitments paid from an account of the
  // register; the cheque and cash lines, left-joined, add no condition.
  const std::string paid =
      "SELECT CAST(COALESCE(SUM(A.VALOR),0) AS NUMERIC(18,2)) AS TOTAL FROM RATEIO_PAGAMENTO A "
      "INNER JOIN DESPES B ON B.PKEMP = A.PKEMP INNER JOIN DESDIS C ON C.FICHA = B.FICHA "
      "INNER JOIN TABEMPRESA E ON E.EMPRESA = C.EMPRESA WHERE E.CODAUDESP = ? AND A.VALOR > 0 AND "
      "EXTRACT(MONTH FROM A.DTLAN) = ? AND EXTRACT(YEAR FROM A.DTLAN) = ? "
      "AND EXISTS (SELECT 1 FROM DESCON D WHERE D.CONTA = A.CONTA) "
      "AND EXISTS (SELECT 1 FROM DESSUB S INNER JOIN VIEWLIQ L ON L.PKEMP = S.PKEMP AND L.NUMSUB = S.NUMLIQ "
      "WHERE S.PKEMP = A.PKEMP AND S.NUMSUB = A.NUMSUB) AND ";
  // Rule 5197 compares payments on ordinary lines with prefix 6221304 over every event of the
  // month, and rule 5198 compares restos payments with 6314 and 6322. Each differs call is
  // evaluated before || found, so both comparisons always run.
  bool found = differs({"Pagamento", "REGRA 5197: A soma dos Pagamentos com o valor ",
                        "da conta 6.2.2.1.3.04 (CRÉDITO EMPENHADO PAGO) \r com o valor ",
                        " 1 - Verifique os valores informados de Débito e Crédito para a conta iniciada com "
                        "6.2.2.1.3.04 \r do módulo Diário Razão.\r 2 - Verifique a movimentação de pagamento para o "
                        "mês de referência dentro do Módulo Contas. "},
                       sumOf(db, paid + kOrdinary, params),
                       ledgerBalance(db, id, {.prefixes = {"6221304"}, .creditMinusDebit = true, .month = month}));
  found = differs({"Pagamento", "REGRA 5198: A soma dos Pagamentos de RAP com o valor ",
                   "das contas 6.3.1.4 (RAP NÃO PROCESSADO PAGO) e 6.3.2.2 (RAP PROCESSADO PAGO) \r com o valor ",
                   " 1 - Verifique os valores informados de Débito e Crédito para as contas iniciadas com 6.3.1.4 e "
                   "6.3.2.2 \r do módulo Diário Razão.\r 2 - Verifique a movimentação de pagamento para o mês de "
                   "referência dentro do Módulo Contas. "},
                  sumOf(db, paid + kRestos, params),
                  ledgerBalance(db, id, {.prefixes = {"6314", "6322"}, .creditMinusDebit = true, .month = month})) ||
          found;
  return found;
}

// Each test logs independently through the lambda. The document is validated as a CPF when TIPODOC
// is 2 and as a CNPJ when it is 3, but only when it is not blank, so a blank document logs just
// the empty message, plus the register message when personFound is false.
bool DetalheEmpenho_MSG(const db::Dataset& cds, bool personFound) {
  constexpr std::string_view A = "DetalheEmpenho";
  const std::string CNPJCREDOR = cds.str("CNPJCREDOR");
  const std::string commitment = "(EMPENHO Nº " + cds.str("NEMPG") + "\r" + "  FICHA Nº " + cds.str("FICHA") + "\r" +
                                 "  CÓD. FORNECEDOR Nº " + cds.str("CODIF") + "\r" + "  DOCUMENTO FORNECEDOR Nº " +
                                 CNPJCREDOR + ")";
  const std::string pessoas = "MÓDULO TCE-PR - CADASTRO DE PESSOAS \r " + commitment;
  const std::string_view TIPODOC = trimBlanks(cds.str("TIPODOC"));
  const bool blank = isBlank(CNPJCREDOR);
  bool logged = false;
  auto log = [&](std::string_view descricao, const std::string& resolver) {
    Log(A, descricao, resolver, linha(cds));
    logged = true;
  };
  if (!personFound) log("O Credor vinculado ao Empenho não existe no Cadastro de Pessoas.", pessoas);
  if (TIPODOC == "2" && !blank && !cpf(CNPJCREDOR)) log("O CPF do Credor do Empenho é Inválido.", pessoas);
  if (TIPODOC == "3" && !blank && !cgc(CNPJCREDOR)) log("O CNPJ do Credor do Empenho é Inválido.", pessoas);
  if (blank)
    log("O CPF/CNPJ do Credor do Empenho não pode ser vazio.",
        "MÓDULO CONTAS - CADASTRO DE FORNECEDORES \r " + commitment);
  return logged;
}

// Looks up the commitment's PODER, ORGAO and UNIDADE in CdsTabAutorizador by exact match. A hit
// returns F with the authoriser's CPF and logs nothing; a miss logs under Arquivo at the row of
// cds and returns T with an empty CPF.
std::pair<std::string, std::string> AutorizadorDespesa_MSG(const db::Dataset& cds, std::string_view Arquivo,
                                                           const db::Dataset& CdsTabAutorizador) {
  const std::string PODER = cds.str("PODER"), ORGAO = cds.str("ORGAO"), UNIDADE = cds.str("UNIDADE");
  const long found = CdsTabAutorizador.find({"PODER", "ORGAO", "UNIDADE"}, {PODER, ORGAO, UNIDADE});
  if (found >= 0) return {"F", CdsTabAutorizador.at(found, "CPF").asString()};
  Log(Arquivo,
      "NÃO EXISTE AUTORIZADOR PARA O PODER, ÓRGÃO E UNIDADE INFORMADOS \rNA FICHA DO EMPENHOINFORME O AUTORIZADOR "
      "PARA O PODER: " + PODER + ", ÓRGÃO: " + ORGAO + " e UNIDADE: " + UNIDADE + "\r" +
          " DENTRO DO CADASTRO DE AUTORIZADOR DE DESPESA POR UNIDADE",
      "MÓDULO CONTAS - FICHA DO EMPENHO\r (EMPENHO Nº " + cds.str("NEMPG") + " E FICHA Nº " + cds.str("FICHA") + ")",
      linha(cds));
  return {"T", ""};
}

}  // namespace quirana::TMSG
