// The Tesouraria module: the entity's bank accounts and their closing, the
// opening balances of banks and cash, the daily cash and bank movements and
// their reversals, the suppliers' bank accounts, the treasurer of each
// account, the monthly account movements and statement balances, the
// compensations, the bank reconciliation and the regularisation of the bank
// movements.
#include <fmt/format.h>

#include <map>
#include <string>

#include "common/date.hpp"
#include "common/field_formatter.hpp"
#include "common/text.hpp"
#include "common/wait_indicator.hpp"
#include "database/account_lookup.hpp"
#include "generator/ledger_preparation.hpp"
#include "generator/monthly_run.hpp"
#include "records/code_parts.hpp"
#include "records/movement_tables.hpp"
#include "records/writers.hpp"
#include "validation/checks_tesouraria.hpp"

namespace quirana::records {
namespace {

using generator::emptyField;
using generator::FieldValue;
using generator::MonthlyRun;

// Subquery giving the financial year stored in CADCLI, spliced in so the database supplies the
// year; several queries below mix it with s.Mexer, the run's year text.
constexpr const char* kYear = "(SELECT CADCLI.MEXER FROM CADCLI)";

// The account was not closed before 1 January of the financial year.
std::string openAtYearStart(const std::string& alias) {
  // SQL's || joins '01.01.' with the CADCLI year, so a year Y becomes the text '01.01.Y' compared
  // with DATA_ENCERRA; a null closing date counts as open.
  return "(" + alias + ".DATA_ENCERRA IS NULL OR " + alias + ".DATA_ENCERRA >= '01.01.'||" + kYear + ")";
}

// Unlike inPeriod, this ignores a daily period, so the files that use it always select one whole
// month of the run's year.
std::string inMonth(const generator::RunState& s, const std::string& column) {
  return "EXTRACT(MONTH FROM " + column + ") = " + s.Mes + " AND EXTRACT(YEAR FROM " + column + ") = " + s.Mexer;
}

// The court's identifier of an account (IDCONTA), looked up once per account
// and file: accounts are few, movements many.
class AccountIds {
 public:
  // Keeps a reference to the run, so it must not outlive it; each writer below builds its own, so
  // a cache lasts for one file.
  explicit AccountIds(MonthlyRun& run) : run_(run) {}
  // Returns the stored id when the account text was seen before; otherwise it asks
  // Retorna_ContaCMovimento with the connection, the entity's IDPESSOA and the account. Keys are
  // the raw strings, so texts differing only in blanks are looked up separately.
  std::string operator()(const std::string& conta) {
    const auto it = ids_.find(conta);
    if (it != ids_.end()) return it->second;
    // The assignment stores and returns in one step; whatever comes back, an empty text included,
    // is cached and not asked again.
    return ids_[conta] = Retorna_ContaCMovimento(run_.dm().Conexao(), run_.state().IDPESSOA, conta);
  }

