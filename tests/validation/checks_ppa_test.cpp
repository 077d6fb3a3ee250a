/*
 * Checks that MovimentoAcaoAno_INCONS accepts an action whose planned value matches a ledger
 * balance built from separate debit-only and credit-only lines, with its messages sent to an
 * ErrorLog through a TMSG::LogTarget.
 */
#include "validation/checks_ppa.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/installation.hpp"

namespace quirana {
namespace {

// Collects the logged descriptions so that a failing expectation prints what was reported.
std::vector<std::string> descriptions(const ErrorLog& log) {
  std::vector<std::string> out;
  for (const auto& e : log.entries()) out.push_back(e.DESCRICAO);
  return out;
}

// A ledger line with only a debit or only a credit counts on its side: the
// 5.1.1 balance is 100 - 40, which matches the plan.
TEST(ChecksPpa, MovimentoAcaoAnoLedgerSidesSummedApart) {
  testing::Installation inst;
  // Both CONDIA_TCE lines use account 51110000, one with 100 as debit and a null credit, the other
  // with 40 as credit and a null debit; ANO4 of 60 equals 100 - 40.
  for (const char* s : {
           "INSERT INTO CADCLI (MEXER) VALUES (2013)",
           "INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO, CODAUDESP) VALUES (1, 'PREFEITURA', 1, 3101)",
           "INSERT INTO PPA_CADASTRO (CODLEI, MODULO, ANOINI, ANOFIM) VALUES (1, 'PPA', 2010, 2013)",
           "INSERT INTO PPA_ACOES (CODACAO, CODLEI, ANO4) VALUES (10, 1, 60)",
           "INSERT INTO PR_MOVIMENTOACAO (IDPESSOA, CODACAO, CODLEI, DTMOV, SEQ_ORDCRO) "
           "VALUES (3101, 10, 1, '2013-01-01', 1)",
           "INSERT INTO CONDIA_TCE (SEQUENCIA, UG, BALCO, IE, DATAE, DEBIT, CREDI) "
           "VALUES (1, 1, '51110000', 2, '2013-01-02', 100, NULL)",
           "INSERT INTO CONDIA_TCE (SEQUENCIA, UG, BALCO, IE, DATAE, DEBIT, CREDI) "
           "VALUES (2, 1, '51110000', 2, '2013-01-03', NULL, 40)",
       })
    inst.db().execute(s);
  ErrorLog log;
  TMSG::LogTarget target(log);
  // The entity "3101" matches both CODAUDESP and the movement's IDPESSOA, and the logged
  // descriptions are printed if the call returns true.
  EXPECT_FALSE(TMSG::MovimentoAcaoAno_INCONS(inst.db(), "3101", "'01'", "2013"))
      << ::testing::PrintToString(descriptions(log));
}

}  // namespace
}  // namespace quirana
