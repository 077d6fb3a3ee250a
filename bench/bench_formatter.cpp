// The cost of a package's bulk work: formatting fields with Ret and writing
// record lines, one system write per line.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/field_formatter.hpp"
#include "common/record_file.hpp"

namespace {

struct Field {
  const char* kind;
  std::string value;
  int width;
};

// A ledger-like mix: codes, texts with accents, money and dates.
std::vector<Field> typicalFields() {
  return {
      {"N", "1234", 7},
      {"S", "  Prefeitura Municipal de São João do Paraná  ", 250},
      {"V", "1234567,89", 16},
      {"D", "05/03/2013", 10},
      {"N", "2013", 4},
      {"S", "Aquisição de material de expediente", 255},
      {"V", "-0,5", 16},
      {"D", "31/12/2013 14:30:00", 10},
      {"N", "3.3.90.30", 8},
      {"V", "0", 16},
  };
}

constexpr int kFieldsPerRun = 1'000'000;
constexpr int kLinesPerRun = 200'000;

void BM_FormatFields(benchmark::State& state) {
  const auto fields = typicalFields();
  for (auto _ : state) {
    for (int i = 0; i < kFieldsPerRun; ++i) {
      const Field& f = fields[i % fields.size()];
      benchmark::DoNotOptimize(quirana::Ret(f.kind, f.value, f.width));
    }
  }
  state.SetItemsProcessed(state.iterations() * kFieldsPerRun);
}
BENCHMARK(BM_FormatFields)->Unit(benchmark::kMillisecond);

void BM_WriteLines(benchmark::State& state) {
  const auto path = std::filesystem::temp_directory_path() / "quirana-bench-lines.txt";
  std::vector<std::string> line;
  for (const auto& f : typicalFields()) line.push_back(quirana::Ret(f.kind, f.value, f.width));
  size_t bytes = 0;
  for (auto _ : state) {
    quirana::RecordFile file(path);
    for (int i = 0; i < kLinesPerRun; ++i) file.writeLine(line);
    file.complete();
    bytes += std::filesystem::file_size(path);
  }
  std::filesystem::remove(path);
  state.SetItemsProcessed(state.iterations() * kLinesPerRun);
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_WriteLines)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
