/*
 * Tests the Firebird connection layer against a fresh database file created in a temporary folder
 * for each test. It covers how values are rendered as text, bound parameters, and commit and
 * rollback through Transaction. It also covers counting and streaming rows, repeated statements,
 * and errors that carry the server text. Finally it checks the structure version and the separate
 * error raised when the client library cannot be loaded. Each fixture test starts from the table T
 * and the selectable procedure DOBRO created in SetUp.
 */
#include "database/firebird.hpp"

#include <gtest/gtest.h>

#include "support/temp_folder.hpp"

namespace quirana::db {
namespace {

// The settings are the client library, the database path, two credentials and a role. The fourth
// value must never show up in error text.
ConnectionSettings settingsFor(const std::filesystem::path& file) {
  return {"fbclient.dll", file.string(), "FSCQORN8", "mavu", "RoleName"};
}

class FirebirdTest : public ::testing::Test {
 protected:
  void SetUp() override {
    connection = std::make_unique<Connection>(Connection::create(settingsFor(folder / "T.FDB")));
    // The script switches the terminator with SET TERM for the procedure body. The ";" inside the
    // line comment must not split the statement.
    connection->executeScript(R"(
      CREATE TABLE T (
        ID INTEGER NOT NULL PRIMARY KEY,
        NOME VARCHAR(60),
        CODIGO CHAR(6),
        VALOR NUMERIC(15,2),
        QTDE NUMERIC(18,4),
        TAXA DOUBLE PRECISION,
        DATA DATE,
        MOMENTO TIMESTAMP,
        TEXTO BLOB SUB_TYPE 1);
      SET TERM ^ ;
      CREATE PROCEDURE DOBRO (X INTEGER) RETURNS (Y INTEGER) AS
      BEGIN
        Y = X * 2; -- a comment with ; inside
        SUSPEND;
      END^
      SET TERM ; ^
    )");
  }

  // The folder is declared before the connection. Members are destroyed in reverse order, so the
  // connection closes before the folder is removed.
  testing::TempFolder folder;
  std::unique_ptr<Connection> connection;
};

TEST_F(FirebirdTest, ValuesRenderAsTheBrazilianDataLayerDid) {
  connection->execute(
      "INSERT INTO T VALUES (1, ?, 'AB', 1234.50, -0.0005, 2.5, '05.03.2013', '05.03.2013 14:07:09', ?)",
      {Value("Conceição d'Oeste"), Value("linha 1\r\nlinha 2 ção")});
  connection->execute("INSERT INTO T (ID, MOMENTO) VALUES (2, '31.12.2013 00:00:00')");
  // Column names are matched ignoring case, as the lower-case "nome" below shows.
  Dataset d = connection->query("SELECT * FROM T ORDER BY ID");
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d.str("nome"), "Conceição d'Oeste");
  EXPECT_EQ(d.str("CODIGO"), "AB    ");  // fixed-length text keeps its blanks
  // Numbers use a decimal comma and drop trailing zeros, so NUMERIC 1234.50 reads "1234,5".
  EXPECT_EQ(d.str("VALOR"), "1234,5");
  EXPECT_EQ(d.str("QTDE"), "-0,0005");
  EXPECT_EQ(d.str("TAXA"), "2,5");
  EXPECT_EQ(d.str("DATA"), "05/03/2013");
  EXPECT_EQ(d.str("MOMENTO"), "05/03/2013 14:07:09");
  EXPECT_EQ(d.str("TEXTO"), "linha 1\r\nlinha 2 ção");
  // The decimal keeps the column's scale of 2, so 1234.50 is held as 123450 units.
  EXPECT_EQ(d.field("VALOR").asDecimal().units, 123450);
  d.next();
  // A timestamp at exactly midnight renders as the date alone.
  EXPECT_EQ(d.str("MOMENTO"), "31/12/2013");
  EXPECT_TRUE(d.field("NOME").isNull());
  // A NULL field reads as an empty string.
  EXPECT_EQ(d.str("NOME"), "");
}

TEST_F(FirebirdTest, BoundParametersKeepQuotesAndTypes) {
  // Values are bound rather than spliced into the SQL, so the quote-laden text is stored
  // literally. Decimal{-1050, 2} is -10.50.
  connection->execute("INSERT INTO T (ID, NOME, VALOR, DATA) VALUES (?, ?, ?, ?)",
                      {Value(7), Value("'); DROP TABLE T; --"), Value(Decimal{-1050, 2}), Value(Date{2013, 2, 28})});
  const Dataset d = connection->query("SELECT NOME, VALOR, DATA FROM T WHERE ID = ? AND DATA = ?",
                                      {Value(7), Value(Date{2013, 2, 28})});
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d.str("NOME"), "'); DROP TABLE T; --");
  EXPECT_EQ(d.str("VALOR"), "-10,5");
  // The selectable procedure is queried like a table: 21 doubled is 42.
  EXPECT_EQ(connection->scalar("SELECT Y FROM DOBRO(?)", {Value(21)}).asInt(), 42);
}

