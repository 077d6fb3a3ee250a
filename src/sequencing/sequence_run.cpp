/*
 * Renumbers one month of the open year for the chosen kinds of one entity. execute calls prepare,
 * which checks month, year, entity and sequence lock and then takes a run lock. execute then runs
 * each requested kind through runKind, each kind in its own transaction. runKind checks the kind's
 * preconditions and dispatches on its target: runInPlace numbers existing rows, runIntoTable
 * deletes and reinserts numbered rows, and runPlanMovements rebuilds rows stamped with the month.
 * select and scalar record each query in sql_, and cancelled_ is polled before every row.
 */
#include "sequencing/sequence_run.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

#include "database/error_translator.hpp"
#include "generator/entities.hpp"
#include "common/text.hpp"
#include "sequencing/batched_statement.hpp"
#include "sequencing/kinds.hpp"
#include "sequencing/sequence_lock.hpp"
#include "database/sequence_register.hpp"

namespace quirana::sequencing {
namespace {

const char* const kWaitTitle = "Aguarde: Atualizando sequência de dados.";


// Null reads as 0, so a MAX over no rows makes the numbering start at 1.
int64_t asNumber(const db::Value& v) { return v.isNull() ? 0 : v.asInt(); }

// Builds the text kept in sql_: the statement, then its parameters inside a SQL comment.
std::string describe(const Sql& sql) {
  std::string text = sql.text;
  if (!sql.params.empty()) {
    text += "\n/* ";
    for (size_t i = 0; i < sql.params.size(); ++i) text += (i ? ", " : "") + sql.params[i].asString();
    text += " */";
  }
  return text;
}

// Puts the number column first, then the event columns in result order. Table T, number N and
// columns A, B give "INSERT INTO T (N, A, B) VALUES (?, ?, ?)", so callers put the number in
// params[0].
std::string insertStatement(const std::string& table, const std::string& numberColumn,
                            const std::vector<std::string>& columns) {
  std::string names = numberColumn, marks = "?";
  for (const std::string& c : columns) {
    names += ", " + c;
    marks += ", ?";
  }
  return "INSERT INTO " + table + " (" + names + ") VALUES (" + marks + ")";
}

}  // namespace

// Selects rows of the run's year whose month compares with the run's month by op. For a March run,
// "<" selects January and February.
Sql monthOf(const std::string& column, const char* op, const RunContext& run) {
  return {"EXTRACT(MONTH FROM " + column + ") " + op + " ? AND EXTRACT(YEAR FROM " + column + ") = ?",
          {db::Value(run.month()), db::Value(run.year())}};
}

// Built once. kindOfRegister in the manager takes the first kind here with a given registerKind.
const std::vector<SequenceKind>& sequenceKinds() {
  static const std::vector<SequenceKind> kinds = {
      quantitativeSettlementKind(), quantitativeSettlementReversalKind(), commitmentReversalKind(),
      settlementKind(),            settlementReversalKind(),             actionMovementKind(),
      indicatorMovementKind(),     ledgerKind(),                         cashMovementKind(),
      bankMovementKind(),          bankMovementReversalKind(),           cashMovementReversalKind(),
      uncorrelatedActionKind(),
      paymentKind(),               paymentReversalKind(),                realisableMovementKind(),
      depositKind(),               depositReversalKind(),                financialTransferKind(),
      agreementAddendumKind(),
      worksKind(),                 assetMovementKind(),                  assetCommitmentReversalKind(),
      expenseAuthoriserKind(),     fundedDebtPaymentKind(),              fundedDebtPaymentReversalKind(),
      programmeMovementKind(),     fuelConsumptionKind(),                taxCollectionKind(),
      taxCollectionReversalKind()};
  return kinds;
}

// Lists each distinct company and month whose discount splits (cheque text containing DESCON) have
// no revenue record, under the steps to fix them. Returns nullopt when there are none.
std::optional<HelpPage> discountSplitsWithoutRevenue(db::Connection& db) {
  const db::Dataset rows = db.query(
      "SELECT DISTINCT A.EMPRESA, EXTRACT(YEAR FROM A.DTLAN) AS ANO, EXTRACT(MONTH FROM A.DTLAN) AS MES "
      "FROM RATEIO_PAGAMENTO A WHERE A.CHEQN LIKE '%DESCON%' AND A.FICHAREC IS NULL");
  if (rows.empty()) return std::nullopt;
  HelpPage page{"ERRO: Desconto de rateio de pagamento sem vínculo com ficha de receita. (Módulo Contas)",
                {"", "", "SOLUÇÃO: Acesse o módulo Contas",
                 "          Conta Corrente >> Ordem de Pagamento >> 8 - Efetuar rateio dos cheques p/ os empenhos",
                 "          e execute a rotina para o(s) seguinte(s) mes(es):", ""}};
  for (size_t r = 0; r < rows.size(); ++r) {
    page.lines.push_back("Empresa: " + rows.at(r, "EMPRESA").asString() + " e Mês: " + rows.at(r, "MES").asString());
    page.lines.push_back("");
  }
  return page;
}

SequenceRun::SequenceRun(TDM& dm, UserInterface& ui, WaitIndicator& wait, const std::vector<SequenceKind>& kinds)
    : dm_(dm), ui_(ui), wait_(wait), kinds_(kinds) {}

bool SequenceRun::prepare(const SequenceRequest& request) {
  // Reset so a warning from an earlier run does not mark this one WithErrors.
  Erros_ = 0;
  if (request.month < 1 || request.month > 12) throw std::invalid_argument("Mês de referência inválido");
  run_.MES1 = fmt::format("{:02}", request.month);

  const db::Dataset cliente = dm_.CdsCliente();
  run_.MEXER = cliente.empty() ? std::string() : std::string(trimBlanks(cliente.at(0, "MEXER").asString()));
  // The year must be four digits because it is passed as the year of every query and of the lock
  // check.
  if (run_.MEXER.size() != 4 || !allDigits(run_.MEXER))
    throw std::runtime_error("Valor inválido para o exercício (MEXER): \"" + run_.MEXER + "\"");

  const std::string entity(trimBlanks(request.entidade));
  if (entity.empty() || !allDigits(entity)) {
    ui_.show({"Atenção", "Selecione uma Entidade.", Icon::Warning});
    return false;
  }
  // A number the register cannot hold finds no entity.
  const std::string number = generator::registerNumber(entity);
  const db::Dataset empresas = dm_.CdsEmpresa();
  // find gives a negative row when no company has the number. Both that case and an empty number
  // leave IDPESSOA empty and lead to the warning below.
  const long row = number.empty() ? -1 : empresas.find({"EMPRESA"}, {number});
  run_.IDPESSOA = row < 0 ? std::string() : std::string(trimBlanks(empresas.at(row, "CODAUDESP").asString()));
  if (run_.IDPESSOA.empty()) {
    ui_.show({"Atenção", "Entidade não possui Código do Órgão do TCE cadastrado no sistema", Icon::Warning});
    return false;
  }
  if (!allDigits(run_.IDPESSOA))
    throw std::runtime_error("Valor inválido para o código do TCE da entidade (CODAUDESP): \"" + run_.IDPESSOA + "\"");
  run_.TIPO_IDPESSOA = std::string(trimBlanks(empresas.at(row, "TIPO").asString()));

  // The lock is checked before the kind list, so a locked month is reported even with no kind
  // selected. TRAVA_ENTIDADE shows its own message.
  if (TRAVA_ENTIDADE(dm_.Conexao(), dm_.config(), ui_, run_.IDPESSOA, run_.MES1, run_.MEXER)) return false;
  if (request.kinds.empty()) {
    ui_.show({"Atenção", "Selecione pelo menos uma das Opções!", Icon::Warning});
    return false;
  }
  // An id that kinds_ lacks throws, and execute shows it as an error and reports Failed.
  for (const std::string& id : request.kinds)
    if (std::none_of(kinds_.begin(), kinds_.end(), [&](const SequenceKind& k) { return k.id == id; }))
      throw std::invalid_argument("Tipo de sequência desconhecido: " + id);
  // Renumbering a month that is being generated would change the package
  // under its writer.
  try {
    // Taken last, so every earlier refusal returns without holding it. The company number is
    // zero-padded to three digits: "7" becomes "007".
    lock_.emplace(dm_.Conexao(), run_.IDPESSOA, fmt::format("{:0>3}", number), run_.MEXER, request.month,
                  "Atualização de sequências");
  } catch (const RunLockRefused& e) {
    ui_.show({"Atenção", e.what(), Icon::Error});
    return false;
  }
  return true;
}

SequenceResult SequenceRun::execute(const SequenceRequest& request) {
  // Clears the cancel flag, the SQL log and the data module's cancel state so nothing carries over
  // from a previous run.
  cancelled_ = false;
  sql_.clear();
  dm_.resumeAfterCancel();
  // The run lock is freed on every way out, once a cancel has stopped.
  struct Release {
    TDM& dm;
    std::optional<RunLock>& lock;
    ~Release() {
      dm.resumeAfterCancel();
      lock.reset();
    }
  } release{dm_, lock_};
  try {
    if (!prepare(request)) return SequenceResult::NotStarted;
    // Kinds run in the order of kinds_, not of the request.
    for (const SequenceKind& kind : kinds_) {
      if (std::find(request.kinds.begin(), request.kinds.end(), kind.id) == request.kinds.end()) continue;
      switch (runKind(kind)) {
        // Ends the run without the final message. Kinds already committed stay committed.
        case KindOutcome::StopRun:
          return SequenceResult::Stopped;
        case KindOutcome::Cancelled:
          return SequenceResult::Cancelled;
        case KindOutcome::Done:
        case KindOutcome::Skipped:
          break;
      }
    }
  } catch (const db::Error& e) {
    // A cancel stops the database call it finds running, which then fails:
    // the kind is rolled back as in any cancel.
    if (cancelled_) return SequenceResult::Cancelled;
    // The database message is shown through Tratar_Erro, which is given a way to read the
    // maintenance lock.
    Tratar_Erro(e.what(), [this] { return dm_.readMaintenanceLock(); }).show(ui_);
    return SequenceResult::Failed;
  } catch (const std::exception& e) {
    ui_.show({"Erro", e.what(), Icon::Error});
    return SequenceResult::Failed;
  }
  // Erros_ is set only by warn, so a skipped kind lets the run finish but reports WithErrors.
  if (Erros_ == 0) {
    ui_.show({"OK", "Atualização de Códigos Realizada com Sucesso", Icon::Information});
    return SequenceResult::Success;
  }
  ui_.show({"OK", "Ocorreu erro na atualização de sequencias", Icon::Error});
  return SequenceResult::WithErrors;
}

void SequenceRun::warn(const std::string& text) {
  Erros_ = 1;
  ui_.show({"Aviso", text, Icon::Warning});
}

// Logged before running, so after a failure sql_ ends with the failing query.
db::Dataset SequenceRun::select(db::Transaction& tx, const Sql& sql) {
  sql_.push_back(describe(sql));
  return tx.query(sql.text, sql.params);
}

db::Value SequenceRun::scalar(db::Transaction& tx, const Sql& sql) {
  sql_.push_back(describe(sql));
  return tx.scalar(sql.text, sql.params);
}

// A kind's work is one transaction: a failure or a cancel leaves the kind as
// it was before, and its register value is stored with its numbers.
SequenceRun::KindOutcome SequenceRun::runKind(const SequenceKind& kind) {
  db::Transaction tx = dm_.Conexao().startTransaction();
  // Tested in order inside the kind's transaction. The first failure warns and either ends the
  // whole run or skips just this kind.
  for (const Precondition& p : kind.preconditions) {
    if (p.holds(tx, run_)) continue;
    warn(p.message);
    return p.stopsRun ? KindOutcome::StopRun : KindOutcome::Skipped;
  }
  const KindOutcome outcome = std::visit(
      [&](const auto& target) {
        using T = std::decay_t<decltype(target)>;
        if constexpr (std::is_same_v<T, InPlace>)
          return runInPlace(tx, kind, target);
        else if constexpr (std::is_same_v<T, IntoTable>)
          return runIntoTable(tx, kind, target);
        else
          return runPlanMovements(tx, kind, target);
      },
      kind.target);
  // A cancel or a failed precondition returns without reaching this commit.
  if (outcome == KindOutcome::Done) tx.commit();
  return outcome;
}

SequenceRun::KindOutcome SequenceRun::runInPlace(db::Transaction& tx, const SequenceKind& kind, const InPlace& target) {
  // From February on, an earlier month that still has unnumbered events stops the whole run, and
  // the warning names that month.
  if (run_.month() > 1) {
    const db::Value first = scalar(tx, target.firstUnnumberedMonth(run_));
    if (!first.isNull()) {
      warn(target.preconditionText + " com código sequencial nulo para o mês " + first.asString());
      return KindOutcome::StopRun;
    }
  }
  // Picks the first number. In January with an opening query, it is the opening plus one.
  // Otherwise a non-zero RETORNA_SEQ value is used as it stands, or else the highest earlier
  // number plus one (highest 120 gives 121).
  int64_t next = 0;
  if (run_.month() == 1 && target.januaryAfter) {
    next = asNumber(scalar(tx, target.januaryAfter(run_))) + 1;
  } else {
    if (!kind.registerKind.empty()) next = RETORNA_SEQ(tx, run_.IDPESSOA, run_.MEXER, run_.MES1, kind.registerKind);
    if (next == 0) next = asNumber(scalar(tx, target.highestEarlier(run_))) + 1;
  }

  const db::Dataset events = select(tx, target.events(run_));
  WaitScope wait(&wait_, kWaitTitle, kind.waitCaption, static_cast<int>(events.size()));
  BatchedStatement update(tx, target.update);
  std::optional<BatchedStatement> second;
  if (!target.secondUpdate.empty()) second.emplace(tx, target.secondUpdate);
  // Slot 0 holds the new number, and the next keyColumns slots hold the event's leading columns,
  // for both update statements.
  db::Params params(target.keyColumns + 1);
  for (size_t row = 0; row < events.size(); ++row, ++next) {
    // Returning here skips the final flush and the commit.
    if (cancelled_) return KindOutcome::Cancelled;
    params[0] = db::Value(next);
    for (size_t k = 0; k < target.keyColumns; ++k) params[k + 1] = events.at(row, k);
    update.add(params);
    if (second) second->add(params);
    wait.advance();
  }
  update.flush();
  if (second) second->flush();
  // next has moved one past the last number given, so three events from 121 get 121 to 123 and the
  // register gets 123. A month with no events leaves the register unchanged.
  if (!events.empty() && !kind.registerKind.empty())
    SEQ_GERENCIA(tx, run_.IDPESSOA, run_.MEXER, next - 1, run_.MES1, kind.registerKind);
  return KindOutcome::Done;
}

SequenceRun::KindOutcome SequenceRun::runIntoTable(db::Transaction& tx, const SequenceKind& kind,
                                                   const IntoTable& target) {
  // Without a date column, the MES text is matched with the two-digit MES1. With one, the
  // extracted month is matched with the month number.
  const std::string mes = target.dateColumn.empty() ? "MES" : "EXTRACT(MONTH FROM " + target.dateColumn + ")";
  const db::Value month = target.dateColumn.empty() ? db::Value(run_.MES1) : db::Value(run_.month());
  // FromMonth deletes the run's month and later months of the open year. FromMonthAnyYear deletes
  // those months in every year, so a March run removes March to December of each year.
  switch (target.deleteRule) {
    case DeleteRule::FromMonth:
      tx.execute("DELETE FROM " + target.table + " WHERE " + mes + " >= ? AND ANO = ? AND IDPESSOA = ?",
                 {month, db::Value(run_.year()), db::Value(run_.entity())});
      break;
    case DeleteRule::FromMonthAnyYear:
      tx.execute("DELETE FROM " + target.table + " WHERE " + mes + " >= ? AND IDPESSOA = ?",
                 {month, db::Value(run_.entity())});
      break;
  }
  // The same choice as runInPlace: a non-zero register value is the first number, or else the
  // highest number before this month plus one.
  int64_t next = kind.registerKind.empty() ? 0 : RETORNA_SEQ(tx, run_.IDPESSOA, run_.MEXER, run_.MES1, kind.registerKind);
  if (next == 0)
    next = asNumber(scalar(tx, {"SELECT MAX(" + target.numberColumn + ") FROM " + target.table + " WHERE " + mes +
                                    " < ? AND ANO = ? AND IDPESSOA = ?",
                                {month, db::Value(run_.year()), db::Value(run_.entity())}})) +
           1;

  const db::Dataset events = select(tx, target.events(run_));
  BatchedStatement insert(tx, insertStatement(target.table, target.numberColumn, events.columns()));
  WaitScope wait(&wait_, kWaitTitle, kind.waitCaption, static_cast<int>(events.size()));
  db::Params params(events.columns().size() + 1);
  for (size_t row = 0; row < events.size(); ++row, ++next) {
    if (cancelled_) return KindOutcome::Cancelled;
    params[0] = db::Value(next);
    for (size_t c = 0; c < events.columns().size(); ++c) params[c + 1] = events.at(row, c);
    insert.add(params);
    wait.advance();
  }
  insert.flush();
  if (!events.empty() && !kind.registerKind.empty())
    SEQ_GERENCIA(tx, run_.IDPESSOA, run_.MEXER, next - 1, run_.MES1, kind.registerKind);
  return KindOutcome::Done;
}

SequenceRun::KindOutcome SequenceRun::runPlanMovements(db::Transaction& tx, const SequenceKind& kind,
                                                       const PlanMovements& target) {
  // everyEntity clears the run's month and later months for all entities; otherwise only the run's
  // entity is cleared.
  if (target.everyEntity)
    tx.execute("DELETE FROM " + target.table + " WHERE SEQ_ORDCRO >= ?", {db::Value(run_.month())});
  else
    tx.execute("DELETE FROM " + target.table + " WHERE IDPESSOA = ? AND SEQ_ORDCRO >= ?",
               {db::Value(run_.entity()), db::Value(run_.month())});
  const db::Dataset events = select(tx, target.events(run_));
  BatchedStatement insert(tx, insertStatement(target.table, "SEQ_ORDCRO", events.columns()));
  WaitScope wait(&wait_, kWaitTitle, kind.waitCaption, static_cast<int>(events.size()));
  db::Params params(events.columns().size() + 1);
  // Every inserted row gets the run's month as SEQ_ORDCRO, not a running number, and these kinds
  // keep no register value.
  params[0] = db::Value(run_.month());
  for (size_t row = 0; row < events.size(); ++row) {
    if (cancelled_) return KindOutcome::Cancelled;
    for (size_t c = 0; c < events.columns().size(); ++c) params[c + 1] = events.at(row, c);
    insert.add(params);
    wait.advance();
  }
  insert.flush();
  return KindOutcome::Done;
}

}  // namespace quirana::sequencing
