#include "validation/checks_orcamento.hpp"

#include <optional>
#include <stdexcept>
#include <string_view>

#include "config/config.hpp"
#include "common/data_packet.hpp"
#include "database/packet_dataset.hpp"
#include "common/helpers.hpp"
#include "common/text.hpp"
#include "database/lei_ato.hpp"
#include "validation/ledger.hpp"

namespace quirana::TMSG {
namespace {

namespace fs = std::filesystem;

// The dataset's record number, narrowed to int, is the line each record check reports.
int line(const db::Dataset& cds) { return static_cast<int>(cds.recNo()); }

// A money field; null reads as zero.
Decimal money(const db::Value& value) { return value.asDecimal(); }
// Only the sign of the scaled integer matters, so the scale does not change the answer; zero is
// not negative.
bool negative(const Decimal& value) { return value.units < 0; }

// Logs through TMSG::Log and remembers that something was logged.
class Findings {
 public:
  // Only a view of the file name is kept, so the text must outlive the object; the callers pass
  // string literals.
  Findings(std::string_view arquivo, int linha) : arquivo_(arquivo), linha_(linha) {}
  // Each call logs with the same row line and keeps going, so every fault on a row is reported and
  // the check still returns one answer.
  void operator()(std::string_view descricao, std::string_view resolver) {
    Log(arquivo_, descricao, resolver, linha_);
    logged_ = true;
  }
  bool logged() const { return logged_; }

