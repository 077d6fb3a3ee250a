/*
 * Implements the sequencias, trava and chave-trava commands. updateSequences validates the month
 * and kinds, prepares the database, then runs one SequenceRun per chosen entity. Each run gets its
 * own TerminalInterface and TerminalWait, and each entity's results are collected into an Outcome
 * reported at the end as a JSON document or a table. A termination signal cancels the run in
 * progress through an atomic pointer and stops the loop before the next entity. sequenceLock shows
 * or moves the lock, reading a release key as hidden input. releaseKeyTool prints a key, or a
 * master code hash, from a secret read the same way.
 */
#include "cli/sequence_commands.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <random>

#include "app/start_checks.hpp"
#include "cli/results.hpp"
#include "cli/terminal_interface.hpp"
#include "common/hmac.hpp"
#include "common/termination.hpp"
#include "common/text.hpp"
#include "database/data_module.hpp"
#include "sequencing/sequence_lock.hpp"
#include "database/sequence_register.hpp"
#include "sequencing/sequence_run.hpp"

namespace quirana::cli {
namespace {

using namespace quirana::sequencing;

// The wait window on a terminal: one line per kind with its count of events
// on standard output (none for a JSON result); on a terminal a live line
// with a bar on standard error while the kind runs.
class TerminalWait : public WaitIndicator {
 public:
  // One closed step of the wait window: its notice and how many advance calls it received before
  // close.
  struct Kind {
    std::string notice;
    int events = 0;
  };

  TerminalWait(bool live, bool lines) : live_(live), lines_(lines) {}
  // Counters restart for each kind; the first argument is not used.
  void open(const std::string&, const std::string& notice, int steps) override {
    notice_ = notice;
    steps_ = steps;
    done_ = 0;
    lastPercent_ = -1;
    if (live_) draw();
  }
  void advance() override {
    ++done_;
    if (!live_ || steps_ == 0) return;
    // Redraws only when the whole percent changes; with 2000 steps, twenty advances pass between
    // draws. The int64_t product keeps done_ * 100 from overflowing int.
    const int percent = static_cast<int>(int64_t{done_} * 100 / steps_);
    if (percent == lastPercent_) return;
    lastPercent_ = percent;
    draw();
  }
  void close() override {
    // The live line is erased first so the kind's line, or a later message, starts clean. The kind
    // is recorded even when nothing is printed, because the JSON report reads kinds.
    if (live_) std::cerr << "\r\033[K" << std::flush;
    kinds.push_back({notice_, done_});
    if (lines_) std::cout << fmt::format("{:<50} {:>9} evento(s)\n", notice_, done_) << std::flush;
  }

  std::vector<Kind> kinds;

 private:
  void draw() {
    // Standard output is flushed first, so lines already written appear before the bar when both
    // streams share a terminal.
    std::cout.flush();
    std::cerr << fmt::format("\r\033[K{:<50} {} {}/{}", notice_, progressBar(done_, steps_), done_, steps_)
              << std::flush;
  }

