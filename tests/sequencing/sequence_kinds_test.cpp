#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/data_module.hpp"
#include "app/demo_installation.hpp"
#include "common/user_interface.hpp"
#include "database/sequence_register.hpp"
#include "sequencing/sequence_run.hpp"
#include "support/installation.hpp"
#include "support/temp_folder.hpp"

namespace quirana::sequencing {
namespace {

class NoWait : public WaitIndicator {
 public:
  void open(const std::string&, const std::string&, int) override {}
  void advance() override {}
  void close() override {}
};

// Entities 1 (court code 3101) and 2 (3102); allocations 10 (ordinary), 11
// (the other entity), 12 (extra-budgetary payable already processed) and 13
// (extra-budgetary, not payable); the cash account 100 and the bank account
// 200; a supplier with a company document.
const std::vector<std::string> kBase = {
    "INSERT INTO CADCLI (MEXER, CGC) VALUES (2013, '76.123.456/0001-00')",
    "INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO, CODAUDESP, CPF_CONT) VALUES (1, 'PREFEITURA', 1, 3101, "
    "'123.456.789-01')",
    "INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO, CODAUDESP) VALUES (2, 'CAMARA', 2, 3102)",
    "INSERT INTO DESDIS (FICHA, EMPRESA, EXTRA, BALCO, RPROC) VALUES (10, 1, 'N', '33903000', 'N')",
    "INSERT INTO DESDIS (FICHA, EMPRESA, EXTRA, BALCO, RPROC) VALUES (11, 2, 'N', '33903000', 'N')",
    "INSERT INTO DESDIS (FICHA, EMPRESA, EXTRA, BALCO, RPROC) VALUES (12, 1, 'S', '32110000', 'S')",
    "INSERT INTO DESDIS (FICHA, EMPRESA, EXTRA, BALCO, RPROC) VALUES (13, 1, 'S', '11130000', 'N')",
    "INSERT INTO DESCON (CONTA, EMPRESA, BALCO) VALUES ('100', 1, '31110100')",
    "INSERT INTO DESCON (CONTA, EMPRESA, BALCO) VALUES ('200', 1, '11120000')",
    "INSERT INTO DESFOR (CODIF, NOME, INSMF, CODTIP) VALUES (1, 'FORNECEDOR', '12.345.678/0001-90', 2)",
};

struct KindCase {
  std::string name;
  std::vector<std::string> kinds;
  std::vector<std::string> fixture;
  std::string numbers;  // rows rendered "a|b c|d"
  std::string january;
  std::string registerKind;  // set to 100 for January before February runs
  std::string february;
  std::string unnumber;  // leaves a January event without number
  std::string warning;   // the warning February then shows
};

std::string render(db::Connection& db, const std::string& query) {
  const db::Dataset rows = db.query(query);
  std::string out;
  for (size_t r = 0; r < rows.size(); ++r) {
    if (r) out += ' ';
    for (size_t c = 0; c < rows.columns().size(); ++c) {
      if (c) out += '|';
      const db::Value& v = rows.at(r, c);
      out += v.isNull() ? "-" : v.asString();
    }
  }
  return out;
}

// Payment splits of a funded-debt commitment (601), of a commitment without
// debt (602) and of the other entity (603); a discount split is left out.
std::vector<std::string> kFundedDebt() {
  return {
      "INSERT INTO CADDIVIDA_FUNDADA (CODIGO) VALUES (1)",
      "INSERT INTO DESPES (PKEMP, FICHA, NEMPG, CODDIVIDA_FUNDADA) VALUES (601, 10, 1, 1)",
      "INSERT INTO DESPES (PKEMP, FICHA, NEMPG) VALUES (602, 10, 2)",
      "INSERT INTO DESPES (PKEMP, FICHA, NEMPG, CODDIVIDA_FUNDADA) VALUES (603, 11, 3, 1)",
      "INSERT INTO DESSUB (PKEMP, NUMSUB, NUMLIQ) VALUES (601, 1, 1)",
      "INSERT INTO DESSUB (PKEMP, NUMSUB, NUMLIQ) VALUES (602, 1, 1)",
      "INSERT INTO DESSUB (PKEMP, NUMSUB, NUMLIQ) VALUES (603, 1, 1)",
      "INSERT INTO VIEWLIQ (PKEMP, NUMSUB, DATAE, VADEM) VALUES (601, 1, '2013-01-02', 100)",
      "INSERT INTO VIEWLIQ (PKEMP, NUMSUB, DATAE, VADEM) VALUES (602, 1, '2013-01-02', 100)",
      "INSERT INTO VIEWLIQ (PKEMP, NUMSUB, DATAE, VADEM) VALUES (603, 1, '2013-01-02', 100)",
      "INSERT INTO RATEIO_PAGAMENTO (ID, CONTA, PKEMP, NUMSUB, VALOR, DTLAN, CHEQN) VALUES (1, '200', 601, 1, 50, "
      "'2013-01-20', '001')",
      "INSERT INTO RATEIO_PAGAMENTO (ID, CONTA, PKEMP, NUMSUB, VALOR, DTLAN, CHEQN) VALUES (2, '200', 601, 1, 30, "
      "'2013-01-10', '002')",
      "INSERT INTO RATEIO_PAGAMENTO (ID, CONTA, PKEMP, NUMSUB, VALOR, DTLAN, CHEQN) VALUES (3, '200', 601, 1, 5, "
      "'2013-01-05', 'DESCONTO')",
      "INSERT INTO RATEIO_PAGAMENTO (ID, CONTA, PKEMP, NUMSUB, VALOR, DTLAN, CHEQN) VALUES (4, '200', 602, 1, 5, "
      "'2013-01-05', '004')",
      "INSERT INTO RATEIO_PAGAMENTO (ID, CONTA, PKEMP, NUMSUB, VALOR, DTLAN, CHEQN) VALUES (5, '200', 603, 1, 5, "
      "'2013-01-05', '005')",
      "INSERT INTO RATEIO_PAGAMENTO (ID, CONTA, PKEMP, NUMSUB, VALOR, DTLAN, CHEQN) VALUES (6, '200', 601, 1, -30, "
      "'2013-01-15', '002')",
      "INSERT INTO RATEIO_PAGAMENTO (ID, CONTA, PKEMP, NUMSUB, VALOR, DTLAN, CHEQN) VALUES (7, '200', 601, 1, 20, "
      "'2013-02-01', '003')",
      "INSERT INTO RATEIO_PAGAMENTO (ID, CONTA, PKEMP, NUMSUB, VALOR, DTLAN, CHEQN) VALUES (8, '200', 601, 1, -20, "
      "'2013-02-03', '003')",
  };
}

// Commitments 801 and 802 of the entity, settled and numbered; splits paid
// from the bank (801) and from the cash (802), two discount splits of one
// payment order line; numbered bank and cash movements of the payments.
std::vector<std::string> kPayments() {
  return {
      "INSERT INTO DESPES (PKEMP, FICHA, NEMPG) VALUES (801, 10, 2)",
      "INSERT INTO DESPES (PKEMP, FICHA, NEMPG) VALUES (802, 10, 1)",
      "INSERT INTO DESPES (PKEMP, FICHA, NEMPG) VALUES (804, 11, 4)",
      "INSERT INTO DESSUB (PKEMP, NUMSUB, NUMLIQ) VALUES (801, 1, 1)",
      "INSERT INTO DESSUB (PKEMP, NUMSUB, NUMLIQ) VALUES (802, 1, 1)",
      "INSERT INTO DESSUB (PKEMP, NUMSUB, NUMLIQ) VALUES (801, 2, 2)",
      "INSERT INTO DESSUB (PKEMP, NUMSUB, NUMLIQ) VALUES (804, 1, 1)",
      "INSERT INTO VIEWLIQ (PKEMP, NUMSUB, DATAE, VADEM, LIQSEQ_ORDCRONOL) VALUES (801, 1, '2013-01-05', 100, 11)",
      "INSERT INTO VIEWLIQ (PKEMP, NUMSUB, DATAE, VADEM, LIQSEQ_ORDCRONOL) VALUES (802, 1, '2013-01-05', 100, 12)",
      "INSERT INTO VIEWLIQ (PKEMP, NUMSUB, DATAE, VADEM, LIQSEQ_ORDCRONOL) VALUES (801, 2, '2013-02-01', 50, 13)",
      "INSERT INTO VIEWLIQ (PKEMP, NUMSUB, DATAE, VADEM) VALUES (804, 1, '2013-01-05', 100)",
      "INSERT INTO RATEIO_PAGAMENTO (NEMPG, ID, CONTA, PKEMP, NUMSUB, VALOR, DTLAN, CHEQN, CHEQORDR) VALUES (2, 1, "
      "'200', 801, 1, 60, '2013-01-20', '0001', 5)",
      "INSERT INTO RATEIO_PAGAMENTO (NEMPG, ID, CONTA, PKEMP, NUMSUB, VALOR, DTLAN, CHEQN) VALUES (1, 2, '100', 802, "
      "1, 40, '2013-01-20', '0002')",
      "INSERT INTO RATEIO_PAGAMENTO (NEMPG, ID, CONTA, PKEMP, NUMSUB, VALOR, DTLAN, CHEQN, FICHAREC) VALUES (2, 3, "
      "'200', 801, 1, 7, '2013-01-20', 'DESCONTO', 50)",
      "INSERT INTO RATEIO_PAGAMENTO (NEMPG, ID, CONTA, PKEMP, NUMSUB, VALOR, DTLAN, CHEQN, FICHAREC) VALUES (2, 4, "
      "'200', 801, 1, 3, '2013-01-20', 'DESCONTO', 50)",
      "INSERT INTO RATEIO_PAGAMENTO (NEMPG, ID, CONTA, PKEMP, NUMSUB, VALOR, DTLAN, CHEQN) VALUES (2, 5, '200', 801, "
      "2, 50, '2013-02-03', '0003')",
      "INSERT INTO RATEIO_PAGAMENTO (NEMPG, ID, CONTA, PKEMP, NUMSUB, VALOR, DTLAN, CHEQN) VALUES (4, 6, '200', 804, "
      "1, 50, '2013-01-03', '0004')",
      "INSERT INTO PR_MOVIMENTODIARIOBANCO (IDPESSOA, ANO, MES, CODIGO, PKEMP, NUMSUB, DESCONTO, TIPOOPER) VALUES "
      "(3101, 2013, '01', 31, 801, 1, 'N', '3')",
      "INSERT INTO PR_MOVIMENTODIARIOBANCO (IDPESSOA, ANO, MES, CODIGO, PKEMP, NUMSUB, DESCONTO, TIPOOPER) VALUES "
      "(3101, 2013, '02', 32, 801, 2, 'N', '3')",
      "INSERT INTO PR_MOVIMENTODIARIOCAIXA (IDPESSOA, ANO, MES, CODIGO, PKEMP, NUMSUB, DESCONTO, TIPOOPER) VALUES "
      "(3101, 2013, '01', 41, 802, 1, 'N', '3')",
  };
}

// A plan law (1), a budget-guidelines law (2) and an alteration law of
// February (3); programme 1 of the plan and programme 2 added by the
// alteration, with their actions (11 of the other entity, shared in the
// plan's programme 1) and indicators.
std::vector<std::string> kPlan() {
  return {
      "INSERT INTO PPA_CADASTRO (CODLEI, MODULO, ANOINI, ANOFIM, DTENVIO, JUSTIFICA) "
      "VALUES (1, 'PPA', 2010, 2013, '2012-12-01', 'LEI D''ORIGEM')",
      "INSERT INTO PPA_CADASTRO (CODLEI, MODULO, ANOINI, ANOFIM, DTENVIO) VALUES (2, 'LDO', 2013, 2013, '2012-11-01')",
      "INSERT INTO PPA_CADASTRO (CODLEI, MODULO, ANOINI, ANOFIM, DTENVIO, DTINIALT, JUSTIFICA) "
      "VALUES (3, 'PPA', 2010, 2013, '2012-12-01', '2013-02-10', 'ALT')",
      "INSERT INTO PPA_PROGRAMA (CODPROG, PROGRAMA, CODLEI, CODLEI_LDO, TIPO_LANC, PPA, LDO, JUSTIF) "
      "VALUES (1, '0001', 1, 2, 'NV', 1, 0, 'PROG D''AGUA')",
      "INSERT INTO PPA_PROGRAMA (CODPROG, PROGRAMA, CODLEI, TIPO_LANC, PPA, LDO) VALUES (2, '0002', 3, 'IN', 1, 0)",
      "INSERT INTO TABPROGRAMA (PROGRAMA, NOME, CLASSIF, OBJETIVO, TCE_PUBLICO) VALUES ('0001', 'SANEAMENTO', 1, "
      "'OBJ', 5)",
      "INSERT INTO TABPROGRAMA (PROGRAMA, NOME, CLASSIF) VALUES ('0002', 'SAUDE', 2)",
      "INSERT INTO PPA_ACOES (CODACAO, CODLEI, CODPROG, EMPRESA, TIPO_LANC, PROJATIV, FUNCAO, SUBFUNCAO) "
      "VALUES (10, 1, 1, 1, 'NV', '1001', '17', '512')",
      "INSERT INTO PPA_ACOES (CODACAO, CODLEI, CODPROG, EMPRESA, TIPO_LANC, PROJATIV) VALUES (11, 1, 1, 2, 'NV', "
      "'1001')",
      "INSERT INTO PPA_ACOES (CODACAO, CODLEI, CODPROG, EMPRESA, TIPO_LANC, PROJATIV) VALUES (12, 3, 2, 1, 'IN', "
      "'2001')",
      "INSERT INTO PPA_ACAOALT (CODALT, CODACAO, CODLEI, CODPROG, SITUACAO) VALUES (50, 10, 3, 1, 'EX')",
      "INSERT INTO TABPROJATIV (PROJATIV, TIPO, UNIDADE, PRODUTO_TCE) VALUES ('1001', '1', 'UN', 9)",
      "INSERT INTO TABPROJATIV (PROJATIV, TIPO) VALUES ('2001', '2')",
      "INSERT INTO CADUNIMEDIDA (SIGLA, TCEMT_COD) VALUES ('UN', '7')",
      "INSERT INTO PPA_METAS (CODMETA, CODLEI, CODPROG, TIPO_LANC, DESCRICAO, TIPOINDIC, NATURINDIC, INDICER, UNIDADE) "
      "VALUES (100, 1, 1, 'NV', 'IND', 1, '1', 10, 'UN')",
      "INSERT INTO PPA_METAS (CODMETA, CODLEI, CODPROG, TIPO_LANC, INDICER) VALUES (101, 3, 2, 'IN', 5)",
      "INSERT INTO PPA_METAALT (CODLEI, CODMETA, CODPROG, INDICER, SITUACAO) VALUES (3, 100, 1, 12, 'AL')",
      "INSERT INTO PPA_PROGALT (CODLEI, CODPROG, PROGRAMA, SITUACAO) VALUES (3, 1, '0001', 'EX')",
      // An action included by an alteration of an earlier year.
      "INSERT INTO PPA_CADASTRO (CODLEI, MODULO, ANOINI, ANOFIM, DTENVIO, DTINIALT) "
      "VALUES (4, 'PPA', 2010, 2013, '2012-05-01', '2012-06-01')",
      "INSERT INTO PPA_ACOES (CODACAO, CODLEI, CODPROG, EMPRESA, TIPO_LANC, PROJATIV) VALUES (13, 4, 1, 1, 'IN', "
      "'1001')",
  };
}

// A cash account (100), two bank accounts (200, 300) and the other
// entity's account (400), with their cash-book lines of January and
// February: transfers, receipts, payments, discounts and reversed payments.
std::vector<std::string> kCashBook() {
  std::vector<std::string> f = {
      "UPDATE DESCON SET BALCO_TCE = '1111101', VINCODIGO = '001' WHERE CONTA = '100'",
      "UPDATE DESCON SET BALCO_TCE = '1111102', VINCODIGO = '002' WHERE CONTA = '200'",
      "INSERT INTO DESCON (CONTA, EMPRESA, BALCO, BALCO_TCE) VALUES ('300', 1, '11130000', '1111103')",
      "INSERT INTO DESCON (CONTA, EMPRESA, BALCO, BALCO_TCE) VALUES ('400', 2, '11130000', '1111104')",
      "INSERT INTO TRANSFERENCIA (NTRANSF, CONTAORIGEM, CONTADESTINO, CHEQN) VALUES (1, '100', '200', 'T1')",
      "INSERT INTO TRANSFERENCIA (NTRANSF, CONTAORIGEM, CONTADESTINO, CHEQN) VALUES (2, '200', '300', 'T2')",
      "INSERT INTO TRANSFERENCIA (NTRANSF, CONTAORIGEM, CONTADESTINO, CHEQN) VALUES (3, '100', '300', 'T3')",
      "INSERT INTO ORDCRE (ORDCRE) VALUES (1)",
      "INSERT INTO RECDIS (FICHA, EMPRESA, EXTRA, BALCO_TCE) VALUES (60, 1, 'N', '4112')",
      "INSERT INTO RECEIT (NLANC, FICHA, ORDCRE, VAREC) VALUES (1, 60, 1, 30)",
      "INSERT INTO DESPES (PKEMP, FICHA, CODIF, PRODU) VALUES (901, 10, 1, 'D''AGUA')",
      "INSERT INTO DESPES (PKEMP, FICHA, CODIF) VALUES (902, 10, 1)",
      "INSERT INTO DESFOR_BANCO (CODIF, BANCO, AGENCIA, CONTA, SEQ_ORDCRO) VALUES (1, '001', '1', '9', 77)",
      "INSERT INTO DESCSUB (ORDPG, NUMSUB, FICHA, COMP, VALOR) VALUES (1, 1, 60, 'S', 5)",
      "INSERT INTO DESSUB (PKEMP, NUMSUB, NUMSUBA) VALUES (901, 3, 1)",
      "INSERT INTO DESSUB (PKEMP, NUMSUB, NUMSUBA) VALUES (901, 4, 2)",
      "INSERT INTO DESSUB (PKEMP, NUMSUB, NUMSUBA) VALUES (902, 2, 1)",
      "INSERT INTO DESSUB (PKEMP, NUMSUB, NUMSUBA) VALUES (902, 4, 3)",
  };
  // Payment orders: (order, commitment, sub-commitment).
  for (const char* s :
       {"1, 901, 1", "2, 901, 2", "3, 901, 3", "4, 902, 1", "5, 902, 2", "6, 901, 4", "7, 902, 3", "8, 902, 4"})
    f.push_back(std::string("INSERT INTO SUBORD (ORDPG, PKEMP, NUMSUB) VALUES (") + s + ")");
  // Cheques: (cheque, order, value, supplier's bank, agency, account).
  for (const char* s : {"5, 1, 40, '001', '1', '9'", "6, 1, 5, NULL, NULL, NULL", "7, 2, 15, NULL, NULL, NULL",
                        "8, 3, -40, NULL, NULL, NULL", "9, 4, 7, '001', '1', '9'", "10, 5, -7, NULL, NULL, NULL",
                        "11, 6, -15, NULL, NULL, NULL", "12, 7, 2, NULL, NULL, NULL", "13, 8, -2, NULL, NULL, NULL"})
    f.push_back(std::string("INSERT INTO CHEQORD (CHEQORD, ORDPG, VALOR, DESFOR_BANCO, DESFOR_AGENCIA, DESFOR_CONTA) "
                            "VALUES (") +
                s + ")");
  // Lines: (line, account, date, debit, credit, name, transfer, credit order, cheque, cheque number).
  for (const char* s : {
           "1, '100', '2013-01-05', 0, 50, NULL, 1, NULL, NULL, NULL",
           "2, '200', '2013-01-05', 50, 0, NULL, 1, NULL, NULL, NULL",
           "3, '200', '2013-01-06', 0, 20, NULL, 2, NULL, NULL, NULL",
           "4, '300', '2013-01-06', 20, 0, NULL, 2, NULL, NULL, NULL",
           "5, '200', '2013-01-03', 30, 0, NULL, NULL, 1, NULL, NULL",
           "6, '100', '2013-01-04', 0, -10, NULL, NULL, 1, NULL, NULL",
           "7, '200', '2013-01-10', 0, 40, NULL, NULL, NULL, 5, '0005'",
           "8, '200', '2013-01-10', 0, 5, NULL, NULL, NULL, 6, 'DESCONTO'",
           "9, '400', '2013-01-10', 0, 5, NULL, NULL, 1, NULL, NULL",
           "10, '200', '2013-01-01', 100, 0, 'Saldo de Balanco', NULL, 1, NULL, NULL",
           "11, '200', '2013-02-01', 0, 15, NULL, NULL, NULL, 7, '0007'",
           "12, '200', '2013-01-20', -40, 0, NULL, NULL, NULL, 8, '0008'",
           "13, '100', '2013-02-02', 0, 3, NULL, 3, NULL, NULL, NULL",
           "14, '100', '2013-01-12', 0, 7, NULL, NULL, NULL, 9, '0009'",
           "15, '100', '2013-01-22', -7, 0, NULL, NULL, NULL, 10, '0010'",
           "16, '200', '2013-02-05', -15, 0, NULL, NULL, NULL, 11, '0011'",
           "18, '100', '2013-02-03', 0, 2, NULL, NULL, NULL, 12, '0012'",
           "19, '100', '2013-02-07', -2, 0, NULL, NULL, NULL, 13, '0013'",
       })
    f.push_back(
        std::string("INSERT INTO ORDCAI (REG, CONTA, DTLAN, DEBIT, CREDI, NOME, NTRANSF, ORDCRE, CHEQORD, CHEQN) "
                    "VALUES (") +
        s + ")");
  return f;
}

// Transfers with the other entity (number 2, court code 3102): a receipt
// on the bank and a payment from the cash of entity 1, each with the other
// entity's line on its account 400.
std::vector<std::string> kTransfersBetweenEntities() {
  return {
      "INSERT INTO TRANSFENTIDADE (TRANSFENTIDADE, ENTIDADEORIGEM, VALOR, CHEQUE) VALUES (1, 2, 25, 'TE1')",
      "INSERT INTO TRANSFENTIDADE (TRANSFENTIDADE, ENTIDADEDESTINO, VALOR) VALUES (2, 2, -8)",
      "INSERT INTO ORDCRE (ORDCRE, TRANSFENTIDADE) VALUES (2, 1)",
      "INSERT INTO DESPES (PKEMP, FICHA, TRANSFENTIDADE) VALUES (903, 10, 2)",
      "INSERT INTO SUBORD (ORDPG, PKEMP, NUMSUB) VALUES (9, 903, 1)",
      "INSERT INTO CHEQORD (CHEQORD, ORDPG, VALOR) VALUES (14, 9, 8)",
      "INSERT INTO ORDCAI (REG, CONTA, DTLAN, DEBIT, CREDI, ORDCRE) VALUES (30, '200', '2013-01-15', 25, 0, 2)",
      "INSERT INTO ORDCAI (REG, CONTA, DTLAN, DEBIT, CREDI, CHEQORD) VALUES (31, '100', '2013-01-08', 0, 8, 14)",
      "INSERT INTO ORDCAI (REG, CONTA, DTLAN, DEBIT, CREDI, ORDCRE) VALUES (32, '200', '2013-02-10', 25, 0, 2)",
      "INSERT INTO DESPES (PKEMP, FICHA, TRANSFENTIDADE) VALUES (907, 11, 1)",
      "INSERT INTO SUBORD (ORDPG, PKEMP, NUMSUB) VALUES (12, 907, 1)",
      "INSERT INTO CHEQORD (CHEQORD, ORDPG, VALOR) VALUES (17, 12, 25)",
      "INSERT INTO ORDCAI (REG, CONTA, DTLAN, DEBIT, CREDI, CHEQORD) VALUES (33, '400', '2013-01-15', 0, 25, 17)",
      "INSERT INTO ORDCRE (ORDCRE, TRANSFENTIDADE) VALUES (6, 2)",
      "INSERT INTO ORDCAI (REG, CONTA, DTLAN, DEBIT, CREDI, ORDCRE) VALUES (34, '400', '2013-01-08', 8, 0, 6)",
      "INSERT INTO ORDCAI (REG, CONTA, DTLAN, DEBIT, CREDI, ORDCRE) VALUES (35, '100', '2013-01-16', 25, 0, 2)",
  };
}

// Deposits withheld from a commitment and paid out, and their reversals.
std::vector<std::string> kDeposits() {
  return {
      "INSERT INTO RECTAB (CODRE, TIPO) VALUES ('21880100', 'A')",
      "INSERT INTO RECDIS (FICHA, EMPRESA, EXTRA, CODRE, BALCO_TCE, VINCODIGO) "
      "VALUES (80, 1, 'S', '21880100', '2188010', '003')",
      "INSERT INTO EXTRA (EXTRA, CODIF) VALUES (80, 1)",
      "INSERT INTO DESDIS (FICHA, EMPRESA, EXTRA, BALCO, BALCO_TCE) VALUES (15, 1, 'S', '21880100', '2188010')",
      "INSERT INTO DESPES (PKEMP, FICHA, NEMPG, DATAE) VALUES (905, 10, 55, '2013-01-03')",
      "INSERT INTO DESPES (PKEMP, FICHA, NEMPG, DATAE, CODIF) VALUES (906, 15, 66, '2013-01-19', 1)",
      "INSERT INTO SUBORD (ORDPG, PKEMP, NUMSUB) VALUES (11, 906, 1)",
      "INSERT INTO CHEQORD (CHEQORD, ORDPG, VALOR) VALUES (16, 11, 40)",
      "INSERT INTO ORDCRE (ORDCRE) VALUES (5)",
      "INSERT INTO RECEIT (NLANC, FICHA, VAREC, DTLAN, PKEMP, NUMSUB, HISTO, ORDCRE) "
      "VALUES (30, 80, 40, '2013-01-18', 905, 1, 'RETENÇÃO D''ISS', 5)",
      "INSERT INTO RECEIT (NLANC, FICHA, VAREC, DTLAN, PKEMP, NUMSUB, HISTO) "
      "VALUES (31, 80, -10, '2013-01-25', 905, 2, 'EST')",
      "INSERT INTO RECEIT (NLANC, FICHA, VAREC, DTLAN, PKEMP, NUMSUB) VALUES (32, 80, 5, '2013-02-04', 905, 3)",
      "INSERT INTO RECEIT (NLANC, FICHA, VAREC, DTLAN, PKEMP, NUMSUB) VALUES (33, 80, -2, '2013-02-06', 905, 4)",
      "INSERT INTO ORDCAI (REG, CONTA, DTLAN, DEBIT, CREDI, ORDCRE) VALUES (50, '200', '2013-01-18', 40, 0, 5)",
      "INSERT INTO ORDCAI (REG, CONTA, DTLAN, DEBIT, CREDI, CHEQORD) VALUES (51, '200', '2013-01-19', 40, 0, 16)",
  };
}

std::vector<std::string> withCashBook(std::vector<std::string> more) {
  std::vector<std::string> f = kCashBook();
  f.insert(f.end(), more.begin(), more.end());
  return f;
}

const std::vector<KindCase>& kindCases() {
  static const std::vector<KindCase> cases = {
      {"CommitmentReversals",
       {"3"},
       {"INSERT INTO DESPES (PKEMP, FICHA, NEMPG, DATAE, VADEM, TPEM) VALUES (301, 10, 5, '2013-01-20', -10, 'AN')",
        "INSERT INTO DESPES (PKEMP, FICHA, NEMPG, DATAE, VADEM, TPEM) VALUES (302, 10, 3, '2013-01-20', -5, 'DA')",
        "INSERT INTO DESPES (PKEMP, FICHA, NEMPG, DATAE, VADEM, TPEM) VALUES (303, 10, 1, '2013-01-25', -5, 'AN')",
        "INSERT INTO DESPES (PKEMP, FICHA, NEMPG, DATAE, VADEM, TPEM) VALUES (304, 11, 1, '2013-01-10', -5, 'AN')",
        "INSERT INTO DESPES (PKEMP, FICHA, NEMPG, DATAE, VADEM, TPEM) VALUES (305, 10, 1, '2013-01-10', 100, 'OR')",
        "INSERT INTO DESPES (PKEMP, FICHA, NEMPG, DATAE, VADEM, TPEM) VALUES (306, 13, 1, '2013-01-10', -5, 'AN')",
        "INSERT INTO DESPES (PKEMP, FICHA, NEMPG, DATAE, VADEM, TPEM) VALUES (307, 10, 1, '2013-01-11', -5, 'OR')",
        "INSERT INTO DESPES (PKEMP, FICHA, NEMPG, DATAE, VADEM, TPEM) VALUES (311, 10, 9, '2013-02-01', -1, 'AN')"},
       "SELECT PKEMP, ESTORNOSEQ_ORDCRONOL FROM DESPES ORDER BY PKEMP",
       "301|2 302|1 303|3 304|- 305|- 306|- 307|- 311|-",
       "ESTORNOEMPENHO",
       "301|2 302|1 303|3 304|- 305|- 306|- 307|- 311|101",
       "UPDATE DESPES SET ESTORNOSEQ_ORDCRONOL = 0 WHERE PKEMP = 301",
       "Anulação de Empenho com código sequencial nulo para o mês 1"},
      // Positive settlements of payables not yet processed, by date,
      // commitment number and sub-number; reversals of any payable.
      {"Settlements",
       {"4"},
       {"INSERT INTO DESPES (PKEMP, FICHA, NEMPG) VALUES (401, 10, 7)",
        "INSERT INTO DESPES (PKEMP, FICHA, NEMPG) VALUES (402, 10, 2)",
        "INSERT INTO DESPES (PKEMP, FICHA, NEMPG) VALUES (403, 12, 1)",
        "INSERT INTO DESPES (PKEMP, FICHA, NEMPG) VALUES (404, 11, 1)",
        "INSERT INTO VIEWLIQ (PKEMP, NUMSUB, DATAE, VADEM) VALUES (401, 1, '2013-01-15', 10)",
        "INSERT INTO VIEWLIQ (PKEMP, NUMSUB, DATAE, VADEM) VALUES (401, 2, '2013-01-15', 10)",
        "INSERT INTO VIEWLIQ (PKEMP, NUMSUB, DATAE, VADEM) VALUES (402, 1, '2013-01-15', 10)",
        "INSERT INTO VIEWLIQ (PKEMP, NUMSUB, DATAE, VADEM) VALUES (402, 2, '2013-01-03', 5)",
        "INSERT INTO VIEWLIQ (PKEMP, NUMSUB, DATAE, VADEM) VALUES (403, 1, '2013-01-05', 10)",
        "INSERT INTO VIEWLIQ (PKEMP, NUMSUB, DATAE, VADEM) VALUES (404, 1, '2013-01-05', 10)",
        "INSERT INTO VIEWLIQ (PKEMP, NUMSUB, DATAE, VADEM) VALUES (401, 3, '2013-01-20', -10)",
        "INSERT INTO VIEWLIQ (PKEMP, NUMSUB, DATAE, VADEM) VALUES (401, 4, '2013-02-01', 3)"},
       "SELECT PKEMP, NUMSUB, LIQSEQ_ORDCRONOL FROM VIEWLIQ ORDER BY PKEMP, NUMSUB",
       "401|1|3 401|2|4 401|3|- 401|4|- 402|1|2 402|2|1 403|1|- 404|1|-",
       "",
       "401|1|3 401|2|4 401|3|- 401|4|5 402|1|2 402|2|1 403|1|- 404|1|-",
       "UPDATE VIEWLIQ SET LIQSEQ_ORDCRONOL = NULL WHERE PKEMP = 402 AND NUMSUB = 2",
       "Liquidação com código sequencial nulo para o mês 1"},
      {"SettlementReversals",
       {"5"},
       {"INSERT INTO DESPES (PKEMP, FICHA, NEMPG) VALUES (401, 10, 7)",
        "INSERT INTO DESPES (PKEMP, FICHA, NEMPG) VALUES (403, 12, 1)",
        "INSERT INTO DESPES (PKEMP, FICHA, NEMPG) VALUES (404, 13, 1)",
        "INSERT INTO VIEWLIQ (PKEMP, NUMSUB, DATAE, VADEM) VALUES (401, 1, '2013-01-15', 10)",
        "INSERT INTO VIEWLIQ (PKEMP, NUMSUB, DATAE, VADEM) VALUES (401, 3, '2013-01-20', -10)",
        "INSERT INTO VIEWLIQ (PKEMP, NUMSUB, DATAE, VADEM) VALUES (403, 2, '2013-01-10', -10)",
        "INSERT INTO VIEWLIQ (PKEMP, NUMSUB, DATAE, VADEM) VALUES (404, 2, '2013-01-10', -10)",
        "INSERT INTO VIEWLIQ (PKEMP, NUMSUB, DATAE, VADEM) VALUES (401, 5, '2013-02-02', -1)"},
       "SELECT PKEMP, NUMSUB, LIQSEQ_ORDCRONOL FROM VIEWLIQ ORDER BY PKEMP, NUMSUB",
       "401|1|- 401|3|2 401|5|- 403|2|1 404|2|-",
       "",
       "401|1|- 401|3|2 401|5|3 403|2|1 404|2|-",
       "UPDATE VIEWLIQ SET LIQSEQ_ORDCRONOL = 0 WHERE PKEMP = 403",
       "Liquidação de anulação com código sequencial nulo para o mês 1"},
      // Addenda of one agreement on one date share a number.
      {"AgreementAddenda",
       {"19"},
       {"INSERT INTO CADCONV (CONVENIO, EMPRESA) VALUES ('1', 1)",
        "INSERT INTO CADCONV (CONVENIO, EMPRESA) VALUES ('2', 1)",
        "INSERT INTO CADCONV (CONVENIO, EMPRESA) VALUES ('3', 2)",
        "INSERT INTO CADCONVADITAMENTO (CONVENIO, DTLAN, TERMO) VALUES ('1', '2013-01-20', 'A')",
        "INSERT INTO CADCONVADITAMENTO (CONVENIO, DTLAN, TERMO) VALUES ('1', '2013-01-20', 'B')",
        "INSERT INTO CADCONVADITAMENTO (CONVENIO, DTLAN, TERMO) VALUES ('2', '2013-01-10', 'A')",
        "INSERT INTO CADCONVADITAMENTO (CONVENIO, DTLAN, TERMO) VALUES ('3', '2013-01-05', 'A')",
        "INSERT INTO CADCONVADITAMENTO (CONVENIO, DTLAN, TERMO) VALUES ('2', '2013-02-03', 'B')"},
       "SELECT CONVENIO, TERMO, SEQ_ORDCRO FROM CADCONVADITAMENTO ORDER BY 1, 2",
       "1|A|2 1|B|2 2|A|1 2|B|- 3|A|-",
       "",
       "1|A|2 1|B|2 2|A|1 2|B|3 3|A|-",
       "UPDATE CADCONVADITAMENTO SET SEQ_ORDCRO = NULL WHERE CONVENIO = '2'",
       "Aditivo de Convênio com código sequencial nulo para o mês 1"},
      // Selected by registration date, numbered by start date.
      {"Works",
       {"20"},
       {"INSERT INTO CADOBRA (SEQUENCIAL, EMPRESA, DATA, DATAINI) VALUES (1, 1, '2013-01-05', '2013-03-01')",
        "INSERT INTO CADOBRA (SEQUENCIAL, EMPRESA, DATA, DATAINI) VALUES (2, 1, '2013-01-20', '2013-02-01')",
        "INSERT INTO CADOBRA (SEQUENCIAL, EMPRESA, DATA, DATAINI) VALUES (3, 2, '2013-01-20', '2013-01-01')",
        "INSERT INTO CADOBRA (SEQUENCIAL, EMPRESA, DATA, DATAINI) VALUES (4, 1, '2013-02-10', '2013-01-01')",
        "INSERT INTO CADOBRA (SEQUENCIAL, EMPRESA, DATA, DATAINI) VALUES (5, 1, '2012-01-10', '2012-01-01')"},
       "SELECT SEQUENCIAL, SEQ_ORDCRO FROM CADOBRA ORDER BY 1",
       "1|2 2|1 3|- 4|- 5|-",
       "INTERVENCAO",
       "1|2 2|1 3|- 4|101 5|-",
       "UPDATE CADOBRA SET SEQ_ORDCRO = NULL WHERE SEQUENCIAL = 1",
       "Intervenção com código sequencial nulo para o mês 1"},
      // Assets sent to the court (or not marked), of the entity.
      {"AssetMovements",
       {"21"},
       {"INSERT INTO PT_CADPAT (CODIGO_PAT, ENVIATCE_PAT) VALUES (1, 'S')",
        "INSERT INTO PT_CADPAT (CODIGO_PAT, ENVIATCE_PAT) VALUES (2, NULL)",
        "INSERT INTO PT_CADPAT (CODIGO_PAT, ENVIATCE_PAT) VALUES (3, 'N')",
        "INSERT INTO PT_MOVBEM (CODIGO_MOV, CODIGO_PAT_MOV, EMPRESA_MOV, DATA_MOV) VALUES (10, 1, 1, '2013-01-20')",
        "INSERT INTO PT_MOVBEM (CODIGO_MOV, CODIGO_PAT_MOV, EMPRESA_MOV, DATA_MOV) VALUES (11, 2, 1, '2013-01-10')",
        "INSERT INTO PT_MOVBEM (CODIGO_MOV, CODIGO_PAT_MOV, EMPRESA_MOV, DATA_MOV) VALUES (12, 3, 1, '2013-01-10')",
        "INSERT INTO PT_MOVBEM (CODIGO_MOV, CODIGO_PAT_MOV, EMPRESA_MOV, DATA_MOV) VALUES (13, 1, 2, '2013-01-10')",
        "INSERT INTO PT_MOVBEM (CODIGO_MOV, CODIGO_PAT_MOV, EMPRESA_MOV, DATA_MOV) VALUES (14, 1, 1, '2013-02-05')"},
       "SELECT CODIGO_MOV, SEQ_ORDCRO FROM PT_MOVBEM ORDER BY 1",
       "10|2 11|1 12|- 13|- 14|-",
       "",
       "10|2 11|1 12|- 13|- 14|3",
       "UPDATE PT_MOVBEM SET SEQ_ORDCRO = 0 WHERE CODIGO_MOV = 11",
       "Movimentos de Bens Patrimoniais com código sequencial nulo para o mês 1"},
      // One number per asset commitment, however many reversals it has.
      {"AssetCommitmentReversals",
       {"22"},
       {"INSERT INTO PT_CADPAT (CODIGO_PAT, EMPRESA_PAT) VALUES (20, 1)",
        "INSERT INTO PT_CADPAT (CODIGO_PAT, EMPRESA_PAT) VALUES (21, 2)",
        "INSERT INTO PT_CADPAT_EMPEN (CODIGO_PTE, PKEMP_PTE, NEMPG_PTE, CODIGO_PAT_PTE) VALUES (1, 501, 1, 20)",
        "INSERT INTO PT_CADPAT_EMPEN (CODIGO_PTE, PKEMP_PTE, NEMPG_PTE, CODIGO_PAT_PTE) VALUES (2, 502, 2, 20)",
        "INSERT INTO PT_CADPAT_EMPEN (CODIGO_PTE, PKEMP_PTE, NEMPG_PTE, CODIGO_PAT_PTE) VALUES (3, 503, 3, 21)",
        "INSERT INTO PT_CADPAT_EMPEN (CODIGO_PTE, PKEMP_PTE, NEMPG_PTE, CODIGO_PAT_PTE) VALUES (4, 504, NULL, 20)",
        "INSERT INTO PT_CADPAT_EMPEN (CODIGO_PTE, PKEMP_PTE, NEMPG_PTE, CODIGO_PAT_PTE) VALUES (5, 505, 5, 20)",
        "INSERT INTO DESPES (PKEMP, PKEMPA, VADEM, ELEMENTO, DATAE) VALUES (511, 501, -1, '52', '2013-01-20')",
        "INSERT INTO DESPES (PKEMP, PKEMPA, VADEM, ELEMENTO, DATAE) VALUES (512, 502, -1, '51', '2013-01-10')",
        "INSERT INTO DESPES (PKEMP, PKEMPA, VADEM, ELEMENTO, DATAE) VALUES (513, 501, -1, '52', '2013-01-25')",
        "INSERT INTO DESPES (PKEMP, PKEMPA, VADEM, ELEMENTO, DATAE) VALUES (514, 503, -1, '52', '2013-01-05')",
        "INSERT INTO DESPES (PKEMP, PKEMPA, VADEM, ELEMENTO, DATAE) VALUES (515, 504, -1, '52', '2013-01-05')",
        "INSERT INTO DESPES (PKEMP, PKEMPA, VADEM, ELEMENTO, DATAE) VALUES (516, 505, -1, '39', '2013-01-05')",
        "INSERT INTO DESPES (PKEMP, PKEMPA, VADEM, ELEMENTO, DATAE) VALUES (517, 505, -1, '61', '2013-02-02')"},
       "SELECT CODIGO_PTE, SEQ_EMPENHOEST FROM PT_CADPAT_EMPEN ORDER BY 1",
       "1|2 2|1 3|- 4|- 5|-",
       "",
       "1|2 2|1 3|- 4|- 5|3",
       "UPDATE PT_CADPAT_EMPEN SET SEQ_EMPENHOEST = NULL WHERE CODIGO_PTE = 2",
       "Estorno de Empenho de Bem com código sequencial nulo para o mês 1"},
      // The authorisers of one unit starting in a month share a number; a
      // later month does not renumber the earlier one.
      {"ExpenseAuthorisers",
       {"23"},
       {"INSERT INTO TABAUTORIZADOR (PODER, ORGAO, UNIDADE, DTINI, NOME) VALUES ('01', '02', '003', '2013-01-10', 'A')",
        "INSERT INTO TABAUTORIZADOR (PODER, ORGAO, UNIDADE, DTINI, NOME) VALUES ('01', '02', '003', '2013-01-20', 'B')",
        "INSERT INTO TABAUTORIZADOR (PODER, ORGAO, UNIDADE, DTINI, NOME) VALUES ('01', '01', '001', '2013-01-15', 'C')",
        "INSERT INTO TABAUTORIZADOR (PODER, ORGAO, UNIDADE, DTINI, NOME) VALUES ('01', '01', '001', '2013-02-01', "
        "'D')"},
       "SELECT NOME, SEQ FROM TABAUTORIZADOR ORDER BY 1",
       "A|2 B|2 C|1 D|-",
       "",
       "A|2 B|2 C|1 D|3",
       "UPDATE TABAUTORIZADOR SET SEQ = 0 WHERE NOME = 'B'",
       "Registro de autorizador de despesa com código sequencial nulo para o mês 1"},
      {"FundedDebtPayments",
       {"24"},
       kFundedDebt(),
       "SELECT ID, SEQ_BAIXADIVIDA FROM RATEIO_PAGAMENTO ORDER BY 1",
       "1|2 2|1 3|- 4|- 5|- 6|- 7|- 8|-",
       "",
       "1|2 2|1 3|- 4|- 5|- 6|- 7|3 8|-",
       "UPDATE RATEIO_PAGAMENTO SET SEQ_BAIXADIVIDA = NULL WHERE ID = 1",
       "Baixa de Dívida Fundada com código sequencial nulo para o mês 1"},
      {"FundedDebtPaymentReversals",
       {"25"},
       kFundedDebt(),
       "SELECT ID, SEQ_BAIXADIVIDAEST FROM RATEIO_PAGAMENTO ORDER BY 1",
       "1|- 2|- 3|- 4|- 5|- 6|1 7|- 8|-",
       "",
       "1|- 2|- 3|- 4|- 5|- 6|1 7|- 8|2",
       "UPDATE RATEIO_PAGAMENTO SET SEQ_BAIXADIVIDAEST = 0 WHERE ID = 6",
       "Estorno de Baixa de Dívida Fundada com código sequencial nulo para o mês 1"},
      {"UncorrelatedActions",
       {"13"},
       kPlan(),
       "SELECT 'N', CODACAO, SEQ_ORDCRO_NCORR FROM PPA_ACOES UNION ALL "
       "SELECT 'A', CODALT, SEQ_ORDCRO_NCORR FROM PPA_ACAOALT ORDER BY 1, 2",
       "A|50|- N|10|2 N|11|- N|12|- N|13|1",
       "",
       "A|50|3 N|10|2 N|11|- N|12|4 N|13|1",
       "UPDATE PPA_ACOES SET SEQ_ORDCRO_NCORR = NULL WHERE CODACAO = 10",
       "Ações com código sequencial nulo para o mês 1"},
      // The plan's actions of both entities in January under their plan and
      // budget-guidelines laws; the alteration law's action and alteration in
      // February.
      {"ActionMovements",
       {"6"},
       kPlan(),
       "SELECT SEQ_ORDCRO, CODACAO, CODLEI, TIPOMOV, TIPOACAO, MEDIDA, CODPRODUTO, DESCRICAO, NOTA, TABELA, IDPESSOA,"
       " DTMOV, DTINICIO, DTFIM FROM PR_MOVIMENTOACAO ORDER BY 1, 2, 3",
       "1|10|1|1|1|7|9|PROG DAGUA|LEI DORIGEM|PPA_CADASTRO|3101|01/01/2013|01/01/2010|31/12/2013 "
       "1|10|2|1|1|7|9|PROG DAGUA|-|PPA_CADASTRO|3101|01/01/2013|01/01/2013|31/12/2013 "
       "1|11|1|1|1|7|9|PROG DAGUA|LEI DORIGEM|PPA_CADASTRO|3102|01/01/2013|01/01/2010|31/12/2013 "
       "1|11|2|1|1|7|9|PROG DAGUA|-|PPA_CADASTRO|3102|01/01/2013|01/01/2013|31/12/2013",
       "",
       "1|10|1|1|1|7|9|PROG DAGUA|LEI DORIGEM|PPA_CADASTRO|3101|01/01/2013|01/01/2010|31/12/2013 "
       "1|10|2|1|1|7|9|PROG DAGUA|-|PPA_CADASTRO|3101|01/01/2013|01/01/2013|31/12/2013 "
       "1|11|1|1|1|7|9|PROG DAGUA|LEI DORIGEM|PPA_CADASTRO|3102|01/01/2013|01/01/2010|31/12/2013 "
       "1|11|2|1|1|7|9|PROG DAGUA|-|PPA_CADASTRO|3102|01/01/2013|01/01/2013|31/12/2013 "
       "2|10|3|4|1|7|9|PROG DAGUA|ALT|PPA_CADASTRO|3101|10/02/2013|10/02/2013|31/12/2013 "
       "2|12|3|1|2|0|0|-|ALT|PPA_CADASTRO|3101|10/02/2013|10/02/2013|31/12/2013",
       "",
       ""},
      // A programme without target public gives 0, not the previous row's.
      {"IndicatorMovements",
       {"7"},
       kPlan(),
       "SELECT SEQ_ORDCRO, CODMETA, CODLEI, TIPOMOV, PUBLICOALVO, MEDIDA, MEDIDAESPERADA, DESCRICAO, DTMOV, DTBASE"
       " FROM PR_MOVIMENTOINDICADOR ORDER BY 1, 2, 4",
       "1|100|1|1|5|7|10|IND|01/01/2013|01/12/2012",
       "",
       "1|100|1|1|5|7|10|IND|01/01/2013|01/12/2012 2|100|3|2|5|7|12|IND|10/02/2013|10/02/2013 "
       "2|101|3|1|0|0|5|-|10/02/2013|01/12/2012",
       "",
       ""},
      {"ProgrammeMovements",
       {"26"},
       kPlan(),
       "SELECT SEQ_ORDCRO, PROGRAMA, CODLEI, TIPOMOV, FINALISTICO, DESCRICAO, NOTA, TABELA, DTMOV"
       " FROM PR_MOVIMENTOPROGRAMA ORDER BY 1, 2, 3",
       "1|0001|1|1|S|SANEAMENTO|LEI D'ORIGEM|PPA_CADASTRO|01/01/2013 1|0001|2|1|S|SANEAMENTO|-|PPA_CADASTRO|01/01/2013",
       "",
       "1|0001|1|1|S|SANEAMENTO|LEI D'ORIGEM|PPA_CADASTRO|01/01/2013 1|0001|2|1|S|SANEAMENTO|-|PPA_CADASTRO|01/01/2013 "
       "2|0001|3|4|S|SANEAMENTO|ALT|PPA_CADASTRO|10/02/2013 2|0002|3|1|N|SAUDE|ALT|PPA_CADASTRO|01/01/2013",
       "",
       ""},
      // Transfers cash to bank and bank to bank, a revenue receipt, a
      // payment with its discounts; the balance line and the other entity's
      // account are left out.
      {"BankMovements",
       {"10"},
       kCashBook(),
       "SELECT CODIGO, ORDCAIREG, TIPOOPER, DEBIT, CREDI, PKEMP, NUMSUB, DESCONTO, CONSIGNA, BALCO_TCE, MES"
       " FROM PR_MOVIMENTODIARIOBANCO ORDER BY CODIGO",
       "1|5|1|30|0|0|0|N|N|1111102|01 2|2|19|50|0|0|0|N|N|1111102|01 3|3|5|0|20|0|0|N|N|1111102|01 "
       "4|4|5|20|0|0|0|N|N|1111103|01 5|7|3|0|40|901|1|N|N|1111102|01 6|8|3|5|0|901|1|S|N|1111102|01",
       "MOVIMENTODIARIOCONTABANCARIA",
       "1|5|1|30|0|0|0|N|N|1111102|01 2|2|19|50|0|0|0|N|N|1111102|01 3|3|5|0|20|0|0|N|N|1111102|01 "
       "4|4|5|20|0|0|0|N|N|1111103|01 5|7|3|0|40|901|1|N|N|1111102|01 6|8|3|5|0|901|1|S|N|1111102|01 "
       "101|11|3|0|15|901|2|N|N|1111102|02",
       "",
       ""},
      // A negative credit of a receipt becomes a debit; a negative cheque of
      // a cash payment is a payment whose debit becomes a credit.
      {"CashMovements",
       {"9"},
       kCashBook(),
       "SELECT CODIGO, ORDCAIREG, TIPOOPER, DEBIT, CREDI, BALCO_TCE_CONTRA, NUMDOC, CONTACREDOR, VINCODIGO, PKEMP,"
       " IDPESSOA_CONTRA FROM PR_MOVIMENTODIARIOCAIXA ORDER BY CODIGO",
       "1|6|1|10|0||1|0|001|0|0 2|1|19|0|50|1111102|T1|0|001|0|0 3|14|3|0|7||0009|77|001|902|0 "
       "4|15|3|0|7||0010|0|001|902|0",
       "MOVIMENTODIARIOCAIXA",
       "1|6|1|10|0||1|0|001|0|0 2|1|19|0|50|1111102|T1|0|001|0|0 3|14|3|0|7||0009|77|001|902|0 "
       "4|15|3|0|7||0010|0|001|902|0 101|13|19|0|3||T3|0|001|0|0 102|18|3|0|2||0012|0|001|902|0 "
       "103|19|3|0|2||0013|0|001|902|0",
       "",
       ""},
      {"BankMovementReversals",
       {"10", "11"},
       kCashBook(),
       "SELECT CODIGO, CODORIG, ANOORIG, ORDCAIREG, ORDCAIREG_ORIG, CHEQORD, DEBIT, CREDI, PKEMP, NUMSUB, MOTIVO, MES"
       " FROM PR_MOVIMENTODIARIOBANCOEST ORDER BY CODIGO",
       "1|5|2013|12|7|8|0|40|901|3|D'AGUA|01",
       "ESTORNOMOVIMENTODIARIOCONTABANCARIA",
       "1|5|2013|12|7|8|0|40|901|3|D'AGUA|01 101|7|2013|16|11|11|0|15|901|4|D'AGUA|02",
       "",
       ""},
      {"CashMovementReversals",
       {"9", "12"},
       kCashBook(),
       "SELECT CODIGO, CODORIG, ORDCAIREG, ORDCAIREG_ORIG, DEBIT, CREDI, PKEMP, NUMSUB FROM PR_MOVIMENTODIARIOCAIXAEST"
       " ORDER BY CODIGO",
       "1|3|15|14|0|7|902|2",
       "ESTORNOMOVIMENTODIARIOCAIXA",
       "1|3|15|14|0|7|902|2 101|6|19|18|0|2|902|4",
       "",
       ""},
      // Receipts from and payments to other entities, receipts first; the
      // other entity is named by its court code.
      {"FinancialTransfers",
       {"9", "10", "18"},
       withCashBook(kTransfersBetweenEntities()),
       "SELECT CODIGO, ORDCAI_REG, TIPOOPER, TIPOFLUXO, IDPESSOA_ORIGDEST, VALOR, SEQ_CAIXABANCO, CHEQORD, ORDCRE,"
       " TRANSFENTIDADE, TIPONATUR, MES FROM PR_TRANSFERENCIAFINANCEIRA ORDER BY CODIGO",
       "1|30|2|1|3102|25|7|0|2|1|1|01 2|35|1|1|3102|25|5|0|2|1|1|01 3|31|1|1|3102|8|3|14|0|2|1|01",
       "TRANSFERENCIAFINANCEIRA",
       "1|30|2|1|3102|25|7|0|2|1|1|01 2|35|1|1|3102|25|5|0|2|1|1|01 3|31|1|1|3102|8|3|14|0|2|1|01 "
       "101|32|2|1|3102|25|9|0|2|1|1|02",
       "",
       ""},
      // Receipts and payments of realisable assets, by revenue record.
      {"RealisableMovements",
       {"10", "16"},
       withCashBook({
           "INSERT INTO CONPLA_TCE (BALCO, IDENTIFICADOR_SUP_FINAN) VALUES ('1131000', 'F')",
           "INSERT INTO RECDIS (FICHA, EMPRESA, EXTRA, BALCO_TCE) VALUES (70, 1, 'S', '1131000')",
           "INSERT INTO DESDIS (FICHA, EMPRESA, EXTRA, BALCO, BALCO_TCE) VALUES (14, 1, 'S', '11310000', '1131000')",
           "INSERT INTO DESPES (PKEMP, FICHA, NEMPG, DATAE, CODIF) VALUES (904, 14, 44, '2013-01-02', 1)",
           "INSERT INTO SUBORD (ORDPG, PKEMP, NUMSUB) VALUES (10, 904, 1)",
           "INSERT INTO CHEQORD (CHEQORD, ORDPG, VALOR) VALUES (15, 10, 9)",
           "INSERT INTO ORDCRE (ORDCRE) VALUES (3)",
           "INSERT INTO ORDCRE (ORDCRE) VALUES (4)",
           "INSERT INTO RECEIT (NLANC, FICHA, ORDCRE, VAREC, CODIF) VALUES (20, 70, 3, 12, 1)",
           "INSERT INTO RECEIT (NLANC, FICHA, ORDCRE, VAREC, CODIF) VALUES (21, 70, 4, 6, 1)",
           "INSERT INTO ORDCAI (REG, CONTA, DTLAN, DEBIT, CREDI, ORDCRE) VALUES (40, '200', '2013-01-16', 0, 12, 3)",
           "INSERT INTO ORDCAI (REG, CONTA, DTLAN, DEBIT, CREDI, CHEQORD) VALUES (41, '200', '2013-01-02', 9, 0, 15)",
           "INSERT INTO ORDCAI (REG, CONTA, DTLAN, DEBIT, CREDI, ORDCRE) VALUES (42, '200', '2013-02-03', 0, 6, 4)",
       }),
       "SELECT CODIGO, FICHA, TIPOMOV, VALOR, SEQ_BANCOCAIXA, RECEIT, PKEMP, NEMPG, ANO_NEMPG, DOCDEV, TIPODOCDEV,"
       " IDORIGDEST, EXTRACT(MONTH FROM DTLAN) FROM PR_MOVIMENTOREALIZAVEL ORDER BY CODIGO",
       "1|14|2|9|1|0|904|44|2013|12345678000190|2|3101|1 2|70|5|12|8|20|-|-|-|12345678000190|2|3101|1",
       "",
       "1|14|2|9|1|0|904|44|2013|12345678000190|2|3101|1 2|70|5|12|8|20|-|-|-|12345678000190|2|3101|1 "
       "3|70|5|6|10|21|-|-|-|12345678000190|2|3101|2",
       "",
       ""},
      // Deposits withheld from a commitment and paid out; the reversal of a
      // deposit names the deposit's number.
      {"Deposits",
       {"10", "17", "17b"},
       withCashBook(kDeposits()),
       "SELECT 'D', CODIGO, FICHA, TIPO_DEPOSRESTITU, VALOR, SEQ_BANCOCAIXA, RECEIT, NEMPG, DOCCREDOR, NOTAS"
       " FROM PR_DEPOSRESTITU UNION ALL SELECT 'E', CODIGO, CODDEP, '', VALOR, 0, RECEIT, 0, '', MOTIVO"
       " FROM PR_DEPOSRESTITU_EST ORDER BY 1, 2",
       "D|1|15|5|40|7|0|66|12345678000190|- D|2|80|1|40|-|30|55|12345678000190|RETENÇÃO D'ISS E|1|2||10|0|31|0||EST",
       "ESTORNODEPOSITORESTITUIVELPASSIVO",
       "D|1|15|5|40|7|0|66|12345678000190|- D|2|80|1|40|-|30|55|12345678000190|RETENÇÃO D'ISS "
       "D|3|80|1|5|-|32|55|12345678000190|- E|1|2||10|0|31|0||EST E|101|2||2|0|33|0||-",
       "",
       ""},
      // Items of one settlement summed; the winning bidder, the modality and
      // the unit of the procurement; a history with an apostrophe.
      {"QuantitativeSettlements",
       {"1"},
       {"INSERT INTO CADLICITACAO (NLICITACAO, NUMLIC) VALUES (1, 1)",
        "INSERT INTO CADLIC (NUMLIC, LICIT, NUMPRO, ANO, EMPRESA) VALUES (1, 'PREGÃO PRESENCIAL', '12', 2013, 1)",
        "INSERT INTO PROLIC (CODIF, NUMLIC) VALUES (1, 1)",
        "INSERT INTO CADUNIMEDIDA (SIGLA, TCEMT_COD) VALUES ('UN', '7')",
        "INSERT INTO DESPES (PKEMP, FICHA, NEMPG) VALUES (701, 10, 1)",
        "INSERT INTO DESPES (PKEMP, FICHA, NEMPG, NUMLIC, CODIF) VALUES (702, 10, 2, 1, 1)",
        "INSERT INTO DESPES (PKEMP, FICHA, NEMPG) VALUES (703, 11, 3)",
        "INSERT INTO VIEWLIQ (PKEMP, NUMSUB, DATAE, VADEM, PRODU) VALUES (701, 1, '2013-01-20', 10, 'COPO D''AGUA')",
        "INSERT INTO VIEWLIQ (PKEMP, NUMSUB, DATAE, VADEM, PRODU) VALUES (702, 1, '2013-01-10', 5, 'PAPEL')",
        "INSERT INTO VIEWLIQ (PKEMP, NUMSUB, DATAE, VADEM, PRODU) VALUES (703, 1, '2013-01-10', 5, 'OUTRA')",
        "INSERT INTO VIEWLIQ (PKEMP, NUMSUB, DATAE, VADEM, PRODU) VALUES (701, 2, '2013-02-05', 4, 'FEV')",
        "INSERT INTO VIEWLIQ_ITEM (PKEMP, NUMLIQ, QTD, VLUNIT, UND, ITEM) VALUES (701, 1, 2, 3, 'UN', 1)",
        "INSERT INTO VIEWLIQ_ITEM (PKEMP, NUMLIQ, QTD, VLUNIT, UND, ITEM) VALUES (701, 1, 1, 4, 'UN', 2)",
        "INSERT INTO VIEWLIQ_ITEM (PKEMP, NUMLIQ, QTD, VLUNIT, UND, ITEM, ITEMLIC, LOTELIC) "
        "VALUES (702, 1, 5, 1, 'UN', 1, '1234567', '2')",
        "INSERT INTO VIEWLIQ_ITEM (PKEMP, NUMLIQ, QTD, VLUNIT, UND, ITEM) VALUES (703, 1, 5, 1, 'UN', 1)",
        "INSERT INTO VIEWLIQ_ITEM (PKEMP, NUMLIQ, QTD, VLUNIT, UND, ITEM) VALUES (701, 2, 1, 4, 'KG', 1)"},
       "SELECT SEQ, PKEMP, NUMSUB, MES, ANO, QTDE, VLITEM, IDPESSOA_LIC, NUMPRO_LIC, MODALI_LIC, ITEM_LIC, LOTE_LIC,"
       " TIPODOC_VENCEDOR, DOC_VENCEDOR, UNIDMED, HISTO_ITEM FROM PR_VIEWLIQ_QUANT ORDER BY SEQ",
       "1|701|1|01|2013|3|7|-|-|-|-|-|-|-|7|COPO D'AGUA "
       "2|702|1|01|2013|5|1|3101|12|6|12345|2|2|12345678000190|7|PAPEL",
       "LIQUIDACAOQUANTITATIVAEMPENHO",
       "1|701|1|01|2013|3|7|-|-|-|-|-|-|-|7|COPO D'AGUA "
       "2|702|1|01|2013|5|1|3101|12|6|12345|2|2|12345678000190|7|PAPEL "
       "101|701|2|02|2013|1|4|-|-|-|-|-|-|-|0|FEV",
       "",
       ""},
      // Items numbered per lot: grouped and numbered item before lot; the
      // reversal in February names every quantitative row of the settlement.
      {"QuantitativeSettlementsItemsPerLot",
       {"1", "2"},
       {"INSERT INTO DESPES (PKEMP, FICHA, NEMPG) VALUES (710, 10, 1)",
        "INSERT INTO VIEWLIQ (PKEMP, NUMSUB, DATAE, VADEM, PRODU) VALUES (710, 1, '2013-01-20', 10, 'LOTES')",
        "INSERT INTO VIEWLIQ (PKEMP, NUMSUB, NUMSUBA, DATAE, VADEM, PRODU) VALUES (710, 2, 1, '2013-02-01', -1, 'EST')",
        "INSERT INTO VIEWLIQ_ITEM (PKEMP, NUMLIQ, QTD, VLUNIT, ITEM, ITEMLIC, LOTELIC) VALUES (710, 1, 1, 1, 1, '2', "
        "'1')",
        "INSERT INTO VIEWLIQ_ITEM (PKEMP, NUMLIQ, QTD, VLUNIT, ITEM, ITEMLIC, LOTELIC) VALUES (710, 1, 1, 1, 2, '1', "
        "'2')",
        "INSERT INTO VIEWLIQ_ITEM (PKEMP, NUMLIQ, QTD, VLUNIT, ITEM, ITEMLIC, LOTELIC) VALUES (710, 1, 1, 1, 3, '1', "
        "'1')",
        "INSERT INTO VIEWLIQ_ITEM (PKEMP, NUMLIQ, QTD, VLUNIT, ITEM, ITEMLIC, LOTELIC) "
        "VALUES (710, 1, 1, 1, 4, '1234567', '1')",
        "INSERT INTO VIEWLIQ_ITEM (PKEMP, NUMLIQ, QTD, VLUNIT, ITEM, ITEMLIC, LOTELIC) "
        "VALUES (710, 1, 2, 1, 5, '1234568', '1')",
        "INSERT INTO VIEWLIQ_ITEM (PKEMP, NUMLIQ, QTD, VLUNIT, ITEM) VALUES (710, 2, 1, 1, 1)"},
       "SELECT 'Q', SEQ, ITEM_LIC || '/' || LOTE_LIC || '/' || CAST(QTDE AS INTEGER) FROM PR_VIEWLIQ_QUANT UNION ALL "
       "SELECT 'E', SEQ, SEQORIG || '/' || ITEM FROM PR_VIEWLIQ_QUANTEST ORDER BY 1, 2",
       "Q|1|1/1/1 Q|2|1/2/1 Q|3|12345/1/1 Q|4|12345/1/2 Q|5|2/1/1",
       "",
       "E|1|1/1 E|2|2/1 E|3|3/1 E|4|4/1 E|5|5/1 Q|1|1/1/1 Q|2|1/2/1 Q|3|12345/1/1 Q|4|12345/1/2 Q|5|2/1/1",
       "",
       ""},
      // A reversal of a settlement already in the quantitative table.
      {"QuantitativeSettlementReversals",
       {"2"},
       {"INSERT INTO DESPES (PKEMP, FICHA, NEMPG) VALUES (701, 10, 1)",
        "INSERT INTO VIEWLIQ (PKEMP, NUMSUB, DATAE, VADEM) VALUES (701, 1, '2013-01-02', 10)",
        "INSERT INTO VIEWLIQ (PKEMP, NUMSUB, NUMSUBA, DATAE, VADEM, PRODU) VALUES (701, 3, 1, '2013-01-25', -3, "
        "'D''OESTE')",
        "INSERT INTO VIEWLIQ (PKEMP, NUMSUB, NUMSUBA, DATAE, VADEM, PRODU) VALUES (701, 4, 1, '2013-02-01', -1, 'FEV')",
        "INSERT INTO VIEWLIQ_ITEM (PKEMP, NUMLIQ, QTD, VLUNIT, ITEM) VALUES (701, 3, 1, 3, 1)",
        "INSERT INTO VIEWLIQ_ITEM (PKEMP, NUMLIQ, QTD, VLUNIT, ITEM) VALUES (701, 4, 2, 1, 2)",
        "INSERT INTO PR_VIEWLIQ_QUANT (SEQ, ANO, PKEMP, NUMSUB, IDPESSOA, MES) VALUES (7, 2013, 701, 1, 3101, '01')"},
       "SELECT SEQ, SEQORIG, ANOORIG, PKEMP, NUMSUB, ITEM, MES, QTDE, VLITEM, MOTIVO FROM PR_VIEWLIQ_QUANTEST ORDER BY "
       "SEQ",
       "1|7|2013|701|3|1|01|1|3|D'OESTE",
       "",
       "1|7|2013|701|3|1|01|1|3|D'OESTE 2|7|2013|701|4|2|02|2|1|FEV",
       "",
       ""},
      // Ordinary splits and the discounts of a payment order line, with the
      // numbered cash or bank movement of the payment.
      {"Payments",
       {"14"},
       kPayments(),
       "SELECT CODIGO, IDRATEIO, TIPOOPER, SEQ_CAIXABANCO, SEQLIQ, ANOLIQ, VALOR, FICHADESCO, CHEQORDR, DOCRESP, MES,"
       " IDPESSOALIQ FROM PR_PAGAMENTOS ORDER BY CODIGO",
       "1|2|1|41|12|2013|40|0|0|12345678901|01|3101 2|1|2|31|11|2013|60|0|5|12345678901|01|3101 "
       "3|3|2|31|11|2013|10|50|0|12345678901|01|3101",
       "PAGAMENTO",
       "1|2|1|41|12|2013|40|0|0|12345678901|01|3101 2|1|2|31|11|2013|60|0|5|12345678901|01|3101 "
       "3|3|2|31|11|2013|10|50|0|12345678901|01|3101 101|5|2|32|13|2013|50|0|0|12345678901|02|3101",
       "",
       ""},
      // A reversal of an ordinary payment and of a discount on a deposit
      // account, and the annulment of a commitment whose first split was paid.
      {"PaymentReversals",
       {"15"},
       [] {
         std::vector<std::string> f = kPayments();
         f.insert(f.end(),
                  {
                      "INSERT INTO PR_PAGAMENTOS (IDPESSOA, ANO, MES, CODIGO, IDRATEIO, FICHADESCO) VALUES "
                      "(3101, 2013, '01', 2, 1, 0)",
                      "INSERT INTO PR_PAGAMENTOS (IDPESSOA, ANO, MES, CODIGO, IDRATEIO, FICHADESCO) VALUES "
                      "(3101, 2013, '01', 1, 2, 0)",
                      "INSERT INTO PR_PAGAMENTOS (IDPESSOA, ANO, MES, CODIGO, IDRATEIO, FICHADESCO) VALUES "
                      "(3101, 2013, '02', 4, 5, 0)",
                      "INSERT INTO DESSUB (PKEMP, NUMSUB, NUMLIQ, NUMSUBA) VALUES (801, 3, 1, 1)",
                      "INSERT INTO DESPES (PKEMP, FICHA, NEMPG, TPEM, PKEMPA) VALUES (803, 10, 3, 'DA', 802)",
                      "INSERT INTO RATEIO_PAGAMENTO (NEMPG, ID, CONTA, PKEMP, NUMSUB, VALOR, DTLAN, CHEQN) "
                      "VALUES (2, 11, '200', 801, 3, -60, '2013-01-25', '0001')",
                      "INSERT INTO RATEIO_PAGAMENTO (NEMPG, ID, CONTA, PKEMP, NUMSUB, VALOR, DTLAN, CHEQN) "
                      "VALUES (3, 12, '100', 803, 1, -40, '2013-01-10', '0009')",
                      "INSERT INTO RATEIO_PAGAMENTO (NEMPG, ID, CONTA, PKEMP, NUMSUB, VALOR, DTLAN, CHEQN) "
                      "VALUES (3, 13, '100', 803, 1, -5, '2013-02-10', '0010')",
                      "INSERT INTO PR_PAGAMENTOS (IDPESSOA, ANO, MES, CODIGO, IDRATEIO, PKEMP, NUMSUB, FICHADESCO) "
                      "VALUES (3101, 2013, '01', 3, 3, 801, 1, 50)",
                      "INSERT INTO RECDIS (FICHA, EMPRESA, EXTRA, BALCO_TCE) VALUES (50, 1, 'S', '2188010')",
                      "INSERT INTO DESCSUB (ORDPG, NUMSUB, FICHA, COMP, VALOR) VALUES (1, 1, 50, 'S', 10)",
                      "INSERT INTO SUBORD (ORDPG, PKEMP, NUMSUB) VALUES (1, 801, 1)",
                      "INSERT INTO RATEIO_PAGAMENTO (NEMPG, ID, CONTA, PKEMP, NUMSUB, VALOR, DTLAN, CHEQN, FICHAREC) "
                      "VALUES (2, 14, '200', 801, 3, -10, '2013-01-26', 'DESCONTO', 50)",
                      // The reversal's order line holds the reversed discount;
                      // the same revenue record is deducted on other orders.
                      "INSERT INTO SUBORD (ORDPG, PKEMP, NUMSUB) VALUES (13, 801, 3)",
                      "INSERT INTO DESCSUB (ORDPG, NUMSUB, FICHA, COMP, VALOR) VALUES (13, 3, 50, 'S', -10)",
                      "INSERT INTO SUBORD (ORDPG, PKEMP, NUMSUB) VALUES (2, 802, 1)",
                      "INSERT INTO DESCSUB (ORDPG, NUMSUB, FICHA, COMP, VALOR) VALUES (2, 1, 50, 'S', 4)",
                      // A discount split reversed without its discount line:
                      // no deposit account to tell, so typed by the account.
                      "INSERT INTO DESSUB (PKEMP, NUMSUB, NUMLIQ, NUMSUBA) VALUES (802, 3, 1, 1)",
                      "INSERT INTO RATEIO_PAGAMENTO (NEMPG, ID, CONTA, PKEMP, NUMSUB, VALOR, DTLAN, CHEQN, FICHAREC) "
                      "VALUES (1, 15, '200', 802, 1, 6, '2013-01-20', 'DESCONTO', 51)",
                      "INSERT INTO RATEIO_PAGAMENTO (NEMPG, ID, CONTA, PKEMP, NUMSUB, VALOR, DTLAN, CHEQN, FICHAREC) "
                      "VALUES (1, 16, '200', 802, 3, -6, '2013-01-27', 'DESCONTO', 51)",
                      "INSERT INTO RECDIS (FICHA, EMPRESA, EXTRA, BALCO_TCE) VALUES (51, 1, 'S', '2188020')",
                      // Commitments without type are not reversed here.
                      "UPDATE DESPES SET TPEM = 'OR' WHERE PKEMP IN (801, 802)",
                      "INSERT INTO DESPES (PKEMP, FICHA, NEMPG) VALUES (805, 10, 5)",
                      "INSERT INTO DESSUB (PKEMP, NUMSUB, NUMLIQ, NUMSUBA) VALUES (805, 2, 1, 1)",
                      "INSERT INTO RATEIO_PAGAMENTO (NEMPG, ID, CONTA, PKEMP, NUMSUB, VALOR, DTLAN, CHEQN) "
                      "VALUES (5, 17, '200', 805, 1, 9, '2013-01-05', '0017')",
                      "INSERT INTO RATEIO_PAGAMENTO (NEMPG, ID, CONTA, PKEMP, NUMSUB, VALOR, DTLAN, CHEQN) "
                      "VALUES (5, 18, '200', 805, 2, -9, '2013-01-06', '0017')",
                  });
         return f;
       }(),
       "SELECT CODIGO, IDRATEIO, CODPAG, IDRATEIO_PAG, NUMSUBA, TIPOOPER, VALOR, MES FROM PR_PAGAMENTOS_EST ORDER BY "
       "CODIGO",
       "1|12|1|2|0|1|40|01 2|11|2|1|1|2|60|01 3|14|3|3|1|3|10|01 4|16|-|15|1|2|6|01",
       "ESTORNOPAGAMENTO",
       "1|12|1|2|0|1|40|01 2|11|2|1|1|2|60|01 3|14|3|3|1|3|10|01 4|16|-|15|1|2|6|01 101|13|1|2|0|1|5|02",
       "",
       ""},
      // Fuel per vehicle asset and fuel, only requisitions given out and not
      // cancelled, only fuel products.
      {"FuelConsumption",
       {"27"},
       {"INSERT INTO PT_CADPAT (CODIGO_PAT) VALUES (30)",
        "INSERT INTO PT_CADPAT (CODIGO_PAT) VALUES (31)",
        "INSERT INTO VEICULO (PLACA, CODIGO_BEM_PAR) VALUES ('AAA', 30)",
        "INSERT INTO VEICULO (PLACA, CODIGO_BEM_PAR) VALUES ('BBB', 31)",
        "INSERT INTO CADEST (CADPRO, TIPOPRO, TIPOCOMB) VALUES ('G1', 'C', 'G')",
        "INSERT INTO CADEST (CADPRO, TIPOPRO, TIPOCOMB) VALUES ('D1', 'C', 'D')",
        "INSERT INTO CADEST (CADPRO, TIPOPRO, TIPOCOMB) VALUES ('X1', 'C', 'E')",
        "INSERT INTO CADEST (CADPRO, TIPOPRO, TIPOCOMB) VALUES ('P1', 'M', 'G')",
        "INSERT INTO REQUI (REQUI, SAID, COMP, DTPAG) VALUES (1, 'S', NULL, '2013-01-10')",
        "INSERT INTO REQUI (REQUI, SAID, COMP, DTPAG) VALUES (2, 'S', 'T', '2013-01-10')",
        "INSERT INTO REQUI (REQUI, SAID, COMP, DTPAG) VALUES (3, 'N', NULL, '2013-01-10')",
        "INSERT INTO REQUI (REQUI, SAID, COMP, DTPAG) VALUES (4, 'S', 'P', '2013-02-05')",
        "INSERT INTO ICADREQ (PLACA, REQUI, CADPRO, QUAN2) VALUES ('AAA', 1, 'G1', 10.5)",
        "INSERT INTO ICADREQ (PLACA, REQUI, CADPRO, QUAN2) VALUES ('AAA', 1, 'G1', 4.5)",
        "INSERT INTO ICADREQ (PLACA, REQUI, CADPRO, QUAN2) VALUES ('AAA', 1, 'D1', 3)",
        "INSERT INTO ICADREQ (PLACA, REQUI, CADPRO, QUAN2) VALUES ('BBB', 1, 'G1', 2)",
        "INSERT INTO ICADREQ (PLACA, REQUI, CADPRO, QUAN2) VALUES ('AAA', 2, 'G1', 100)",
        "INSERT INTO ICADREQ (PLACA, REQUI, CADPRO, QUAN2) VALUES ('AAA', 3, 'G1', 100)",
        "INSERT INTO ICADREQ (PLACA, REQUI, CADPRO, QUAN2) VALUES ('AAA', 1, 'X1', 100)",
        "INSERT INTO ICADREQ (PLACA, REQUI, CADPRO, QUAN2) VALUES ('AAA', 1, 'P1', 100)",
        "INSERT INTO ICADREQ (PLACA, REQUI, CADPRO, QUAN2) VALUES ('BBB', 4, 'D1', 7)"},
       "SELECT CODIGO, IDPESSOA, CDBEM, CATEGDESP, OBJETODESP, MES, ANO, QTDE FROM PR_CONSUMOCOMBUSTIVEL ORDER BY "
       "CODIGO",
       "1|3101|30|1|1|01|2013|15 2|3101|30|1|3|01|2013|3 3|3101|31|1|1|01|2013|2",
       "",
       "1|3101|30|1|1|01|2013|15 2|3101|30|1|3|01|2013|3 3|3101|31|1|1|01|2013|2 "
       "4|3101|31|1|3|02|2013|7",
       "",
       ""},
      // Budget revenue receipts and deductions; reversals of numbered receipts.
      {"TaxCollection",
       {"28", "29"},
       {"INSERT INTO RECTAB (CODRE, CODRE_ORIGEM, TIPO) VALUES ('11120200', '1112', 'A')",
        "INSERT INTO RECTAB (CODRE, TIPO) VALUES ('1112', 'S')",
        "INSERT INTO RECTAB (CODRE, CODRE_ORIGEM, TIPO) VALUES ('19130000', '1913', 'A')",
        "INSERT INTO RECDIS (FICHA, EMPRESA, EXTRA, CODRE) VALUES (60, 1, 'N', '11120200')",
        "INSERT INTO RECDIS (FICHA, EMPRESA, EXTRA, CODRE) VALUES (61, 1, 'N', '95000000')",
        "INSERT INTO RECDIS (FICHA, EMPRESA, EXTRA, CODRE) VALUES (62, 1, 'S', '21880000')",
        "INSERT INTO RECDIS (FICHA, EMPRESA, EXTRA, CODRE) VALUES (63, 2, 'N', '11120200')",
        "INSERT INTO RECDIS (FICHA, EMPRESA, EXTRA, CODRE) VALUES (64, 1, 'N', '19130000')",
        "INSERT INTO RECDIS (FICHA, EMPRESA, EXTRA, CODRE) VALUES (65, 1, 'S', '91120200')",
        "INSERT INTO RECEIT (NLANC, FICHA, VAREC, DTLAN, CODIF) VALUES (1, 60, 100, '2013-01-20', 1)",
        "INSERT INTO RECEIT (NLANC, FICHA, VAREC, DTLAN) VALUES (2, 64, 50, '2013-01-10')",
        "INSERT INTO RECEIT (NLANC, FICHA, VAREC, DTLAN) VALUES (3, 61, 50, '2013-01-10')",
        "INSERT INTO RECEIT (NLANC, FICHA, VAREC, DTLAN) VALUES (4, 62, 50, '2013-01-10')",
        "INSERT INTO RECEIT (NLANC, FICHA, VAREC, DTLAN) VALUES (5, 63, 50, '2013-01-10')",
        "INSERT INTO RECEIT (NLANC, FICHA, FICHADEDUZ, VAREC, DTLAN) VALUES (6, 65, 60, 10, '2013-01-15')",
        "INSERT INTO RECEIT (NLANC, FICHA, VAREC, DTLAN) VALUES (7, 60, 30, '2013-02-02')",
        "INSERT INTO RECEIT (NLANC, FICHA, VAREC, DTLAN, NLANC_ANULA, HISTO) "
        "VALUES (8, 60, -20, '2013-01-25', 1, 'ESTORNO D''AGUA')",
        "INSERT INTO RECEIT (NLANC, FICHA, VAREC, DTLAN, NLANC_ANULA, HISTO) VALUES (9, 60, -5, '2013-02-03', 7, "
        "'FEV')"},
       "SELECT 'A', CODIGO, RECEIT, RECEITA, TIPOORIG, TIPODOC, DOC, VALOR, MES FROM PR_DIARIOARRECADACAO "
       "UNION ALL SELECT 'E', CODIGO, RECEIT, RECEIT_ORIG, CODORIG, MOTIVO, '', VALOR, MES FROM "
       "PR_ESTORNODIARIOARRECADACAO "
       "ORDER BY 1, 2",
       "A|1|2|1913|2|3|76123456000100|50|01 A|2|6|91120200|1|3|76123456000100|-10|01 "
       "A|3|1|11120200|1|2|12345678000190|100|01 E|1|8|1|3|ESTORNO D'AGUA||20|01",
       "ESTORNODIARIOARRECADACAO",
       "A|1|2|1913|2|3|76123456000100|50|01 A|2|6|91120200|1|3|76123456000100|-10|01 "
       "A|3|1|11120200|1|2|12345678000190|100|01 A|4|7|11120200|1|3|76123456000100|30|02 "
       "E|1|8|1|3|ESTORNO D'AGUA||20|01 E|101|9|7|4|FEV||5|02",
       "",
       ""},
  };
  return cases;
}

class SequenceKinds : public ::testing::TestWithParam<KindCase> {};

TEST_P(SequenceKinds, TwoMonths) {
  const KindCase& c = GetParam();
  testing::Installation inst;
  for (const std::string& s : kBase) inst.db().execute(s);
  for (const std::string& s : c.fixture) inst.db().execute(s);
  RecordingUserInterface ui;
  NoWait wait;
  auto run = [&](int month) {
    ui.shown.clear();
    SequenceRun r(inst.dm(), ui, wait);
    return r.execute({"1", month, c.kinds});
  };
  const Message success{"OK", "Atualização de Códigos Realizada com Sucesso", Icon::Information};

  ASSERT_EQ(run(1), SequenceResult::Success) << (ui.shown.empty() ? "" : ui.shown.back().text);
  EXPECT_EQ(render(inst.db(), c.numbers), c.january);
  if (!c.registerKind.empty()) SEQ_GERENCIA(inst.db(), "3101", "2013", 100, "01", c.registerKind);
  ASSERT_EQ(run(2), SequenceResult::Success) << (ui.shown.empty() ? "" : ui.shown.back().text);
  EXPECT_EQ(render(inst.db(), c.numbers), c.february);
  EXPECT_EQ(ui.shown, std::vector<Message>{success});

  if (c.unnumber.empty()) return;
  inst.db().execute(c.unnumber);
  EXPECT_EQ(run(2), SequenceResult::Stopped);
  EXPECT_EQ(ui.shown, (std::vector<Message>{{"Aviso", c.warning, Icon::Warning}}));
}

// Payments wait for the month's bank movements and settlement numbers, their
// reversals for the month's payments: the kind is skipped, the run goes on
// and ends with the error message. Renumbering February removes March.
TEST(SequenceKindsPayments, PreconditionsAndRenumbering) {
  testing::Installation inst;
  for (const std::string& s : kBase) inst.db().execute(s);
  for (const std::string& s : kPayments()) inst.db().execute(s);
  RecordingUserInterface ui;
  NoWait wait;
  auto run = [&](int month, std::vector<std::string> kinds) {
    ui.shown.clear();
    SequenceRun r(inst.dm(), ui, wait);
    return r.execute({"1", month, std::move(kinds)});
  };
  const Message runError{"OK", "Ocorreu erro na atualização de sequencias", Icon::Error};
  auto warning = [](const char* text) { return Message{"Aviso", text, Icon::Warning}; };
  auto rows = [&](const char* mes) {
    return inst.db().scalar("SELECT COUNT(*) FROM PR_PAGAMENTOS WHERE MES = ?", {db::Value(mes)}).asInt();
  };

  inst.db().execute(
      "INSERT INTO RATEIO_PAGAMENTO (NEMPG, ID, CONTA, PKEMP, NUMSUB, VALOR, DTLAN, CHEQN) "
      "VALUES (2, 20, '200', 801, 3, 9, '2013-03-04', '0020')");
  inst.db().execute("INSERT INTO DESSUB (PKEMP, NUMSUB, NUMLIQ) VALUES (801, 3, 3)");
  inst.db().execute("INSERT INTO VIEWLIQ (PKEMP, NUMSUB, DATAE, VADEM) VALUES (801, 3, '2013-03-02', 9)");
  EXPECT_EQ(run(3, {"14", "15"}), SequenceResult::WithErrors);
  EXPECT_EQ(ui.shown,
            (std::vector<Message>{
                warning("Execute a atualização de sequência de Movimento Diário de Conta Bancária para o mês."),
                warning("Execute a atualização de sequência de Pagamentos para o mês."), runError}));
  inst.db().execute(
      "INSERT INTO PR_MOVIMENTODIARIOBANCO (IDPESSOA, ANO, MES, CODIGO, PKEMP, NUMSUB, DESCONTO, "
      "TIPOOPER) VALUES (3101, 2013, '03', 33, 801, 3, 'N', '3')");
  EXPECT_EQ(run(3, {"14"}), SequenceResult::WithErrors);
  EXPECT_EQ(ui.shown,
            (std::vector<Message>{warning("Execute a atualização de sequência de Liquidação para o mês."), runError}));
  EXPECT_EQ(rows("03"), 0);

  ASSERT_EQ(run(1, {"4", "14"}), SequenceResult::Success);
  ASSERT_EQ(run(2, {"4", "14"}), SequenceResult::Success);
  ASSERT_EQ(run(3, {"4", "14"}), SequenceResult::Success);
  EXPECT_EQ(rows("02"), 1);
  EXPECT_EQ(rows("03"), 1);
  EXPECT_EQ(inst.db().scalar("SELECT CODIGO FROM PR_PAGAMENTOS WHERE MES = '03'").asInt(), 5);
  ASSERT_EQ(run(2, {"14"}), SequenceResult::Success);
  EXPECT_EQ(rows("02"), 1);
  EXPECT_EQ(rows("03"), 0);
}

// Realisable movements, deposits and transfers need the month's bank
// movements: the warning ends the whole run.
TEST(SequenceKindsTreasury, BankMovementsFirst) {
  testing::Installation inst;
  for (const std::string& s : kBase) inst.db().execute(s);
  RecordingUserInterface ui;
  NoWait wait;
  SequenceRun r(inst.dm(), ui, wait);
  for (const char* kind : {"16", "17", "18"}) {
    ui.shown.clear();
    EXPECT_EQ(r.execute({"1", 3, {kind, "28"}}), SequenceResult::Stopped) << kind;
    EXPECT_EQ(ui.shown,
              (std::vector<Message>{
                  {"Aviso",
                   "Lançamentos de Conciliação (Movimento Diário Banco) com código sequencial nulo para o mês "
                   "\rPrimeiramente execute as atualizações \"Movimento Diário Conta Bancária\" e "
                   "\"Movimento Diário Caixa\".",
                   Icon::Warning}}))
        << kind;
    EXPECT_EQ(r.Erros(), 1);
  }
}

// A transfer with another entity names that entity's court code and the
// court account of its own line, on both sides.
TEST(SequenceKindsTreasury, CashMovementsNameTheOtherEntity) {
  testing::Installation inst;
  for (const std::string& s : kBase) inst.db().execute(s);
  for (const std::string& s : withCashBook(kTransfersBetweenEntities())) inst.db().execute(s);
  RecordingUserInterface ui;
  NoWait wait;
  SequenceRun r(inst.dm(), ui, wait);
  ASSERT_EQ(r.execute({"1", 1, {"9"}}), SequenceResult::Success);
  EXPECT_EQ(render(inst.db(),
                   "SELECT ORDCAIREG, TIPOOPER, IDPESSOA_CONTRA, BALCO_TCE_CONTRA, NUMDOC FROM PR_MOVIMENTODIARIOCAIXA"
                   " WHERE ORDCAIREG IN (31, 35) ORDER BY ORDCAIREG"),
            "31|7|3102|1111104|- 35|7|3102|1111104|TE1");
}

// Action movements carry every entity's actions: running the month again,
// for either entity, replaces them instead of adding them twice.
TEST(SequenceKindsPlan, ActionMovementsRerun) {
  testing::Installation inst;
  for (const std::string& s : kBase) inst.db().execute(s);
  for (const std::string& s : kPlan()) inst.db().execute(s);
  RecordingUserInterface ui;
  NoWait wait;
  const std::string perEntity =
      "SELECT IDPESSOA, SEQ_ORDCRO, COUNT(*) FROM PR_MOVIMENTOACAO GROUP BY 1, 2 ORDER BY 1, 2";
  const std::string january = "3101|1|2 3102|1|2", february = "3101|1|2 3101|2|2 3102|1|2";
  struct Step {
    std::string entidade;
    int month;
    std::string rows;
  };
  for (const Step& step : {Step{"1", 1, january}, Step{"1", 1, january}, Step{"2", 1, january}, Step{"1", 2, february},
                           Step{"2", 2, february}}) {
    SequenceRun r(inst.dm(), ui, wait);
    ASSERT_EQ(r.execute({step.entidade, step.month, {"6"}}), SequenceResult::Success);
    EXPECT_EQ(render(inst.db(), perEntity), step.rows) << step.entidade << " " << step.month;
  }
}

// Two actions of a programme naming the same law of the miscellaneous
// register give the programme one movement under that law.
TEST(SequenceKindsPlan, ProgrammeOncePerMiscellaneousLaw) {
  testing::Installation inst;
  for (const std::string& s : kBase) inst.db().execute(s);
  for (const std::string& s : kPlan()) inst.db().execute(s);
  for (const char* s : {"INSERT INTO CAD_LEISDIVERSAS (CODLEI) VALUES (9)",
                        "UPDATE PPA_ACOES SET CODLEI_DIVERSAS = 9 WHERE CODACAO IN (10, 11)"})
    inst.db().execute(s);
  RecordingUserInterface ui;
  NoWait wait;
  SequenceRun r(inst.dm(), ui, wait);
  ASSERT_EQ(r.execute({"1", 1, {"26"}}), SequenceResult::Success);
  EXPECT_EQ(render(inst.db(), "SELECT PROGRAMA, CODLEI, TABELA FROM PR_MOVIMENTOPROGRAMA ORDER BY 3, 2"),
            "0001|9|CAD_LEISDIVERSAS 0001|1|PPA_CADASTRO 0001|2|PPA_CADASTRO");
}

// A court code kept as text with leading zeros selects the entity's events,
// as it does in the package writers.
TEST(SequenceKinds, CourtCodeKeptWithLeadingZeros) {
  testing::Installation inst;
  inst.db().execute("ALTER TABLE TABEMPRESA ALTER COLUMN CODAUDESP TYPE VARCHAR(11)");
  for (const std::string& s : kBase) inst.db().execute(s);
  inst.db().execute("UPDATE TABEMPRESA SET CODAUDESP = '03101' WHERE EMPRESA = 1");
  inst.db().execute(
      "INSERT INTO DESPES (PKEMP, FICHA, NEMPG, DATAE, VADEM, TPEM) VALUES (301, 10, 5, '2013-01-20', -10, 'AN')");
  RecordingUserInterface ui;
  NoWait wait;
  SequenceRun r(inst.dm(), ui, wait);
  ASSERT_EQ(r.execute({"1", 1, {"3"}}), SequenceResult::Success);
  EXPECT_EQ(render(inst.db(), "SELECT ESTORNOSEQ_ORDCRONOL FROM DESPES"), "1");
}

// Renumbering January's deposit reversals after February removes February's
// too: January now holds one reversal more, and its number is February's.
TEST(SequenceKindsTreasury, DepositReversalsRenumberedFromTheMonth) {
  testing::Installation inst;
  for (const std::string& s : kBase) inst.db().execute(s);
  for (const std::string& s : withCashBook(kDeposits())) inst.db().execute(s);
  RecordingUserInterface ui;
  NoWait wait;
  auto run = [&](int month, std::vector<std::string> kinds) {
    SequenceRun r(inst.dm(), ui, wait);
    return r.execute({"1", month, std::move(kinds)});
  };
  const std::string reversals = "SELECT CODIGO, RECEIT FROM PR_DEPOSRESTITU_EST ORDER BY CODIGO, RECEIT";
  ASSERT_EQ(run(1, {"10", "17", "17b"}), SequenceResult::Success);
  ASSERT_EQ(run(2, {"10", "17", "17b"}), SequenceResult::Success);
  EXPECT_EQ(render(inst.db(), reversals), "1|31 2|33");
  inst.db().execute(
      "INSERT INTO RECEIT (NLANC, FICHA, VAREC, DTLAN, PKEMP, NUMSUB) VALUES (34, 80, -3, '2013-01-28', 905, 5)");
  ASSERT_EQ(run(1, {"17b"}), SequenceResult::Success);
  EXPECT_EQ(render(inst.db(), reversals), "1|31 2|34");
}

// Plan movements are taken with their registers: an action whose project
// or activity and an indicator whose programme has no register row are left
// out.
TEST(SequenceKindsPlan, MovementsWithTheirRegisters) {
  testing::Installation inst;
  for (const std::string& s : kBase) inst.db().execute(s);
  for (const std::string& s : kPlan()) inst.db().execute(s);
  for (const char* s : {
           "INSERT INTO PPA_ACOES (CODACAO, CODLEI, CODPROG, EMPRESA, TIPO_LANC, PROJATIV) VALUES (16, 1, 1, 1, 'NV', "
           "'9999')",
           "INSERT INTO PPA_PROGRAMA (CODPROG, PROGRAMA, CODLEI, TIPO_LANC, PPA, LDO) VALUES (3, '0003', 1, 'NV', 1, 0)",
           "INSERT INTO PPA_METAS (CODMETA, CODLEI, CODPROG, TIPO_LANC, INDICER) VALUES (102, 1, 3, 'NV', 1)",
       })
    inst.db().execute(s);
  RecordingUserInterface ui;
  NoWait wait;
  SequenceRun r(inst.dm(), ui, wait);
  ASSERT_EQ(r.execute({"1", 1, {"6", "7"}}), SequenceResult::Success);
  EXPECT_EQ(render(inst.db(), "SELECT DISTINCT CODACAO FROM PR_MOVIMENTOACAO ORDER BY 1"), "10 11");
  EXPECT_EQ(render(inst.db(), "SELECT CODMETA FROM PR_MOVIMENTOINDICADOR ORDER BY 1"), "100");
}

// The demo's January to March, every kind, in order: no warning, and the
// register continues month after month.
TEST(SequenceKindsDemo, FirstQuarterWithoutWarnings) {
  testing::TempFolder folder;
  createDemoInstallation(folder.path(), true);
  TDM dm{Configuration(folder.path())};
  RecordingUserInterface ui;
  NoWait wait;
  std::vector<std::string> every;
  for (const SequenceKind& k : sequenceKinds()) every.push_back(k.id);
  for (int month = 1; month <= 3; ++month) {
    ui.shown.clear();
    SequenceRun r(dm, ui, wait);
    EXPECT_EQ(r.execute({"1", month, every}), SequenceResult::Success) << month;
    EXPECT_EQ(ui.shown,
              (std::vector<Message>{{"OK", "Atualização de Códigos Realizada com Sucesso", Icon::Information}}))
        << month;
  }
  EXPECT_EQ(
      render(dm.Conexao(),
             "SELECT TABELA, MES, ULTSEQ FROM PR_SEQGERENCIA WHERE IDPESSOA = 3101 AND ANO = '2013'"
             " AND TABELA <> 'DIARIOCONTABILIDADE' ORDER BY 1, 2"),
      // The ledger demo's revenue adds a January receipt, and a receipt and
      // a deduction in March; the execution demo adds in March two
      // commitment reversals, four settled items, a cash and three bank
      // movements, four payments and a payment reversal; the debt demo
      // three payment shares (bank, cash and a discount) and a reversal; the
      // works demo registers two works in March; the treasury demo a transfer
      // to the câmara and a returned cheque in March.
      "DIARIOARRECADACAO|01|2 DIARIOARRECADACAO|02|3 DIARIOARRECADACAO|03|6 ESTORNODIARIOARRECADACAO|03|1 "
      "ESTORNOEMPENHO|02|1 ESTORNOEMPENHO|03|3 ESTORNOMOVIMENTODIARIOCONTABANCARIA|03|1 ESTORNOPAGAMENTO|03|2 "
      "INTERVENCAO|02|1 INTERVENCAO|03|3 LIQUIDACAOQUANTITATIVAEMPENHO|01|1 LIQUIDACAOQUANTITATIVAEMPENHO|02|2 "
      "LIQUIDACAOQUANTITATIVAEMPENHO|03|7 MOVIMENTODIARIOCAIXA|01|1 MOVIMENTODIARIOCAIXA|02|2 "
      "MOVIMENTODIARIOCAIXA|03|4 MOVIMENTODIARIOCONTABANCARIA|01|3 MOVIMENTODIARIOCONTABANCARIA|02|6 "
      "MOVIMENTODIARIOCONTABANCARIA|03|13 PAGAMENTO|01|1 PAGAMENTO|02|2 PAGAMENTO|03|10 TRANSFERENCIAFINANCEIRA|03|1");
}

INSTANTIATE_TEST_SUITE_P(Kinds, SequenceKinds, ::testing::ValuesIn(kindCases()),
                         [](const ::testing::TestParamInfo<KindCase>& info) { return info.param.name; });

}  // namespace
}  // namespace quirana::sequencing