 private:
  std::string_view arquivo_;
  int linha_;
  bool logged_ = false;
};

// The product's annex file, or nothing when the data folder lacks it.
std::optional<db::Dataset> annex(const fs::path& dataFolder, std::string_view name) {
  // The name is matched without regard to case, and the result may not exist yet.
  const fs::path path = findFileNoCase(dataFolder, name);
  std::error_code ec;
  // The error_code overload makes a missing file or folder read as "not a regular file" instead of
  // throwing.
  if (!fs::is_regular_file(path, ec)) return std::nullopt;
  return packetDataset(loadDataPacket(path));
}

// An annex whose first row has a code has been informed.
bool annexInformed(const fs::path& dataFolder, std::string_view name) {
  // Only the first row is looked at: a missing file, an empty file or a first row with an empty
  // COD all count as not informed.
  const std::optional<db::Dataset> rows = annex(dataFolder, name);
  return rows && !rows->empty() && !rows->at(0, "COD").asString().empty();
}

const char* const kCheckingTitle = "Aguarde: Verificando Inconsistências.";

// Every query passed here sums with COALESCE(...,0), so it yields exactly one row with TOTAL, and
// row 0 is always there.
Decimal total(db::Connection& db, const std::string& sql, int64_t IDPESSOA) {
  return money(db.query(sql, {IDPESSOA}).at(0, "TOTAL"));
}

// One comparison of a budget total with the ledger.
struct LedgerRule {
  std::string_view arquivo;
  std::string_view prefix;  // account prefix in the ledger
  // Chooses the sign of the ledger balance; the deduction account compares credits minus debits,
  // the others debits minus credits.
  bool creditMinusDebit;
  std::string_view lead;     // ends with " com o valor "
  std::string_view middle;   // between the two amounts' texts, before the account
  std::string_view account;  // the account's text
  std::string_view verify;   // what to verify in the accounting product
};

// Puts the line break before "do total", while kScheduleMiddle puts it after the parenthesis; the
// message layout depends on which one a rule uses.
constexpr std::string_view kDebitsMiddle = " é diferente \r do total de (Débitos - Créditos) ";
constexpr std::string_view kScheduleMiddle = " é diferente do total de (Débitos - Créditos) \r";
constexpr std::string_view kVerifyRevenue =
    "Verifique os valores da Previsão Inicial de Receita informado nas fichas do Módulo Contas.";
constexpr std::string_view kVerifyRevision =
    "Verifique os valores da Alteração de Previsão de Receita no Módulo Contas.";

// The ledger balance of the entity's accounts beginning with the prefix, in
// the working year or in one of its months.
Decimal ledgerBalance(db::Connection& db, int64_t IDPESSOA, const LedgerRule& rule, std::optional<int> month) {
  // Passes a single prefix; a month of nullopt asks for the balance of the whole working year.
  return TMSG::ledgerBalance(db, IDPESSOA, {.prefixes = {rule.prefix}, .creditMinusDebit = rule.creditMinusDebit,
                                            .month = month});
}

bool compare(db::Connection& db, int64_t IDPESSOA, const LedgerRule& rule, const Decimal& moduleTotal,
             std::optional<int> month) {
  const Decimal ledger = ledgerBalance(db, IDPESSOA, rule, month);
  // Both rounded to cents: equal texts are equal amounts.
  const std::string a = formatMoney(moduleTotal);
  const std::string b = formatMoney(ledger);
  if (a == b) return false;
  // The description reads lead, module amount, middle, account text, ledger amount; the resolver
  // names the ledger prefix and the rule's own hint.
  Log(rule.arquivo,
      std::string(rule.lead) + a + std::string(rule.middle) + std::string(rule.account) + "\r com o valor " + b +
          " contabilizado no módulo Diário.",
      " 1 - Verifique os valores informados de Débito e Crédito para a conta iniciada com " + std::string(rule.prefix) +
          " \r do módulo Diário Razão.\r 2 - " + std::string(rule.verify) + " ",
      1);
  return true;
}


}  // namespace

// ---- record checks ----

bool RiscosFiscaisLDO_MSG(const db::Dataset& cds) {
  // Collects every fault of this row under the row's line.
  Findings log("RiscosFiscaisLDO", line(cds));
  const std::string DESC2 = cds.str("DESC2");
  const std::optional<int64_t> TIPO = parseInteger(cds.str("TIPO"));
  // Accepts 1 to 9 and 99 only. A blank or non-numeric TIPO also fails, so "10" and "" are both
  // reported and "99" passes.
  if (!TIPO || !((*TIPO >= 1 && *TIPO <= 9) || *TIPO == 99))
    log("ERRO 141: O Tipo de Risco Fiscal não foi informado ou não existe na tabela padrão do TCE RiscoFiscal. ",
        "MÓDULO PPA - CADASTRO DE ANEXOS (PREVIDÊNCIA " + DESC2 + ")");
  const Decimal VANO1 = money(cds.field("VANO1"));
  // A null value reads as zero and is not reported.
  if (negative(VANO1))
    log("ERRO 143: O valor estimado do Risco Fiscal apresenta valor negativo ",
        "MÓDULO PPA - CADASTRO DE ANEXOS DA LDO (PREVIDÊNCIA " + DESC2 + " COM VALOR " + formatMoney(VANO1) + ")");
  const Decimal VANO2 = money(cds.field("VANO2"));
  if (negative(VANO2))
    log("ERRO 144: O valor estimado da Previdência apresenta valor negativo ",
        "MÓDULO PPA - CADASTRO DE ANEXOS DA LDO (PREVIDÊNCIA " + DESC2 + " COM VALOR " + formatMoney(VANO2) + ")");
  return log.logged();
}

// The amount comes from the caller, and the row only gives COD for the message; zero passes.
bool RenunciaReceitaLDO_MSG(const db::Dataset& cds, const Decimal& valor) {
  if (!negative(valor)) return false;
  Log("RenunciaReceitaLDO", "ERRO 152: O valor da Renúncia apresenta valor negativo ",
      "MÓDULO PPA - CADASTRO DE ANEXOS DA LDO (RENÚNCIA " + cds.str("COD") + " COM VALOR " + formatMoney(valor) + ")",
      line(cds));
  return true;
}

bool PlanoDespOrcamentaria_MSG(const db::Dataset& cds) {
  const std::string TIPO_CAT = cds.str("TIPO_CAT");
  // The comparison is exact and case-sensitive, so only "A" and "S" as read pass.
  if (TIPO_CAT == "A" || TIPO_CAT == "S") return false;
  Log("PlanoDespOrcamentaria", "ERRO 180: Categoria Econômica com tipo definido diferente de 'A' ou 'S'.",
      "MÓDULO CONTAS - CADASTRO DE PLANO DE DESPESA \r (CATEGORIA TCE Nº " + cds.str("CATECSUB") + ")", line(cds));
  return true;
}

bool PlanoRecOrcamentaria_MSG(const db::Dataset& cds) {
  const std::string TIPO = cds.str("TIPO");
  if (TIPO == "A" || TIPO == "S") return false;
  Log("PlanoRecOrcamentaria", "ERRO 174: Receita com tipo definido diferente de 'A' ou 'S'.",
      "MÓDULO CONTAS - CADASTRO DE PLANO DE RECEITA \r (RECEITA Nº " + cds.str("CODRE") + ")", line(cds));
  return true;
}

bool ConsolidacaoLOA_MSG(const db::Dataset& cds) {
  if (!negative(money(cds.field("TOTAL")))) return false;
  // OPER is trimmed first: "3" or "4" points to the transfer schedule, "2" to the expense fiche,
  // and anything else, blank included, to the revenue fiche.
  const std::string_view OPER = trimBlanks(cds.str("OPER"));
  const std::string_view screen = OPER == "3" || OPER == "4" ? " CRONOGRAMA DE TRANSFERÊNCIA "
                                  : OPER == "2"              ? " MANUTENÇÃO DE FICHA DA DESPESA "
                                                             : " MANUTENÇÃO DE FICHA DA RECEITA ";
  Log("ConsolidacaoLOA", "ERRO 161: Valor da operação não pode ser negativo", "MÓDULO CONTAS - " + std::string(screen),
      line(cds));
  return true;
}

bool PrevisaoAtualizadaReceita_MSG(const db::Dataset& cds) {
  const std::string TIPO_TCE = cds.str("TIPO_TCE");
  const std::optional<int64_t> tipo = parseInteger(TIPO_TCE);
  // Types 1 to 4 pass; a blank or non-numeric TIPO_TCE is reported with its text as read.
  if (tipo && *tipo >= 1 && *tipo <= 4) return false;
  Log("PrevisaoAtualizadaReceita",
      "Erro 197: O código do Tipo de Atualização deve ser 1,2,3 ou 4 da tabela padrão do TCE "
      "TipoAtualizacaoOrcamentaria.",
      "MÓDULO CONTAS - CADASTRO DE ALTERAÇÃO DE PREVISÃO DE RECEITA \r (RECEITA TCE Nº " + cds.str("CODRE") +
          " COM TIPO DE ATUALIZAÇÃO Nº " + TIPO_TCE + ")",
      line(cds));
  return true;
}

bool ProgramacaoFinanceira_MSG(const db::Dataset& cds) {
  // Only a blank FONTE is reported; whether the source exists is not checked here.
  if (!isBlank(cds.str("FONTE"))) return false;
  Log("ProgramacaoFinanceira", "CAMPO FONTE DE RECURSO DO TCE NÃO RELACIONADO AO CÓDIGO DE APLICAÇÃO DO QORN.",
      "MÓDULO TCE-PR - RELACIONAMENTO DE CÓDIGO DE APLICAÇÃO COM A FONTE PADRÃO DO TCE.", line(cds));
  return true;
}

// ---- table checks ----

bool RenunciaReceitaLDO_MSG(const fs::path& dataFolder) {
  constexpr std::string_view A = "RenunciaReceitaLDO";
  const std::optional<db::Dataset> rows = annex(dataFolder, "LDORENUNCIA.XML");
  // With no file, one message stands for every waiver type and the per-type search is skipped.
  if (!rows) {
    Log(A, "Não foi informado as Renúncias de Receitas da LDO.",
        "MÓDULO PPA - DIGIT. ANEXOS DA LDO - ABA RENÚNCIA RECEITA.", 0);
    return true;
  }
  // A waiver type the court requires, with the rule number and name used in its message.
  struct WaiverType {
    long code;
    std::string_view rule;
    std::string_view name;
  };
  // Type 6 has no rule of its own.
  static constexpr WaiverType kTypes[] = {{1, "REGRA 5137: ", "IPTU"},  {2, "REGRA 5138: ", "ITBI"},
                                          {3, "REGRA 5139: ", "ISS"},   {4, "REGRA 5140: ", "CONTRIBUIÇÃO DE MELHORIA"},
                                          {5, "REGRA 5141: ", "TAXAS"}, {7, "REGRA 5142: ", "COSIP"}};
  bool logged = false;
  // Each required type is searched over all rows and logged separately. For example, a file with
  // codes 1, 2 and 3 gives messages for 4, 5 and 7.
  for (const WaiverType& type : kTypes) {
    bool found = false;
    // A COD that does not parse gives an empty optional, which never equals a code.
    for (size_t r = 0; r < rows->size() && !found; ++r) found = parseInteger(rows->at(r, "COD").asString()) == type.code;
    if (found) continue;
    Log(A,
        std::string(type.rule) + "Não foi informado as Renúncias de Receitas da LDO \rTipo = " +
            std::to_string(type.code) + " Descrição \"" + std::string(type.name) + "\"",
        "MÓDULO PPA - DIGIT. ANEXOS DA LDO - ABA RENÚNCIA RECEITA", 0);
    logged = true;
  }
  return logged;
}

bool MetasAnuaisLDO_MSG(const fs::path& dataFolder) {
  // Informed means only that the first row has a code; the metas themselves are not checked.
  if (annexInformed(dataFolder, "LDOMETAS.XML")) return false;
  Log("MetasAnuaisLDO", "REGRA 5136: Não foi informado as Metas Anuais da LDO.",
      "MÓDULO PPA - DIGIT. ANEXOS DA LDO - ABA METAS FISCAIS", 0);
  return true;
}

bool ExpansaoDespesaContinuada_MSG(const fs::path& dataFolder) {
  if (annexInformed(dataFolder, "LDOMARGEM.XML")) return false;
  Log("ExpansaoDespesaContinuada",
      "REGRA 5143: Não foi declarada nenhuma Margem de Expansão das \rDespesas Obrigatórias de Caráter Continuado.",
      "MÓDULO PPA - DIGIT. ANEXOS DA LDO - ABA MARGEM", 0);
  return true;
}

bool FonteReceita_MSG(db::Connection& db) {
  // One row per distinct group-code pair, labelled "grupo-codigo" for the message, with its court
  // source.
  db::Dataset cdsAUXILIAR =
      db.query("SELECT DISTINCT A.vingrupo||'-'||A.VINCODIGO AS \"VINCODIGO\", A.VINCODIGO_TCE2 FROM VINCODIGO A ");
  bool logged = false;
  for (cdsAUXILIAR.first(); !cdsAUXILIAR.eof(); cdsAUXILIAR.next()) {
    const std::string court = cdsAUXILIAR.str("VINCODIGO_TCE2");
    const std::string resolver =
        "MÓDULO RORUV - FONTES \r(CÓDIGO DE APLICAÇÃO Nº " + cdsAUXILIAR.str("VINCODIGO") + ")";
    // With no court source there is nothing to look up, so the row is reported and the lookup is
    // skipped.
    if (court.empty()) {
      Log("FonteReceita",
          "Existe(m) código(s) de aplicação não relacionado com a fonte do TCE.\rO arquivo não pode ser gerado...",
          resolver, line(cdsAUXILIAR));
      logged = true;
      continue;
    }
    // A code that is no number names no court source.
    const std::string_view digits = trimBlanks(court);
    // The lookup runs only for trimmed all-digit text of at most nine digits, which keeps stoll in
    // range. For example, "12" looks up CODIGO 12, while "A1" is reported without a query.
    const bool exists = allDigits(digits) && digits.size() <= 9 &&
                        !db.query("SELECT * FROM PR_ASSOCIAFONTES WHERE CODIGO = ?",
                                  {static_cast<int64_t>(std::stoll(std::string(digits)))})
                             .empty();
    if (!exists) {
      Log("FonteReceita",
          "Existe(m) código(s) de aplicação com informação relacionada que não existe no cadastro de fonte do TCE.",
          resolver, line(cdsAUXILIAR));
      logged = true;
    }
  }
  return logged;
}

// Searches the laws-and-acts dataset for the row with scope 55, table CAD_LEISDIVERSAS and not
// excluded.
std::string ProgramacaoFinanceira_MSG271(const db::Dataset& CdsLeiAto) {
  std::string codigo =
      db::LeiAto(CdsLeiAto, {"ESCOPO_COD", "TB", "EXCLUIDO_SIMAM"}, {"55", "CAD_LEISDIVERSAS", "N"});
  if (codigo.empty())
    Log("ProgramacaoFinanceira", "ERRO 271: Não foi criado a lei diversa de Instrumento de Programação Financeira.",
        "MÓDULO PPA - CADASTRO DE LEIS DIVERSAS - CRIAR A LEI DIVERSA UTILIZANDO O ESCOPO = \"Instrumento de "
        "Programação Financeira\"",
        0);
  return codigo;
}

// ---- the budget's totals against the ledger ----

bool ConsolidacaoLOA_MSG(db::Connection& db, const std::string& IDPESSOA, WaitIndicator* wait) {
  WaitScope waiting(wait, kCheckingTitle, "Consolidação LOA.", 1);
  // The same court code filters the module query and the ledger balance.
  const int64_t id = courtCode(IDPESSOA);
  // Sums the initial revenue forecast over the revenue rows that have a revenue-table entry and
  // belong to the entity's companies.
  const Decimal revenue = total(db,
                                "SELECT CAST(COALESCE(SUM(A.TOTOR),0) AS NUMERIC(18,2)) AS TOTAL FROM RECORC A "
                                "INNER JOIN RECTAB R ON R.CODRE = A.CODRE "
                                "INNER JOIN TABEMPRESA B ON B.EMPRESA = A.EMPRESA WHERE B.CODAUDESP = ?",
                                id);
  // Compares with account 5211, debits minus credits, in month 1.
  const bool logged =
      compare(db, id,
              {"ConsolidacaoLOA", "5211", false,
               "REGRA 5144: A soma informada a Título da Previsão Inicial de Receita Orçamentária \r com o valor ",
               kDebitsMiddle, "da conta 5.2.1.1 (PREVISÃO INICIAL DA RECEITA) ", kVerifyRevenue},
              revenue, 1);
  waiting.advance();
  return logged;
}

bool PrevisaoInicialReceita_MSG(db::Connection& db, const std::string& IDPESSOA, WaitIndicator* wait) {
  WaitScope waiting(wait, kCheckingTitle, "Previsão Inicial de Receita.", 1);
  const int64_t id = courtCode(IDPESSOA);
  const std::string from =
      " AS TOTAL FROM RECDIS A INNER JOIN TABEMPRESA B ON B.EMPRESA = A.EMPRESA WHERE B.CODAUDESP = ? ";
  // Gross revenue is non-extra fiches whose origin does not start with 9; COALESCE makes a null
  // origin count as gross.
  const Decimal gross = total(db,
                              "SELECT CAST(COALESCE(SUM(A.TOTOR),0) AS NUMERIC(18,2))" + from +
                                  "AND A.EXTRA = 'N' AND COALESCE(A.CODRE_ORIGEM,'') NOT LIKE '9%'",
                              id);
  // Deductions are the origins starting with 9, negated by "* -1" so that they compare with the
  // credit balance. For example, fiches summing to -500 give 500.
  const Decimal deductions = total(
      db, "SELECT CAST(COALESCE(SUM(A.TOTOR),0) * -1 AS NUMERIC(18,2))" + from + "AND A.CODRE_ORIGEM LIKE '9%'", id);
  bool logged = compare(db, id,
                        {"PrevisaoInicialReceita", "52111", false,
                         "REGRA 5149: A soma da Previsão Inicial de Receita Bruta \r com o valor ", kDebitsMiddle,
                         "da conta 5.2.1.1.1 (PREVISÃO INICIAL DA RECEITA BRUTA) ", kVerifyRevenue},
                        gross, 1);
  // "|=" runs the deduction comparison even when the gross one already logged.
  logged |= compare(db, id,
                    {"PrevisaoInicialReceita", "52112", true,
                     "REGRA 5150: A soma da Dedução de Previsão Inicial de Receita Bruta \r com o valor ",
                     " é diferente \r do total de (Créditos - Débitos) ",
                     "da conta 5.2.1.1.2 (PREVISÃO INICIAL DA RECEITA - DEDUÇÕES) ", kVerifyRevenue},
                    deductions, 1);
  waiting.advance();
  return logged;
}

bool PrevisaoAtualizadaReceita_MSG(db::Connection& db, const std::string& IDPESSOA, WaitIndicator* wait) {
  WaitScope waiting(wait, kCheckingTitle, "Previsão Atualizada de Receita.", 1);
  const int64_t id = courtCode(IDPESSOA);
  // Revisions dated in the working year (CADCLI.MEXER), skipping zero values; the two rules split
  // the total on whether the revenue code starts with 9.
  const std::string sql =
      "SELECT CAST(COALESCE(SUM(Z.VALOR),0) AS NUMERIC(18,2)) AS TOTAL FROM RECALP Z "
      "INNER JOIN RECDIS A ON A.FICHA = Z.FICHA INNER JOIN TABEMPRESA B ON B.EMPRESA = A.EMPRESA "
      "WHERE B.CODAUDESP = ? AND EXTRACT(YEAR FROM Z.DTLAN) = (SELECT CADCLI.MEXER FROM CADCLI) AND Z.VALOR <> 0 ";
  // A null CODRE falls in this first total, and std::nullopt compares it with the balance of the
  // whole year.
  bool logged = compare(
      db, id,
      {"PrevisaoAtualizadaReceita", "5212101", false,
       "REGRA 5152: O total acumulado da Reestimativa de Receita (Alteração de Previsão de Receita do QORN), \r para "
       "receitas iniciadas diferente de 9, com o valor ",
       kDebitsMiddle, "da conta 5.2.1.2.1.01 (REESTIMATIVA DA RECEITA) ", kVerifyRevision},
      total(db, sql + "AND COALESCE(A.CODRE,'') NOT LIKE '9%'", id), std::nullopt);
  logged |= compare(
      db, id,
      {"PrevisaoAtualizadaReceita", "5212102", false,
       "REGRA 5153: O total acumulado da Correção Inflacionária de Reestimativa de Receita \r (Alteração de Previsão "
       "de Receita do QORN), \r para receitas iniciadas com 9, com o valor ",
       kDebitsMiddle, "da conta 5.2.1.2.1.02 (CORREÇÃO INFLACIONÁRIA DA RECEITA) ", kVerifyRevision},
      total(db, sql + "AND A.CODRE LIKE '9%'", id), std::nullopt);
  waiting.advance();
  return logged;
}

bool PrevisaoInicialDespesa_MSG(db::Connection& db, const std::string& IDPESSOA, WaitIndicator* wait) {
  WaitScope waiting(wait, kCheckingTitle, "Previsão Inicial de Despesa.", 1);
  const int64_t id = courtCode(IDPESSOA);
  // Only non-extra fiches with a nonzero appropriation count, compared with the balance of the
  // whole year.
  const Decimal appropriations = total(db,
                                       "SELECT CAST(COALESCE(SUM(A.DOTAC),0) AS NUMERIC(18,2)) AS TOTAL FROM DESDIS A "
                                       "INNER JOIN TABEMPRESA B ON B.EMPRESA = A.EMPRESA "
                                       "WHERE B.CODAUDESP = ? AND A.EXTRA = 'N' AND A.DOTAC <> 0",
                                       id);
  const bool logged = compare(
      db, id,
      {"PrevisaoInicialDespesa", "5221101", false, "REGRA 5154: A soma da Previsão Inicial de Despesa \r com o valor ",
       kDebitsMiddle, "da conta 5.2.2.1.1.01 (CRÉDITO INICIAL - ORIGINÁRIO DO ORÇAMENTO) ",
       "Verifique os valores da Previsão Inicial de Despesa informado nas fichas do Módulo Contas."},
      appropriations, std::nullopt);
  waiting.advance();
  return logged;
}

bool ProgramacaoFinanceira_MSG(db::Connection& db, const std::string& IDPESSOA, const std::string& M,
                               WaitIndicator* wait) {
  WaitScope waiting(wait, kCheckingTitle, "Programação Financeira.", 1);
  const int64_t id = courtCode(IDPESSOA);
  // The month number read from M selects the ledger month for both comparisons below.
  const int month = monthOf(M);
  // Builds a SELECT whose TOTAL adds the twelve monthly columns, each null read as 0. For example,
  // twelve("P") sums COALESCE(P.VJANEIRO,0) + ... + COALESCE(P.VDEZEMBRO,0).
  const auto twelve = [](std::string_view alias) {
    std::string sum;
    for (const char* column : {"VJANEIRO", "VFEVEREIRO", "VMARCO", "VABRIL", "VMAIO", "VJUNHO", "VJULHO", "VAGOSTO",
                               "VSETEMBRO", "VOUTUBRO", "VNOVEMBRO", "VDEZEMBRO"})
      sum += (sum.empty() ? "COALESCE(" : " + COALESCE(") + std::string(alias) + "." + column + ",0)";
    return "SELECT CAST(COALESCE(SUM(" + sum + "),0) AS NUMERIC(18,2)) AS TOTAL ";
  };
  // The collection schedule of each revenue row is joined to the fiches through CODRE, so a
  // revenue with several fiches of the entity is added once per fiche.
  const Decimal collection = total(db,
                                   twelve("P") +
                                       "FROM PREREC P INNER JOIN RECDIS A ON A.CODRE = P.CODRE "
                                       "INNER JOIN TABEMPRESA B ON B.EMPRESA = A.EMPRESA WHERE B.CODAUDESP = ?",
                                   id);
  const Decimal disbursement = total(
      db, twelve("C") + "FROM CRODES C INNER JOIN TABEMPRESA B ON B.EMPRESA = C.EMPRESA WHERE B.CODAUDESP = ?", id);
  // The year's twelve-month totals are compared with the ledger balance of the chosen month.
  bool logged = compare(
      db, id,
      {"ProgramacaoFinanceira", "7221101", false,
       "REGRA 5163: O total acumulado do Cronograma de Previsão de Arregadação do Módulo Orçamento \r com o valor ",
       kScheduleMiddle, " da conta 7.2.2.1.1.01 (COTAS DECORRENTE DO ORÇAMENTO - INICIAL) ",
       "Verifique os valores apresentados no formulário de Previsão de Arrecadação no Módulo Orçamento."},
      collection, month);
  logged |= compare(
      db, id,
      {"ProgramacaoFinanceira", "7231101", false,
       "REGRA 5166: O total acumulado do Cronograma de Desembolso do Módulo Orçamento \r com o valor ", kScheduleMiddle,
       " da conta 7.2.3.1.1.01 (CRONOGRAMA DE DESEMBOLSO PREVISÃO INICIAL DA FIXAÇÃO DA DESPESA) ",
       "Verifique os valores apresentados no formulário de Cronograma de Desembolso do Módulo Orçamento."},
      disbursement, month);
  waiting.advance();
  return logged;
}

}  // namespace quirana::TMSG
