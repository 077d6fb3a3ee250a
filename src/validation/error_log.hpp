// The inconsistency log of a module run: one entry per problem found in the
// entity's data, saved per module as an XML data packet.
#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quirana {

struct ErrorLogEntry {
  std::string ARQUIVO;  // record type, e.g. "PessoaAM"
  int LINHA = 0;        // 1-based record number in the dataset being walked
  std::string DESCRICAO;
  std::string RESOLVER;
  std::chrono::year_month_day DATA{};  // not ok() when the file held no date
  std::chrono::seconds HORA{};         // time of day
  bool operator==(const ErrorLogEntry&) const = default;
};

struct LocalMoment {
  std::chrono::year_month_day date;
  std::chrono::seconds time;  // since midnight, whole seconds
};
using LocalClock = std::function<LocalMoment()>;

// The machine's local date and time.
LocalMoment localNow();

class ErrorLog {
 public:
  // Field widths in characters; longer texts are stored cut.
  static constexpr size_t ARQUIVO_WIDTH = 50;
  static constexpr size_t TEXT_WIDTH = 5000;

  explicit ErrorLog(LocalClock clock = localNow);

  // Appends one entry stamped with the clock's date and time.
  void Log(std::string_view Arquivo, std::string_view Descricao, std::string_view Resolver, int Linha);

  // The monthly generator's variant: records nothing once `stop` is set.
  // Answers whether the entry was recorded.
  bool LogUnlessStopped(const std::atomic<bool>* stop, std::string_view Arquivo, std::string_view Descricao,
                        std::string_view Resolver, int Linha);

  // Opening a module run: an empty log, whatever was loaded before.
  void reset();

  const std::vector<ErrorLogEntry>& entries() const { return entries_; }
  bool empty() const { return entries_.empty(); }
  size_t size() const { return entries_.size(); }

  // Replaces the file through a temporary one in the same folder; on failure
  // the old file stays and DataPacketError says why, in Portuguese.
  void save(const std::filesystem::path& path) const;

  // Replaces the entries with the file's; on failure (DataPacketError) the
  // entries stay as they were.
  void load(const std::filesystem::path& path);

 private:
  LocalClock clock_;
  std::vector<ErrorLogEntry> entries_;
};

// The court's rule or error a message cites: "ERRO 691", "REGRA 5025",
// "REGRAS 5389 e 5390"; empty for a message that cites none.
std::string courtRule(std::string_view DESCRICAO);

// The data module's name for the log.
using CdsLogErros = ErrorLog;

}  // namespace quirana
