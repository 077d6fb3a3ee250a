// The writer frame at a large municipality's scale: PessoaAM over a million
// people and LeiAto over a million unsent acts (one sent mark per line),
// each beside isql-fb fetching the same query into /dev/null and beside the
// database layer's own streaming fetch; and the peak memory of each writer
// at a tenth of the rows and at all of them.
//
//   bench_frame [rows [writer]]   (default 1000000 rows, both writers; the
//                                  small run takes rows/10)
//
// Every measurement runs in a child process of its own, so that its peak
// memory is its own and the embedded engine holds each database for one
// process at a time. The installations are built once under the temporary
// folder and kept for the next run.
#include <fmt/format.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/demo_installation.hpp"
#include "common/user_interface.hpp"
#include "database/data_module.hpp"
#include "generator/monthly_run.hpp"
#include "records/writers.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace quirana;
using Clock = std::chrono::steady_clock;

// The writers' own queries, as the record writers give them.
const char* const kPessoaAMQuery =
    "SELECT A.ENVIADO, A.DTENVIO, A.EXCLUIDO_SIMAM, "
    "REPLACE(REPLACE(REPLACE(A.DOC,'.',''),'-',''),'/','') AS DOC, A.TIPODOC, A.NOME, A.ENDERECO, A.IBGE, A.UF, "
    "REPLACE(REPLACE(A.cep,'-',''),'.','') AS CEP "
    "FROM PR_PESSOAAM A WHERE A.TIPODOC IN (2,3)";
const char* const kLeiAtoQuery =
    "SELECT DISTINCT CAST(A.CODIGO AS INTEGER) AS COD, CAST(A.QORN_LEIATO AS VARCHAR(7)) AS LEI, "
    "A.TIPO_COD AS TIPO, A.ESCOPO_COD AS ESCOPO, A.ANOLEI AS ANO_LEI, CAST(A.DTLEI as date) AS DTLEI, "
    "A.ANOINICIAL AS ANO_APLIC "
    "FROM PR_LEIATO A "
    "WHERE COALESCE(A.EXCLUIDO_SIMAM,'N') = 'N' AND COALESCE(A.ENVIADO_TCE,'N') <> 'S'";

fs::path benchRoot() { return fs::temp_directory_path() / "quirana-bench-frame"; }

// People with valid CPFs and acts that pass their check, so that the
// inconsistency log stays as small as the demo's own rows make it.
std::string fillScript(const std::string& table, int rows) {
  const std::string people = R"(
    DIG = CAST(200000000 + I AS VARCHAR(9));
    S1 = 0; S2 = 0; K = 1;
    WHILE (K <= 9) DO BEGIN
      D = CAST(SUBSTRING(DIG FROM K FOR 1) AS INTEGER);
      S1 = S1 + D * (11 - K);
      S2 = S2 + D * (12 - K);
      K = K + 1;
    END
    V1 = MOD(S1, 11); IF (V1 < 2) THEN V1 = 0; ELSE V1 = 11 - V1;
    S2 = S2 + V1 * 2;
    V2 = MOD(S2, 11); IF (V2 < 2) THEN V2 = 0; ELSE V2 = 11 - V2;
    INSERT INTO PR_PESSOAAM (DOC, TIPODOC, NOME, ENDERECO, IBGE, UF, CEP, ENVIADO, EXCLUIDO_SIMAM)
    VALUES (SUBSTRING(:DIG FROM 1 FOR 3) || '.' || SUBSTRING(:DIG FROM 4 FOR 3) || '.' || SUBSTRING(:DIG FROM 7 FOR 3)
      || '-' || :V1 || :V2, 2, 'FORNECEDOR DE SERVIÇOS ' || :I, 'RUA XV DE NOVEMBRO, ' || MOD(:I, 3000), 4104808,
      'PR', '85900-010', 'N', 'N');)";
  const std::string acts = R"(
    INSERT INTO PR_LEIATO (CODIGO, QORN_CODIGO, TB, EXCLUIDO_SIMAM, QORN_LEIATO, TIPO_COD, ESCOPO_COD, ESCOPO, ANOLEI,
      DTLEI, ANOINICIAL, ENVIADO_TCE)
    VALUES (1000000 + :I, 1000000 + :I, 'CAD_LEISDIVERSAS', 'N', CAST(MOD(:I, 9000) + 1000 AS VARCHAR(7)), 103, 17,
      'ÓRGÃO OFICIAL', '2012', DATEADD(MOD(:I, 365) DAY TO DATE '2012-01-01'), '2012', 'N');)";
  return fmt::format(R"(
    SET TERM ^ ;
    EXECUTE BLOCK AS
      DECLARE I INTEGER = 0;
      DECLARE K INTEGER; DECLARE D INTEGER; DECLARE S1 INTEGER; DECLARE S2 INTEGER;
      DECLARE V1 INTEGER; DECLARE V2 INTEGER; DECLARE DIG VARCHAR(9);
    BEGIN
      WHILE (I < {}) DO BEGIN
        {}
        I = I + 1;
      END
    END^
    SET TERM ; ^
  )",
                     rows, table == "PR_PESSOAAM" ? people : acts);
}

