/*
 * Checks the treasury data of the court's files. ContaBancaria_MSG queries the bank accounts and
 * the agencies itself and numbers its messages by position in each result, starting at 1. The row
 * checks read the writer's current row and use its record number. Missing fields go through
 * logBlankFields, which logs every blank field of a list against one shared resolver text. Each
 * check answers whether it logged anything.
 */
#include "validation/checks_tesouraria.hpp"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <utility>

#include "common/decimal.hpp"
#include "common/text.hpp"

namespace quirana::TMSG {
namespace {

int line(const db::Dataset& cds) { return static_cast<int>(cds.recNo()); }

// Only ASCII digits count; signs, spaces and letters do not.
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Logs, in order, the text of each field that is blank, all with the same
// place to correct them; answers whether it logged any.
bool logBlankFields(const db::Dataset& cds, std::string_view Arquivo, const std::string& where,
                    std::initializer_list<std::pair<std::string_view, std::string_view>> rules) {
  bool logged = false;
  // Rules are visited in the given order, so a row's messages come out in that order, and one
  // blank field does not stop the later ones.
  for (const auto& [field, descricao] : rules) {
    if (!isBlank(cds.str(field))) continue;
    Log(Arquivo, descricao, where, line(cds));
    logged = true;
  }
  return logged;
}

}  // namespace

bool ContaBancaria_MSG(db::Connection& db) {
  bool logged = false;
  // Dots and dashes are removed from CONTA in the query, so a formatted code such as 12.345-6 is
  // tested as 123456; DISTINCT folds repeated accounts into one row.
  const db::Dataset accounts = db.query(
      "SELECT DISTINCT A.BANCO, A.agencia, REPLACE(REPLACE(A.CONTA,'.',''),'-','') AS CONTA, A.CONTAC, A.RECUR "
      "FROM DESCON A");
  for (size_t r = 0; r < accounts.size(); ++r) {
    const std::string CONTA = accounts.at(r, "CONTA").asString();
    const std::string where = "MÓDULO CONTAS - CADASTRO DE CONTA CORRENTE \r (BANCO Nº: " +
                              accounts.at(r, "BANCO").asString() + " AGÊNCIA Nº: " +
                              accounts.at(r, "AGENCIA").asString() + " CONTA RED. Nº: " + CONTA +
                              "  DESCRIÇÃO: " + accounts.at(r, "RECUR").asString() + ")";
    // The line counts rows of this result, not records of a file.
    const int Linha = static_cast<int>(r + 1);
    // A blank code would otherwise pass the character test unseen.
    if (isBlank(CONTA)) {
      Log("ContaBancaria", "Código Reduzido da Conta Bancária não informado.", where, Linha);
      logged = true;
      continue;
    }
    for (char c : CONTA) {
      if (isDigit(c)) continue;
      Log("ContaBancaria", "Código Reduzido da Conta Bancária possui valor diferente de número.", where, Linha);
      logged = true;
    }
  }
  // An agency without UF takes the state of CADCLI, so the UF message appears only when both are
  // blank.
  const db::Dataset agencies = db.query(
      "SELECT DISTINCT A.agencia, A.nomeagencia, A.codcidade AS IBGE, "
      "COALESCE(A.UF, (SELECT CADCLI.EST FROM CADCLI)) AS UF FROM agencia A");
  for (size_t r = 0; r < agencies.size(); ++r) {
    const std::string where = "MÓDULO CONTAS - CADASTRO DE CONTA CORRENTE - CADASTRO DE AGÊNCIA \r (AGÊNCIA Nº: " +
                              agencies.at(r, "AGENCIA").asString() +
                              "  DESCRIÇÃO: " + agencies.at(r, "NOMEAGENCIA").asString() + ")";
    const int Linha = static_cast<int>(r + 1);
    if (isBlank(agencies.at(r, "IBGE").asString())) {
      Log("ContaBancaria", "Código do IBGE não informado no cadastro de Agência.", where, Linha);
      logged = true;
    }
    if (isBlank(agencies.at(r, "UF").asString())) {
      Log("ContaBancaria", "UF não informado no cadastro de Agência.", where, Linha);
      logged = true;
    }
  }
  return logged;
}

bool ContaBancariaCredor_MSG(const db::Dataset& cds) {
  return logBlankFields(cds, "ContaBancariaCredor",
                        "MÓDULO CONTAS - CADASTRO DE FORNECEDOR\\CONTA BANCÁRIA \r (FORNECEDOR Nº " + cds.str("CODIF") +
                            " CONTA BANCÁRIA Nº " + cds.str("CONTA") + ")",
                        {{"IBGE", "Código do IBGE não informado no cadastro de Conta Bancária do Fornecedor."},
                         {"UF", "UF não informado no cadastro de Conta Bancária do Fornecedor."}});
}

bool ResponsavelContaBancaria_MSG(const db::Dataset& cds) {
  return logBlankFields(cds, "ResponsavelContaBancaria",
                        "MÓDULO TCE-PR - CADASTRO DE ENTIDADES \r (ENTIDADE Nº " + cds.str("EMPRESA") + ")",
                        {{"DTINI", "Data de início de mandato do Tesoureiro não informada."},
                         {"CPF", "CPF do Tesoureiro não informado."}});
}

bool Conciliacao_MSG(const db::Dataset& cds) {
  const db::Value& VALOR = cds.field("VALOR");
  // A null VALOR is shown as zero rather than left out of the text.
  const std::string rest = "\r NOME: " + cds.str("DESCRICAO") + "\r CONTA: " + cds.str("CONTA") + "\r VALOR: " +
                           formatMoney(VALOR.isNull() ? Decimal{0, 2} : VALOR.asDecimal()) +
                           "\r DATA: " + cds.str("DATAOPERACAO") + ")";
  const std::string screen = "MÓDULO CONTAS - CADASTRO DE CONCILIAÇÃO \r (DOCUMENTO Nº: " + cds.str("CHEQN");
  bool logged = false;
  if (isBlank(cds.str("TIPODOCFINAN"))) {
    Log("Conciliacao", "Tipo de Documento Financeiro não informado.", screen + rest, line(cds));
    logged = true;
  }
  if (isBlank(cds.str("CHEQN"))) {
    Log("Conciliacao", "Tipo de Documento Financeiro não informado.", " " + screen + rest, line(cds));
    logged = true;
  }
  return logged;
}

bool RegularizacaoMovimentoDiarioContaBancaria_MSG(const db::Dataset& cds, std::string_view tipo) {
  constexpr std::string_view A = "RegularizacaoMovimentoDiarioContaBancaria";
  const std::string TIPO_OPER(trimBlanks(cds.str("TIPO_OPER")));
  const std::string TIPODOCFINAN = cds.str("TIPODOCFINAN");
  std::string_view screen = " ORDEM DE PAGAMENTO ";
  // The trimmed operation type picks the screen named in the resolver: 1 or 2 for receipts, 5 for
  // transfers between accounts, 7 for transfers or repasses, anything else for payment orders.
  if (TIPO_OPER == "1" || TIPO_OPER == "2")
    screen = " LANÇAMENTO DE RECEITAS ";
  else if (TIPO_OPER == "5")
    screen = " TRANSFERÊNCIA ENTRE CONTAS ";
  else if (TIPO_OPER == "7")
    screen = " TRANSFERÊNCIA/REPASSE ";
  const std::string lanc = "\r (LANÇAMENTO Nº: " + cds.str("LANC") + "\r";
  const std::string rest = "\r CONTA: " + cds.str("CONTA") + "\r NOME: " + cds.str("NOME") + "\r DATA: " +
                           cds.str("DTLAN") + ")";
  // A missing type is reported with the document number and a missing number with the type, so the
  // resolver shows the other key of the movement.
  const std::string byDocument = lanc + " DOCUMENTO Nº: " + cds.str("CHEQN") + rest;
  const std::string byType = lanc + " TIPO DOC. Nº: " + TIPODOCFINAN + rest;
  const std::string module = " MÓDULO CONTAS - CADASTRO DE " + std::string(screen);
  bool logged = false;
  auto log = [&](std::string_view descricao, const std::string& resolver) {
    Log(A, descricao, resolver, line(cds));
    logged = true;
  };
  if (isBlank(TIPODOCFINAN)) log("Tipo de Documento Financeiro não informado.", module + byDocument);
  if (isBlank(cds.str("CHEQN"))) log("Número de Documento não informado.", module + byType);
  // The table lookup uses the untrimmed type text, while the rule below compares it trimmed.
  if (std::find(TIPODOCFINAN_TCE.begin(), TIPODOCFINAN_TCE.end(), TIPODOCFINAN) == TIPODOCFINAN_TCE.end())
    log("Tipo de Documento Financeiro inexistente na tabela padrão do TCE.", module + byType);
  // For entity type "2", a transfer or repasse (operation 7) must carry document type 13; other
  // entity types or operations skip this rule.
  if (TIPO_OPER == "7" && trimBlanks(TIPODOCFINAN) != "13" && tipo == "2")
    log("Tipo de Documento Financeiro deve ser 13 - Crédito/Depósito Recebido.",
        " MÓDULO CONTAS - TRANSFERÊNCIA/REPASSE " + std::string(screen) + byDocument);
  return logged;
}

}  // namespace quirana::TMSG
