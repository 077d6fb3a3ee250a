/*
 * Exercises the act register. atualizarLeiAto gathers laws and acts from several cadastre tables,
 * and from a saved data packet, into PR_LEIATO. It numbers new rows, refreshes existing ones while
 * keeping the user's S/N marks, and removes rows whose source is gone. leiAtoLists builds the
 * choice lists from stored rows, and leiAtoFilter narrows a loaded RecordSet. The tests read
 * results back through a pipe-joined dump of the table.
 */
#include <gtest/gtest.h>

#include "common/data_packet.hpp"
#include "registers/lei_ato_register.hpp"
#include "support/installation.hpp"

using namespace quirana;
using namespace quirana::registers;

namespace {

// Emits one line per row, in CODIGO order, with each of the nine columns followed by "|". Searches
// that start with "|" therefore match from TB, right after the code.
std::string acts(db::Connection& db) {
  const db::Dataset d = db.query(
      "SELECT CODIGO, TB, QORN_CODIGO, QORN_LEIATO, TIPO_COD, ESCOPO_COD, TIPO, EXCLUIDO_SIMAM, ENVIADO_TCE "
      "FROM PR_LEIATO ORDER BY CODIGO");
  std::string out;
  for (size_t r = 0; r < d.size(); ++r) {
    for (const char* c : {"CODIGO", "TB", "QORN_CODIGO", "QORN_LEIATO", "TIPO_COD", "ESCOPO_COD", "TIPO",
                          "EXCLUIDO_SIMAM", "ENVIADO_TCE"})
      out += d.at(r, c).asString() + "|";
    out += "\n";
  }
  return out;
}

}  // namespace

TEST(LeiAtoRegister, TheUpdateNumbersNewActsAndKeepsTheUsersMarks) {
  quirana::testing::Installation inst;
  auto& db = inst.db();
  db.execute("INSERT INTO CADCLI (MEXER) VALUES (2013)");
  db.execute("INSERT INTO PARAMORC (LEI, DTLEI) VALUES ('1200', '2012-12-10')");
  db.execute("INSERT INTO CADDECRETO (DECRETO, LEI, DTLEI) VALUES (15, '1200', '2013-02-01')");
  db.execute("INSERT INTO CADDECRETO (DECRETO, LEI, DTLEI) VALUES (16, '1300', '2013-03-01')");
  db.execute("INSERT INTO CADDIVIDA_FUNDADA (CODIGO, LEI, DTLEI) VALUES (1, '55/2010', '2010-05-05')");
  db.execute("INSERT INTO PPA_CADASTRO (CODLEI, LEI, MODULO, DTLEI, ANOINI) VALUES (7, '900', 'LDO', '2012-06-01', 2013)");
  // A one-row packet with four typed fields, saved under the "D" data path as LeiDiarias2013.xml,
  // where the update reads it. It yields the RORUV_DIARIAS row checked below.
  DataPacket allowances{{{"Lei", "string", 10}, {"TipoDocumento", "string", 60}, {"Data", "date"}, {"AnoLei", "string", 4}},
                        {{"321", "1 - Lei Ordinária", "20120303", "2012"}}};
  const std::filesystem::path data = inst.dm().config().CaminhoDB("D");
  saveDataPacket(allowances, data / "LeiDiarias2013.xml");

  LeiAtoUpdate first = atualizarLeiAto(db, data);
  // On failure, prints the first refused entry.
  EXPECT_TRUE(first.refused.empty()) << (first.refused.empty() ? "" : first.refused.front());
  const std::string stored = acts(db);
  // The budget law's decree gives one act, another law's decree two; the debt law is cut at its "/".
  EXPECT_NE(stored.find("|PARAMORC|1200|1200|1|3|Lei Ordinária|N||"), std::string::npos) << stored;
  EXPECT_NE(stored.find("|CADDECRETO|15|15|3|21|Decreto|N||"), std::string::npos) << stored;
  // Decree 15 belongs to the budget law 1200, so no second row for law 1200 comes from CADDECRETO.
  EXPECT_EQ(stored.find("|CADDECRETO|15|1200|"), std::string::npos) << stored;
  EXPECT_NE(stored.find("|CADDECRETO|16|1300|1|21|"), std::string::npos) << stored;
  EXPECT_NE(stored.find("|CADDIVIDA_FUNDADA|55|55|1|64|"), std::string::npos) << stored;
  EXPECT_NE(stored.find("|PPA_CADASTRO|7|900|1|2|"), std::string::npos) << stored;
  EXPECT_NE(stored.find("|RORUV_DIARIAS|321|321|1|19|Lei Ordinária|N||"), std::string::npos) << stored;
  // The count is PARAMORC 1 + decree 15 1 + decree 16 and law 1300 2 + debt 1 + PPA 1 + allowance
  // 1 = 7, numbered 1 to 7.
  EXPECT_EQ(first.inserted, 7u);
  EXPECT_EQ(db.scalar("SELECT LIST(CODIGO) FROM (SELECT CODIGO FROM PR_LEIATO ORDER BY CODIGO)").asString(),
            "1,2,3,4,5,6,7");

  // The user's marks survive; a plan law gone from the product loses its row.
  db.execute("UPDATE PR_LEIATO SET ENVIADO_TCE = 'S', EXCLUIDO_SIMAM = 'S' WHERE TB = 'PARAMORC'");
  db.execute("DELETE FROM PPA_CADASTRO");
  const LeiAtoUpdate second = atualizarLeiAto(db, data);
  EXPECT_EQ(second.inserted, 0u);
  // No new sources, so nothing is inserted. Six rows are refreshed: seven minus the PPA row whose
  // source was deleted.
  EXPECT_EQ(second.refreshed, 6u);
  const std::string after = acts(db);
  EXPECT_NE(after.find("|PARAMORC|1200|1200|1|3|Lei Ordinária|S|S|"), std::string::npos) << after;
  EXPECT_EQ(after.find("PPA_CADASTRO"), std::string::npos) << after;

  // A new act takes the next code after the highest, never a gap left by a removal.
  db.execute("INSERT INTO COMISSAO (CODCOMISS, PORTARIA, TIPO, DATA) VALUES (3, '44', 'G', '2013-01-15')");
  atualizarLeiAto(db, data);
  EXPECT_EQ(db.scalar("SELECT CODIGO || '/' || ESCOPO_COD || '/' || ESCOPO FROM PR_LEIATO WHERE TB = 'COMISSAO'")
                .asString(),
            "8/14/Designação de Pregoeiro");
}

