#include "cli/sequence_commands.hpp"

#include <fmt/format.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <random>

#include "database/data_module.hpp"
#include "common/termination.hpp"
#include "cli/terminal_interface.hpp"
#include "common/hmac.hpp"
#include "common/text.hpp"
#include "sequencing/sequence_lock.hpp"
#include "database/sequence_register.hpp"
#include "sequencing/sequence_run.hpp"

namespace quirana::cli {
namespace {

using namespace quirana::sequencing;

constexpr int kCannotRun = 2;


// The wait window on a terminal: one line per kind with its count of events.
class TerminalWait : public WaitIndicator {
 public:
  explicit TerminalWait(bool live) : live_(live) {}
  void open(const std::string&, const std::string& notice, int steps) override {
    notice_ = notice;
    steps_ = steps;
    done_ = 0;
    lastPercent_ = -1;
    if (live_) std::cout << fmt::format("{:<50}", notice_) << std::flush;
  }
  void advance() override {
    ++done_;
    if (!live_ || steps_ == 0) return;
    const int percent = static_cast<int>(int64_t{done_} * 100 / steps_);
    if (percent == lastPercent_) return;
    lastPercent_ = percent;
    std::cout << fmt::format("\r{:<50} {:>3}%", notice_, percent) << std::flush;
  }
  void close() override {
    if (live_) std::cout << "\r\033[K";
    std::cout << fmt::format("{:<50} {:>9} evento(s)\n", notice_, done_) << std::flush;
  }

 private:
  bool live_;
  std::string notice_;
  int steps_ = 0, done_ = 0, lastPercent_ = -1;
};

// Questions answered on the terminal ("S" for yes); without an answer, no,
// and the command says so.
class AskingTerminal : public TerminalInterface {
 public:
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
  const bool tty = isatty(STDIN_FILENO);
  termios saved{};
  if (tty) {
    std::cerr << prompt << std::flush;
    tcgetattr(STDIN_FILENO, &saved);
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
  }
  std::string value;
  const bool got = static_cast<bool>(std::getline(std::cin, value));
  if (tty) {
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    std::cerr << "\n";
  }
  if (!got) return std::nullopt;
  return value;
}

std::optional<int> monthNumber(const std::string& mes) {
  if (mes.empty() || mes.size() > 2 || !allDigits(mes)) return std::nullopt;
  const int m = std::stoi(mes);
  if (m < 1 || m > 12) return std::nullopt;
  return m;
}

// "08" is kind "8", as "03" is month 3.
std::string kindId(std::string_view typed) {
  std::string id(trimBlanks(typed));
  while (id.size() > 1 && id[0] == '0' && id[1] >= '0' && id[1] <= '9') id.erase(0, 1);
  return id;
}

std::string kindList() {
  std::string list;
  for (const SequenceKind& k : sequenceKinds()) list += fmt::format("\n  {:>3}  {}", k.id, k.caption);
  return list;
}

}  // namespace

int updateSequences(const SequenceOptions& o) {
  TerminalInterface terminal;
  const Configuration configuration = Configuration::fromFile(o.ini);
  const std::optional<int> month = monthNumber(o.mes);
  if (!month) {
    terminal.show({"Erro", "O mês de referência deve ser entre 01 e 12.", Icon::Error});
    return kCannotRun;
  }
  SequenceRequest request{o.entidade, *month, {}};
  if (o.tipos.size() == 1 && asciiUpper(trimBlanks(o.tipos[0])) == "TODOS") {
    for (const SequenceKind& k : sequenceKinds()) request.kinds.push_back(k.id);
  } else {
    for (const std::string& t : o.tipos) {
      const std::string id = kindId(t);
      const auto named = std::find_if(sequenceKinds().begin(), sequenceKinds().end(),
                                      [&](const SequenceKind& k) { return k.id == id; });
      if (named == sequenceKinds().end()) {
        terminal.show({"Erro", "Tipo de sequência desconhecido: " + id + "\rTipos disponíveis:" + kindList(),
                       Icon::Error});
        return kCannotRun;
      }
      // A name stands for its check box in the window, with every kind the
      // box runs (the deposits and their reversals share one).
      for (const SequenceKind& k : sequenceKinds())
        if (k.caption == named->caption &&
            std::find(request.kinds.begin(), request.kinds.end(), k.id) == request.kinds.end())
          request.kinds.push_back(k.id);
    }
  }

  TDM dm{configuration};
  if (const auto page = discountSplitsWithoutRevenue(dm.Conexao())) {
    std::cerr << page->title << "\n";
    for (const std::string& line : page->lines) std::cerr << line << "\n";
  }
  TerminalWait wait(isatty(STDOUT_FILENO));
  SequenceRun run(dm, terminal, wait);
  onTerminationSignal([&run] { run.cancel(); });
  const SequenceResult result = run.execute(request);
  onTerminationSignal({});
  switch (result) {
    case SequenceResult::Success:
      return 0;
    case SequenceResult::WithErrors:
    case SequenceResult::Stopped:
      return 1;
    case SequenceResult::Cancelled:
      std::cout << "Interrompido: a sequência em andamento ficou como estava.\n";
      return 130;
    default:
      return kCannotRun;
  }
}

int sequenceLock(const LockOptions& o) {
  AskingTerminal terminal;
  const Configuration configuration = Configuration::fromFile(o.ini);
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

int releaseKeyTool(int challenge, const std::string& date, bool masterHash) {
  TerminalInterface terminal;
  if (masterHash) {
    const std::optional<std::string> code = readHidden("Código mestre: ");
    if (!code || trimBlanks(*code).empty()) return kCannotRun;
    std::random_device random;
    const std::string salt = fmt::format("{:08x}{:08x}", random(), random());
    std::cout << kMasterCodeKey << "=" << masterCodeHash(salt, trimBlanks(*code)) << "\n";
    return 0;
  }
  const std::optional<Date> day = date.empty() ? std::optional(Date::today()) : Date::parse(date);
  if (!day || challenge < 0 || challenge > 999998) {
    terminal.show({"Erro", "Informe o desafio (0 a 999998) e a data dd/mm/aaaa.", Icon::Error});
    return kCannotRun;
  }
  const std::optional<std::string> secret = readHidden("Segredo: ");
  if (!secret || secret->empty()) return kCannotRun;
  std::cout << releaseKey(*secret, challenge, *day) << "\n";
  return 0;
}

}  // namespace quirana::cli