  bool live_;
  bool lines_;
  std::string notice_;
  int steps_ = 0, done_ = 0, lastPercent_ = -1;
};

// Questions answered on the terminal ("S" for yes); without an answer, no,
// and the command says so.
class AskingTerminal : public TerminalInterface {
 public:
  // Only "S" or "SIM", in any case and with blanks trimmed, means yes. End of input sets
  // unanswered, so sequenceLock can tell a missing answer from a no.
  bool ask(const Message& question) override {
    std::cout << question.caption << ": " << lines(question.text) << " (S/N)? " << std::flush;
    std::string answer;
    if (!std::getline(std::cin, answer)) {
      unanswered = true;
      return false;
    }
    const std::string a = asciiUpper(trimBlanks(answer));
    return a == "S" || a == "SIM";
  }
  bool unanswered = false;
};

// A line of standard input, not echoed when it is a terminal.
std::optional<std::string> readHidden(const std::string& prompt) {
  const bool tty = isTerminal(Stream::Input);
  if (tty) std::cerr << prompt << std::flush;
  std::string value;
  bool got = false;
  {
    // HiddenInput is scoped to the read alone, so it has ended before the newline goes to standard
    // error.
    HiddenInput hidden;
    got = static_cast<bool>(std::getline(std::cin, value));
  }
  if (tty) std::cerr << "\n";
  if (!got) return std::nullopt;
  return value;
}

std::optional<int> monthNumber(const std::string& mes) {
  // "3" and "03" are both accepted; "00", "13" and "003" are refused.
  if (mes.empty() || mes.size() > 2 || !allDigits(mes)) return std::nullopt;
  const int m = std::stoi(mes);
  if (m < 1 || m > 12) return std::nullopt;
  return m;
}

// "08" is kind "8", as "03" is month 3.
std::string kindId(std::string_view typed) {
  // Only a zero followed by a digit is dropped, so "008" becomes "8", "0" stays "0", and "0A"
  // keeps its zero.
  std::string id(trimBlanks(typed));
  while (id.size() > 1 && id[0] == '0' && id[1] >= '0' && id[1] <= '9') id.erase(0, 1);
  return id;
}

// The machine words for the JSON "resultado". resultWords gives the table's words for the same
// values.
const char* resultName(SequenceResult result) {
  switch (result) {
    case SequenceResult::Success:
      return "sucesso";
    case SequenceResult::WithErrors:
      return "com_erros";
    case SequenceResult::Stopped:
      return "interrompida_por_aviso";
    case SequenceResult::NotStarted:
      return "nao_iniciado";
    case SequenceResult::Cancelled:
      return "cancelado";
    case SequenceResult::Failed:
      break;
  }
  return "falhou";
}

const char* resultWords(SequenceResult result) {
  switch (result) {
    case SequenceResult::Success:
      return "sucesso";
    case SequenceResult::WithErrors:
      return "com erros";
    case SequenceResult::Stopped:
      return "parada por aviso";
    case SequenceResult::NotStarted:
      return "não iniciada";
    case SequenceResult::Cancelled:
      return "cancelada";
    case SequenceResult::Failed:
      break;
  }
  return "falhou";
}

std::string kindList() {
  std::string list;
  for (const SequenceKind& k : sequenceKinds()) list += fmt::format("\n  {:>3}  {}", k.id, k.caption);
  return list;
}

}  // namespace

// Answers the worst exit code over all entities. Bad month or kind input is refused through
// refuse, before the database is opened.
int updateSequences(const SequenceOptions& o) {
  TerminalInterface terminal(o.json);
  const auto fail = [&](const Message& message) {
    return refuse(terminal, terminal.shown, "sequencias", o.json, message);
  };
  const Configuration configuration = Configuration::fromFile(utf8Path(o.ini));
  const std::optional<int> month = monthNumber(o.mes);
  if (!month) return fail({"Erro", "O mês de referência deve ser entre 01 e 12.", Icon::Error});
  std::vector<std::string> kinds;
  if (o.tipos.size() == 1 && asciiUpper(trimBlanks(o.tipos[0])) == "TODOS") {
    for (const SequenceKind& k : sequenceKinds()) kinds.push_back(k.id);
  } else {
    for (const std::string& t : o.tipos) {
      const std::string id = kindId(t);
      const auto named = std::find_if(sequenceKinds().begin(), sequenceKinds().end(),
                                      [&](const SequenceKind& k) { return k.id == id; });
      if (named == sequenceKinds().end())
        return fail(
            {"Erro", "Tipo de sequência desconhecido: " + id + "\rTipos disponíveis:" + kindList(), Icon::Error});
      // A name stands for its check box in the window, with every kind the
      // box runs (the deposits and their reversals share one).
      for (const SequenceKind& k : sequenceKinds())
        if (k.caption == named->caption && std::find(kinds.begin(), kinds.end(), k.id) == kinds.end())
          kinds.push_back(k.id);
    }
  }

  TDM dm{configuration};
  prepareSystemStructures(dm, terminal);
  // The report page goes to standard error, so it never mixes into a JSON document on standard
  // output.
  if (const auto page = discountSplitsWithoutRevenue(dm.Conexao())) {
    std::cerr << page->title << "\n";
    for (const std::string& line : page->lines) std::cerr << line << "\n";
  }
  const bool many = allEntities(o.entidade);
  const EntityChoice choice = chooseEntities(dm, o.entidade, terminal);
  // A stopped list, or no entity at all, starts the exit at could not run, while any items that
  // were listed still run.
  int exit = choice.listStopped || choice.items.empty() ? kCannotRun : 0;

  struct Outcome {
    generator::EntityItem entity;
    SequenceResult result;
    int exit;
    std::vector<TerminalWait::Kind> kinds;
    std::vector<Message> messages;
    std::chrono::steady_clock::duration elapsed;
  };
  std::vector<Outcome> outcomes;
  // The signal handler reaches the current run only through this atomic. It is set just around
  // execute and cleared before the run object is destroyed.
  std::atomic<SequenceRun*> current{nullptr};
  std::atomic<bool> interrupted{false};
  onTerminationSignal([&] {
    interrupted = true;
    if (SequenceRun* run = current.load()) run->cancel();
  });
  // Each entity gets fresh interfaces, so its messages and kinds are reported with it. The outer
  // terminal keeps only the messages from before the loop.
  for (const generator::EntityItem& entity : choice.items) {
    // An interrupt is checked before each entity; entities not reached get no Outcome.
    if (interrupted) break;
    const auto started = std::chrono::steady_clock::now();
    if (many && !o.json) std::cout << "\nEntidade " << entity.item() << "\n" << std::flush;
    TerminalInterface entityTerminal(o.json);
    TerminalWait wait(isTerminal(Stream::Error), !o.json);
    SequenceRun run(dm, entityTerminal, wait);
    current = &run;
    const SequenceResult result = run.execute({entity.number, *month, kinds});
    current = nullptr;
    // NotStarted and Failed stay at kCannotRun, and Stopped counts like WithErrors.
    int code = kCannotRun;
    switch (result) {
      case SequenceResult::Success:
        code = 0;
        break;
      case SequenceResult::WithErrors:
      case SequenceResult::Stopped:
        code = 1;
        break;
      case SequenceResult::Cancelled:
        if (!o.json) std::cout << "Interrompido: a sequência em andamento ficou como estava.\n";
        code = kInterrupted;
        break;
      default:
        break;
    }
    outcomes.push_back({entity, result, code, std::move(wait.kinds), std::move(entityTerminal.shown),
                        std::chrono::steady_clock::now() - started});
    exit = worstExit(exit, code);
  }
  // The handler is removed before the locals it captures go out of scope.
  onTerminationSignal({});
  // Also raises exit when the signal arrived between entities, where no run answered Cancelled.
  if (interrupted) exit = worstExit(exit, kInterrupted);

  const auto events = [](const Outcome& e) {
    int64_t n = 0;
    for (const TerminalWait::Kind& k : e.kinds) n += k.events;
    return n;
  };
  if (o.json) {
    JsonWriter json;
    // The month is always written with two digits, 3 as "03", whatever form was typed.
    json.beginObject()
        .member("comando", "sequencias")
        .member("codigo_saida", exit)
        .member("mes", fmt::format("{:02}", *month));
    writeMessages(json, terminal.shown);
    json.key("entidades").beginArray();
    for (const Outcome& e : outcomes) {
      json.beginObject()
          .member("entidade", e.entity.number)
          .member("nome", e.entity.name)
          .member("resultado", resultName(e.result))
          .member("codigo_saida", e.exit)
          .member("eventos", events(e))
          .member("duracao_ms",
                  static_cast<int64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(e.elapsed).count()));
      json.key("tipos").beginArray();
      for (const TerminalWait::Kind& k : e.kinds)
        json.beginObject().member("descricao", k.notice).member("eventos", k.events).endObject();
      json.endArray();
      writeMessages(json, e.messages);
      json.endObject();
    }
    json.endArray().endObject();
    std::cout << json.text() << std::flush;
  } else if (many) {
    // Names are cut and padded to 44 with leftChars and charLength rather than string size, so the
    // columns line up by character count.
    std::cout << fmt::format("\n{:<44} {:>10} {:>9}  {}\n", "Entidade", "Eventos", "Tempo", "Resultado");
    for (const Outcome& e : outcomes) {
      const std::string name = e.entity.item();
      std::cout << fmt::format("{}{} {:>10} {:>9}  {}\n", std::string(leftChars(name, 44)),
                               std::string(44 - std::min<size_t>(44, charLength(name)), ' '), events(e),
                               seconds(e.elapsed), resultWords(e.result));
    }
  }
  return exit;
}

