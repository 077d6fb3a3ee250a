// quirana: the engine from a terminal, for support staff, scheduled runs and
// tests.
#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <filesystem>
#include <iostream>

#include "config/config.hpp"
#include "database/data_module.hpp"
#include "database/schema.hpp"
#include "app/demo_installation.hpp"
#include "common/termination.hpp"
#include "cli/console.hpp"
#include "cli/inconsistency_command.hpp"
#include "cli/daily_command.hpp"
#include "cli/package_check_command.hpp"
#include "cli/package_command.hpp"
#include "cli/results.hpp"
#include "cli/register_command.hpp"
#include "cli/sequence_commands.hpp"
#include "cli/terminal_interface.hpp"
#include "common/json.hpp"
#include "common/text.hpp"

namespace fs = std::filesystem;
using namespace quirana;

namespace {

using cli::kCannotRun;

Configuration configurationFor(const std::string& ini) {
  if (ini.empty()) return Configuration(cli::executableFolder());
  return Configuration::fromFile(utf8Path(ini));
}

int info(const std::string& ini, bool json) {
  TDM dm{configurationFor(ini)};
  const Configuration& c = dm.config();
  if (json) {
    JsonWriter out;
    out.beginObject()
        .member("comando", "info")
        .member("codigo_saida", 0)
        .member("exercicio", c.ano())
        .member("modo", c.localMode() ? "local" : "servidor")
        .member("servidor", c.servidor());
    out.key("caminhos").beginObject();
    for (const char* code : {"D", "B", "TD", "TB"}) out.member(code, c.CaminhoDB(code));
    out.endObject();
    out.member("banco_de_dados", dm.accountingDatabasePath()).member("versao_estrutura", dm.VERSAO_FIREBIRD());
    out.key("entidades").beginArray();
    db::Dataset entities = dm.CdsEntidade();
    for (entities.first(); !entities.eof(); entities.next())
      out.beginObject()
          .member("entidade", fmt::format("{:03}", entities.field("EMPRESA").asInt()))
          .member("nome", entities.str("NOME"))
          .member("codigo_tce", std::string(trimBlanks(entities.str("CODAUDESP"))))
          .member("tipo", std::string(trimBlanks(entities.str("TIPO"))))
          .endObject();
    out.endArray().endObject();
    std::cout << out.text();
    return 0;
  }
  std::cout << "Exercício: " << c.ano() << "\n";
  std::cout << "Modo: " << (c.localMode() ? "local" : "servidor (" + c.servidor() + ")") << "\n";
  for (const char* code : {"D", "B", "TD", "TB"}) std::cout << code << ": " << c.CaminhoDB(code) << "\n";
  std::cout << "Banco de dados: " << dm.accountingDatabasePath() << "\n";
  std::cout << "Versão da estrutura: " << dm.VERSAO_FIREBIRD() << "\n";
  std::cout << "Entidades:\n";
  db::Dataset entities = dm.CdsEntidade();
  for (entities.first(); !entities.eof(); entities.next())
    std::cout << fmt::format("  {:03} - {} (código TCE {}, tipo {})\n", entities.field("EMPRESA").asInt(),
                             entities.str("NOME"), entities.str("CODAUDESP"), entities.str("TIPO"));
  return 0;
}

int caminho(const std::string& code, const std::string& ini) {
  const std::string path = configurationFor(ini).CaminhoDB(code);
  if (path.empty()) {
    std::cerr << "Código de caminho desconhecido: " << code << " (use D, B, TD ou TB)\n";
    return kCannotRun;
  }
  std::cout << path << "\n";
  return 0;
}

int demo(const std::string& folder, bool withoutData, int exercicio) {
  createDemoInstallation(utf8Path(folder), !withoutData, exercicio);
  std::cout << "Instalação de demonstração criada em " << fs::absolute(folder).lexically_normal().string() << "\n";
  return 0;
}

// A closed pipe shows as a failed stream rather than a silent death by
// SIGPIPE: the command then stops as a cancel would and says so.
int endOfOutput(int status) {
  if (std::cout.flush()) return status;
  std::cerr << "Erro: a saída padrão foi fechada antes do fim (EPIPE); a execução foi interrompida.\n";
  return kCannotRun;
}

// Creates what the installation lacks of the system's own tables, columns
// and keys: 0 when complete, 1 when a unique key was left out because rows
// repeat it.
int prepare(const std::string& ini, bool json) {
  TDM dm{configurationFor(ini)};
  const Preparation prepared = prepareInstallation(dm.Conexao());
  const int status = prepared.collisions.empty() ? 0 : 1;
  if (json) {
    JsonWriter out;
    out.beginObject()
        .member("comando", "preparar")
        .member("codigo_saida", status)
        .member("banco_de_dados", dm.accountingDatabasePath());
    out.key("criados").beginArray();
    for (const std::string& c : prepared.created) out.value(c);
    out.endArray().key("chaves_nao_criadas").beginArray();
    for (const std::string& c : prepared.collisions) out.value(c);
    out.endArray().endObject();
    std::cout << out.text();
    return status;
  }
  std::cout << "Banco de dados: " << dm.accountingDatabasePath() << "\n";
  if (prepared.created.empty())
    std::cout << "Nada a criar: as tabelas, colunas e chaves do sistema já existem.\n";
  else
    std::cout << "Criados (" << prepared.created.size() << "):\n";
  for (const std::string& c : prepared.created) std::cout << "  " << c << "\n";
  if (!prepared.collisions.empty()) {
    std::cout << "Chaves não criadas porque há linhas repetidas (corrija-as e prepare de novo):\n";
    for (const std::string& c : prepared.collisions) std::cout << "  " << c << "\n";
  }
  return status;
}

int run(int argc, char** argv) {
  CLI::App app{"Quirana 2013 — pacotes SIM-AM do TCE-PR a partir do banco de dados do QORN"};
  app.require_subcommand(1);
  std::string ini, folder, code;
  bool withoutData = false;

  auto* demoCmd = app.add_subcommand("demo", "cria uma instalação de demonstração na pasta");
  demoCmd->add_option("pasta", folder, "pasta da instalação")->required();
  demoCmd->add_flag("--sem-dados", withoutData, "bancos com a estrutura e sem registros");
  int demoYear = kFirstDemoYear;
  demoCmd
      ->add_option("--exercicio", demoYear,
                   "exercício do QORN.INI; os bancos dos exercícios anteriores ficam ao lado (padrão 2013)")
      ->check(CLI::Range(kFirstDemoYear, kLastDemoYear));

  auto* infoCmd = app.add_subcommand("info", "exercício, modo, caminhos, versão da estrutura e entidades");
  infoCmd->add_option("--ini", ini, "arquivo QORN.INI (a pasta dele faz as vezes da pasta do programa)");
  bool infoJson = false;
  infoCmd->add_flag("--json", infoJson, "resultado em JSON na saída padrão");

  bool prepareJson = false;
  auto* prepareCmd = app.add_subcommand(
      "preparar", "cria no banco o que falta das tabelas, colunas e chaves do sistema (1: chaves não criadas)");
  prepareCmd->add_option("--ini", ini, "arquivo QORN.INI")->required();
  prepareCmd->add_flag("--json", prepareJson, "resultado em JSON");

  auto* pathCmd = app.add_subcommand("caminho", "um caminho de CaminhoDB (D, B, TD, TB)");
  pathCmd->add_option("codigo", code, "D, B, TD ou TB")->required();
  pathCmd->add_option("--ini", ini, "arquivo QORN.INI");

  cli::PackageOptions package;
  std::string month;
  auto* packageCmd = app.add_subcommand("gerar", "gera o pacote mensal de uma entidade");
  packageCmd->add_option("--ini", package.ini, "arquivo QORN.INI")->required();
  packageCmd->add_option("--entidade", package.entidade, "número da entidade (ex.: 001) ou todas")->required();
  packageCmd->add_option("--mes", month, "mês de referência (01 a 12)")->required();
  packageCmd->add_option("--pacote", package.pacote, "normal ou reenvio")
      ->check(CLI::IsMember({"normal", "reenvio"}));
  packageCmd->add_flag("--abertura", package.abertura, "pacote de abertura de exercício");
  packageCmd->add_flag("--encerramento", package.encerramento, "pacote de encerramento de exercício");
  packageCmd->add_option("--arquivos", package.arquivos, "somente estes arquivos (nomes separados por vírgula)")
      ->delimiter(',');
  packageCmd->add_option("--pasta", package.pasta,
                         "pasta de destino em vez da automática (com todas: uma subpasta por entidade)");
  packageCmd->add_flag("--json", package.json, "resultado em JSON na saída padrão; o andamento na saída de erros");

  cli::InconsistencyOptions inconsistencies;
  auto* inconsistencyCmd = app.add_subcommand(
      "verificar",
      "verifica as inconsistências de uma entidade e mês sem gerar arquivos (0: nenhuma, 1: encontradas, 2: erro)");
  inconsistencyCmd->add_option("--ini", inconsistencies.ini, "arquivo QORN.INI")->required();
  inconsistencyCmd->add_option("--entidade", inconsistencies.entidade, "número da entidade (ex.: 001)")->required();
  inconsistencyCmd->add_option("--mes", inconsistencies.mes, "mês de referência (01 a 12; 00: Abertura de Exercício)")
      ->required();
  inconsistencyCmd
      ->add_option("--modulos", inconsistencies.modulos,
                   "somente estes módulos: PLA, CAD, LIC, PAT, CON, OBR, TES (separados por vírgula)")
      ->delimiter(',');
  inconsistencyCmd->add_flag("--json", inconsistencies.json, "resultado em JSON na saída padrão");
  cli::DailyOptions dailyPackage;
  auto* dailyCmd = app.add_subcommand("diario", "gera o pacote diário (empenhos e licitações) de um período");
  dailyCmd->add_option("--ini", dailyPackage.ini, "arquivo QORN.INI")->required();
  dailyCmd->add_option("--entidade", dailyPackage.entidade, "número da entidade (ex.: 001)")->required();
  dailyCmd->add_option("--de", dailyPackage.de, "data inicial (AAAA-MM-DD)")->required();
  dailyCmd->add_option("--ate", dailyPackage.ate, "data final (AAAA-MM-DD)")->required();
  dailyCmd->add_option("--pasta", dailyPackage.pasta, "pasta de destino (a pasta atual quando omitida)");

  cli::SequenceOptions sequences;
  auto* sequenceCmd = app.add_subcommand("sequencias", "atualiza as sequências por ordem cronológica de um mês");
  sequenceCmd->add_option("--ini", sequences.ini, "arquivo QORN.INI")->required();
  sequenceCmd->add_option("--entidade", sequences.entidade, "número da entidade (ex.: 001) ou todas")->required();
  sequenceCmd->add_option("--mes", sequences.mes, "mês de referência (01 a 12)")->required();
  sequenceCmd->add_option("--tipos", sequences.tipos, "tipos a numerar (ex.: 8,14) ou todos")
      ->delimiter(',')
      ->required();
  sequenceCmd->add_flag("--json", sequences.json, "resultado em JSON na saída padrão; o andamento na saída de erros");

  cli::LockOptions lock;
  auto* lockCmd = app.add_subcommand("trava", "mostra ou move a trava de atualização de sequências");
  lockCmd->add_option("--ini", lock.ini, "arquivo QORN.INI")->required();
  auto* lockMonth = lockCmd->add_option("--mes", lock.mes, "último mês travado (01 a 12)");
  lockCmd->add_flag("--nenhuma", lock.nenhuma, "retira a trava")->excludes(lockMonth);

  cli::RegisterOptions registerOptions;
  auto* registerCmd = app.add_subcommand("registro", "mostra ou corrige o último número sequencial armazenado no SIM-AM");
  registerCmd->add_option("--ini", registerOptions.ini, "arquivo QORN.INI")->required();
  registerCmd->add_option("--entidade", registerOptions.entidade, "número da entidade (ex.: 001)")->required();
  registerCmd->add_option("--definir", registerOptions.definir, "TABELA=MM:N, por exemplo PAGAMENTO=03:120");

  int challenge = -1;
  std::string keyDate;
  bool masterHash = false;
  auto* keyCmd = app.add_subcommand("chave-trava", "suporte: chave de liberação do dia para um desafio (segredo lido da entrada)");
  auto* challengeOpt = keyCmd->add_option("--desafio", challenge, "ID de liberação mostrado");
  keyCmd->add_option("--data", keyDate, "data dd/mm/aaaa (hoje quando omitida)");
  keyCmd->add_flag("--hash-mestre", masterHash, "valor da configuração para um código mestre lido da entrada")
      ->excludes(challengeOpt);

  std::string packageFolder;
  bool checkJson = false;
  auto* checkCmd =
      app.add_subcommand("validar",
                         "confere os arquivos .txt de um pacote com os leiautes do TCE-PR (0: sem problemas, "
                         "1: com problemas, 2: erro)");
  checkCmd->add_option("pasta", packageFolder, "pasta do pacote")->required();
  checkCmd->add_flag("--json", checkJson, "resultado em JSON");
  bool checkDaily = false;
  checkCmd->add_flag("--diario", checkDaily, "pacote diário (Empenho e Licitacao têm leiautes próprios)");

  std::string layoutName;
  auto* layoutCmd = app.add_subcommand("layout", "mostra o leiaute de um arquivo do pacote (campo, tipo, largura)");
  layoutCmd->add_option("arquivo", layoutName, "nome do arquivo, por exemplo LeiAto")->required();
  bool layoutDaily = false;
  layoutCmd->add_flag("--diario", layoutDaily, "o leiaute do arquivo no pacote diário");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int rc = app.exit(e);
    return rc == 0 ? 0 : kCannotRun;
  }

