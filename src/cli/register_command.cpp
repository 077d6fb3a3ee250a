/*
 * Implements the registro command. It parses an optional TABELA=MM:N change, finds the typed
 * entity among the sequence manager's entities, and prints that entity's register for each managed
 * kind. A malformed --definir is rejected before the configuration is read, so it never reaches
 * the database. A change passes through selectEntity, selectKind, edit and confirm in that order.
 * The register is printed only after a confirmed change, or when no change was asked for.
 */
#include "cli/register_command.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <iostream>
#include <optional>
#include <stdexcept>

#include "cli/results.hpp"
#include "cli/terminal_interface.hpp"
#include "common/text.hpp"
#include "config/config.hpp"
#include "database/data_module.hpp"
#include "sequencing/sequence_manager.hpp"

namespace quirana::cli {
namespace {

using sequencing::managedKinds;
using sequencing::RegisterRow;
using sequencing::SequenceManager;

// One parsed --definir value. TABELA is upper-cased and must be one of managedKinds, MES is two
// digits from 00 to 12, and ULTSEQ comes from at most nine digits.
struct Change {
  std::string TABELA;
  std::string MES;
  int64_t ULTSEQ = 0;
};

// "PAGAMENTO=03:120"; the month 00 to 12, the number digits only.
std::optional<Change> parseChange(const std::string& text) {
  // The colon is searched only from the equals sign on, so "A:B=03:1" takes its month from "03". A
  // text missing either sign yields no change.
  const size_t equals = text.find('=');
  const size_t colon = text.find(':', equals == std::string::npos ? 0 : equals);
  if (equals == std::string::npos || colon == std::string::npos) return std::nullopt;
  Change change{asciiUpper(trimBlanks(text.substr(0, equals))), std::string(trimBlanks(text.substr(equals + 1, colon - equals - 1))),
                0};
  const std::string number(trimBlanks(text.substr(colon + 1)));
  if (std::find(managedKinds().begin(), managedKinds().end(), change.TABELA) == managedKinds().end()) return std::nullopt;
  // A one-digit month is padded before the checks, so "PAGAMENTO=3:120" gives MES "03" and ULTSEQ
  // 120.
  if (change.MES.size() == 1) change.MES = "0" + change.MES;
  if (change.MES.size() != 2 || !allDigits(change.MES) || std::stoi(change.MES) > 12) return std::nullopt;
  // At most nine digits keeps the number below 10^9, so "1234567890" is refused.
  if (!allDigits(number) || number.size() > 9) return std::nullopt;
  change.ULTSEQ = std::stoll(number);
  return change;
}

// Switches the manager to each managed kind in turn and lists its rows, so the manager is left on
// the last kind. A kind without rows prints a placeholder line instead of the header.
void print(SequenceManager& manager, const sequencing::ManagedEntity& entity) {
  std::cout << "Entidade " << entity.Empresa << " - " << entity.NomeEnt << "  IdPessoa " << entity.IdPessoa
            << "  Exercício " << manager.MEXER() << "\n"
            << manager.lockLine() << "\n";
  for (const std::string& kind : managedKinds()) {
    manager.selectKind(kind);
    const std::vector<RegisterRow> rows = manager.rows();
    std::cout << "\n" << kind << "\n";
    if (rows.empty()) {
      std::cout << "  (sem registro)\n";
      continue;
    }
    std::cout << fmt::format("  {:>11}  {:<8}  {}\n", "Último Seq.", "Mês Ref.", "Ano");
    for (const RegisterRow& r : rows) std::cout << fmt::format("  {:>11}  {:<8}  {}\n", r.ULTSEQ, r.MES, r.ANO);
  }
}

}  // namespace

// Exit codes: kCannotRun for a bad --definir, an unknown entity or a failed confirm. 1 when edit
// refuses the value or throws invalid_argument. 0 after printing.
int sequenceRegister(const RegisterOptions& o) {
  TerminalInterface terminal;
  std::optional<Change> change;
  if (!o.definir.empty()) {
    change = parseChange(o.definir);
    if (!change) {
      std::string kinds;
      for (const std::string& k : managedKinds()) kinds += "\r  " + k;
      terminal.show({"Erro",
                     "Use --definir TABELA=MM:N, com o mês de 00 a 12 e o último número sequencial. Tabelas:" + kinds,
                     Icon::Error});
      return kCannotRun;
    }
  }
  const Configuration configuration = Configuration::fromFile(utf8Path(o.ini));
  TDM dm{configuration};
  SequenceManager manager(dm, terminal);
  const std::string typed(trimBlanks(o.entidade));
  // Numbers are compared as integers, so "1" and "001" find the same entity. Typed text that is
  // not all digits, or has more than nine digits, matches none.
  const auto entity = std::find_if(manager.entities().begin(), manager.entities().end(), [&](const auto& e) {
    return allDigits(typed) && typed.size() <= 9 && std::stoi(e.Empresa) == std::stoi(typed);
  });
  if (entity == manager.entities().end()) {
    terminal.show({"Erro", "Entidade " + typed + " não encontrada na lista de entidades.", Icon::Error});
    return kCannotRun;
  }
  manager.selectEntity(entity->IdPessoa);
  if (change) {
    manager.selectKind(change->TABELA);
    try {
      // A false from edit is a refusal. invalid_argument is reported as the register lacking that
      // month for manager.MEXER().
      if (!manager.edit(manager.MEXER(), change->MES, change->ULTSEQ)) return 1;
    } catch (const std::invalid_argument&) {
      terminal.show({"Atenção",
                     "O registro da entidade não tem o mês " + change->MES + " de " + change->TABELA + " em " +
                         manager.MEXER() + ".",
                     Icon::Warning});
      return 1;
    }
    // A failed confirm counts as could not run (2), not as refused (1).
    if (!manager.confirm()) return kCannotRun;
  }
  print(manager, *entity);
  return 0;
}

}  // namespace quirana::cli
