/*
 * Runs the start-up checks and one-time repairs of the accounting database that the main window
 * calls after its first show, and builds the window title from the executable's modification time.
 * runStartChecks is the entry point and calls the other steps in a fixed order on the one
 * connection the data module hands out. The order matters: the system structures are prepared
 * first, then the warnings and repairs run, then the year's commands are worked out, and finally a
 * sequence manager is created. Only the discount repair catches its own database errors. Errors
 * from the other steps are not caught here, so a failing step stops every step after it.
 */
#include "app/start_checks.hpp"

#include <sys/stat.h>

#include <ctime>

#include <fmt/format.h>

#include "common/date.hpp"
#include "common/helpers.hpp"
#include "common/text.hpp"
#include "sequencing/sequence_manager.hpp"

namespace quirana {
namespace {

#ifdef _WIN32
// Only the file name is compared, without regard to letter case, so a renamed copy of the program
// gets the default title.
const char* const kExecutableName = "quirana2013.exe";
#else
const char* const kExecutableName = "quirana2013";
#endif

// Folds only ASCII A–Z to lower case; every other byte is compared as it is. So "QUIRANA2013.EXE"
// matches "quirana2013.exe", but accented letters that differ only in case do not match.
bool sameNameNoCase(const std::string& a, const std::string& b) {
  // Names of different byte length can never match, and this check also keeps the index below in
  // range for both strings.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace

std::string mainWindowTitle(const std::filesystem::path& executable, const std::string& defaultTitle) {
  struct stat st {};
  // The title uses the build date only when the name matches and stat succeeds; a missing or
  // unreadable file falls back to defaultTitle.
  if (!sameNameNoCase(executable.filename().string(), kExecutableName) || stat(executable.string().c_str(), &st) != 0)
    return defaultTitle;
  // st_mtime is the file's last modification time, turned into local calendar fields before
  // formatting.
  const std::tm local = localTime(st.st_mtime);
  // tm_mon counts from 0 and tm_year from 1900, hence the +1 and +1900. For example, tm_mon 0
  // prints as "01", and tm_mday 5 prints as "05" through the {:02} width.
  return fmt::format("QORN 8.0 - MÓDULO TCE-PR - Atualizado dia {:02}/{:02}/{:04} {:02}:{:02}:{:02}   Versão : {}",
                     local.tm_mday, local.tm_mon + 1, local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec,
                     GetBuildInfo());
}

bool hasUnrelatedSources(db::Connection& db) {
  // A null code and an empty code both count as unrelated, because COALESCE turns null into the
  // empty string before the comparison; a single such row is enough.
  return !db.query("SELECT A.* FROM VINCODIGO A WHERE COALESCE(A.VINCODIGO_TCE2,'') = '' ").empty();
}

Message unrelatedSourcesWarning() {
  return {"Código de Aplicação X Fonte TCE", "Existe(m) código(s) de aplicação não relacionado com a fonte do TCE",
          Icon::Warning};
}

DiscountRepair repairDiscountRevenues(TDM& dm, WaitIndicator& wait, UserInterface& ui) {
  db::Connection& db = dm.Conexao();
  // Selects revenues that have a PKEMP but no credit order and whose PKEMP-numsub pair matches a
  // subordinate of a compensated payment order with a discount. The pair is compared as one
  // concatenated text key.
  const db::Dataset pending = db.query(
      "SELECT * FROM RECEIT A WHERE A.PKEMP IS NOT NULL AND A.ordcre IS NULL AND A.PKEMP||'-'||A.numsub IN     "
      "(SELECT X.PKEMP||'-'||X.numsub FROM ordpag Z INNER JOIN SUBORD X ON X.ordpg = Z.ordpg WHERE Z.desco <> 0 AND "
      "Z.comp = 'S') ");
  // When no such revenue exists, nothing is changed and no wait indicator is shown.
  if (pending.empty()) return DiscountRepair::NotNeeded;

  // The total of 6 equals the advance() calls on the success path: one after the column check,
  // four inside the transaction and one after the drop.
  WaitScope waiting(&wait, "Ordem de Crédito de Receita de Desconto de Ordem de Pagamento.",
                    "Aguarde: Atualizando sequência de dados. Essa atualização pode demorar alguns minutos.", 6);

  // The column test names the table: a DTPAG_TEMP of another table must not
  // stop the column from being added here.
  const db::Value columns = db.scalar(
      "SELECT COUNT(1) AS QTDE FROM RDB$RELATION_FIELDS A WHERE A.RDB$RELATION_NAME = 'ORDPAG' AND "
      "A.RDB$FIELD_NAME = 'DTPAG_TEMP' ");
  // Runs outside the transaction, so the column stays even when the updates later roll back; a
  // null count is treated like zero.
  if (columns.isNull() || columns.asInt() == 0) db.execute("ALTER TABLE ORDPAG ADD DTPAG_TEMP TIMESTAMP");
  waiting.advance();

  try {
    // All four updates share this transaction and become visible together only at commit.
    db::Transaction tx = db.startTransaction();
    // Saves the payment date of every compensated, non-annulled discounted order before the flag
    // is toggled.
    tx.execute("UPDATE ORDPAG SET DTPAG_TEMP = DTPAG WHERE ORDPAG.desco <> 0 AND ORDPAG.anula = 0 AND COMP = 'S' ");
    waiting.advance();
    // Only rows whose date was just saved are switched off, so the restore below can find each of
    // them again.
    tx.execute(
        "UPDATE ORDPAG SET COMP = 'N' WHERE ORDPAG.desco <> 0 AND ORDPAG.anula = 0 AND DTPAG_TEMP IS NOT NULL AND "
        "COMP = 'S' ");
    waiting.advance();
    // Writes the saved date back while the flag is 'N', so after the toggle DTPAG holds the same
    // value it held before it.
    tx.execute(
        "UPDATE ORDPAG SET DTPAG = DTPAG_TEMP WHERE ORDPAG.desco <> 0 AND ORDPAG.anula = 0 AND DTPAG_TEMP IS NOT "
        "NULL AND COMP = 'N' ");
    waiting.advance();
    // Turns the flag back on; the rows selected here are exactly those the second update switched
    // off.
    tx.execute(
        "UPDATE ORDPAG SET COMP = 'S' WHERE ORDPAG.desco <> 0 AND ORDPAG.anula = 0 AND DTPAG_TEMP IS NOT NULL AND "
        "COMP = 'N' ");
    waiting.advance();
    tx.commit();
  } catch (const db::Error& e) {
    // The transaction rolled back on leaving the block; the work column
    // stays for the next start, which repeats the repair.
    ui.show({"Erro",
             "Ordem de Crédito de Receita de Desconto de Ordem de Pagamento:\rA atualização foi desfeita; nenhum "
             "pagamento foi alterado.\r\r" +
                 std::string(e.what()),
             Icon::Error});
    return DiscountRepair::RolledBack;
  }
  // The work column is dropped only after a successful commit. A leftover column from an earlier
  // rolled-back start is reused by the add check above.
  db.execute("ALTER TABLE ORDPAG DROP DTPAG_TEMP");
  waiting.advance();
  return DiscountRepair::Repaired;
}

void normalizeProcurementSendMarks(db::Connection& db) {
  // 'N' and 'S' map to disjoint targets, so the order of the two updates does not matter. A second
  // run finds nothing left to change.
  db.execute("UPDATE CADLIC A SET A.ENVIOTCE = '' WHERE A.ENVIOTCE = 'N' ");
  db.execute("UPDATE CADLIC A SET A.ENVIOTCE = '00' WHERE A.ENVIOTCE = 'S' ");
}

YearCommands yearCommands(std::string_view MEXER) {
  const std::string_view year = trimBlanks(MEXER);
  // The year is compared as text after trimming. For example, "2014" gives {false, true}, "2013"
  // gives {true, false}, and any other year gives both false.
  return {year == "2013", year == "2014"};
}

InstallationRecord openInstallationRecord(TDM& dm) {
  const db::Dataset cliente = dm.CdsCliente();
  // An empty client dataset yields a record whose two strings are empty.
  if (cliente.empty()) return {};
  // Only the first row is read; any further rows are ignored.
  return {cliente.at(0, "CLNT1").asString(), cliente.at(0, "MEXER").asString()};
}

Message keysNotCreatedWarning(const Preparation& preparation) {
  std::string text =
      "Algumas chaves das tabelas do sistema não foram criadas porque há linhas que repetem o mesmo valor. "
      "Sem elas a geração pode ficar lenta. "
      "Corrija as linhas repetidas e abra o programa de novo:";
  // Each repeated value goes on its own line, separated by a single CR, after the explanatory
  // text.
  for (const std::string& c : preparation.collisions) text += "\r" + c;
  return {"Estrutura do Banco de Dados", text, Icon::Warning};
}

void prepareSystemStructures(TDM& dm, UserInterface& ui) {
  const Preparation prepared = prepareInstallation(dm.Conexao());
  // The warning appears only when at least one key was left out; a clean preparation shows
  // nothing.
  if (!prepared.collisions.empty()) ui.show(keysNotCreatedWarning(prepared));
}

StartChecks runStartChecks(TDM& dm, const std::string& MEXER, UserInterface& ui, WaitIndicator& wait) {
  db::Connection& db = dm.Conexao();
  // Runs before any query below so that the tables and columns they read already exist.
  prepareSystemStructures(dm, ui);
  if (hasUnrelatedSources(db)) ui.show(unrelatedSourcesWarning());
  StartChecks result;
  // The repair reports a failure through its result and its own message, so the remaining steps
  // still run after a rollback.
  result.repair = repairDiscountRevenues(dm, wait, ui);
  normalizeProcurementSendMarks(db);
  result.commands = yearCommands(MEXER);
  // Creating the manager is what fills the register.
  const sequencing::SequenceManager manager(dm, ui);
  // The manager is destroyed at the end of this scope; only the result reaches the caller.
  return result;
}

}  // namespace quirana
