/*
 * Runs a package generation and checks the summary it leaves in the output folder: a JSON document
 * and a CP1252 text with CR LF line ends. The first test compares each listed file's size, CR LF
 * line count and SHA-256 digest with the bytes on disk and with the observer's closed row. It also
 * matches per-module inconsistency totals against the module logs saved under the "D" database
 * path. The second test covers a run cancelled from inside its own writer, and a run that never
 * starts and so leaves no summary.
 */
#include "generator/package_summary.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "common/build_info.hpp"
#include "common/text.hpp"
#include "support/json_reader.hpp"
#include "support/package_run.hpp"

namespace quirana::generator {
namespace {

namespace fs = std::filesystem;
using testing::Installation;
using testing::Json;
using testing::JsonReader;
using testing::runPackage;

// Reads in binary mode so CR LF pairs reach the caller untouched; if the file cannot be opened,
// nothing is copied and the result is empty.
std::string bytesOf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The digest as the system's own tool computes it.
std::string sha256sum(const fs::path& file) {
  // sha256sum prints the 64 hex digits first and then the file name, so reading at most 64 bytes
  // keeps only the digest; the 65th array byte stays zero.
  FILE* pipe = popen(("sha256sum '" + file.string() + "'").c_str(), "r");
  std::array<char, 65> digest{};
  const size_t n = fread(digest.data(), 1, 64, pipe);
  pclose(pipe);
  // A shorter read, such as when sha256sum writes only to stderr, gives a shorter string that
  // cannot equal a 64-digit summary digest.
  return std::string(digest.data(), n);
}

// Counts CR LF pairs only, so a bare LF is not a line: "a\r\nb\r\n" gives 2. The bound i + 1 <
// size keeps bytes[i + 1] in range and makes empty or one-byte input return 0.
size_t crlfLines(const std::string& bytes) {
  size_t n = 0;
  for (size_t i = 0; i + 1 < bytes.size(); ++i)
    if (bytes[i] == '\r' && bytes[i + 1] == '\n') ++n;
  return n;
}

TEST(PackageSummary, DescribesTheFilesOnDisk) {
  Installation inst(true);
  auto run = runPackage(
      inst, {.entidade = "002",
             .files = {"PessoaAM", "LeiAto", "InexistenciaDocumentoPessoa", "FonteReceita", "PlanoDespOrcamentaria"}});
  // The summary must report this result as "com_erros", checked below.
  ASSERT_EQ(run->result, RunResult::WithErrors);

  const Json doc = JsonReader::parse(bytesOf(run->folder / kSummaryJson));
  EXPECT_EQ(doc["entidade"].str(), "002");
  EXPECT_EQ(doc["nome"].str(), "CÂMARA MUNICIPAL DE VILA QUIRANA");
  EXPECT_EQ(doc["codigo_tce"].str(), "3102");
  EXPECT_EQ(doc["mes"].str(), "03");
  EXPECT_EQ(doc["exercicio"].str(), "2013");
  EXPECT_EQ(doc["tipo_pacote"].str(), "ENVIO NORMAL");
  EXPECT_EQ(doc["versao_programa"].str(), kBuildVersion);
  EXPECT_EQ(doc["resultado"].str(), "com_erros");
  // Comparing the strings matches time order only because both use the same fixed-width format and
  // offset.
  EXPECT_LE(doc["inicio"].str(), doc["fim"].str());
  EXPECT_EQ(doc["inicio"].str().size(), 25u) << doc["inicio"].str();  // 2013-04-02T08:15:00-03:00

  // The text summary is stored in CP1252, so it is converted before searching for accented UTF-8
  // text.
  const std::string text = cp1252ToUtf8(bytesOf(run->folder / kSummaryText));
  EXPECT_NE(text.find("Entidade:          002 - CÂMARA MUNICIPAL DE VILA QUIRANA (código TCE 3102)\r\n"),
            std::string::npos)
      << text;
  // The first LF must sit right after the first CR, so the first line ends in CR LF and not in a
  // bare LF.
  EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1);  // CR LF, as the package files

