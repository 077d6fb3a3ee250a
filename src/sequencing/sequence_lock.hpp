// The sequence lock: months whose numbers were sent to the court and must not
// change. The installation record's TRAVADIARIO holds the last day of the last
// locked month; a built-in rule locks the first months of 2013 for one entity.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "config/config.hpp"
#include "database/firebird.hpp"
#include "common/user_interface.hpp"
#include "common/date.hpp"

namespace quirana::sequencing {

// [Quirana2013] keys.
inline constexpr const char* kBuiltInLockKey = "TRAVA_INTERNA";     // "9875;2013;05"; empty: none
inline constexpr const char* kReleaseSecretKey = "TRAVA_SEGREDO";   // secret of the day's release keys
inline constexpr const char* kMasterCodeKey = "TRAVA_CODIGO_MESTRE";  // "salt:sha256 hex" of the master code

// Entity court code, year and last locked month, all digits.
struct BuiltInLock {
  std::string IDPESSOA;
  std::string MEXER;
  std::string MES;
};
// The configured rule; its default is entity "9875", 2013, up to "05". An
// unreadable value keeps the default, an empty one switches the rule off.
std::optional<BuiltInLock> builtInLock(const Configuration& config);

// Answers true (after showing why) when month `MES` ("01".."12") of entity
// `IDPESSOA` and year `MEXER` may not be renumbered.
bool TRAVA_ENTIDADE(db::Connection& db, const Configuration& config, UserInterface& ui, const std::string& IDPESSOA,
                    const std::string& MES, const std::string& MEXER);

// TRAVADIARIO, or nullopt when empty.
std::optional<Date> readLockDate(db::Connection& db);
// "Travado até: 03 - Março" or "Trava não Utilizada.".
std::string lockLine(const std::optional<Date>& lock);
// "Não Utiliza" followed by "01 - Janeiro" ... "12 - Dezembro".
const std::vector<std::string>& lockMonthItems();
// Last day of the month of the year (29/02 in a leap year).
Date lockDateFor(int month, int year);

enum class LockChange { Nothing, Confirm, NeedsKey };
LockChange lockChangeKind(const std::optional<Date>& current, const std::optional<Date>& proposed);

// A fresh challenge for the release window: 0 to 999998.
int newChallenge();
// The day's release key for a challenge: eight digits taken from
// HMAC-SHA256(secret, challenge ":" yyyymmdd).
std::string releaseKey(std::string_view secret, int challenge, const Date& day);
// The value to keep in kMasterCodeKey for a master code and a salt.
std::string masterCodeHash(std::string_view salt, std::string_view code);
// The typed key (upper-cased) is the day's key or the master code.
bool validReleaseKey(const Configuration& config, int challenge, const Date& today, const std::string& typed);

// Asks for the release key of a challenge; nullopt when the user cancels.
using ReleaseKeyPrompt = std::function<std::optional<std::string>(int challenge)>;

enum class LockResult { Saved, Unchanged, Refused, Failed };

// "&Confirmar" of the lock window: `month` 1..12 or nullopt for "Não Utiliza".
LockResult moveLock(db::Connection& db, const Configuration& config, UserInterface& ui,
                    const ReleaseKeyPrompt& prompt, std::optional<int> month, const Date& today = Date::today());

}  // namespace quirana::sequencing
