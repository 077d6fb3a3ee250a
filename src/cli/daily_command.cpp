#include "cli/daily_command.hpp"

#include <fmt/format.h>

#include <atomic>
#include <iostream>
#include <optional>

#include "app/start_checks.hpp"
#include "cli/package_command.hpp"
#include "cli/results.hpp"
#include "cli/terminal_interface.hpp"
#include "common/termination.hpp"
#include "common/text.hpp"
#include "daily/daily_package.hpp"
#include "database/data_module.hpp"

namespace quirana::cli {
namespace {

// AAAA-MM-DD, a real day.
std::optional<Date> isoDate(const std::string& text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  const std::string digits = text.substr(0, 4) + text.substr(5, 2) + text.substr(8, 2);
  if (!allDigits(digits)) return std::nullopt;
  const Date d{std::stoi(text.substr(0, 4)), std::stoi(text.substr(5, 2)), std::stoi(text.substr(8, 2))};
  if (d.month < 1 || d.month > 12 || d.day < 1 || d.day > daysInMonth(d.year, d.month)) return std::nullopt;
  return d;
}

// One line per file on standard output.
class FileLines : public generator::RunObserver {
 public:
  void fileClosed(const generator::FileRow& row) override {
    std::cout << fmt::format("{:<14} {:<52} {:<20} {:>8} linhas {:>10}\n", stateWord(row.picture), row.ARQ,
                             row.module, row.lines, row.size)
              << std::flush;
  }
};

}  // namespace

int generateDailyPackage(const DailyOptions& o) {
  TerminalInterface terminal;
  const auto fail = [&](const Message& message) { return refuse(terminal, terminal.shown, "diario", false, message); };
  if (o.entidade.empty() || !allDigits(o.entidade)) return fail({"Aviso", "Selecione uma Entidade.", Icon::Warning});
  const std::optional<Date> INI = isoDate(o.de);
  if (!INI) return fail({"Aviso", "Digite a Data Inicial (AAAA-MM-DD).", Icon::Warning});
  const std::optional<Date> FIM = isoDate(o.ate);
  if (!FIM) return fail({"Aviso", "Digite a Data Final (AAAA-MM-DD).", Icon::Warning});

  TDM dm{Configuration::fromFile(utf8Path(o.ini))};
  prepareSystemStructures(dm, terminal);
  FileLines lines;
  generator::MonthlyRun run(dm, terminal, lines, daily::dailyWriters());
  std::atomic<bool> interrupted{false};
  onTerminationSignal([&] {
    interrupted = true;
    run.cancel();
  });
  const generator::RunResult result =
      run.execute(daily::runRequest({.entidade = o.entidade, .INI = *INI, .FIM = *FIM, .files = daily::dailyFiles(), .pasta = utf8Path(o.pasta)}));
  onTerminationSignal({});
  if (run.summary().begun) std::cout << "Pasta: " << run.summary().pasta.string() << "\n";
  return interrupted ? kInterrupted : exitCode(result);
}

}  // namespace quirana::cli
