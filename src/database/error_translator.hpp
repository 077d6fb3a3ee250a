// Turns a database error text into the Portuguese messages the user sees.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "common/user_interface.hpp"

namespace quirana {

// The maintenance lock of the installation record (CADCLI).
struct MaintenanceLock {
  std::string BLOQBANCO;
  std::string BLOQNOME;
  std::string BLOQMSG;
};

// Reads the lock through a throw-away connection. It may throw anything: a
// failure only means that the lock situation is not recognised.
using MaintenanceLockReader = std::function<MaintenanceLock()>;

struct TranslatedError {
  std::vector<Message> messages;  // in the order they are to be shown
  bool endApplication = false;    // set after a deadlock: end after the current event

  // Shows every message in order; answers true when one was shown (always,
  // since the fallback guarantees one).
  bool show(UserInterface& ui) const;
};

// `Msg` is the database's error text as received. The reader is called only
// when the text reports the maintenance lock.
TranslatedError Tratar_Erro(const std::string& Msg, const MaintenanceLockReader& readLock);

}  // namespace quirana