// With no month and no --nenhuma, only prints the lock. Otherwise moveLock decides, calling the
// prompt when it needs a key. Exit codes: 0 saved, 1 refused or answered no, kCannotRun for a
// failure or a question left unanswered.
int sequenceLock(const LockOptions& o) {
  AskingTerminal terminal;
  const Configuration configuration = Configuration::fromFile(utf8Path(o.ini));
  // The month is checked before the database is opened.
  std::optional<int> month;
  if (!o.mes.empty()) {
    month = monthNumber(o.mes);
    if (!month) {
      terminal.show({"Erro", "O mês da trava deve ser entre 01 e 12.", Icon::Error});
      return kCannotRun;
    }
  }
  TDM dm{configuration};
  db::Connection& db = dm.Conexao();
  if (o.mes.empty() && !o.nenhuma) {
    std::cout << lockLine(readLockDate(db)) << "\n";
    return 0;
  }
  // Prints the challenge and today's date, then reads the key hidden. End of input marks the
  // terminal unanswered, like a missing yes/no answer.
  const ReleaseKeyPrompt prompt = [&terminal](int challenge) {
    std::cout << "ID de Liberação da Trava de Sequências: " << challenge << "\n"
              << "Data: " << Date::today().toString() << "\n"
              << "Maiores dúvidas, por favor, entre em contato com seu representante ou Suporte Taldoren!!!\n";
    std::optional<std::string> key = readHidden("Chave de Liberação da Trava SIM AM: ");
    if (!key) terminal.unanswered = true;
    return key;
  };
  switch (moveLock(db, dm.config(), terminal, prompt, month)) {
    case LockResult::Saved:
      std::cout << lockLine(readLockDate(db)) << "\n";
      return 0;
    case LockResult::Unchanged:
      // Unchanged after a no is a refusal (1). Unchanged because input ended is could not run, and
      // the message says so.
      if (!terminal.unanswered) return 1;
      terminal.show({"Atenção",
                     "A pergunta ficou sem resposta (a entrada terminou): a trava não foi alterada. "
                     "Responda na linha de comando ou pela janela da trava.",
                     Icon::Warning});
      return kCannotRun;
    case LockResult::Refused:
      return 1;
    case LockResult::Failed:
      break;
  }
  return kCannotRun;
}

