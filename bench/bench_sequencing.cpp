// Numbering one month of 100,000 ledger lines: the sequence run (one bound
// UPDATE per line, in one transaction) beside a single MERGE statement that
// gives the same lines the same numbers, the limit of this machine.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "database/data_module.hpp"
#include "app/demo_installation.hpp"
#include "sequencing/sequence_run.hpp"

namespace {

namespace fs = std::filesystem;
using namespace quirana;
using namespace quirana::sequencing;

constexpr int kLines = 100000;

class NoWait : public WaitIndicator {
 public:
  void open(const std::string&, const std::string&, int) override {}
  void advance() override {}
  void close() override {}
};

TDM& installation() {
  static TDM* dm = [] {
    const fs::path folder = fs::temp_directory_path() / "quirana-bench-sequencing";
    fs::remove_all(folder);
    createDemoInstallation(folder, false);
    auto* d = new TDM(Configuration(folder));
    db::Connection& c = d->Conexao();
    c.execute("INSERT INTO CADCLI (MEXER) VALUES (2013)");
    c.execute("INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO, CODAUDESP) VALUES (1, 'PREFEITURA', 1, 3101)");
    c.execute("INSERT INTO CONPLA_TCE (BALCO) VALUES ('111110100')");
    c.execute("INSERT INTO CONPLA_TCE (BALCO) VALUES ('331900000')");
    c.executeScript(R"(
      SET TERM ^ ;
      EXECUTE BLOCK AS
        DECLARE I INTEGER = 0;
      BEGIN
        WHILE (I < 100000) DO BEGIN
          INSERT INTO CONDIA_TCE (SEQUENCIA, DATAE, IE, BALCO, DEBIT, CREDI, UG)
          VALUES (:I + 1, DATEADD(MOD(:I * 7919, 31) DAY TO DATE '2013-03-01'), 2,
                  IIF(MOD(:I, 2) = 0, '331900000', '111110100'), 10, 0, 1);
          I = I + 1;
        END
      END^
      SET TERM ; ^
    )");
    return d;
  }();
  return *dm;
}

void BM_SequenceRun(benchmark::State& state) {
  TDM& dm = installation();
  RecordingUserInterface ui;
  NoWait wait;
  for (auto _ : state) {
    SequenceRun run(dm, ui, wait);
    if (run.execute({"1", 3, {"8"}}) != SequenceResult::Success) state.SkipWithError("run failed");
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_SequenceRun)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The same selection and order, numbered by the server in one statement.
void BM_SingleMerge(benchmark::State& state) {
  TDM& dm = installation();
  const RunContext run{"3101", "1", "2013", "03"};
  Sql events = std::get<InPlace>(ledgerKind().target).events(run);
  events.text.erase(events.text.find(" ORDER BY"));
  const std::string merge =
      "MERGE INTO CONDIA_TCE Z USING (SELECT E.SEQUENCIA, ROW_NUMBER() OVER (ORDER BY E.DATAE, E.SEQUENCIA) AS N FROM (" +
      events.text + ") E) S ON Z.SEQUENCIA = S.SEQUENCIA WHEN MATCHED THEN UPDATE SET Z.SEQ_ORDCRO = S.N";
  for (auto _ : state) {
    if (dm.Conexao().execute(merge, events.params) != kLines) state.SkipWithError("not every line numbered");
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_SingleMerge)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