  const bool json = (*infoCmd && infoJson) || (*prepareCmd && prepareJson) || (*packageCmd && package.json) || (*sequenceCmd && sequences.json) ||
                    (*inconsistencyCmd && inconsistencies.json) ||
                    (*checkCmd && checkJson);
  cli::TerminalInterface terminal(json);
  try {
    if (*demoCmd) return demo(folder, withoutData, demoYear);
    if (*infoCmd) return info(ini, infoJson);
    if (*pathCmd) return caminho(code, ini);
    if (*prepareCmd) return prepare(ini, prepareJson);
    if (*sequenceCmd) return cli::updateSequences(sequences);
    if (*inconsistencyCmd) return cli::checkInconsistencies(inconsistencies);
    if (*dailyCmd) return cli::generateDailyPackage(dailyPackage);
    if (*lockCmd) return cli::sequenceLock(lock);
    if (*registerCmd) return cli::sequenceRegister(registerOptions);
    if (*checkCmd) return cli::checkPackageFolder(packageFolder, checkJson, checkDaily);
    if (*layoutCmd) return cli::showLayout(layoutName, layoutDaily);
    if (*keyCmd) return cli::releaseKeyTool(challenge, keyDate, masterHash);
    if (*packageCmd) {
      package.mes = month.find_first_not_of("0123456789") == std::string::npos && !month.empty() && month.size() <= 2
                        ? std::stoi(month)
                        : 0;
      return cli::generatePackage(package);
    }
  } catch (const FatalError& e) {
    terminal.show(e.message);
    if (!e.detail.empty()) std::cerr << e.detail << "\n";
  } catch (const db::Error& e) {
    terminal.show({"Erro na Base de Dados", e.what(), Icon::Error});
  } catch (const std::exception& e) {
    terminal.show({"Erro", e.what(), Icon::Error});
  }
  if (json) std::cout << cli::failureDocument(app.get_subcommands().front()->get_name(), terminal.shown);
  return cli::kCannotRun;
}

}  // namespace

int main(int argc, char** argv) {
  takeTerminationSignals();
  cli::prepareConsole();
  std::vector<std::string> arguments = cli::utf8Arguments(argc, argv);
  std::vector<char*> pointers;
  for (std::string& a : arguments) pointers.push_back(a.data());
  return endOfOutput(run(static_cast<int>(pointers.size()), pointers.data()));
}