TEST(LeiAtoRegister, FilterListsAndSearch) {
  quirana::testing::Installation inst;
  auto& db = inst.db();
  db.execute("INSERT INTO PR_LEIATO (CODIGO, TB, QORN_CAD, QORN_CODIGO, TIPO_COD, TIPO, ESCOPO_COD, ESCOPO) "
             "VALUES (1, 'PARAMORC', 'Cadastro de Lei do Orçamento', 1200, 1, 'Lei Ordinária', 3, 'LOA')");
  db.execute("INSERT INTO PR_LEIATO (CODIGO, TB, QORN_CAD, QORN_CODIGO, TIPO_COD, TIPO, ESCOPO_COD, ESCOPO) "
             "VALUES (2, 'CADDECRETO', 'Suplementação', 15, 3, 'Decreto', 21, 'Créditos Adicionais')");
  const LeiAtoLists lists = leiAtoLists(db);
  ASSERT_EQ(lists.tipos.size(), 3u);
  EXPECT_EQ(lists.tipos[1].second, "001 - Lei Ordinária");
  EXPECT_EQ(lists.escopos[2].second, "21 - Créditos Adicionais");
  EXPECT_EQ(lists.cadastros[1], (std::pair<std::string, std::string>{"CADDECRETO", "Suplementação"}));

  RecordSet rows("PR_LEIATO", leiAtoColumns());
  rows.load(db, "SELECT * FROM PR_LEIATO ORDER BY CODIGO");
  // The arguments filter by type code, scope code, cadastre table and source code. "3" as the type
  // matches only row 2, whose TIPO_COD is 3.
  rows.setFilter(leiAtoFilter("3", "", "", ""));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows.text(0, "CODIGO"), "2");
  // A code containing quotes and OR matches no row: it is compared as a value, not read as a
  // condition.
  rows.setFilter(leiAtoFilter("", "", "PARAMORC", "1200' OR '1'='1"));
  EXPECT_TRUE(rows.empty());
  // Scope 3, PARAMORC and 1200 together select row 1.
  rows.setFilter(leiAtoFilter("", "3", "PARAMORC", "1200"));
  EXPECT_EQ(rows.size(), 1u);
}
