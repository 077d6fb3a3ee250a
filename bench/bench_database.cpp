// Reading speed of the database layer against isql fetching the same rows.
// Builds a database of 1,000,000 rows of ten columns once, in a temporary
// folder, then times both readers; items per second are rows per second.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "database/firebird.hpp"

namespace {

namespace fs = std::filesystem;
using namespace quirana;

constexpr int kRows = 1000000;

const fs::path& databaseFile() {
  static const fs::path file = [] {
    const fs::path folder = fs::temp_directory_path() / "quirana-bench";
    fs::create_directories(folder);
    const fs::path f = folder / "LARGE.FDB";
    fs::remove(f);
    db::Connection c = db::Connection::create({"", f.string(), "SYSDBA", "", ""});
    c.executeScript(R"(
      CREATE TABLE LARGE (ID INTEGER, CODIGO INTEGER, VALOR NUMERIC(15,2), SALDO NUMERIC(15,2),
        DATAE DATE, DATAP DATE, NOME VARCHAR(60), HISTO VARCHAR(120), TIPO CHAR(2), QTDE INTEGER);
      SET TERM ^ ;
      EXECUTE BLOCK AS
        DECLARE I INTEGER = 0;
      BEGIN
        WHILE (I < 1000000) DO BEGIN
          INSERT INTO LARGE VALUES (:I, MOD(:I, 9973), :I * 1.37, -:I * 0.5,
            DATEADD(MOD(:I, 365) DAY TO DATE '2013-01-01'), DATE '2013-12-31',
            'FORNECEDOR ' || :I, 'PAGAMENTO DA NOTA FISCAL ' || :I || ' REFERENTE A SERVIÇOS',
            'OR', MOD(:I, 17));
          I = I + 1;
        END
      END^
      SET TERM ; ^
    )");
    return f;
  }();
  return file;
}

void BM_LayerStreaming(benchmark::State& state) {
  db::Connection c = db::Connection::open({"", databaseFile().string(), "SYSDBA", "", ""});
  for (auto _ : state) {
    int64_t rows = 0;
    size_t bytes = 0;
    c.forEach("SELECT * FROM LARGE", {}, [&](const db::RowView& row) {
      ++rows;
      bytes += row[6].text().size();
    });
    benchmark::DoNotOptimize(bytes);
    state.SetItemsProcessed(state.items_processed() + rows);
  }
}
BENCHMARK(BM_LayerStreaming)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_LayerWholeDataset(benchmark::State& state) {
  db::Connection c = db::Connection::open({"", databaseFile().string(), "SYSDBA", "", ""});
  for (auto _ : state) {
    db::Dataset d = c.query("SELECT * FROM LARGE");
    state.SetItemsProcessed(state.items_processed() + static_cast<int64_t>(d.size()));
  }
}
BENCHMARK(BM_LayerWholeDataset)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_Isql(benchmark::State& state) {
  const std::string command = "echo 'SELECT * FROM LARGE;' | isql-fb -q -user SYSDBA " + databaseFile().string() +
                              " > /dev/null 2>&1";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("isql-fb failed");
    state.SetItemsProcessed(state.items_processed() + kRows);
  }
}
BENCHMARK(BM_Isql)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