TEST_F(FirebirdTest, TransactionsCommitOrRollBack) {
  {
    // A Transaction destroyed without commit rolls back, so row 10 never lands.
    Transaction t = connection->startTransaction();
    t.execute("INSERT INTO T (ID) VALUES (10)");
  }  // dropped without commit
  Transaction kept = connection->startTransaction();
  // execute returns the number of rows affected.
  EXPECT_EQ(kept.execute("INSERT INTO T (ID) VALUES (11)"), 1);
  kept.commit();
  EXPECT_EQ(connection->scalar("SELECT COUNT(*) FROM T").asInt(), 1);
  EXPECT_EQ(connection->execute("UPDATE T SET NOME = 'x' WHERE ID > 0"), 1);
}

TEST_F(FirebirdTest, StreamedRowsCountedAndReadOneAtATime) {
  for (int i = 1; i <= 5; ++i)
    connection->execute("INSERT INTO T (ID, NOME) VALUES (?, ?)", {i, "nome " + std::to_string(i)});
  // Columns without a name or with a repeated one still count.
  const char* const query = "SELECT ID, ID, NOME, ID * 2 FROM T WHERE ID > ? ORDER BY 1";
  // countRows counts the query's rows without requiring unique column names; IDs 2 to 5 give 4.
  EXPECT_EQ(connection->countRows(query, {1}), 4);
  EXPECT_EQ(connection->countRows("SELECT ID FROM T WHERE 1 = 0"), 0);

  std::vector<std::string> seen;
  // The callback receives a one-row dataset with a 1-based recNo. Returning false stops the
  // stream.
  connection->stream(query, {1}, [&](Dataset& row) {
    EXPECT_EQ(row.size(), 1u);
    seen.push_back(std::to_string(row.recNo()) + ":" + row.str("NOME"));
    return row.recNo() < 3;  // stops after the third row
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"1:nome 2", "2:nome 3", "3:nome 4"}));
}

TEST_F(FirebirdTest, ARepeatedStatementTakesEachRowsValues) {
  Transaction t = connection->startTransaction();
  for (int i = 1; i <= 3; ++i) t.executeRepeated("INSERT INTO T (ID, NOME) VALUES (?, ?)", {i, "n" + std::to_string(i)});
  // executeRepeated reuses one statement text with new values per call and returns the rows
  // affected; a null Value clears NOME.
  EXPECT_EQ(t.executeRepeated("UPDATE T SET NOME = ? WHERE ID = ?", {Value(nullptr), 2}), 1);
  EXPECT_EQ(t.executeRepeated("UPDATE T SET NOME = ? WHERE ID = ?", {"dois", 2}), 1);
  t.commit();
  const Dataset d = connection->query("SELECT ID, NOME FROM T ORDER BY ID");
  ASSERT_EQ(d.size(), 3u);
  EXPECT_EQ(d.at(1, "NOME").asString(), "dois");
  EXPECT_EQ(d.at(2, "NOME").asString(), "n3");
}

TEST_F(FirebirdTest, ErrorsCarryTheDatabaseText) {
  try {
    connection->query("SELECT NADA FROM T");
    FAIL();
  } catch (const Error& e) {
    // The exception text includes the server's own message, such as "Column unknown".
    EXPECT_NE(std::string(e.what()).find("Column unknown"), std::string::npos) << e.what();
  }
  connection->execute("INSERT INTO T (ID) VALUES (1)");
  // A duplicate primary key raises the same Error type.
  EXPECT_THROW(connection->execute("INSERT INTO T (ID) VALUES (1)"), Error);
}

TEST_F(FirebirdTest, StructureVersionAndMissingDatabase) {
  EXPECT_EQ(connection->odsVersion(), "12.0");
  try {
    // Opening a missing file must fail and name the file.
    Connection::open(settingsFor(folder / "NADA.FDB"));
    FAIL();
  } catch (const Error& e) {
    const std::string text = e.what();
    EXPECT_NE(text.find("NADA.FDB"), std::string::npos) << text;
    EXPECT_EQ(text.find("mavu"), std::string::npos);
  }
}

TEST(FirebirdLibrary, AMissingClientLibraryIsItsOwnError) {
  // A client library that cannot be loaded raises LibraryError, not an ordinary connection Error.
  EXPECT_THROW(Connection::open({"/nao/existe/libfbclient.so", "x.fdb", "a", "b", ""}), LibraryError);
}

}  // namespace
}  // namespace quirana::db