 private:
  MonthlyRun& run_;
  // Grows by one entry per distinct account text in a file.
  std::map<std::string, std::string> ids_;
};

// A value written only when it is neither blank nor "0".
FieldValue unlessZero(const std::string& value, const FieldValue& written) {
  // After trimBlanks, only an empty text or exactly "0" gives emptyField; "00" or "0.00" pass
  // through and are written. The tested value and the written one may differ, which lets a caller
  // write a year only when an account is present.
  const std::string_view v = trimBlanks(value);
  return v.empty() || v == "0" ? emptyField : written;
}

// A movement's amount; a side left null is zero.
std::string amount(const db::Dataset& q, const char* column) {
  // Tests the field for null rather than its text, so a credit-only movement gets DEBIT "0".
  return q.field(column).isNull() ? "0" : q.str(column);
}

// Only blankness decides; unlike unlessZero, a "0" is written.
FieldValue unlessBlank(const std::string& value, const FieldValue& written) {
  return isBlank(value) ? emptyField : written;
}

// The month's last day of the month chosen in the window.
Date monthEnd(const generator::RunState& s) {
  // Takes the month from CbMes, not Mes; std::stoi throws on text that holds no leading digits, so
  // both texts must start with a number. The day comes from daysInMonth for that year and month.
  const int year = std::stoi(s.Mexer);
  const int month = std::stoi(s.CbMes);
  return {year, month, daysInMonth(year, month)};
}

// Balances of the bank accounts up to the month, for checking by hand on the
// "SQL" tab; never run.
void logBalanceQuery(MonthlyRun& run) {
  // Goes only to the SQL memo under its heading; nothing reads a result. It sums movements up to
  // and including month Mes of year Mexer per account and ledger code, and TIPO is 'C' when
  // credits exceed debits, 'X' when equal, else 'D'.
  const auto& s = run.state();
  run.SQL_MEMO("SELECT A.CONTA, A.BALCO_TCE, SUM(A.DEBIT) AS DEBIT, SUM(A.CREDI) AS CREDI, "
               "SUM(A.CREDI) - SUM(A.DEBIT) AS DIF, CASE WHEN SUM(A.CREDI) - SUM(A.DEBIT) > 0 THEN 'C' "
               "WHEN SUM(A.CREDI) - SUM(A.DEBIT) = 0 THEN 'X' ELSE 'D' END AS TIPO "
               "FROM pr_movimentodiariobanco A WHERE A.mes <= " + s.Mes + " AND A.ano = " + s.Mexer +
                   " AND A.idpessoa = " + s.IDPESSOA + " GROUP BY A.CONTA, A.BALCO_TCE",
               "***** SALDO ANTERIOR DE CONTA CORRENTE ***** ");
}

// ---- ContaBancaria ----

const RecordLayout kContaBancaria{"ContaBancaria",
                                  {{"IDPESSOA", "S", 7},
                                   {"IDCONTA", "S", 10},
                                   {"BANCO", "N", 3},
                                   {"AGENCIA", "S", 7},
                                   {"CONTAC", "S", 14},
                                   {"FONTE", "S", 5},
                                   {"IBGE", "N", 5},
                                   {"UF", "S", 2},
                                   {"NOME", "S", 80},
                                   {"TIPO"},
                                   {"DTABERTURA", "DTRACO", 10}}};

void ContaBancaria(MonthlyRun& run) {
  // A false Cria_Arquivo skips the whole file; every writer below tests it before querying.
  if (!run.Cria_Arquivo("ContaBancaria")) return;
  const auto& s = run.state();
  // The account check runs once on the connection before any row is read, not per row.
  run.check(TMSG::ContaBancaria_MSG(run.dm().Conexao()));
  // An opening package (Abertura) sends accounts whose DTLAN is before the run year; a monthly one
  // sends those from month Mes onward within year Mexer.
  const std::string period = s.Abertura ? " AND EXTRACT(YEAR FROM A.DTLAN) < " + s.Mexer
                                        : " AND EXTRACT(MONTH FROM A.DTLAN) >= " + s.Mes +
                                              " AND EXTRACT(YEAR FROM A.DTLAN) = " + s.Mexer;
  // Accounts not yet marked sent, or marked by this same package, come back, so rerunning a
  // package repeats its accounts while later packages skip them. AGENCIA drops '-' and keeps four
  // characters, IBGE takes characters 3 to 7 of the city code, and UF falls back to the state of
  // the first CADCLI row. Ledger codes under '3111' or '3114' and accounts closed before the year
  // are left out.
  run.query("SELECT DISTINCT A.CONTA, A.BANCO, SUBSTRING(REPLACE(A.AGENCIA,'-','') FROM 1 FOR 4) AS AGENCIA, "
            "A.CONTAC, A.VINCODIGO AS FONTE, '99' AS TIPO, COALESCE(C.UF, (SELECT FIRST 1 CADCLI.EST FROM CADCLI)) AS UF, "
            "SUBSTRING(CAST(C.CODCIDADE AS VARCHAR(12)) FROM 3 FOR 5) AS IBGE, CAST(A.DTLAN AS DATE) AS DTABERTURA, "
            "A.NOME_COMPLETO AS NOME FROM DESCON A LEFT JOIN TABEMPRESA B ON B.EMPRESA = A.EMPRESA "
            "LEFT JOIN AGENCIA C ON C.AGENCIA = A.AGENCIA "
            "WHERE (A.BALCO NOT LIKE '3111%' AND A.BALCO NOT LIKE '3114%') AND B.CODAUDESP = '" + s.IDPESSOA + "'" +
                period + " AND (COALESCE(A.ENVIADO_TCE,'N') <> 'S' OR A.ENVIADO_TCE_PACOTE = ?) AND " +
                openAtYearStart("A") + " ORDER BY 1",
            {db::Value(s.PACOTE)});
  AccountIds idconta(run);
  run.eachRow([&](db::Dataset& q) {
    // NOME is cut to the layout's 80 characters before writing.
    run.line(kContaBancaria, {s.IDPESSOA, idconta(q.str("CONTA")), q.str("BANCO"), q.str("AGENCIA"), q.str("CONTAC"),
                              q.str("FONTE"), q.str("IBGE"), q.str("UF"), std::string(leftChars(q.str("NOME"), 80)),
                              q.str("TIPO"), q.str("DTABERTURA")});
    // Each written row stamps its DESCON account with this package and the run's start time, which
    // the query's PACOTE test reads on a rerun.
    run.markSent("UPDATE DESCON Z SET Z.ENVIADO_TCE = 'S', Z.ENVIADO_TCE_PACOTE = ?, Z.ENVIADO_TCE_EM = ? "
                 "WHERE Z.CONTA = ?",
                 {db::Value(s.PACOTE), db::Value(s.inicio), q.field("CONTA")});
  });
}

// ---- SaldoAnteriorContaBancaria, SaldoAnteriorCaixa ----

const std::string kBalance =
    "ABS(CAST(COALESCE(SUM(A.DEBIT),0) AS NUMERIC(14,2)) - CAST(COALESCE(SUM(A.CREDI),0) AS NUMERIC(14,2))) AS SALDO";

const RecordLayout kSaldoAnteriorContaBancaria{
    "SaldoAnteriorContaBancaria",
    joined<LayoutField>({{{"IDPESSOA", "S", 7}, {"IDCONTA", "S", 10}},
                         accountFields(),
                         {{"Mexer", "N", 4}, {"Mexer", "N", 4}, {"NATUR"}, {"SALDO", "V", 16}}})};

void SaldoAnteriorContaBancaria(MonthlyRun& run) {
  // Outside an opening package Cria_Arquivo is never called, so this file is not created.
  if (!run.state().Abertura) return;
  if (!run.Cria_Arquivo("SaldoAnteriorContaBancaria")) return;
  const auto& s = run.state();
  // One balance per account and plan code: ABS of debits minus credits, so the sign is dropped and
  // NATUR, the plan's D_C, carries the side. Movements come from the CADCLI year with ie 0 or 1,
  // accounts must have DTLAN before Mexer, and ledger codes must be under '1111' except '1111101',
  // which SaldoAnteriorCaixa takes; only plan rows marked 'F' count.
  run.query("SELECT A.CONTA, C.D_C AS NATUR, " + accountPartsSql("A.BALCO") + ", " + kBalance +
            " FROM condia_tce a INNER JOIN tabempresa b ON b.empresa = a.ug INNER JOIN conpla_tce C ON C.balco = A.balco "
            "INNER JOIN DESCON D ON D.CONTA = A.CONTA WHERE b.codaudesp = " + s.IDPESSOA +
            " AND EXTRACT(YEAR FROM a.datae) = " + kYear + " AND EXTRACT(YEAR FROM D.DTLAN) < " + s.Mexer +
            " AND A.ie IN (0,1) AND (A.balco LIKE '1111%' AND A.BALCO NOT LIKE '1111101%') AND " +
            openAtYearStart("D") + " AND C.identificador_sup_finan = 'F' GROUP BY 1,2,3,4,5,6,7,8,9,10,11,12,13,14");
  AccountIds idconta(run);
  run.eachRow([&](db::Dataset& q) {
    // Both year fields get the run's Mexer; IDCONTA comes from the per-file cache.
    run.line(kSaldoAnteriorContaBancaria, joined<FieldValue>({{s.IDPESSOA, idconta(q.str("CONTA"))},
                                                              accountParts(q),
                                                              {s.Mexer, s.Mexer, q.str("NATUR"), q.str("SALDO")}}));
  });
}

const RecordLayout kSaldoAnteriorCaixa{
    "SaldoAnteriorCaixa",
    joined<LayoutField>({{{"IDPESSOA", "S", 7}},
                         accountFields(),
                         {{"Mexer", "N", 4}, {"Mexer", "N", 4}, {"FONTE", "S", 5}, {"NATUR"}, {"SALDO", "V", 16}}})};

void SaldoAnteriorCaixa(MonthlyRun& run) {
  if (!run.state().Abertura) return;
  if (!run.Cria_Arquivo("SaldoAnteriorCaixa")) return;
  const auto& s = run.state();
  // Cash balances per source (VINCODIGO) and plan code, only for ledger codes under '1111101',
  // with the same unsigned balance and NATUR as the bank file. The inner join to VINCODIGO drops
  // movements whose group and source have no row there. The layout has no IDCONTA, so no account
  // lookup is made.
  run.query("SELECT C.D_C AS NATUR, A.VINCODIGO AS FONTE, " + accountPartsSql("A.BALCO") + ", " + kBalance +
            " FROM condia_tce a INNER JOIN tabempresa b ON b.empresa = a.ug INNER JOIN conpla_tce C ON C.balco = A.balco "
            "INNER JOIN DESCON D ON D.CONTA = A.CONTA "
            "INNER JOIN VINCODIGO VI ON VI.VINGRUPO = A.VINGRUPO AND VI.VINCODIGO = A.VINCODIGO "
            "LEFT JOIN pr_associafontes AF ON AF.codigo = VI.vincodigo_tce2 WHERE b.codaudesp = " + s.IDPESSOA +
            " AND EXTRACT(YEAR FROM a.datae) = " + kYear + " AND A.ie IN (0,1) AND A.BALCO LIKE '1111101%' AND " +
            openAtYearStart("D") + " GROUP BY 1,2,3,4,5,6,7,8,9,10,11,12,13,14");
  run.eachRow([&](db::Dataset& q) {
    run.line(kSaldoAnteriorCaixa, joined<FieldValue>({{s.IDPESSOA},
                                                      accountParts(q),
                                                      {s.Mexer, s.Mexer, q.str("FONTE"), q.str("NATUR"), q.str("SALDO")}}));
  });
}

// ---- MovimentoDiarioCaixa, MovimentoDiarioContaBancaria ----

const RecordLayout kMovimentoDiarioCaixa{"MovimentoDiarioCaixa",
                                         joined<LayoutField>({{{"IDPESSOA", "S", 7}, {"CODIGO", "N", 9}, {"ANO", "N", 4}},
                                                              accountFields("S", "BALCO_TCE"),
                                                              {{"ANOAPLIC", "N", 4},
                                                               {"VINCODIGO", "S", 5},
                                                               {"DTLAN", "DTRACO", 10},
                                                               {"TIPOOPER", "N", 2},
                                                               {"TIPODOCFINAN", "N", 2},
                                                               {"NUMDOC", "S", 20},
                                                               {"DTDOC", "DTRACO", 10},
                                                               {"IDPESSOA_CONTRA", "S", 7},
                                                               {"CREDI", "V", 16},
                                                               {"DEBIT", "V", 16}},
                                                              accountFields("S", "BALCO_TCE_CONTRA"),
                                                              {{"ano da conta contrapartida", "N", 4},
                                                               {"CONTACREDOR", "S", 9}}})};

void MovimentoDiarioCaixa(MonthlyRun& run) {
  if (!run.Cria_Arquivo("MovimentoDiarioCaixa")) return;
  const auto& s = run.state();
  run.query(monthRows(s, "PR_MOVIMENTODIARIOCAIXA"));
  run.eachRow([&](db::Dataset& q) {
    // A movement without counterpart account leaves its levels empty too.
    const std::string contra = unlessZero(q.str("BALCO_TCE_CONTRA"), q.str("BALCO_TCE_CONTRA")).value_or("");
    // TIPOOPER is trimmed before writing; IDPESSOA_CONTRA and CONTACREDOR go empty when blank or
    // "0". The counterpart year is the run's Mexer, written only when contra is set: contra ""
    // gives an empty year field.
    run.line(kMovimentoDiarioCaixa,
             joined<FieldValue>({{s.IDPESSOA, q.str("CODIGO"), q.str("ANO")},
                                 accountParts(q.str("BALCO_TCE")),
                                 {q.str("ANOAPLIC"), q.str("VINCODIGO"), q.str("DTLAN"),
                                  std::string(trimBlanks(q.str("TIPOOPER"))), q.str("TIPODOCFINAN"), q.str("NUMDOC"),
                                  q.str("DTDOC"), unlessZero(q.str("IDPESSOA_CONTRA"), q.str("IDPESSOA_CONTRA")),
                                  amount(q, "CREDI"), amount(q, "DEBIT")},
                                 accountParts(contra),
                                 {unlessZero(contra, s.Mexer),
                                  unlessZero(q.str("CONTACREDOR"), q.str("CONTACREDOR"))}}));
  });
}

const RecordLayout kMovimentoDiarioContaBancaria{
    "MovimentoDiarioContaBancaria",
    joined<LayoutField>({{{"IDPESSOA", "S", 7}, {"CODIGO", "N", 10}, {"Mexer", "N", 4}, {"IDCONTA", "S", 10}},
                         accountFields(),
                         {{"Mexer", "N", 4},
                          {"DTLAN", "DTRACO", 10},
                          {"TIPOOPER", "N", 2},
                          {"CREDI", "V", 16},
                          {"DEBIT", "V", 16}}})};

void MovimentoDiarioContaBancaria(MonthlyRun& run) {
  if (!run.Cria_Arquivo("MovimentoDiarioContaBancaria")) return;
  const auto& s = run.state();
  run.query(monthRows(s, "PR_MOVIMENTODIARIOBANCO"));
  AccountIds idconta(run);
  run.eachRow([&](db::Dataset& q) {
    // Both year fields come from the run's Mexer, not from the movement, and null amounts are
    // written as "0".
    run.line(kMovimentoDiarioContaBancaria,
             joined<FieldValue>({{s.IDPESSOA, q.str("CODIGO"), s.Mexer, idconta(q.str("CONTA"))},
                                 accountParts(q.str("BALCO_TCE")),
                                 {s.Mexer, q.str("DTLAN"), std::string(trimBlanks(q.str("TIPOOPER"))), amount(q, "CREDI"),
                                  amount(q, "DEBIT")}}));
  });
  // The balance query is logged only when the run was not cancelled.
  if (!run.cancelled()) logBalanceQuery(run);
}

// ---- ContaBancariaCredor ----

const RecordLayout kContaBancariaCredor{"ContaBancariaCredor",
                                        {{"IDPESSOA", "S", 7},
                                         {"IDCONTA"},
                                         {"BANCO", "N", 3},
                                         {"AGENCIA"},
                                         {"CONTA"},
                                         {"TIPODOC"},
                                         {"CNPJCREDOR"},
                                         {"IBGE"},
                                         {"UF", "S", 2}}};

void ContaBancariaCredor(MonthlyRun& run) {
  if (!run.Cria_Arquivo("ContaBancariaCredor")) return;
  const auto& s = run.state();
  // Called with the connection and the wait indicator before the query, which takes SEQ_ORDCRO as
  // IDCONTA and orders by it.
  generator::PREENCHE_SEQCONTACREDOR(run.dm().Conexao(), run.waitIndicator());
  // Unlike ContaBancaria there is no entity filter: every supplier account not yet sent, or sent
  // in this package, is read. AGE keeps the raw agency for the UPDATE key while AGENCIA drops '-'
  // and keeps four characters. TIPODOC repeats supplierDocumentType's mapping inline: CODTIP 1
  // gives 3, 2 gives 2, anything else null.
  run.query("SELECT A.SEQ_ORDCRO AS IDCONTA, A.CONTA, A.UF, B.CODIF, A.AGENCIA AS AGE, A.BANCO, "
            "SUBSTRING(REPLACE(A.AGENCIA,'-','') FROM 1 FOR 4) AS AGENCIA, "
            "REPLACE(REPLACE(REPLACE(B.insmf,'.',''),'-',''),'/','') AS CNPJCREDOR, "
            "SUBSTRING(CAST(A.codcidade AS VARCHAR(12)) FROM 3 FOR 5) AS IBGE, "
            "CASE WHEN B.codtip = 1 THEN 3 WHEN B.CODTIP = 2 THEN 2 END AS TIPODOC "
            "FROM DESFOR_BANCO A INNER JOIN desfor B ON B.codif = A.codif "
            "WHERE (COALESCE(A.ENVIADO_TCE,'N') <> 'S' OR A.ENVIADO_TCE_PACOTE = ?) ORDER BY 1",
            {db::Value(s.PACOTE)});
  run.eachRow([&](db::Dataset& q) {
    // Unlike ContaBancaria, the check runs per row, before that row's line is written.
    run.check(TMSG::ContaBancariaCredor_MSG(q));
    run.line(kContaBancariaCredor, {s.IDPESSOA, q.str("IDCONTA"), q.str("BANCO"), q.str("AGENCIA"), q.str("CONTA"),
                                    q.str("TIPODOC"), q.str("CNPJCREDOR"), q.str("IBGE"), q.str("UF")});
    // The row is marked by its full key, supplier, bank, raw agency and account, so only that one
    // bank account of the supplier is stamped.
    run.markSent("UPDATE DESFOR_BANCO Z SET Z.ENVIADO_TCE = 'S', Z.ENVIADO_TCE_PACOTE = ?, Z.ENVIADO_TCE_EM = ? "
                 "WHERE Z.CODIF = ? AND Z.BANCO = ? AND Z.AGENCIA = ? AND Z.CONTA = ?",
                 {db::Value(s.PACOTE), db::Value(s.inicio), q.field("CODIF"), q.field("BANCO"), q.field("AGE"),
                  q.field("CONTA")});
  });
}

// ---- DesativacaoContaBancaria, ReversaoDesativacaoContaBancaria ----

const RecordLayout kDesativacaoContaBancaria{
    "DesativacaoContaBancaria", {{"IDPESSOA", "S", 7}, {"IDCONTA", "S", 10}, {"DATA_ENCERRA", "DTRACO", 10}}};

void DesativacaoContaBancaria(MonthlyRun& run) {
  if (!run.Cria_Arquivo("DesativacaoContaBancaria")) return;
  const auto& s = run.state();
  // IDCONTA here is the account text with dots and hyphens removed, not the cached court id the
  // other files look up; rows are accounts whose closing date falls in the run's month and year.
  run.query("SELECT REPLACE(REPLACE(A.CONTA,'.',''),'-','') AS IDCONTA, A.DATA_ENCERRA FROM DESCON A "
            "LEFT JOIN TABEMPRESA B ON B.EMPRESA = A.EMPRESA LEFT JOIN AGENCIA C ON C.AGENCIA = A.AGENCIA "
            "WHERE (A.BALCO NOT LIKE '3111%' AND A.BALCO NOT LIKE '3114%') AND B.CODAUDESP = '" + s.IDPESSOA +
            "' AND " + inMonth(s, "A.DATA_ENCERRA") + " ORDER BY 1");
  run.eachRow([&](db::Dataset& q) {
    run.line(kDesativacaoContaBancaria, {s.IDPESSOA, q.str("IDCONTA"), q.str("DATA_ENCERRA")});
  });
}

// ---- ResponsavelContaBancaria, BaixaResponsavelContaBancaria ----

const RecordLayout kResponsavelContaBancaria{
    "ResponsavelContaBancaria", {{"IDPESSOA", "S", 7}, {"IDCONTA", "S", 10}, {"CPF", "S", 15}, {"DTINI"}}};

// Treasurer's CPF from TABEMPRESA with '.', '-' and '/' removed, shared by both treasurer files;
// it already ends with its alias, so it is spliced as a whole column.
constexpr const char* kTreasurerCpf = "REPLACE(REPLACE(REPLACE(B.cpf_tesou,'.',''),'-',''),'/','') AS CPF";

void ResponsavelContaBancaria(MonthlyRun& run) {
  if (!run.Cria_Arquivo("ResponsavelContaBancaria")) return;
  const auto& s = run.state();
  // An account whose ledger code is under '3114' is reported as the account with the same CONTAC
  // whose code is not; when no such account exists the LEFT JOIN makes CONTA null. DISTINCT folds
  // the duplicates this mapping produces.
  run.query(std::string("SELECT DISTINCT CASE WHEN A.balco LIKE '3114%' THEN C.conta ELSE A.conta END AS CONTA, "
                        "A.EMPRESA, ") + kTreasurerCpf + ", B.inimandato_tesou AS DTINI FROM DESCON A "
            "INNER JOIN TABEMPRESA B ON B.EMPRESA = A.EMPRESA "
            "LEFT JOIN descon C ON C.contac = A.contac AND C.balco NOT LIKE '3114%' "
            "WHERE A.BALCO NOT LIKE '3111%' AND B.codaudesp = '" + s.IDPESSOA + "' AND " + openAtYearStart("A") +
            " ORDER BY 1");
  AccountIds idconta(run);
  run.eachRow([&](db::Dataset& q) {
    run.check(TMSG::ResponsavelContaBancaria_MSG(q));
    // The mandate start column is written as a date by appending "-01-01", so it must give a bare
    // year: a year Y becomes "Y-01-01".
    run.line(kResponsavelContaBancaria, {s.IDPESSOA, idconta(q.str("CONTA")), q.str("CPF"), q.str("DTINI") + "-01-01"});
  });
}

const RecordLayout kBaixaResponsavelContaBancaria{"BaixaResponsavelContaBancaria",
                                                  {{"IDPESSOA", "S", 7},
                                                   {"IDCONTA", "S", 10},
                                                   {"CPF", "S", 15},
                                                   {"DTINI"},
                                                   {"DTFIM"},
                                                   {"TIPOBAIXA", "N", 2},
                                                   {"motivo", "S", 250}}};

void BaixaResponsavelContaBancaria(MonthlyRun& run) {
  if (!run.Cria_Arquivo("BaixaResponsavelContaBancaria")) return;
  const auto& s = run.state();
  // Rows come back only when Mes equals 12, so in any other month the file is created with no
  // lines. IDCONTA is the account text without dots and hyphens, and TIPOBAIXA is always '1'.
  run.query(std::string("SELECT REPLACE(REPLACE(A.CONTA,'.',''),'-','') AS IDCONTA, A.EMPRESA, '1' AS TIPOBAIXA, ") +
            kTreasurerCpf + ", B.inimandato_tesou AS DTINI, B.fimmandato_tesou AS DTFIM FROM DESCON A "
            "INNER JOIN TABEMPRESA B ON B.EMPRESA = A.EMPRESA WHERE A.BALCO NOT LIKE '3111%' AND B.codaudesp = '" +
            s.IDPESSOA + "' AND '12' = " + s.Mes + " AND " + openAtYearStart("A") + " ORDER BY 1");
  run.eachRow([&](db::Dataset& q) {
    run.check(TMSG::ResponsavelContaBancaria_MSG(q));
    // The mandate runs from its start year's first day to its end year's last, built by appending
    // "-01-01" and "-12-31"; motivo is written empty.
    run.line(kBaixaResponsavelContaBancaria, {s.IDPESSOA, q.str("IDCONTA"), q.str("CPF"), q.str("DTINI") + "-01-01",
                                              q.str("DTFIM") + "-12-31", q.str("TIPOBAIXA"), ""});
  });
}

// ---- MovimentoMensalContaBancaria ----

const RecordLayout kMovimentoMensalContaBancaria{
    "MovimentoMensalContaBancaria",
    joined<LayoutField>({{{"IDPESSOA", "S", 7}, {"IDCONTA", "S", 10}},
                         accountFields("S"),
                         {{"Mexer", "N", 4}, {"MES", "N", 2}, {"Mexer", "N", 4}, {"CREDI"}, {"DEBIT"}}})};

// The court takes these totals without sign.
std::string unsignedAmount(const std::string& value) {
  // Ret formats with code "V" and width 16 first, then every '-' in its output is erased, so a
  // negative total comes out as its absolute value; the layout's CREDI and DEBIT carry no type, so
  // this text is written as given.
  std::string text = Ret("V", value, 16);
  std::erase(text, '-');
  return text;
}

void MovimentoMensalContaBancaria(MonthlyRun& run) {
  if (!run.Cria_Arquivo("MovimentoMensalContaBancaria")) return;
  const auto& s = run.state();
  // Shared by both parts of the UNION: it filters through D and B, which in the second part are
  // the account of the reversed movement, while A.DTLAN is the reversal's own date.
  const std::string where = " WHERE B.CODAUDESP = " + s.IDPESSOA + " AND " + inMonth(s, "A.DTLAN") +
                            " AND D.BALCO NOT LIKE '3111%' ";
  // Month totals per account, month and plan code: the month's bank movements plus the month's
  // reversals, the latter counted on the account of the movement they reverse (through
  // ORDCAIREG_ORIG). UNION ALL keeps equal rows from both parts and the outer GROUP BY adds them;
  // null sums become 0.
  run.query("SELECT TB.CONTA, TB.MES, TB.BALCO_TCE, CAST(COALESCE(SUM(TB.DEBIT),0) AS NUMERIC(18,2)) AS DEBIT, "
            "CAST(COALESCE(SUM(TB.CREDI),0) AS NUMERIC(18,2)) AS CREDI FROM ("
            "SELECT A.CONTA, A.MES, D.BALCO_TCE, SUM(A.DEBIT) AS DEBIT, SUM(A.CREDI) AS CREDI "
            "FROM PR_MOVIMENTODIARIOBANCO A LEFT JOIN DESCON D ON D.CONTA = A.CONTA "
            "LEFT JOIN TABEMPRESA B ON B.EMPRESA = D.EMPRESA" + where + "GROUP BY A.CONTA, A.MES, D.BALCO_TCE "
            "UNION ALL SELECT MB.CONTA, A.MES, D.BALCO_TCE, SUM(A.DEBIT), SUM(A.CREDI) "
            "FROM PR_MOVIMENTODIARIOBANCOEST A INNER JOIN pr_movimentodiariobanco MB ON MB.ordcaireg = A.ordcaireg_orig "
            "LEFT JOIN DESCON D ON D.CONTA = MB.CONTA LEFT JOIN TABEMPRESA B ON B.EMPRESA = D.EMPRESA" + where +
            "GROUP BY MB.CONTA, A.MES, D.BALCO_TCE) TB GROUP BY 1,2,3 ORDER BY 1,2,3");
  AccountIds idconta(run);
  run.eachRow([&](db::Dataset& q) {
    // Totals pass through unsignedAmount; both year fields get Mexer.
    run.line(kMovimentoMensalContaBancaria,
             joined<FieldValue>({{s.IDPESSOA, idconta(q.str("CONTA"))},
                                 accountParts(q.str("BALCO_TCE")),
                                 {s.Mexer, q.str("MES"), s.Mexer, unsignedAmount(q.str("CREDI")),
                                  unsignedAmount(q.str("DEBIT"))}}));
  });
  // Logged only when the run was not cancelled, as in MovimentoDiarioContaBancaria.
  if (!run.cancelled()) logBalanceQuery(run);
}

// ---- EstornoMovimentoDiarioContaBancaria, EstornoMovimentoDiarioCaixa ----

const std::vector<LayoutField> kReversalFields = {{"IDPESSOA", "S", 7}, {"CODIGO", "S", 15}, {"ANO", "N", 4},
                                                  {"CODORIG", "S", 10}, {"ANOORIG", "N", 4}, {"DTLAN", "DTRACO", 10},
                                                  {"CREDI", "V", 16},  {"DEBIT", "V", 16}, {"MOTIVO", "S", 250}};

const RecordLayout kEstornoMovimentoDiarioContaBancaria{"EstornoMovimentoDiarioContaBancaria", kReversalFields};
const RecordLayout kEstornoMovimentoDiarioCaixa{"EstornoMovimentoDiarioCaixa", kReversalFields};

// Both reversal files share the field list and differ only in file name and source table;
// monthRows supplies the month's rows of that table.
void reversals(MonthlyRun& run, const RecordLayout& layout, const std::string& table) {
  // The file name is taken from the layout, so the layout and the created file always match.
  if (!run.Cria_Arquivo(layout.file)) return;
  const auto& s = run.state();
  run.query(monthRows(s, table));
  run.eachRow([&](db::Dataset& q) {
    run.line(layout, {s.IDPESSOA, q.str("CODIGO"), q.str("ANO"), q.str("CODORIG"), q.str("ANOORIG"), q.str("DTLAN"),
                      amount(q, "CREDI"), amount(q, "DEBIT"), q.str("MOTIVO")});
  });
}

void EstornoMovimentoDiarioContaBancaria(MonthlyRun& run) {
  reversals(run, kEstornoMovimentoDiarioContaBancaria, "PR_MOVIMENTODIARIOBANCOEST");
}

void EstornoMovimentoDiarioCaixa(MonthlyRun& run) {
  reversals(run, kEstornoMovimentoDiarioCaixa, "PR_MOVIMENTODIARIOCAIXAEST");
}

// ---- SaldoMensalExtratoBancario ----

const RecordLayout kSaldoMensalExtratoBancario{"SaldoMensalExtratoBancario",
                                               {{"IDPESSOA", "S", 7},
                                                {"IDCONTA", "S", 10},
                                                {"TIPOSALDO", "N", 2},
                                                {"MES", "N", 2},
                                                {"Mexer", "N", 4},
                                                {"TIPONAT", "S", 1},
                                                {"SALDO", "V", 16}}};

void SaldoMensalExtratoBancario(MonthlyRun& run) {
  if (!run.Cria_Arquivo("SaldoMensalExtratoBancario")) return;
  const auto& s = run.state();
  // concilia is called with the month's last day; only rows of grupo 5 are summed, per account and
  // TIPOSALDO. TIPOSALDO is '2' for ledger codes under '3114', '1' otherwise; a positive sum is
  // 'D', negative 'C', zero 'X', and SALDO is its absolute value.
  run.query("SELECT Z.conta, CASE WHEN A.balco LIKE '3114%' THEN '2' ELSE '1' END AS TIPOSALDO, "
            "CASE WHEN SUM(Z.saldobanco) > 0 THEN 'D' WHEN SUM(Z.saldobanco) < 0 THEN 'C' ELSE 'X' END AS TIPONAT, "
            "CAST(ABS(SUM(Z.saldobanco)) AS NUMERIC(18,2)) AS SALDO FROM concilia(?) Z "
            "INNER JOIN DESCON A ON A.conta = Z.conta INNER JOIN tabempresa B ON B.empresa = A.empresa "
            "WHERE Z.grupo = 5 AND A.BALCO NOT LIKE '3111%' AND B.codaudesp = " + s.IDPESSOA + " AND " +
                openAtYearStart("A") + " GROUP BY 1,2 ORDER BY 1,2",
            {db::Value(monthEnd(s))});
  AccountIds idconta(run);
  run.eachRow([&](db::Dataset& q) {
    // MES comes from CbMes, the same month monthEnd used for concilia.
    run.line(kSaldoMensalExtratoBancario, {s.IDPESSOA, idconta(q.str("CONTA")), q.str("TIPOSALDO"), s.CbMes, s.Mexer,
                                           q.str("TIPONAT"), q.str("SALDO")});
  });
}

// ---- CompensacaoMovimento ----

const RecordLayout kCompensacaoMovimento{"CompensacaoMovimento",
                                         {{"IDPESSOA", "S", 7},
                                          {"SEQ_CAIXABANCO", "S", 15},
                                          {"Mexer"},
                                          {"SEQ", "S", 4},
                                          {"DTCONCILIA", "DTRACO", 10},
                                          {"VALOR", "V", 16}}};

void CompensacaoMovimento(MonthlyRun& run) {
  if (!run.Cria_Arquivo("CompensacaoMovimento")) return;
  const auto& s = run.state();
  // from, payment and where are shared by the four UNION ALL parts, which differ in how the bank
  // movement MB is reached and in their DESCON and '2188' tests.
  const std::string from =
      " FROM ordcai A INNER JOIN descon B ON B.conta = A.conta INNER JOIN tabempresa C ON C.empresa = B.empresa ";
  // Joins from the cheque down to the expense record G only to read G.balco_tce; being LEFT joins
  // they keep lines without a cheque, whose code COALESCE turns into 'X'.
  const std::string payment =
      " LEFT JOIN cheqord D ON D.cheqord = A.cheqord LEFT JOIN subord E ON E.ordpg = D.ordpg "
      "LEFT JOIN despes F ON F.pkemp = E.pkemp LEFT JOIN desdis G ON G.ficha = F.ficha ";
  // Drops lines named 'SALDO DE BALANCO' in any letter case and keeps those reconciled
  // (DTCONCILIA) in the run's month and year.
  const std::string where = " WHERE UPPER(A.NOME) <> 'SALDO DE BALANCO' AND B.BALCO NOT LIKE '3111%' AND "
                            "C.codaudesp = '" + s.IDPESSOA + "' AND " + inMonth(s, "A.DTCONCILIA");
  // SEQ is the reconciliation month: a line reconciled in March gets SEQ 3.
  const std::string month = "CAST(EXTRACT(MONTH FROM A.DTCONCILIA) AS INTEGER) AS SEQ";
  // Takes the debit when it is not zero, else the credit, with '-' removed from its text so VALOR
  // is positive.
  const std::string book = "CASE WHEN A.DEBIT <> 0 THEN CAST(REPLACE(A.DEBIT,'-','') AS NUMERIC(18,2)) "
                           "ELSE CAST(REPLACE(A.CREDI,'-','') AS NUMERIC(18,2)) END AS VALOR";
  const std::string head = "SELECT DISTINCT ";
  const std::string columns = ", A.DTCONCILIA, MB.CODIGO AS SEQ_CAIXABANCO, ";
  // First part: lines reversing a bank movement, reached through PR_MOVIMENTODIARIOBANCOEST, with
  // SEQ the month plus one (a null month gives 1) and VALOR keeping its sign. Second: non-discount
  // movements whose expense code is not under '2188'. Third: discount movements with TIPOOPER 17
  // whose code is. Fourth: other discount movements whose cheque text contains 'DESCON', valued
  // from MB. ORDER BY 3, 1, 2 sorts by SEQ_CAIXABANCO, SEQ, DTCONCILIA.
  run.query(head + "CAST(COALESCE(EXTRACT(MONTH FROM A.DTCONCILIA),0) + 1 AS INTEGER) AS SEQ" + columns +
            "CAST(CASE WHEN A.DEBIT <> 0 THEN A.DEBIT ELSE A.CREDI END AS NUMERIC(18,2)) AS VALOR" + from +
            "INNER JOIN PR_MOVIMENTODIARIOBANCOEST MBE ON MBE.ORDCAIREG = A.REG "
            "INNER JOIN PR_MOVIMENTODIARIOBANCO MB ON MB.ORDCAIREG = MBE.ORDCAIREG_ORIG" + payment + where +
            " AND COALESCE(A.CHEQN, 'X') NOT LIKE '%DESCON%' AND COALESCE(G.balco_tce,'X') NOT LIKE '2188%'"
            " UNION ALL " + head + month + columns + book + from +
            "INNER JOIN PR_MOVIMENTODIARIOBANCO MB ON MB.ORDCAIREG = A.REG AND MB.DESCONTO <> 'S'" + payment + where +
            " AND COALESCE(A.CHEQN, 'X') NOT LIKE '%DESCON%' AND COALESCE(G.balco_tce,'X') NOT LIKE '2188%'"
            " UNION ALL " + head + month + columns + book + from +
            "INNER JOIN PR_MOVIMENTODIARIOBANCO MB ON MB.ORDCAIREG = A.REG AND MB.DESCONTO = 'S' "
            "AND MB.TIPOOPER = 17" + payment + where +
            " AND COALESCE(A.CHEQN, 'X') NOT LIKE '%DESCON%' AND COALESCE(G.balco_tce,'X') LIKE '2188%'"
            " UNION ALL " + head + month + columns +
            "CASE WHEN MB.DEBIT <> 0 THEN CAST(REPLACE(MB.DEBIT,'-','') AS NUMERIC(18,2)) "
            "ELSE CAST(REPLACE(MB.CREDI,'-','') AS NUMERIC(18,2)) END AS VALOR" + from +
            "INNER JOIN PR_MOVIMENTODIARIOBANCO MB ON MB.ORDCAIREG = A.REG AND MB.DESCONTO = 'S' "
            "AND MB.TIPOOPER <> 17" + where + " AND COALESCE(A.CHEQN, 'X') LIKE '%DESCON%' ORDER BY 3, 1, 2");
  run.eachRow([&](db::Dataset& q) {
    run.line(kCompensacaoMovimento, {s.IDPESSOA, q.str("SEQ_CAIXABANCO"), s.Mexer, q.str("SEQ"), q.str("DTCONCILIA"),
                                     q.str("VALOR")});
  });
}

// ---- ConciliacaoBancaria ----

const RecordLayout kConciliacaoBancaria{"ConciliacaoBancaria",
                                        {{"IDPESSOA", "S", 7},
                                         {"SEQ", "S", 9},
                                         {"Mexer"},
                                         {"IDCONTA", "S", 10},
                                         {"MES", "N", 2},
                                         {"TIPO"},
                                         {"DATAOPERACAO", "DTRACO", 10},
                                         {"TIPODOCFINAN", "S", 2},
                                         {"CHEQN", "S", 15},
                                         {"SEQ_CONTABANC", "S", 15},
                                         {"Mexer"},
                                         {"VALOR", "V", 16},
                                         {"DESCRICAO", "S", 100}}};

// Rebuilds the month's reconciliation items from the unreconciled book lines
// at the month's end, numbered after the earlier months' items. Only the
// month's own items are replaced and all in one transaction: the earlier
// months' items stay, so neither a failure nor a rerun makes the court's
// numbering start again.
void rebuildReconciliation(MonthlyRun& run, AccountIds& idconta) {
  const auto& s = run.state();
  // January also carries the items still pending from earlier years.
  const std::string period =
      s.CbMes == "01"
          ? std::string("AND ((EXTRACT(MONTH FROM A.dtlan) = '01' AND EXTRACT(YEAR FROM A.dtlan) = ") + kYear +
                ") OR (EXTRACT(YEAR FROM A.dtlan) < " + kYear + ")) "
          : "AND (EXTRACT(MONTH FROM A.dtlan) = " + s.Mes + " AND EXTRACT(YEAR FROM A.dtlan) = " + kYear + ") ";
  // CONCILIA_PR is given the month's last day and groups 0 and 10 are left out. VALOR is credit
  // minus debit for groups 1, 3 and 6 and debit minus credit for the rest, summed per account,
  // group, name, date, cheque, document type and bank sequence. The ORDER BY fixes which item gets
  // which number.
  const std::string pending =
      "SELECT B.BANCO, SUBSTRING(REPLACE(B.AGENCIA,'-','') FROM 1 FOR 4) AS AGENCIA, A.CONTA, A.CHEQN, A.TIPODOCFINAN, "
      "A.seq_contabanc, A.grupo AS TIPOOPER, A.DTLAN AS DATAOPERACAO, COALESCE(A.NOME, A.NOMEGRUPO) AS DESCRICAO, "
      "CASE WHEN A.GRUPO IN (1,3,6) THEN CAST(COALESCE(SUM(A.CREDI),0) AS NUMERIC(18,2)) - "
      "CAST(COALESCE(SUM(A.DEBIT),0) AS NUMERIC(18,2)) ELSE CAST(COALESCE(SUM(A.DEBIT),0) AS NUMERIC(18,2)) - "
      "CAST(COALESCE(SUM(A.CREDI),0) AS NUMERIC(18,2)) END AS VALOR "
      "FROM CONCILIA_PR(?) A INNER JOIN DESCON B ON B.CONTA = A.CONTA "
      "INNER JOIN TABEMPRESA E ON E.EMPRESA = B.EMPRESA WHERE B.BALCO NOT LIKE '3111%' AND E.CODAUDESP = " +
      s.IDPESSOA + " " + period + "AND A.grupo NOT IN (0,10) GROUP BY A.CONTA, A.GRUPO, A.NOME, A.NOMEGRUPO, A.DTLAN, "
      "A.CHEQN, A.TIPODOCFINAN, A.seq_contabanc, B.BANCO, B.AGENCIA "
      "ORDER BY A.DTLAN, A.CONTA, A.GRUPO, A.CHEQN, A.seq_contabanc, A.NOME";
  // The same end date feeds the logged text and the real query.
  const db::Value date(monthEnd(s));
  // The query is logged with its parameter appended so it can be rerun by hand.
  run.SQL_MEMO(pending + fmt::format("\r\n-- parâmetro 1: {}", date.asString()), "ConciliacaoBancaria.txt");
  // MES stays the month text while EXERC and IDPESSOA are numbers; std::stoi and std::stoll throw
  // when the text starts with no number.
  const db::Value MES(s.CbMes);
  const db::Value EXERC(std::stoi(s.Mexer));
  const db::Value IDPESSOA(static_cast<int64_t>(std::stoll(s.IDPESSOA)));
  const std::string title = "Aguarde: Atualizando sequência de dados.";
  // The indicator opens without a count and is reopened with the item count once the query has
  // run.
  WaitScope waiting(run.waitIndicator(), title, "Conciliação.", 0);
  // The read, the MAX, the DELETE and the inserts all run in this one transaction.
  db::Transaction tx = run.dm().Conexao().startTransaction();
  const db::Dataset items = tx.query(pending, {date});
  waiting.open(title, "Conciliação.", static_cast<int>(items.size()));
  // Numbering continues after the highest SEQ of earlier months of the same year and entity: if
  // those reached 40 and this month has 3 items, they get 41, 42 and 43. With no earlier items MAX
  // is null and numbering starts at 1.
  const db::Value highest =
      tx.scalar("SELECT MAX(SEQ) AS SEQ FROM RORUV_CONCILIACAO WHERE MES < ? AND EXERC = ? AND IDPESSOA = ?",
                {MES, EXERC, IDPESSOA});
  int64_t next = (highest.isNull() ? 0 : highest.asInt()) + 1;
  // Only this month's rows are removed; since MAX looked at earlier months alone, a rerun gives
  // the same numbers as long as the earlier months and the pending lines are unchanged.
  tx.execute("DELETE FROM RORUV_CONCILIACAO WHERE MES = ? AND EXERC = ? AND IDPESSOA = ?", {MES, EXERC, IDPESSOA});
  // next advances with r, so item r always gets the number first + r.
  for (size_t r = 0; r < items.size(); ++r, ++next) {
    // A cancel returns here, before commit.
    if (run.cancelled()) return;
    // CONTA is stored as the court's id from the cache rather than the account text, and TIPO
    // takes the line's group.
    tx.executeRepeated(
        "INSERT INTO RORUV_CONCILIACAO (SEQ, MES, EXERC, IDPESSOA, BANCO, AGENCIA, CONTA, TIPO, DATAOPERACAO, VALOR, "
        "DESCRICAO, TIPODOCFINAN, CHEQN, SEQ_CONTABANC) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {db::Value(next), MES, EXERC, IDPESSOA, items.at(r, "BANCO"), items.at(r, "AGENCIA"),
         db::Value(idconta(items.at(r, "CONTA").asString())), items.at(r, "TIPOOPER"), items.at(r, "DATAOPERACAO"),
         items.at(r, "VALOR"), items.at(r, "DESCRICAO"), items.at(r, "TIPODOCFINAN"), items.at(r, "CHEQN"),
         items.at(r, "SEQ_CONTABANC")});
    waiting.advance();
  }
  // The delete and all inserts become visible together here.
  tx.commit();
}

void ConciliacaoBancaria(MonthlyRun& run) {
  if (!run.Cria_Arquivo("ConciliacaoBancaria")) return;
  const auto& s = run.state();
  // One cache serves both the rebuild and the lines written below.
  AccountIds idconta(run);
  // The table must be rebuilt before it is read; a cancel during the rebuild ends the file with no
  // lines.
  rebuildReconciliation(run, idconta);
  if (run.cancelled()) return;
  // Reads back only this month's items in SEQ order, so the file follows the numbering just
  // assigned.
  run.query("SELECT * FROM RORUV_CONCILIACAO WHERE MES = ? AND EXERC = " + s.Mexer + " AND IDPESSOA = " + s.IDPESSOA +
                " ORDER BY SEQ",
            {db::Value(s.CbMes)});
  run.eachRow([&](db::Dataset& q) {
    run.check(TMSG::Conciliacao_MSG(q));
    // A null or zero SEQ_CONTABANC is written empty, as are a blank TIPODOCFINAN or CHEQN.
    const db::Value& seqContaBanc = q.field("SEQ_CONTABANC");
    run.line(kConciliacaoBancaria,
             {s.IDPESSOA, q.str("SEQ"), s.Mexer, idconta(q.str("CONTA")), q.str("MES"), q.str("TIPO"),
              q.str("DATAOPERACAO"), unlessBlank(q.str("TIPODOCFINAN"), q.str("TIPODOCFINAN")),
              unlessBlank(q.str("CHEQN"), q.str("CHEQN")),
              seqContaBanc.isNull() || seqContaBanc.asInt() == 0 ? emptyField : FieldValue(seqContaBanc.asString()),
              s.Mexer, q.str("VALOR"), q.str("DESCRICAO")});
  });
}

// ---- RegularizacaoMovimentoDiarioContaBancaria ----

const RecordLayout kRegularizacaoMovimentoDiarioContaBancaria{
    "RegularizacaoMovimentoDiarioContaBancaria",
    joined<LayoutField>({{{"IDPESSOA", "S", 7},
                          {"SEQ", "N", 9},
                          {"Mexer", "N", 4},
                          {"SEQ", "N", 10},
                          {"Mexer", "N", 4},
                          {"TIPODOCFINAN", "N", 2},
                          {"CHEQN", "S", 20},
                          {"DTLAN", "DTRACO", 10},
                          {"IDORIGEMDESTINO", "S", 7},
                          {"conta de destino", "S", 7}},
                         accountFields("S", "CONTABILTRANSF"),
                         {{"ano da conta de destino", "N", 4},
                          {"TIPODOC", "S", 2},
                          {"CNPJCREDOR", "S", 15},
                          {"SEQ_BANCOCREDOR", "S", 9},
                          {"DTLAN", "DTRACO", 10}}})};

// One kind of book line of the regularisation: its joins, its condition and
// the values it gives to the columns every kind shares (empty otherwise).
struct RegularizationBranch {
  // Every member holds SQL text: joins and where are spliced after the shared FROM and WHERE, the
  // rest are column expressions that regularizationSql casts, with "''" as the empty default.
  std::string joins, where;
  // LANC, CHEQN and TIPODOCFINAN have no default; each of the five branches sets them.
  std::string LANC, IDORIGEMDESTINO = "''", CHEQN, TIPODOCFINAN, CONTATRANSF = "''", CONTABILTRANSF = "''";
  std::string SEQ_BANCOCREDOR = "''", CNPJCREDOR = "''", TIPODOC = "''";
};

// Each branch yields the same columns in the same order and types through the CASTs, which UNION
// ALL needs. The shared part joins the book line to its bank movement CB, whose CODIGO becomes
// SEQ, and keeps the run's month and year, the entity, ledger codes not under '3111' and lines not
// named 'SALDO DE BALANCO'.
std::string regularizationSql(const generator::RunState& s, const RegularizationBranch& b) {
  return "SELECT A.CONTA, CB.CODIGO AS SEQ, B.balco_TCE AS CONTACONTABIL, CAST(" + b.LANC +
         " AS VARCHAR(20)) AS LANC, CAST(" + b.IDORIGEMDESTINO + " AS VARCHAR(12)) AS IDORIGEMDESTINO, A.NOME, CAST(" +
         b.CHEQN + " AS VARCHAR(20)) AS CHEQN, CAST(" + b.TIPODOCFINAN + " AS VARCHAR(5)) AS TIPODOCFINAN, CAST(" +
         b.CONTATRANSF + " AS VARCHAR(15)) AS CONTATRANSF, CAST(" + b.CONTABILTRANSF +
         " AS VARCHAR(21)) AS CONTABILTRANSF, CAST(A.dtlan AS DATE) AS DTLAN, CAST(" + b.SEQ_BANCOCREDOR +
         " AS VARCHAR(12)) AS SEQ_BANCOCREDOR, CAST(" + b.CNPJCREDOR + " AS VARCHAR(18)) AS CNPJCREDOR, CAST(" +
         b.TIPODOC + " AS VARCHAR(2)) AS TIPODOC, CB.TIPOOPER AS TIPO_OPER "
         "FROM ordcai A INNER JOIN PR_MOVIMENTODIARIOBANCO CB ON CB.ORDCAIREG = A.REG "
         "INNER JOIN descon B ON B.conta = A.conta INNER JOIN tabempresa C ON C.empresa = B.empresa " +
         b.joins + " WHERE B.balco NOT LIKE '3111%' AND UPPER(A.NOME) <> 'SALDO DE BALANCO' AND C.codaudesp = '" +
         s.IDPESSOA + "' AND " + inMonth(s, "A.DTLAN") + " AND " + b.where;
}

// Five branches pick book lines by which of ntransf, ordcre or cheqord is set; within ordcre and
// cheqord, transfentidade separates entity transfers from other receipts and payments.
std::vector<RegularizationBranch> regularizationBranches() {
  // Cheque, payment order and expense joins, shared by both payment branches.
  const std::string cheque =
      "INNER JOIN cheqord D ON D.cheqord = A.cheqord INNER JOIN subord E ON E.ordpg = D.ordpg "
      "INNER JOIN despes F ON F.pkemp = E.pkemp ";
  std::vector<RegularizationBranch> list(5);
  // Transfers between the entity's accounts.
  list[0].joins = "INNER JOIN transferencia D ON D.ntransf = A.ntransf LEFT JOIN DESCON E ON E.conta = D.contadestino";
  list[0].where = "A.ntransf IS NOT NULL";
  list[0].LANC = "A.NTRANSF";
  list[0].CHEQN = "COALESCE(A.cheqn,D.CHEQN)";
  list[0].TIPODOCFINAN = "COALESCE(A.tipodocfinan,D.tipodocfinan)";
  // The destination account is kept only when its ledger code is not under '3111'; a missing
  // destination also gives '', and the writer then leaves that field empty.
  list[0].CONTATRANSF = "CASE WHEN E.balco NOT LIKE '3111%' THEN D.contadestino ELSE '' END";
  list[0].CONTABILTRANSF = "E.balco_tce";
  // Receipts of transfers from another entity.
  list[1].joins = "INNER JOIN ordcre D ON D.ordcre = A.ordcre INNER JOIN transfentidade E ON "
                  "E.transfentidade = D.transfentidade INNER JOIN tabempresa EMPORIG ON EMPORIG.empresa = E.entidadeorigem";
  list[1].where = "A.ordcre IS NOT NULL";
  list[1].LANC = "D.transfentidade";
  list[1].IDORIGEMDESTINO = "EMPORIG.codaudesp";
  list[1].CHEQN = "COALESCE(A.cheqn,E.CHEQUE)";
  list[1].TIPODOCFINAN = "COALESCE(A.tipodocfinan, E.tipodocfinan)";
  // Payments of transfers to another entity.
  list[2].joins = cheque + "INNER JOIN transfentidade G ON G.transfentidade = F.transfentidade "
                           "INNER JOIN tabempresa EMPDEST ON EMPDEST.empresa = G.entidadedestino";
  list[2].where = "A.cheqord IS NOT NULL";
  list[2].LANC = "F.transfentidade";
  list[2].IDORIGEMDESTINO = "EMPDEST.codaudesp";
  list[2].CHEQN = "COALESCE(A.cheqn,D.CHEQN)";
  list[2].TIPODOCFINAN = "COALESCE(A.tipodocfinan, G.tipodocfinan)";
  // Other receipts.
  list[3].joins = "INNER JOIN ordcre D ON D.ordcre = A.ordcre INNER JOIN receit E ON E.ordcre = D.ordcre "
                  "INNER JOIN RECDIS F ON F.FICHA = E.FICHA";
  // Leaves out receipts of entity transfers, taken by branch 1, and receipts linked to an expense
  // whose revenue code is under '2188'.
  list[3].where = "A.ordcre IS NOT NULL AND D.transfentidade IS NULL AND NOT "
                  "(COALESCE(F.balco_tce,'X') LIKE '2188%' and E.PKEMP IS NOT NULL)";
  list[3].LANC = "E.NLANC";
  // A receipt linked to an expense is written with cheque text 'DESCONTO'; otherwise its CHEQUE,
  // or NLANC when that is null.
  list[3].CHEQN = "CASE WHEN E.PKEMP IS NOT NULL THEN 'DESCONTO' ELSE COALESCE(E.CHEQUE,E.NLANC) END";
  list[3].TIPODOCFINAN = "COALESCE(A.tipodocfinan, E.tipodocfinan)";
  // Other payments, with the creditor's bank account.
  list[4].joins = cheque + "INNER JOIN desdis G ON G.ficha = F.ficha LEFT JOIN desfor H ON H.codif = F.codif "
                           "LEFT JOIN desfor_banco I ON I.codif = F.codif AND I.banco = D.desfor_banco AND "
                           "I.agencia = D.desfor_agencia AND I.conta = D.desfor_conta";
  // Leaves out payments of entity transfers, taken by branch 2; the creditor's bank must match on
  // all four keys or its sequence stays null.
  list[4].where = "A.cheqord IS NOT NULL AND F.transfentidade IS NULL";
  list[4].LANC = "E.ORDPG";
  list[4].CHEQN = "COALESCE(A.cheqn,D.CHEQN)";
  // The discount line takes the document type of its payment's cheque.
  list[4].TIPODOCFINAN =
      "CASE WHEN A.CHEQN = 'DESCON' THEN (SELECT FIRST 1 X.tipodocfinan FROM cheqord X WHERE X.ordpg = D.ordpg "
      "AND X.CHEQN <> 'DESCON' ORDER BY X.cheqord) ELSE COALESCE(A.tipodocfinan, D.tipodocfinan) END";
  list[4].SEQ_BANCOCREDOR = "I.SEQ_ORDCRO";
  list[4].CNPJCREDOR = "COALESCE(REPLACE(REPLACE(REPLACE(H.insmf,'.',''),'-',''),'/',''),'')";
  // Same mapping as supplierDocumentType, but as text and '' for any other CODTIP.
  list[4].TIPODOC = "CASE WHEN H.codtip = 1 THEN '3' WHEN H.codtip = 2 THEN '2' ELSE '' END";
  return list;
}

void RegularizacaoMovimentoDiarioContaBancaria(MonthlyRun& run) {
  if (!run.Cria_Arquivo("RegularizacaoMovimentoDiarioContaBancaria")) return;
  const auto& s = run.state();
  std::string sql;
  // Branches are joined by UNION ALL in list order.
  for (const RegularizationBranch& b : regularizationBranches())
    sql += (sql.empty() ? "" : " UNION ALL ") + regularizationSql(s, b);
  // The ORDER BY applies to the whole union: by SEQ, then by CONTA.
  run.query(sql + " ORDER BY 2, 1");
  AccountIds idconta(run);
  run.eachRow([&](db::Dataset& q) {
    // The check also receives the run's TIPO_IDPESSOA.
    run.check(TMSG::RegularizacaoMovimentoDiarioContaBancaria_MSG(q, s.TIPO_IDPESSOA));
    const std::string contaTransf = q.str("CONTATRANSF");
    const std::string contabilTransf = q.str("CONTABILTRANSF");
    // SEQ and Mexer are each written twice. The destination id is looked up only when CONTATRANSF
    // is not blank, and the destination year only when CONTABILTRANSF is not blank.
    run.line(kRegularizacaoMovimentoDiarioContaBancaria,
             joined<FieldValue>({{s.IDPESSOA, q.str("SEQ"), s.Mexer, q.str("SEQ"), s.Mexer, q.str("TIPODOCFINAN"),
                                  q.str("CHEQN"), q.str("DTLAN"), q.str("IDORIGEMDESTINO"),
                                  isBlank(contaTransf) ? emptyField : FieldValue(idconta(contaTransf))},
                                 accountParts(contabilTransf),
                                 {unlessBlank(contabilTransf, s.Mexer), q.str("TIPODOC"), q.str("CNPJCREDOR"),
                                  q.str("SEQ_BANCOCREDOR"), q.str("DTLAN")}}));
  });
}

}  // namespace

