// The writer frame's own cost: a writer that emits 200,000 lines of ten
// fields from a real database, beside fetching the same rows alone.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "app/demo_installation.hpp"
#include "generator/monthly_run.hpp"

namespace {

namespace fs = std::filesystem;
using namespace quirana;

const char* const kQuery = "SELECT * FROM LINHAS ORDER BY ID";

TDM& installation() {
  static TDM* dm = [] {
    const fs::path folder = fs::temp_directory_path() / "quirana-bench-generator";
    fs::remove_all(folder);
    createDemoInstallation(folder, true);
    auto* d = new TDM(Configuration(folder));
    d->Conexao().executeScript(R"(
      CREATE TABLE LINHAS (ID INTEGER, EMPRESA INTEGER, DOC VARCHAR(18), NOME VARCHAR(100), VALOR NUMERIC(15,2),
        QTDE NUMERIC(15,3), DATAE DATE, HISTO VARCHAR(250), TIPO CHAR(2), FICHA INTEGER);
      SET TERM ^ ;
      EXECUTE BLOCK AS
        DECLARE I INTEGER = 0;
      BEGIN
        WHILE (I < 200000) DO BEGIN
          INSERT INTO LINHAS VALUES (:I, 1, '123.456.789-09', 'FORNECEDOR DE SERVIÇOS ' || :I, :I * 1.37, :I * 0.125,
            DATEADD(MOD(:I, 365) DAY TO DATE '2013-01-01'), 'PAGAMENTO DA NOTA FISCAL ' || :I, 'OR', MOD(:I, 977));
          I = I + 1;
        END
      END^
      SET TERM ; ^
    )");
    return d;
  }();
  return *dm;
}

const RecordLayout kTenFields{"PessoaAM",
                             {{"IDPESSOA", "S", 7},
                              {"ID", "N", 9},
                              {"DOC", "CPFSemPontos", 11},
                              {"NOME", "S", 100},
                              {"VALOR", "V", 16},
                              {"QTDE", "Q", 16},
                              {"DATAE", "DTRACO", 10},
                              {"HISTO", "S", 250},
                              {"TIPO", "S", 2},
                              {"FICHA", "N", 6}}};

void TenFieldWriter(generator::MonthlyRun& run) {
  if (!run.Cria_Arquivo("PessoaAM")) return;
  run.query(kQuery);
  run.eachRow([&](db::Dataset& q) {
    run.line(kTenFields, {run.state().IDPESSOA, q.str("ID"), q.str("DOC"), q.str("NOME"), q.str("VALOR"),
                          q.str("QTDE"), q.str("DATAE"), q.str("HISTO"), q.str("TIPO"), q.str("FICHA")});
  });
}

void BM_FetchAlone(benchmark::State& state) {
  TDM& dm = installation();
  for (auto _ : state) {
    db::Dataset d = dm.Conexao().query(kQuery);
    benchmark::DoNotOptimize(d.size());
    state.SetItemsProcessed(state.items_processed() + static_cast<int64_t>(d.size()));
  }
}
BENCHMARK(BM_FetchAlone)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_WriterThroughTheFrame(benchmark::State& state) {
  TDM& dm = installation();
  const generator::WriterTable writers = {{"PessoaAM", &TenFieldWriter}};
  const fs::path folder = fs::temp_directory_path() / "quirana-bench-generator" / "pacote";
  for (auto _ : state) {
    generator::RunObserver quiet;
    RecordingUserInterface ui;
    generator::RunRequest request;
    request.entidade = "001";
    request.month = 3;
    request.pasta = folder;
    request.selection = {{"PessoaAM", true}};
    generator::MonthlyRun run(dm, ui, quiet, writers);
    if (run.execute(request) != generator::RunResult::Success) state.SkipWithError("run failed");
    state.SetItemsProcessed(state.items_processed() + 200000);
  }
}
BENCHMARK(BM_WriterThroughTheFrame)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