// Either prints the master code setting line, or computes the release key for a challenge and a
// date. Both read their secret from standard input.
int releaseKeyTool(int challenge, const std::string& date, bool masterHash) {
  TerminalInterface terminal;
  if (masterHash) {
    const std::optional<std::string> code = readHidden("Código mestre: ");
    if (!code || trimBlanks(*code).empty()) return kCannotRun;
    std::random_device random;
    // The salt is sixteen hex digits from two random_device values, and the line printed is
    // kMasterCodeKey=hash.
    const std::string salt = fmt::format("{:08x}{:08x}", random(), random());
    std::cout << kMasterCodeKey << "=" << masterCodeHash(salt, trimBlanks(*code)) << "\n";
    return 0;
  }
  const std::optional<Date> day = date.empty() ? std::optional(Date::today()) : Date::parse(date);
  // An empty date means today. An unparsable date, or a challenge outside 0 to 999998, is refused
  // before the secret is asked for.
  if (!day || challenge < 0 || challenge > 999998) {
    terminal.show({"Erro", "Informe o desafio (0 a 999998) e a data dd/mm/aaaa.", Icon::Error});
    return kCannotRun;
  }
  const std::optional<std::string> secret = readHidden("Segredo: ");
  // A missing or empty secret ends as could not run and prints nothing.
  if (!secret || secret->empty()) return kCannotRun;
  std::cout << releaseKey(*secret, challenge, *day) << "\n";
  return 0;
}

}  // namespace quirana::cli