// Pairs each layout with its writer; all but one entry register a writer.
void registerTesouraria(Registry& r) {
  r.add(kContaBancaria, &ContaBancaria);
  r.add(kSaldoAnteriorContaBancaria, &SaldoAnteriorContaBancaria);
  r.add(kSaldoAnteriorCaixa, &SaldoAnteriorCaixa);
  r.add(kMovimentoDiarioCaixa, &MovimentoDiarioCaixa);
  r.add(kMovimentoDiarioContaBancaria, &MovimentoDiarioContaBancaria);
  r.add(kContaBancariaCredor, &ContaBancariaCredor);
  r.add(kDesativacaoContaBancaria, &DesativacaoContaBancaria);
  // Registered by name alone, with no layout or writer.
  r.addEmpty("ReversaoDesativacaoContaBancaria");
  r.add(kResponsavelContaBancaria, &ResponsavelContaBancaria);
  r.add(kBaixaResponsavelContaBancaria, &BaixaResponsavelContaBancaria);
  r.add(kMovimentoMensalContaBancaria, &MovimentoMensalContaBancaria);
  r.add(kEstornoMovimentoDiarioContaBancaria, &EstornoMovimentoDiarioContaBancaria);
  r.add(kSaldoMensalExtratoBancario, &SaldoMensalExtratoBancario);
  r.add(kEstornoMovimentoDiarioCaixa, &EstornoMovimentoDiarioCaixa);
  r.add(kCompensacaoMovimento, &CompensacaoMovimento);
  r.add(kConciliacaoBancaria, &ConciliacaoBancaria);
  r.add(kRegularizacaoMovimentoDiarioContaBancaria, &RegularizacaoMovimentoDiarioContaBancaria);
}

}  // namespace quirana::records