  const Json::Array& files = doc["arquivos"].arr();
  ASSERT_EQ(files.size(), 5u);
  EXPECT_EQ(files[0]["arquivo"].str(), "PessoaAM.txt");  // run order
  std::map<std::string, int64_t> byModule;
  for (const Json& f : files) {
    const fs::path path = run->folder / f["arquivo"].str();
    const std::string bytes = bytesOf(path);
    EXPECT_EQ(f["bytes"].num(), static_cast<int64_t>(bytes.size())) << path;
    EXPECT_EQ(f["linhas"].num(), static_cast<int64_t>(crlfLines(bytes))) << path;
    EXPECT_EQ(f["sha256"].str(), sha256sum(path)) << path;
    // The summary entry is tied to the run by file name; a null row would mean the run never
    // closed that file.
    const FileRow* row = run->observer.closedRow(f["arquivo"].str());
    ASSERT_TRUE(row);
    EXPECT_EQ(f["situacao"].str(), pictureName(row->picture));
    EXPECT_EQ(f["modulo"].str(), row->module);
    // Sums each file's inconsistencies per module so module totals can be checked against their
    // files.
    byModule[f["modulo"].str()] += f["inconsistencias"].num();
    EXPECT_NE(text.find(f["sha256"].str()), std::string::npos);
  }
  EXPECT_EQ(files[2]["situacao"].str(), "sem_registros");

  // Every entry of a module's log belongs to one of its files.
  const Json::Array& modules = doc["inconsistencias_por_modulo"].arr();
  ASSERT_EQ(modules.size(), 11u);
  for (const Json& m : modules) {
    ErrorLog log;
    log.load(fs::path(inst.dm().config().CaminhoDB("D")) / m["log"].str());
    EXPECT_EQ(m["inconsistencias"].num(), static_cast<int64_t>(log.size())) << m["modulo"].str();
    // A module absent from byModule reads as 0 here, because operator[] inserts a zero entry.
    EXPECT_EQ(m["inconsistencias"].num(), byModule[m["modulo"].str()]) << m["modulo"].str();
  }
  // Guards against every comparison above passing on all-zero counts.
  EXPECT_GT(modules[0]["inconsistencias"].num() + modules[1]["inconsistencias"].num(), 0);

  // The summary is nothing the court's tools could take for a record file.
  for (const auto& entry : fs::directory_iterator(run->folder)) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() == ".txt") {
      EXPECT_TRUE(run->observer.closedRow(name)) << name;
    }
  }
}

const RecordLayout kEntity{"PessoaAM", {{"EMPRESA", "N", 3}}};

// A writer that opens PessoaAM, writes the first company's line and requests cancellation inside
// the row loop.
void CancelsAtOnce(MonthlyRun& run) {
  if (!run.Cria_Arquivo("PessoaAM")) return;
  run.query("SELECT EMPRESA FROM TABEMPRESA ORDER BY EMPRESA");
  run.eachRow([&](db::Dataset& q) {
    run.line(kEntity, {q.str("EMPRESA")});
    // Cancelling after one line is what makes the summary below report linhas 1 for the cancelled
    // file.
    run.cancel();
  });
}

TEST(PackageSummary, ACancelledRunSaysSoAndARunThatNeverStartedWritesNone) {
  Installation inst(true);
  // Replaces the PessoaAM writer for this run only, through the request's writer table.
  const WriterTable writers = {{"PessoaAM", &CancelsAtOnce}};
  auto run = runPackage(inst, {.files = {"PessoaAM"}, .writers = &writers});
  ASSERT_EQ(run->result, RunResult::Cancelled);
  const Json doc = JsonReader::parse(bytesOf(run->folder / kSummaryJson));
  EXPECT_EQ(doc["resultado"].str(), "cancelado");
  ASSERT_EQ(doc["arquivos"].arr().size(), 1u);
  EXPECT_EQ(doc["arquivos"][0]["situacao"].str(), "cancelado");
  EXPECT_EQ(doc["arquivos"][0]["linhas"].num(), 1);
  // The cancelled module saved no log, so it has no entry.
  EXPECT_TRUE(doc["inconsistencias_por_modulo"].arr().empty());  // its log was not saved
  const std::string text = cp1252ToUtf8(bytesOf(run->folder / kSummaryText));
  EXPECT_NE(text.find("geração cancelada; o pacote está incompleto"), std::string::npos);
  EXPECT_NE(text.find("nenhum módulo concluído"), std::string::npos);

  // Entity "9" with month 4 ends NotStarted, and such a run must not write a JSON summary.
  auto refused = runPackage(inst, {.entidade = "9", .month = 4, .files = {"PessoaAM"}, .writers = &writers});
  EXPECT_EQ(refused->result, RunResult::NotStarted);
  EXPECT_FALSE(fs::exists(refused->folder / kSummaryJson));
}

}  // namespace
}  // namespace quirana::generator
