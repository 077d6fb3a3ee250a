/*
 * Keeps the validation messages in memory and stores them as a data packet file. Log stamps each
 * entry with the injected clock and cuts the texts to the column widths. save writes the six
 * columns in the order of fields(). load reads a packet back, finds each column by name and
 * validates the line, date and time texts, replacing the entries only when the whole packet
 * parses. courtRule extracts a rule's code from a description.
 */
#include "validation/error_log.hpp"

#include <array>
#include <ctime>

#include <fmt/format.h>

#include "common/data_packet.hpp"
#include "common/date.hpp"
#include "common/text.hpp"

namespace quirana {
namespace {

using namespace std::chrono;

// The enumerators index fields() and the position map in entriesOf; kColumns is their count.
enum Column { kArquivo, kLinha, kDescricao, kResolver, kData, kHora, kColumns };

const std::array<DataPacketField, kColumns>& fields() {
  static const std::array<DataPacketField, kColumns> list = {{
      {"ARQUIVO", "string", static_cast<int>(ErrorLog::ARQUIVO_WIDTH)},
      {"LINHA", "i4", 0},
      {"DESCRICAO", "string", static_cast<int>(ErrorLog::TEXT_WIDTH)},
      {"RESOLVER", "string", static_cast<int>(ErrorLog::TEXT_WIDTH)},
      {"DATA", "date", 0},
      {"HORA", "time", 0},
  }};
  return list;
}

std::string dateText(const year_month_day& date) {
  return fmt::format("{:04}{:02}{:02}", static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                     static_cast<unsigned>(date.day()));
}

std::string timeText(seconds time) {
  const long total = static_cast<long>(time.count());
  // The time is seconds since midnight: 3725 gives 01:02:05.
  return fmt::format("{:02}:{:02}:{:02}", total / 3600, total / 60 % 60, total % 60);
}

int number(std::string_view digits) {
  int value = 0;
  // There is no check here: callers pass only text they have already verified as digits.
  for (const char c : digits) value = value * 10 + (c - '0');
  return value;
}

[[noreturn]] void badValue(std::string_view field, std::string_view value) {
  throw DataPacketError(fmt::format("valor inválido \"{}\" no campo {}", value, field));
}

// "yyyymmdd"; a time part after it (a date-time field) is ignored.
year_month_day parseDate(std::string_view text) {
  const std::string_view digits = text.substr(0, 8);
  // Exactly eight digits are required, followed by nothing or by 'T' and a time part. A month 13
  // or a day 32 then fails ok().
  if (digits.size() != 8 || !allDigits(digits) || (text.size() > 8 && text[8] != 'T')) badValue("DATA", text);
  const year_month_day date{year{number(digits.substr(0, 4))}, month{static_cast<unsigned>(number(digits.substr(4, 2)))},
                            day{static_cast<unsigned>(number(digits.substr(6, 2)))}};
  if (!date.ok()) badValue("DATA", text);
  return date;
}

// "hh:mm:ss", optionally followed by milliseconds ("hh:mm:ssmmm", as the old
// program wrote), which are dropped.
seconds parseTime(std::string_view text) {
  if (text.size() < 8 || text[2] != ':' || text[5] != ':') badValue("HORA", text);
  const std::string_view h = text.substr(0, 2), m = text.substr(3, 2), s = text.substr(6, 2);
  const std::string_view rest = text.substr(8);
  if (!allDigits(h) || !allDigits(m) || !allDigits(s) || (!rest.empty() && !allDigits(rest))) badValue("HORA", text);
  if (number(h) > 23 || number(m) > 59 || number(s) > 59) badValue("HORA", text);
  // Worked: "12:30:45123" drops the 123 and gives 45045 seconds.
  return hours{number(h)} + minutes{number(m)} + seconds{number(s)};
}

int parseLine(std::string_view text) {
  const bool negative = text.starts_with('-');
  const std::string_view digits = negative ? text.substr(1) : text;
  if (!allDigits(digits) || digits.size() > 10) badValue("LINHA", text);
  const long long value = std::stoll(std::string(digits));
  // The bound admits one more for negatives, so "-2147483648" is accepted and "2147483648" is
  // rejected. The ten-digit limit keeps std::stoll within range.
  if (value > 2147483647LL + (negative ? 1 : 0)) badValue("LINHA", text);
  return static_cast<int>(negative ? -value : value);
}

std::vector<ErrorLogEntry> entriesOf(const DataPacket& packet) {
  std::array<size_t, kColumns> at{};
  for (size_t c = 0; c < kColumns; ++c) {
    size_t i = 0;
    while (i < packet.fields.size() && packet.fields[i].name != fields()[c].name) ++i;
    // Columns are found by name, so the stored order may differ and extra fields are ignored; a
    // missing one rejects the whole packet.
    if (i == packet.fields.size()) throw DataPacketError(fmt::format("campo {} ausente", fields()[c].name));
    at[c] = i;
  }
  std::vector<ErrorLogEntry> entries;
  entries.reserve(packet.rows.size());
  for (const DataPacketRow& row : packet.rows) {
    ErrorLogEntry entry;
    // A null cell leaves the entry's default value for that field.
    if (const auto& v = row[at[kArquivo]]) entry.ARQUIVO = *v;
    if (const auto& v = row[at[kLinha]]) entry.LINHA = parseLine(*v);
    if (const auto& v = row[at[kDescricao]]) entry.DESCRICAO = *v;
    if (const auto& v = row[at[kResolver]]) entry.RESOLVER = *v;
    if (const auto& v = row[at[kData]]) entry.DATA = parseDate(*v);
    if (const auto& v = row[at[kHora]]) entry.HORA = parseTime(*v);
    entries.push_back(std::move(entry));
  }
  return entries;
}

}  // namespace

LocalMoment localNow() {
  const std::tm local = localTime(std::time(nullptr));
  // std::tm counts years from 1900 and months from 0.
  return LocalMoment{year_month_day{year{local.tm_year + 1900}, month{static_cast<unsigned>(local.tm_mon + 1)},
                                    day{static_cast<unsigned>(local.tm_mday)}},
                     hours{local.tm_hour} + minutes{local.tm_min} + seconds{local.tm_sec}};
}

ErrorLog::ErrorLog(LocalClock clock) : clock_(std::move(clock)) {}

void ErrorLog::Log(std::string_view Arquivo, std::string_view Descricao, std::string_view Resolver, int Linha) {
  const LocalMoment moment = clock_();
  // Texts are cut to the packet's widths here, so save never exceeds them. One clock reading
  // supplies both the date and the time.
  entries_.push_back(ErrorLogEntry{std::string(leftChars(Arquivo, ARQUIVO_WIDTH)), Linha,
                                   std::string(leftChars(Descricao, TEXT_WIDTH)),
                                   std::string(leftChars(Resolver, TEXT_WIDTH)), moment.date, moment.time});
}

bool ErrorLog::LogUnlessStopped(const std::atomic<bool>* stop, std::string_view Arquivo, std::string_view Descricao,
                                std::string_view Resolver, int Linha) {
  // A null stop flag never stops logging; a set flag skips the entry and answers false.
  if (stop && stop->load()) return false;
  Log(Arquivo, Descricao, Resolver, Linha);
  return true;
}

void ErrorLog::reset() { entries_.clear(); }

void ErrorLog::save(const std::filesystem::path& path) const {
  DataPacket packet;
  packet.fields.assign(fields().begin(), fields().end());
  packet.rows.reserve(entries_.size());
  for (const ErrorLogEntry& e : entries_) {
    packet.rows.push_back({e.ARQUIVO, std::to_string(e.LINHA), e.DESCRICAO, e.RESOLVER,
                           e.DATA.ok() ? std::optional(dateText(e.DATA)) : std::nullopt, timeText(e.HORA)});
  }
  saveDataPacket(packet, path);
}

void ErrorLog::load(const std::filesystem::path& path) {
  const DataPacket packet = loadDataPacket(path);
  try {
    // The assignment happens only after the whole packet parsed, so a failing load leaves the
    // previous entries in place. Errors from loadDataPacket itself pass through without the path.
    entries_ = entriesOf(packet);
  } catch (const DataPacketError& e) {
    throw DataPacketError(
        fmt::format("O arquivo \"{}\" não é um log de erros válido: {}", path.string(), e.what()));
  }
}

std::string courtRule(std::string_view DESCRICAO) {
  const size_t colon = DESCRICAO.find(':');
  if (colon == std::string_view::npos) return {};
  const std::string_view lead = DESCRICAO.substr(0, colon);
  // "ERRO 47: ..." gives "ERRO 47". A text without a colon, or whose prefix lacks a digit right
  // after the word (as in "ERRO: x"), gives an empty string. Only that first digit is checked.
  for (std::string_view word : {"ERRO ", "REGRA ", "REGRAS "})
    if (lead.starts_with(word) && lead.size() > word.size() && lead[word.size()] >= '0' && lead[word.size()] <= '9')
      return std::string(lead);
  return {};
}

}  // namespace quirana
