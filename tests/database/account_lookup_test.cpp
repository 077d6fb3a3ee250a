/*
 * Checks how Retorna_ContaCMovimento maps an account to the account it is reported under. It
 * builds one year record, two entities and a set of DESCON accounts in a test installation. The
 * lookup takes the entity's CODAUDESP code rather than its EMPRESA number. Each case traces one
 * rule: matching on CONTAC, the closing date against the year, the entity, and stripping
 * punctuation from account codes.
 */
#include "database/account_lookup.hpp"

#include <gtest/gtest.h>

#include "support/installation.hpp"

namespace quirana {
namespace {

TEST(AccountLookup, InvestmentAccountsAreReportedUnderTheirOrdinaryAccount) {
  testing::Installation inst;
  db::Connection& db = inst.db();
  // The single CADCLI row sets the year 2013. The cases judge closing dates against it: a date in
  // 2012 excludes an account, while one dated 1 January or 31 May 2013 still counts.
  db.execute("INSERT INTO CADCLI (MEXER) VALUES (2013)");
  // The lookup is called with "3101" or "3102", so these rows are what turn a CODAUDESP code into
  // entity 1 or entity 2.
  db.execute("INSERT INTO TABEMPRESA (EMPRESA, TIPO, CODAUDESP) VALUES (1, 1, 3101)");
  db.execute("INSERT INTO TABEMPRESA (EMPRESA, TIPO, CODAUDESP) VALUES (2, 2, 3102)");
  const char* insert = "INSERT INTO DESCON (EMPRESA, CONTA, BALCO, CONTAC, DATA_ENCERRA) VALUES (?, ?, ?, ?, ?)";
  // A default Value is stored as a NULL closing date, which the cases treat as an open account.
  const db::Value open;
  const db::Params rows[] = {
      {1, "101", "1111101010000", "12345-6", open},
      {1, "201", "3114101010000", "12345-6", open},               // investment of 101
      {1, "20-2", "3114101010000", "999", open},                  // investment without ordinary account
      {1, "203", "3114101010000", "12345-6", Date{2012, 12, 31}},  // closed before the year
      {2, "204", "3114101010000", "12345-6", open},               // another entity's
      {1, "102", "1111101010000", "777", Date{2012, 6, 30}},      // closed ordinary account
      {1, "205", "3114101010000", "777", Date{2013, 1, 1}},       // still open on the first day
      {1, "10.3-1", "1111101010000", "555", Date{2013, 5, 31}},
      {1, "206", "3114101010000", "555", open},
      {2, "301", "1111101010000", "12345-6", open},  // the other entity's ordinary account
  };
  for (const auto& r : rows) db.execute(insert, r);

  // The pairs are the given account and the expected result. "201" shares CONTAC 12345-6 with
  // ordinary "101", so it reports "101". "20-2" has no ordinary partner and comes back stripped to
  // "202". "206" reaches "10.3-1" through CONTAC 555 and reports "1031". An unknown "999" comes
  // back unchanged.
  const std::pair<const char*, const char*> cases[] = {
      {"101", "101"},   {"201", "101"}, {"20-2", "202"}, {"203", "203"},    {"204", "204"},
      {"205", "205"},   {"206", "1031"}, {"1-0.1", "101"}, {"999", "999"},
  };
  for (const auto& [account, reported] : cases)
    EXPECT_EQ(Retorna_ContaCMovimento(db, "3101", account), reported) << account;
  // Under entity 2, "204" finds that entity's own ordinary account "301"; under entity 1 it was
  // reported as itself.
  EXPECT_EQ(Retorna_ContaCMovimento(db, "3102", "204"), "301");
}

}  // namespace
}  // namespace quirana
