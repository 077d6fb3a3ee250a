#include "generator/inconsistency_check.hpp"

#include <fmt/format.h>

#include "common/text.hpp"
#include "config/config.hpp"
#include "generator/entities.hpp"
#include "validation/modules.hpp"
#include "validation/tmsg.hpp"

namespace quirana::generator {

const CheckerModule* findCheckerModule(std::string_view code) {
  for (const CheckerModule& module : checkerModules())
    if (module.code == code) return &module;
  return nullptr;
}

const std::vector<std::string>& checkerMonthItems() {
  static const std::vector<std::string> items = {
      "00 - Abertura de Exercício", "01 - Janeiro ",  "02 - Fevereiro", "03 - Março ",    "04 - Abril",
      "05 - Maio ",                 "06 - Junho",     "07 - Julho ",    "08 -  Agosto",   "09 - Setembro ",
      "10 - Outubro ",              "11 - Novembro ", "12 - Dezembro"};
  return items;
}

InconsistencyCheck::InconsistencyCheck(TDM& dm, UserInterface& ui, CheckObserver& observer)
    : dm_(dm), ui_(ui), observer_(observer) {}

void InconsistencyCheck::cancel() {
  cancel_ = true;
  dm_.cancelOperation();
}

CheckResult InconsistencyCheck::execute(const CheckRequest& request) {
  verdicts_.clear();
  dm_.resumeAfterCancel();
  bool verdict = false;
  try {
    const std::string_view entity = trimBlanks(request.entidade);
    if (entity.empty() || !allDigits(entity)) {
      ui_.show({"Atenção", "Selecione uma Entidade.", Icon::Warning});
      return CheckResult::NotStarted;
    }
    const std::string number = registerNumber(entity);
    const db::Dataset empresas = dm_.CdsEmpresa();
    const long row = number.empty() ? -1 : empresas.find({"EMPRESA"}, {number});
    const std::string IDPESSOA(row < 0 ? std::string_view() : trimBlanks(empresas.at(row, "CODAUDESP").asString()));
    if (IDPESSOA.empty()) {
      ui_.show({"Atenção", "Entidade não possui Código do Órgão do TCE cadastrado no sistema", Icon::Warning});
      return CheckResult::NotStarted;
    }
    // The checks put these values into their SQL text.
    const std::string Mexer = financialYear(dm_);
    if (!allDigits(IDPESSOA) || !allDigits(Mexer) || Mexer.empty())
      throw std::runtime_error(
          fmt::format("Valor inválido no banco de dados: código do TCE \"{}\", exercício \"{}\"", IDPESSOA, Mexer));
    if (request.month < 0 || request.month > 12) throw std::runtime_error("Mês de referência inválido");

    const db::Dataset CdsLeiAto = dm_.CdsLeiAto();
    CheckContext context{.db = dm_.Conexao(),
                         .IDPESSOA = IDPESSOA,
                         .TIPO = std::string(trimBlanks(empresas.at(row, "TIPO").asString())),
                         // The opening checks the year's first month.
                         .M = request.month == 0 ? "01" : fmt::format("'{:02}'", request.month),
                         .Mexer = Mexer,
                         .Abertura = request.month == 0,
                         .CdsLeiAto = CdsLeiAto,
                         .dataFolder = utf8Path(dm_.config().CaminhoDB("D")),
                         .wait = wait_};
    TMSG::LogTarget target(log_);
    for (const CheckerModule& module : checkerModules())
      if (request.modules.count(std::string(module.code))) verdict = runModule(module, context) || verdict;
  } catch (const std::exception& e) {
    dm_.resumeAfterCancel();
    // A cancel stops the database call it finds running; that failure is
    // the cancel itself. Any other ends the run without a verdict.
    if (!cancel_) {
      ui_.show({"Erro", e.what(), Icon::Error});
      return CheckResult::Failed;
    }
  }
  dm_.resumeAfterCancel();
  if (cancel_) ui_.show({"Atenção", "Análise cancelada pelo usuário!", Icon::Information});
  if (verdict)
    ui_.show({"Atenção", "Inconsistências encontradas!\rVerifique o relatório de Log de erros.", Icon::Error});
  else
    ui_.show({"Atenção", "Verificação concluída sem erros.", Icon::Information});
  if (cancel_) return CheckResult::Cancelled;
  return verdict ? CheckResult::Inconsistent : CheckResult::Clean;
}

// A module cancelled before or during its checks keeps its previous log file
// and shows no status row.
bool InconsistencyCheck::runModule(const CheckerModule& module, CheckContext& context) {
  log_.reset();
  if (cancel_) return false;
  observer_.moduleStarted(module);
  std::vector<const CheckerCheck*> checks;
  for (const CheckerCheck& check : module.checks)
    if (!check.applies || check.applies(context)) checks.push_back(&check);
  bool errors = false;
  for (size_t i = 0; i < checks.size(); ++i) {
    if (cancel_) return false;
    observer_.checkStarted(checks[i]->name, i, checks.size());
    errors = checks[i]->run(context) || errors;
  }
  ModuleVerdict verdict{.code = std::string(module.code),
                        .row = std::string(module.row),
                        .errors = errors,
                        .logFile = findFileNoCase(context.dataFolder, findLogModule(module.code)->logFile()),
                        .entries = log_.entries()};
  log_.save(verdict.logFile);
  verdicts_.push_back(verdict);
  observer_.moduleEnded(verdicts_.back());
  return errors;
}

}  // namespace quirana::generator