// A demo installation with `rows` more rows in `table`, built once.
fs::path installation(const std::string& table, int rows) {
  const fs::path folder = benchRoot() / fmt::format("{}-{}", table, rows);
  if (fs::exists(folder / "pronta")) return folder;
  fs::remove_all(folder);
  fmt::print(stderr, "Preparando {} com {} linhas...\n", table, rows);
  createDemoInstallation(folder, true);
  {
    TDM dm{Configuration(folder)};
    dm.Conexao().executeScript(fillScript(table, rows));
  }
  std::ofstream(folder / "pronta") << "ok\n";
  return folder;
}

std::string databaseOf(const fs::path& folder) {
  TDM dm{Configuration(folder)};
  return dm.accountingDatabasePath();
}

struct Measure {
  double seconds = 0;
  long peakKb = 0;
};

// Runs a program, its standard output to `out` (or /dev/null), standard
// input from `in` when given; answers its wall time and peak memory.
Measure spawnAndWait(const std::vector<std::string>& argv, const std::string& in, const std::string& out) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!in.empty()) posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.empty() ? "/dev/null" : out.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const auto start = Clock::now();
  pid_t pid = 0;
  if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0)
    throw std::runtime_error("não foi possível iniciar " + argv[0]);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(argv[0] + " " + argv[1] + " falhou");
  return {seconds, usage.ru_maxrss};
}

// The child's own timing (without the process start and the engine's load),
// read from the file it wrote.
double childSeconds(const std::string& file) {
  std::ifstream in(file);
  double s = 0;
  in >> s;
  return s;
}

// ---- the children ----

int childWriter(const fs::path& folder, const std::string& file) {
  TDM dm{Configuration(folder)};
  dm.Conexao();
  generator::RunObserver quiet;
  RecordingUserInterface ui;
  generator::RunRequest request;
  request.entidade = "001";
  request.month = 3;
  request.pasta = folder / "pacote";
  fs::create_directories(request.pasta);
  for (const auto& [name, writer] : records::writerTable()) request.selection[name] = name == file;
  const generator::WriterTable& writers = records::writerTable();
  generator::MonthlyRun run(dm, ui, quiet, writers);
  const auto start = Clock::now();
  const generator::RunResult result = run.execute(request);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (result == generator::RunResult::Failed || result == generator::RunResult::NotStarted) {
    for (const auto& m : ui.shown) fmt::print(stderr, "{}\n", m.text);
    return 1;
  }
  fmt::print("{}\n", seconds);
  return 0;
}

