/*
 * Checks and moves the lock on sequence generation. TRAVA_ENTIDADE blocks a month that falls under
 * a configured built-in lock for one entity and year, or that is on or before the month of the
 * CADCLI.TRAVADIARIO date. moveLock reads that date, lets lockChangeKind decide whether the change
 * needs a confirmation or a release key, and writes the new date, or null, in its own transaction.
 * A key is accepted when it matches an HMAC-derived code for the challenge and day, or the salted
 * master-code hash in the configuration.
 */
#include "sequencing/sequence_lock.hpp"

#include <fmt/format.h>

#include <random>

#include "common/hmac.hpp"
#include "common/text.hpp"
#include "database/sequence_register.hpp"

namespace quirana::sequencing {
namespace {

const char* const kLocked = "Mês já fechado ou enviado ao TCE!!!";

// Keeps empty parts and trims each one: "1;2;" gives "1", "2" and "", and text with no separator
// gives one part.
std::vector<std::string> split(const std::string& text, char sep) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find(sep, start);
    parts.emplace_back(trimBlanks(std::string_view(text).substr(start, end - start)));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

}  // namespace

// A blank setting turns the built-in lock off. A malformed one, such as a year that is not four
// digits, falls back to the standard rule instead.
std::optional<BuiltInLock> builtInLock(const Configuration& config) {
  const BuiltInLock standard{"9875", "2013", "05"};
  const std::string value(trimBlanks(config.setting(kBuiltInLockKey, "9875;2013;05")));
  if (value.empty()) return std::nullopt;
  const std::vector<std::string> parts = split(value, ';');
  if (parts.size() != 3 || !allDigits(parts[0]) || parts[1].size() != 4 || !allDigits(parts[1]) ||
      parts[2].size() != 2 || !allDigits(parts[2]))
    return standard;
  return BuiltInLock{parts[0], parts[1], parts[2]};
}

bool TRAVA_ENTIDADE(db::Connection& db, const Configuration& config, UserInterface& ui, const std::string& IDPESSOA,
                    const std::string& MES, const std::string& MEXER) {
  // The months are compared as text, which orders two-digit months like numbers: with rule month
  // "05", "04" is blocked and "06" is not.
  if (const auto rule = builtInLock(config);
      rule && MES <= rule->MES && IDPESSOA == rule->IDPESSOA && MEXER == rule->MEXER) {
    ui.show({"Procedimento Bloqueado",
             std::string(kLocked) + "\rTravado internamente no módulo TCE PR para evitar conflito de código sequêncial",
             Icon::Error});
    return true;
  }
  const std::optional<Date> lock = readLockDate(db);
  // No lock date, or a month that is not all digits, leaves the run unblocked.
  if (!lock || !allDigits(MES)) return false;
  // The lock's month is a number ("3"), so it is compared as one.
  if (lock->month >= std::stoi(MES)) {
    ui.show({"Procedimento Bloqueado", kLocked, Icon::Error});
    return true;
  }
  return false;
}

std::optional<Date> readLockDate(db::Connection& db) {
  const db::Value v = db.scalar("SELECT TRAVADIARIO FROM CADCLI");
  if (v.isNull()) return std::nullopt;
  return v.asDate();
}

const std::vector<std::string>& lockMonthItems() {
  static const std::vector<std::string> items = {
      "Não Utiliza",   "01 - Janeiro",  "02 - Fevereiro", "03 - Março",    "04 - Abril",
      "05 - Maio",     "06 - Junho",    "07 - Julho",     "08 - Agosto",   "09 - Setembro",
      "10 - Outubro",  "11 - Novembro", "12 - Dezembro"};
  return items;
}

std::string lockLine(const std::optional<Date>& lock) {
  if (!lock || lock->month < 1 || lock->month > 12) return "Trava não Utilizada.";
  return "Travado até: " + lockMonthItems()[lock->month];
}

Date lockDateFor(int month, int year) { return Date{year, month, daysInMonth(year, month)}; }

// Setting a first lock, or moving an existing one to a later date, only needs confirmation.
// Clearing it, keeping it or moving it back needs the key: with a lock at the end of March, end of
// May confirms and end of February needs the key.
LockChange lockChangeKind(const std::optional<Date>& current, const std::optional<Date>& proposed) {
  if (!current) return proposed ? LockChange::Confirm : LockChange::Nothing;
  if (proposed && *proposed > *current) return LockChange::Confirm;
  return LockChange::NeedsKey;
}

int newChallenge() {
  static std::mt19937 engine{std::random_device{}()};
  return std::uniform_int_distribution<int>(0, 999998)(engine);
}

std::string releaseKey(std::string_view secret, int challenge, const Date& day) {
  // The message is the challenge, a colon and the day as eight digits. The first four MAC bytes
  // are read big-endian and reduced to eight decimal digits, so a head of 1234 gives "00001234".
  const std::string message = fmt::format("{}:{:04}{:02}{:02}", challenge, day.year, day.month, day.day);
  const Sha256Digest mac = hmacSha256(secret, message);
  const uint32_t head = uint32_t(mac[0]) << 24 | uint32_t(mac[1]) << 16 | uint32_t(mac[2]) << 8 | mac[3];
  return fmt::format("{:08}", head % 100000000u);
}

std::string masterCodeHash(std::string_view salt, std::string_view code) {
  // The result has the stored form salt:hexdigest, so the whole stored string can be compared. The
  // code is uppercased first, like the typed key.
  return std::string(salt) + ":" + toHex(sha256(std::string(salt) + ":" + asciiUpper(code)));
}

bool validReleaseKey(const Configuration& config, int challenge, const Date& today, const std::string& typed) {
  const std::string key = asciiUpper(trimBlanks(typed));
  if (key.empty()) return false;
  const std::string secret = config.setting(kReleaseSecretKey);
  // An empty secret setting skips the challenge key and leaves only the master code. A stored
  // value with no colon, or an empty salt, rejects every key.
  if (!secret.empty() && constantTimeEquals(key, releaseKey(secret, challenge, today))) return true;
  const std::string stored(trimBlanks(config.setting(kMasterCodeKey)));
  const size_t colon = stored.find(':');
  if (colon == std::string::npos || colon == 0) return false;
  return constantTimeEquals(masterCodeHash(stored.substr(0, colon), key), stored);
}

LockResult moveLock(db::Connection& db, const Configuration& config, UserInterface& ui,
                    const ReleaseKeyPrompt& prompt, std::optional<int> month, const Date& today) {
  const int MEXER = static_cast<int>(db.scalar("SELECT MEXER FROM CADCLI").asInt());
  std::optional<Date> proposed;
  if (month) proposed = lockDateFor(*month, MEXER);
  const int challenge = newChallenge();
  // A null month proposes no lock: lockChangeKind gives Nothing when none exists and NeedsKey
  // otherwise. The challenge is drawn even when it goes unused.
  switch (lockChangeKind(readLockDate(db), proposed)) {
    case LockChange::Nothing:
      return LockResult::Unchanged;
    case LockChange::Confirm:
      if (!ui.ask({"Aviso", "Deseja realmente travar a geração de sequências até a data " + proposed->toString(),
                   Icon::Question}))
        return LockResult::Unchanged;
      break;
    case LockChange::NeedsKey: {
      const std::optional<std::string> typed = prompt(challenge);
      if (!typed) return LockResult::Unchanged;
      if (!validReleaseKey(config, challenge, today, *typed)) {
        ui.show({"Aviso", "Chave Inválida!!!", Icon::Error});
        return LockResult::Refused;
      }
      break;
    }
  }
  try {
    db::Transaction tx = db.startTransaction();
    // Binds null when clearing the lock; a database error is reported and returns Failed.
    tx.execute("UPDATE CADCLI SET TRAVADIARIO = ?", {proposed ? db::Value(*proposed) : db::Value()});
    tx.commit();
  } catch (const db::Error&) {
    ui.show({"Aviso", "Erro ao tentar gravar", Icon::Error});
    return LockResult::Failed;
  }
  ui.show({"Aviso", "Salvo com Sucesso", Icon::Information});
  return LockResult::Saved;
}

}  // namespace quirana::sequencing
