/*
 * Keeps the support view of PR_SEQGERENCIA, the register of last numbers per entity, year, kind
 * and month. load copies the whole table into register_, keyed by entity, year, kind and month,
 * and edit collects typed values in edits_ after asking the sequence lock. confirm writes edits_
 * in one transaction and reloads. fill and fillRegisterKind create the thirteen month rows of a
 * kind and seed rows still at 0 from highestByMonth, which reads the highest number each month
 * already holds in the kind's target. The constructor runs load and then fill for every managed
 * kind.
 */
#include "sequencing/sequence_manager.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <set>
#include <stdexcept>
#include <type_traits>
#include <variant>

#include "common/text.hpp"
#include "generator/entities.hpp"
#include "sequencing/sequence_kinds.hpp"
#include "sequencing/sequence_lock.hpp"

namespace quirana::sequencing {
namespace {

// Lets a formatted and a bare CGC compare equal: "1.234/5-6" becomes "123456". The constructor
// matches the installation's CGC to an entity this way.
std::string withoutPunctuation(std::string text) {
  std::erase_if(text, [](char c) { return c == '.' || c == '-' || c == '/'; });
  return std::string(trimBlanks(text));
}

// Surrounding blanks are trimmed first, so " 3" gives 3. std::stoi throws std::invalid_argument on
// text that does not start with a number.
int monthNumber(const db::Value& v) { return std::stoi(std::string(trimBlanks(v.asString()))); }

// Scans sequenceKinds() in order, so the first kind with that registerKind wins. An unknown TABELA
// throws std::invalid_argument.
const SequenceKind& kindOfRegister(const std::string& TABELA) {
  for (const SequenceKind& kind : sequenceKinds())
    if (kind.registerKind == TABELA) return kind;
  throw std::invalid_argument("Tabela de sequência desconhecida: " + TABELA);
}

// Highest number per month ("00" the opening) that the kind's target holds,
// months 01 to the run's month.
std::map<std::string, int64_t> highestByMonth(db::Transaction& tx, const SequenceKind& kind, const RunContext& run) {
  std::map<std::string, int64_t> found;
  // Rows with a null month or a null maximum are skipped. The month is rewritten as two digits (3
  // becomes "03") to match the register's MES values.
  auto collect = [&](const Sql& sql) {
    const db::Dataset rows = tx.query(sql.text, sql.params);
    for (size_t r = 0; r < rows.size(); ++r)
      if (!rows.at(r, 0).isNull() && !rows.at(r, 1).isNull())
        found[fmt::format("{:02}", monthNumber(rows.at(r, 0)))] = rows.at(r, 1).asInt();
  };
  std::visit(
      [&](const auto& target) {
        using T = std::decay_t<decltype(target)>;
        if constexpr (std::is_same_v<T, InPlace>) {
          collect(target.highestByMonth(run));
          // The year's opening number, for kinds that define one, goes under "00", the register's
          // opening row.
          if (target.januaryAfter) {
            const db::Value opening = tx.scalar(target.januaryAfter(run).text, target.januaryAfter(run).params);
            if (!opening.isNull()) found["00"] = opening.asInt();
          }
        } else if constexpr (std::is_same_v<T, IntoTable>) {
          // A date column is grouped by its extracted month and compared with the run's month as a
          // number. Without one, the MES column is compared with the two-digit MES1 text.
          const bool byDate = !target.dateColumn.empty();
          const std::string mes = byDate ? "EXTRACT(MONTH FROM " + target.dateColumn + ")" : "MES";
          collect({"SELECT " + mes + ", MAX(" + target.numberColumn + ") FROM " + target.table + " WHERE " + mes +
                       " <= ? AND ANO = ? AND IDPESSOA = ? GROUP BY " + mes,
                   {byDate ? db::Value(run.month()) : db::Value(run.MES1), db::Value(run.year()),
                    db::Value(run.entity())}});
        } else {
          // A kind with any other target keeps no last number, so a register naming it cannot be
          // seeded.
          throw std::logic_error("Tipo de sequência sem último número: " + kind.registerKind);
        }
      },
      kind.target);
  return found;
}

db::Params keyOf(const std::string& IDPESSOA, const std::string& ANO, const std::string& MES,
                       const std::string& TABELA) {
  // The order follows the WHERE clauses that use it: IDPESSOA as a 64-bit integer, then ANO, MES
  // and TABELA.
  return {db::Value(static_cast<int64_t>(std::stoll(IDPESSOA))), db::Value(ANO), db::Value(MES), db::Value(TABELA)};
}

}  // namespace

const std::vector<std::string>& managedKinds() {
  static const std::vector<std::string> kinds = {
      "DIARIOCONTABILIDADE",          "ESTORNOEMPENHO",
      "ESTORNOMOVIMENTODIARIOCAIXA",  "ESTORNOMOVIMENTODIARIOCONTABANCARIA",
      "LIQUIDACAOQUANTITATIVAEMPENHO", "MOVIMENTODIARIOCAIXA",
      "MOVIMENTODIARIOCONTABANCARIA", "DIARIOARRECADACAO",
      "ESTORNODIARIOARRECADACAO",     "PAGAMENTO",
      "ESTORNOPAGAMENTO",             "DEPOSITORESTITUIVELPASSIVO",
      "ESTORNODEPOSITORESTITUIVELPASSIVO", "TRANSFERENCIAFINANCEIRA",
      "INTERVENCAO"};
  return kinds;
}

void fillRegisterKind(db::Transaction& tx, const std::string& IDPESSOA, const std::string& ANO,
                      const std::string& TABELA, bool creation, std::optional<int> lockMonth) {
  if (!allDigits(IDPESSOA) || !allDigits(ANO)) throw std::invalid_argument("Entidade ou exercício inválido");
  const db::Params owner = {db::Value(static_cast<int64_t>(std::stoll(IDPESSOA))), db::Value(ANO), db::Value(TABELA)};
  const db::Dataset present =
      tx.query("SELECT MES FROM PR_SEQGERENCIA WHERE IDPESSOA = ? AND ANO = ? AND TABELA = ?", owner);
  // In creation mode, a kind with twelve or more stored rows counts as filled and is neither
  // completed nor seeded. refresh passes false, so the selected kind is always completed.
  if (creation && present.size() > 11) return;
  std::set<std::string> months;
  for (size_t r = 0; r < present.size(); ++r) months.insert(std::string(trimBlanks(present.at(r, 0).asString())));
  for (int m = 0; m <= 12; ++m) {
    const std::string MES = fmt::format("{:02}", m);
    if (!months.contains(MES))
      tx.execute("INSERT INTO PR_SEQGERENCIA (IDPESSOA, ANO, MES, TABELA, ULTSEQ) VALUES (?, ?, ?, ?, 0)",
                 keyOf(IDPESSOA, ANO, MES, TABELA));
  }

  // Without a lock date the seeding looks at months up to "12". With the lock in March it passes
  // "03", so IntoTable targets report only months 01 to 03.
  const RunContext run{IDPESSOA, "", ANO, fmt::format("{:02}", lockMonth.value_or(12))};
  for (const auto& [MES, highest] : highestByMonth(tx, kindOfRegister(TABELA), run)) {
    // Writing 0 would change nothing, since only rows still at 0 are updated.
    if (highest == 0) continue;
    db::Params update = {db::Value(highest)};
    const db::Params key = keyOf(IDPESSOA, ANO, MES, TABELA);
    update.insert(update.end(), key.begin(), key.end());
    // The COALESCE condition touches only rows still at 0 or null, so a value set by hand or by a
    // run is kept. A stored 57 stays 57 even when the target now holds 60.
    tx.execute(
        "UPDATE PR_SEQGERENCIA SET ULTSEQ = ? WHERE IDPESSOA = ? AND ANO = ? AND MES = ? AND TABELA = ? "
        "AND COALESCE(ULTSEQ, 0) = 0",
        update);
  }
}

SequenceManager::SequenceManager(TDM& dm, UserInterface& ui) : dm_(dm), ui_(ui) {
  MEXER_ = generator::financialYear(dm);
  lockLine_ = sequencing::lockLine(readLockDate(dm.Conexao()));
  const generator::EntityList list = generator::entityList(dm);
  for (const generator::EntityItem& e : list.items)
    entities_.push_back({e.number, e.CODAUDESP, e.name, withoutPunctuation(e.CGC), e.TIPO});
  if (list.stop) ui.show(*list.stop);

  // The first entity whose stripped CGC equals the client's becomes the selection. With no client
  // row or an empty CGC none is selected, and fill then does nothing.
  const db::Dataset cliente = dm.CdsCliente();
  const std::string CGC = cliente.empty() ? "" : withoutPunctuation(cliente.at(0, "CGC").asString());
  for (const ManagedEntity& e : entities_)
    if (!CGC.empty() && e.CGC == CGC) {
      IDPESSOA_ = e.IdPessoa;
      break;
    }
  TABELA_ = managedKinds().front();
  load();
  // fill reloads after its transaction, so register_ also holds the rows it created.
  fill(managedKinds(), true);
}

std::vector<RegisterRow> SequenceManager::rows() const {
  std::vector<RegisterRow> shown;
  // register_ holds every entity and kind. Only the selected pair is shown, and a pending edit
  // replaces the stored ULTSEQ.
  for (const auto& [key, row] : register_) {
    if (row.IDPESSOA != IDPESSOA_ || row.TABELA != TABELA_) continue;
    shown.push_back(row);
    if (const auto edit = edits_.find(key); edit != edits_.end()) shown.back().ULTSEQ = edit->second;
  }
  // Months are zero-padded text, so this order runs "00" to "12" numerically.
  std::stable_sort(shown.begin(), shown.end(),
                   [](const RegisterRow& a, const RegisterRow& b) { return std::tie(a.MES, a.ANO) < std::tie(b.MES, b.ANO); });
  return shown;
}

bool SequenceManager::edit(const std::string& ANO, const std::string& MES, int64_t ULTSEQ) {
  const Key key{IDPESSOA_, ANO, TABELA_, MES};
  const auto row = register_.find(key);
  if (row == register_.end())
    throw std::invalid_argument("O registro não tem o mês " + MES + "/" + ANO + " de " + TABELA_ + ".");
  const auto pending = edits_.find(key);
  // Compares with what the grid shows. Typing the shown value again is accepted without asking the
  // lock.
  const int64_t current = pending == edits_.end() ? row->second.ULTSEQ : pending->second;
  if (ULTSEQ == current) return true;
  // Only a stored non-zero value is guarded by the lock, so a row still at 0 may be set even in a
  // locked month.
  if (row->second.ULTSEQ != 0 && TRAVA_ENTIDADE(dm_.Conexao(), dm_.config(), ui_, IDPESSOA_, MES, ANO)) return false;
  // Typing back the stored value drops the pending edit (stored 40, pending 45, typed 40). confirm
  // then sends no UPDATE for that row.
  if (ULTSEQ == row->second.ULTSEQ)
    edits_.erase(key);
  else
    edits_[key] = ULTSEQ;
  return true;
}

bool SequenceManager::confirm() {
  try {
    db::Transaction tx = dm_.Conexao().startTransaction();
    // All edits share one transaction. The commit is reached only when every UPDATE matched a row.
    for (const auto& [key, ULTSEQ] : edits_) {
      const auto& [IDPESSOA, ANO, TABELA, MES] = key;
      db::Params update = {db::Value(ULTSEQ)};
      const db::Params k = keyOf(IDPESSOA, ANO, MES, TABELA);
      update.insert(update.end(), k.begin(), k.end());
      // A row removed since it was read would lose the typed value.
      if (tx.execute("UPDATE PR_SEQGERENCIA SET ULTSEQ = ? WHERE IDPESSOA = ? AND ANO = ? AND MES = ? AND TABELA = ?",
                     update) == 0)
        throw db::Error("O registro " + TABELA + " " + MES + "/" + ANO + " não existe mais.");
    }
    tx.commit();
  } catch (const db::Error&) {
    // edits_ is kept on failure, so the grid still shows the typed values and confirm can be
    // retried.
    ui_.show({"Erro", "Erro ao Gravar o Registro!", Icon::Error});
    return false;
  }
  ui_.show({"Informação", "Salvo com sucesso!", Icon::Information});
  // Edits are cleared before the reload so rows() does not lay them over the fresh values.
  edits_.clear();
  load();
  return true;
}

void SequenceManager::cancel() {
  edits_.clear();
  load();
}

bool SequenceManager::refresh() {
  edits_.clear();
  load();
  // creation is false, so even a kind that already has its rows gets missing months added and its
  // zero rows seeded.
  return fill({TABELA_}, false);
}

void SequenceManager::load() {
  register_.clear();
  // Reads every entity and kind. ANO, TABELA and MES are trimmed so keys match the two-digit
  // months built elsewhere, and a null ULTSEQ reads as 0.
  const db::Dataset all = dm_.Conexao().query("SELECT * FROM PR_SEQGERENCIA");
  for (size_t r = 0; r < all.size(); ++r) {
    RegisterRow row{all.at(r, "IDPESSOA").asString(), std::string(trimBlanks(all.at(r, "ANO").asString())),
                    std::string(trimBlanks(all.at(r, "TABELA").asString())),
                    std::string(trimBlanks(all.at(r, "MES").asString())),
                    all.at(r, "ULTSEQ").isNull() ? 0 : all.at(r, "ULTSEQ").asInt()};
    // Rows with the same key overwrite each other, so the last one read is kept.
    register_[{row.IDPESSOA, row.ANO, row.TABELA, row.MES}] = row;
  }
}

bool SequenceManager::fill(const std::vector<std::string>& kinds, bool creation) {
  // With no selected entity, or a non-numeric entity or year, there is nothing to fill and the
  // call reports success.
  if (IDPESSOA_.empty() || !allDigits(IDPESSOA_) || !allDigits(MEXER_)) return true;
  const std::optional<Date> lock = readLockDate(dm_.Conexao());
  try {
    // All requested kinds share one transaction, so a database error in any kind commits none of
    // them.
    db::Transaction tx = dm_.Conexao().startTransaction();
    for (const std::string& TABELA : kinds)
      fillRegisterKind(tx, IDPESSOA_, MEXER_, TABELA, creation,
                       lock ? std::optional<int>(lock->month) : std::nullopt);
    tx.commit();
  } catch (const db::Error&) {
    ui_.show({"Erro", "Erro ao Gravar o Registro!", Icon::Error});
    // Reloads on both outcomes so register_ matches the database.
    load();
    return false;
  }
  load();
  return true;
}

}  // namespace quirana::sequencing