int childStream(const fs::path& folder, const std::string& sql) {
  TDM dm{Configuration(folder)};
  db::Connection& c = dm.Conexao();
  const auto start = Clock::now();
  size_t bytes = 0;
  c.forEach(sql, {}, [&](const db::RowView& row) { bytes += row[0].asString().size(); });
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  fmt::print("{}\n", seconds);
  return bytes > 0 ? 0 : 1;
}

void unmarkActs(const fs::path& folder) {
  TDM dm{Configuration(folder)};
  dm.Conexao().execute("UPDATE PR_LEIATO SET ENVIADO_TCE = 'N' WHERE CODIGO >= 1000000");
}

struct Row {
  std::string what;
  int rows;
  double frame, frameInside, stream, isql;
  long framePeakKb;
};

Row measure(const std::string& self, const std::string& table, const std::string& file, const char* sql, int rows) {
  const fs::path folder = installation(table, rows);
  const std::string database = databaseOf(folder);
  const std::string timing = (benchRoot() / "tempo.txt").string();
  const std::string query = (benchRoot() / "consulta.sql").string();
  std::ofstream(query) << sql << ";\n";
  Row r{file, rows, 0, 0, 0, 0, 0};

  if (table == "PR_LEIATO") unmarkActs(folder);
  const Measure writer = spawnAndWait({self, "--writer", folder.string(), file}, "", timing);
  r.frame = writer.seconds;
  r.frameInside = childSeconds(timing);
  r.framePeakKb = writer.peakKb;
  if (table == "PR_LEIATO") unmarkActs(folder);
  spawnAndWait({self, "--stream", folder.string(), sql}, "", timing);
  r.stream = childSeconds(timing);
  r.isql = spawnAndWait({"isql-fb", "-q", "-user", "SYSDBA", database}, query, "").seconds;
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (argc == 4 && std::string(argv[1]) == "--writer") return childWriter(argv[2], argv[3]);
    if (argc == 4 && std::string(argv[1]) == "--stream") return childStream(argv[2], argv[3]);
    const int large = argc > 1 ? std::stoi(argv[1]) : 1000000;
    const int small = large / 10;
    const std::string only = argc > 2 ? argv[2] : "";
    fs::create_directories(benchRoot());
    const std::string self = fs::canonical("/proc/self/exe").string();

    std::vector<Row> results;
    for (int rows : {small, large}) {
      if (only.empty() || only == "PessoaAM")
        results.push_back(measure(self, "PR_PESSOAAM", "PessoaAM", kPessoaAMQuery, rows));
      if (only.empty() || only == "LeiAto") results.push_back(measure(self, "PR_LEIATO", "LeiAto", kLeiAtoQuery, rows));
    }

    fmt::print("{:<9} {:>9} {:>10} {:>10} {:>10} {:>10} {:>9} {:>12} {:>13}\n", "escritor", "linhas", "quadro s",
               "(interno)", "camada s", "isql s", "quadro/isql", "µs por linha", "pico MB");
    for (const Row& r : results)
      fmt::print("{:<9} {:>9} {:>10.2f} {:>10.2f} {:>10.2f} {:>10.2f} {:>11.2f} {:>12.2f} {:>13.1f}\n", r.what, r.rows,
                 r.frame, r.frameInside, r.stream, r.isql, r.frame / r.isql, r.frameInside * 1e6 / r.rows,
                 r.framePeakKb / 1024.0);
    for (const std::string what : {"PessoaAM", "LeiAto"}) {
      const Row* a = nullptr;
      const Row* b = nullptr;
      for (const Row& r : results)
        if (r.what == what) (r.rows == small ? a : b) = &r;
      if (!a || !b) continue;
      fmt::print("{}: pico em {} linhas / pico em {} = {:.2f}; tempo por linha em {} / em {} = {:.2f}\n", what, large,
                 small, static_cast<double>(b->framePeakKb) / a->framePeakKb, large, small,
                 (b->frameInside / large) / (a->frameInside / small));
    }
    return 0;
  } catch (const std::exception& e) {
    fmt::print(stderr, "{}\n", e.what());
    return 1;
  }
}
