#include "cli/inconsistency_command.hpp"

#include <fmt/format.h>

#include <atomic>
#include <iostream>

#include "app/start_checks.hpp"
#include "cli/results.hpp"
#include "cli/terminal_interface.hpp"
#include "common/json.hpp"
#include "common/termination.hpp"
#include "common/text.hpp"
#include "generator/inconsistency_check.hpp"

namespace quirana::cli {
namespace {

using generator::CheckResult;

int exitCode(CheckResult result) {
  switch (result) {
    case CheckResult::Clean:
      return 0;
    case CheckResult::Inconsistent:
      return 1;
    case CheckResult::Cancelled:
      return kInterrupted;
    case CheckResult::NotStarted:
    case CheckResult::Failed:
      break;
  }
  return kCannotRun;
}

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::string validCodes() {
  std::string codes;
  for (const generator::CheckerModule& m : generator::checkerModules())
    codes += (codes.empty() ? "" : ", ") + std::string(m.code) + " (" + std::string(m.box) + ")";
  return codes;
}

// The message's own line breaks, each continued under its label.
std::string indented(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '\r' ? std::string("\n      ") : std::string(1, c);
  return out;
}

void printVerdict(const generator::ModuleVerdict& v) {
  std::cout << fmt::format("{}: {} — {}\n", v.row, v.errors ? "Erros Encontrados" : "Sem Erros",
                           v.logFile.filename().string());
  for (const ErrorLogEntry& e : v.entries) {
    const std::string rule = courtRule(e.DESCRICAO);
    std::cout << fmt::format("  Arquivo: {}  Linha: {}{}\n", e.ARQUIVO, e.LINHA, rule.empty() ? "" : "  " + rule);
    std::cout << "    Descrição: " << indented(e.DESCRICAO) << "\n";
    std::cout << "    Como resolver: " << indented(e.RESOLVER) << "\n";
  }
}

// A line on standard error when a module starts; its inconsistencies on
// standard output when it ends (none for a JSON result).
class TerminalCheckProgress : public generator::CheckObserver {
 public:
  explicit TerminalCheckProgress(bool listing) : listing_(listing) {}
  void moduleStarted(const generator::CheckerModule& module) override {
    std::cerr << std::string(module.row) << "\n" << std::flush;
  }
  void moduleEnded(const generator::ModuleVerdict& verdict) override {
    if (listing_) printVerdict(verdict);
  }

 private:
  bool listing_;
};

std::string document(const InconsistencyOptions& o, const std::vector<generator::ModuleVerdict>& verdicts,
                     const std::vector<Message>& messages, int exit) {
  JsonWriter json;
  json.beginObject()
      .member("comando", "verificar")
      .member("codigo_saida", exit)
      .member("entidade", o.entidade)
      .member("mes", o.mes);
  json.key("modulos").beginArray();
  for (const generator::ModuleVerdict& v : verdicts) {
    json.beginObject()
        .member("modulo", v.code)
        .member("nome", v.row)
        .member("resultado", v.errors ? "Erros Encontrados" : "Sem Erros")
        .member("arquivo_log", v.logFile.string());
    json.key("inconsistencias").beginArray();
    for (const ErrorLogEntry& e : v.entries)
      json.beginObject()
          .member("arquivo", e.ARQUIVO)
          .member("linha", e.LINHA)
          .member("erro", courtRule(e.DESCRICAO))
          .member("descricao", TerminalInterface::lines(e.DESCRICAO))
          .member("resolver", TerminalInterface::lines(e.RESOLVER))
          .endObject();
    json.endArray().endObject();
  }
  json.endArray();
  writeMessages(json, messages);
  json.endObject();
  return json.text();
}

}  // namespace

int checkInconsistencies(const InconsistencyOptions& o) {
  TerminalInterface terminal(o.json);
  const auto fail = [&](const Message& message) {
    return refuse(terminal, terminal.shown, "verificar", o.json, message);
  };
  const Configuration configuration = Configuration::fromFile(utf8Path(o.ini));
  const std::string mes(trimBlanks(o.mes));
  if (mes.empty() || mes.size() > 2 || !allDigits(mes) || std::stoi(mes) > 12)
    return fail({"Erro", "O mês de referência deve ser entre 00 (Abertura de Exercício) e 12.", Icon::Error});
  generator::CheckRequest request;
  request.entidade = o.entidade;
  request.month = std::stoi(mes);
  for (const std::string& code : o.modulos) {
    const std::string wanted = upper(std::string(trimBlanks(code)));
    if (!generator::findCheckerModule(wanted))
      return fail({"Erro", "Módulo desconhecido: " + code + ". Use: " + validCodes() + ".", Icon::Error});
    request.modules.insert(wanted);
  }
  if (o.modulos.empty())
    for (const generator::CheckerModule& m : generator::checkerModules()) request.modules.insert(std::string(m.code));

  TDM dm{configuration};
  prepareSystemStructures(dm, terminal);
  TerminalCheckProgress progress(!o.json);
  generator::InconsistencyCheck check(dm, terminal, progress);
  onTerminationSignal([&] { check.cancel(); });
  const CheckResult result = check.execute(request);
  onTerminationSignal({});
  const int exit = exitCode(result);
  if (o.json) std::cout << document(o, check.verdicts(), terminal.shown, exit) << std::flush;
  return exit;
}

}  // namespace quirana::cli
