/*
 * Builds and writes the package summary. SummaryRecorder sits in front of the caller's
 * RunObserver: it records each closed file under its on-disk name and each saved module log's
 * per-file counts, then passes every event on. reset starts a run with its start stamp, and begin
 * swaps in the identity while keeping that stamp. finish reads every file back, matches
 * inconsistencies by module and file stem, and writes a text copy and a JSON copy into the package
 * folder; writeSummaryMembers and summaryText render the same PackageSummary in those two forms.
 */
#include "generator/package_summary.hpp"

#include <fmt/format.h>

#include <chrono>
#include <ctime>

#include "common/data_packet.hpp"
#include "common/date.hpp"
#include "common/record_file.hpp"
#include "common/sha256.hpp"
#include "common/text.hpp"
#include "validation/error_log.hpp"

namespace quirana::generator {
namespace {

namespace fs = std::filesystem;

// The stamp's ISO text turned into the short date and time of the text
// summary: "2013-04-02T08:15:00-03:00" -> "02/04/2013 08:15:00".
std::string shortStamp(const std::string& iso) {
  // Anything shorter than "YYYY-MM-DDTHH:MM:SS" is returned as it is, so the substr calls never
  // read past the end; the UTC offset is dropped from the short form.
  if (iso.size() < 19) return iso;
  return iso.substr(8, 2) + "/" + iso.substr(5, 2) + "/" + iso.substr(0, 4) + " " + iso.substr(11, 8);
}

// Filling leaves the switch and gets the caption after it, as does any value the switch does not
// list.
const char* pictureCaption(FilePicture picture) {
  switch (picture) {
    case FilePicture::Errors:
      return "Arquivo Criado com Erros";
    case FilePicture::Success:
      return "Arquivo Gerado com Sucesso";
    case FilePicture::NoRecords:
      return "Arquivo sem Registros";
    case FilePicture::Cancelled:
      return "Cancelado";
    case FilePicture::NotGenerated:
      return "Não Gerado";
    case FilePicture::Filling:
      break;
  }
  return "Arquivo sendo Preenchido";
}

const char* resultCaption(RunResult result) {
  switch (result) {
    case RunResult::Success:
      return "arquivos gerados com sucesso";
    case RunResult::WithErrors:
      return "arquivos gerados com inconsistências";
    case RunResult::Cancelled:
      return "geração cancelada; o pacote está incompleto";
    case RunResult::Failed:
      return "geração interrompida por erro; o pacote está incompleto";
    case RunResult::NotStarted:
      break;
  }
  return "geração não iniciada";
}

// Pads to a width counted in characters, so accented captions line up.
std::string padded(std::string_view text, size_t width) {
  std::string out(text);
  // Text already as wide as the column or wider is returned whole, never cut, so a long name
  // pushes the rest of its row to the right.
  for (size_t n = charLength(text); n < width; ++n) out += ' ';
  return out;
}

}  // namespace

std::string PackageSummary::packageType() const {
  // Both presets can be appended: "ENVIO NORMAL, Abertura de Exercício, Encerramento de
  // Exercício".
  std::string type = REENVIO ? "REENVIO DE LICITAÇÃO" : "ENVIO NORMAL";
  if (Abertura) type += ", Abertura de Exercício";
  if (Encerramento) type += ", Encerramento de Exercício";
  return type;
}

std::string localTimestamp() {
  return isoLocalTimestamp(std::time(nullptr));
}

const char* pictureName(FilePicture picture) {
  switch (picture) {
    case FilePicture::Errors:
      return "com_erros";
    case FilePicture::Success:
      return "sucesso";
    case FilePicture::NoRecords:
      return "sem_registros";
    case FilePicture::Cancelled:
      return "cancelado";
    case FilePicture::NotGenerated:
      return "nao_gerado";
    case FilePicture::Filling:
      break;
  }
  return "gerando";
}

const char* resultName(RunResult result) {
  switch (result) {
    case RunResult::Success:
      return "sucesso";
    case RunResult::WithErrors:
      return "com_erros";
    case RunResult::Cancelled:
      return "cancelado";
    case RunResult::Failed:
      return "falhou";
    case RunResult::NotStarted:
      break;
  }
  return "nao_iniciado";
}

void writeSummaryMembers(JsonWriter& json, const PackageSummary& s) {
  json.member("entidade", s.entidade)
      .member("nome", s.entityName)
      .member("codigo_tce", s.IDPESSOA)
      .member("exercicio", s.Mexer)
      .member("mes", fmt::format("{:02}", s.month));
  // A monthly package's JSON has no "periodo" key at all, rather than an empty one.
  if (!s.periodo.empty()) json.member("periodo", s.periodo);
  json
      .member("tipo_pacote", s.packageType())
      .member("versao_programa", s.version)
      .member("inicio", s.start)
      .member("fim", s.end)
      .member("resultado", resultName(s.result))
      .member("pasta", s.pasta.string());
  json.key("arquivos").beginArray();
  for (const SummaryFile& f : s.files) {
    json.beginObject()
        .member("arquivo", f.ARQ)
        .member("modulo", f.module)
        .member("situacao", pictureName(f.picture))
        .member("linhas", f.lines)
        .member("bytes", f.bytes)
        .member("inconsistencias", f.inconsistencies);
    json.key("sha256");
    // An unreadable file gets null instead of an empty string, so readers can tell it apart from a
    // hash.
    if (f.sha256.empty())
      json.null();
    else
      json.value(f.sha256);
    json.endObject();
  }
  json.endArray();
  json.member("arquivos_nao_gerados", s.notGenerated);
  json.key("inconsistencias_por_modulo").beginArray();
  for (const SummaryModule& m : s.modules)
    json.beginObject()
        .member("modulo", m.module)
        .member("log", m.logFile)
        .member("inconsistencias", m.inconsistencies)
        .endObject();
  json.endArray();
}

std::string summaryText(const PackageSummary& s) {
  std::string t;
  const auto line = [&t](const std::string& text) { t += text + "\n"; };
  line(s.periodo.empty() ? "RESUMO DO PACOTE MENSAL SIM-AM 2013" : "RESUMO DO PACOTE DIÁRIO SIM-AM 2013");
  line("");
  line(fmt::format("Entidade:          {} - {} (código TCE {})", s.entidade, s.entityName, s.IDPESSOA));
  if (s.periodo.empty())
    line(fmt::format("Mês de referência: {:02}/{}", s.month, s.Mexer));
  else
    line("Período:           " + s.periodo);
  line("Tipo de pacote:    " + s.packageType());
  line("Programa:          Quirana 2013 versão " + s.version);
  line("Início:            " + shortStamp(s.start));
  line("Fim:               " + shortStamp(s.end));
  line(std::string("Resultado:         ") + resultCaption(s.result));
  line("Pasta:             " + s.pasta.string());
  line("");
  // The header uses the same widths as the rows below (52, 27, 18, then right-aligned 9, 12, 7),
  // so the columns line up.
  line(fmt::format("{} {} {} {:>9} {:>12} {:>7}  {}", padded("Arquivo", 52), padded("Situação", 27),
                   padded("Módulo", 18), "Linhas", "Bytes", "Incons.", "SHA-256"));
  // Totals cover only the files in the table; notGenerated counts the rows added as NotGenerated.
  uint64_t lines = 0, bytes = 0;
  for (const SummaryFile& f : s.files) {
    line(fmt::format("{} {} {} {:>9} {:>12} {:>7}  {}", padded(f.ARQ, 52), padded(pictureCaption(f.picture), 27),
                     padded(f.module, 18), f.lines, f.bytes, f.inconsistencies,
                     f.sha256.empty() ? "(não foi possível ler o arquivo)" : f.sha256));
    lines += f.lines;
    bytes += f.bytes;
  }
  line(fmt::format("{} arquivo(s) gerado(s), {} linha(s), {} byte(s); {} arquivo(s) não selecionado(s).",
                   s.files.size(), lines, bytes, s.notGenerated));
  line("");
  line("Inconsistências por módulo:");
  for (const SummaryModule& m : s.modules)
    line(fmt::format("  {} {:>7}  ({})", padded(m.module, 20), m.inconsistencies, m.logFile));
  if (s.modules.empty()) line("  nenhum módulo concluído");
  return t;
}

void SummaryRecorder::reset(std::string start) {
  // The whole summary is cleared, so the files and modules of an earlier run on the same recorder
  // do not carry over.
  summary_ = PackageSummary{};
  summary_.start = std::move(start);
}

void SummaryRecorder::begin(PackageSummary identity) {
  // The stamp set by reset wins over any start the identity carries; begun then marks that the run
  // reached its folder.
  identity.start = std::move(summary_.start);
  summary_ = std::move(identity);
  summary_.begun = true;
}

void SummaryRecorder::moduleEnded(const std::string& module, const std::string& logFile, const ErrorLog& log) {
  // The total is the log's size, and byFile splits the same entries by their ARQUIVO value.
  SummaryModule m{module, logFile, log.size(), {}};
  for (const ErrorLogEntry& e : log.entries()) ++m.byFile[e.ARQUIVO];
  summary_.modules.push_back(std::move(m));
  next_.moduleEnded(module, log.size());
}

void SummaryRecorder::fileAdded(const FileRow& row) {
  // Only not-generated rows are counted here; written files are recorded when they close.
  if (row.picture == FilePicture::NotGenerated) ++summary_.notGenerated;
  next_.fileAdded(row);
}

void SummaryRecorder::fileClosed(const FileRow& row) {
  // An incomplete file keeps its partial name, which its status gives: the
  // summary names the file as it is on the disk.
  const std::string_view incomplete = "Incompleto: ";
  // rfind with position 0 is a prefix test: a status of "Incompleto: X.tmp" yields "X.tmp", while
  // any other status keeps row.ARQ.
  const std::string onDisk =
      row.status.rfind(incomplete, 0) == 0 ? row.status.substr(incomplete.size()) : row.ARQ;
  summary_.files.push_back({onDisk, row.module, row.picture});
  next_.fileClosed(row);
}

void SummaryRecorder::finish(RunResult result) {
  summary_.result = result;
  for (SummaryFile& f : summary_.files) {
    const fs::path path = summary_.pasta / f.ARQ;
    std::error_code ec;
    // The error_code overload does not throw: a missing file gets 0 bytes and 0 lines.
    const uintmax_t size = fs::file_size(path, ec);
    f.bytes = ec ? 0 : size;
    f.lines = ec ? 0 : countLines(path);
    try {
      // A FileError from the hash leaves sha256 empty, which the text shows as a message and the
      // JSON as null.
      f.sha256 = toHex(sha256OfFile(path));
    } catch (const FileError&) {
      f.sha256.clear();
    }
    // The stem ends at the first dot ("ABC.TXT" -> "ABC"; a name with no dot is kept whole). Only
    // modules with the file's own module name are searched, and if several match, the last one
    // found wins.
    const std::string stem = f.ARQ.substr(0, f.ARQ.find('.'));
    for (const SummaryModule& m : summary_.modules)
      if (m.module == f.module)
        if (const auto it = m.byFile.find(stem); it != m.byFile.end()) f.inconsistencies = it->second;
  }
  // The end is stamped after the read-back, so the run's time includes it.
  summary_.end = localTimestamp();

  JsonWriter json;
  json.beginObject();
  writeSummaryMembers(json, summary_);
  json.endObject();
  std::string text;
  // The text is converted first, then a CR is put before each LF, giving CR LF line ends.
  for (const char c : utf8ToCp1252(summaryText(summary_))) {
    if (c == '\n') text += '\r';
    text += c;
  }
  // The text is written before the JSON: if it throws, the JSON file is not written either.
  replaceFile(summary_.pasta / kSummaryText, text);
  replaceFile(summary_.pasta / kSummaryJson, json.text());
}

}  // namespace quirana::generator
