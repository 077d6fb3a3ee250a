#include "database/run_lock.hpp"

#include <fmt/format.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <pwd.h>
#include <unistd.h>
#endif

#include <filesystem>

#include "common/date.hpp"
#include "common/text.hpp"

namespace quirana {
namespace {

// Each run registers itself in a committed row that names it, then holds
// that row with a transaction of its own for as long as it runs. A row that
// can be deleted is no longer held: its run died. Of two live runs the one
// registered first (the lower number) keeps the lock; the other gives way.
#ifdef _WIN32
std::string utf8(const wchar_t* text, DWORD length) {
  return pathText(std::filesystem::path(std::wstring(text, length)));
}

std::string workstation() {
  wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
  DWORD length = MAX_COMPUTERNAME_LENGTH + 1;
  return ::GetComputerNameW(name, &length) ? utf8(name, length) : "";
}

std::string userName() {
  wchar_t name[257] = {};
  DWORD length = 257;
  return ::GetUserNameW(name, &length) && length > 0 ? utf8(name, length - 1) : "";
}
#else
std::string workstation() {
  char name[256] = {};
  return gethostname(name, sizeof name - 1) == 0 ? name : "";
}

std::string userName() {
  if (const char* user = std::getenv("USER"); user && *user) return user;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_name) return pw->pw_name;
  return "";
}
#endif

std::string holderText(const db::Dataset& rows, size_t r) {
  const auto text = [&](const char* column, const char* unknown) {
    const std::string value = rows.at(r, column).asString();
    return value.empty() ? std::string(unknown) : value;
  };
  const db::Value since = rows.at(r, "INICIO");
  return fmt::format("{} iniciada em {} na estação {} pelo usuário {}", text("ATIVIDADE", "Execução"),
                     since.isNull() ? "(data desconhecida)"
                                    : since.asTimestamp().date.toString() + " " + since.asTimestamp().time.toString(),
                     text("ESTACAO", "(desconhecida)"), text("USUARIO", "(desconhecido)"));
}

}  // namespace

RunLock::RunLock(db::Connection& db, const std::string& IDPESSOA, const std::string& entidade,
                 const std::string& Mexer, int month, const std::string& activity)
    : db_(db) {
  const std::string package = fmt::format("{}{:02}", Mexer, month);
  id_ = db_.query(
               "INSERT INTO QUIRANA_EXECUCAO (ID, IDPESSOA, PACOTE, ATIVIDADE, ESTACAO, USUARIO, INICIO) "
               "VALUES (CURRENT_TRANSACTION, ?, ?, ?, ?, ?, CURRENT_TIMESTAMP) RETURNING ID",
               {db::Value(IDPESSOA), db::Value(package), db::Value(activity), db::Value(workstation()),
                db::Value(userName())})
            .at(0, size_t{0})
            .asInt();
  std::string holder;
  try {
    hold_.emplace(db_.startTransaction(db::LockWait::NoWait));
    bool mine = true;
    try {
      hold_->execute("UPDATE QUIRANA_EXECUCAO SET ID = ID WHERE ID = ?", {db::Value(id_)});
    } catch (const db::Error& e) {
      if (!e.lockConflict()) throw;
      mine = false;  // a run that checked before us took our row for a dead one
    }
    const db::Dataset others = hold_->query(
        "SELECT ID, ATIVIDADE, ESTACAO, USUARIO, INICIO FROM QUIRANA_EXECUCAO "
        "WHERE IDPESSOA = ? AND PACOTE = ? AND ID <> ? ORDER BY ID",
        {db::Value(IDPESSOA), db::Value(package), db::Value(id_)});
    for (size_t r = 0; r < others.size(); ++r) {
      const int64_t other = others.at(r, "ID").asInt();
      try {
        hold_->execute("DELETE FROM QUIRANA_EXECUCAO WHERE ID = ?", {db::Value(other)});
      } catch (const db::Error& e) {
        if (!e.lockConflict()) throw;
        if ((other < id_ || !mine) && holder.empty()) holder = holderText(others, r);
      }
    }
    if (!mine && holder.empty()) holder = "Outra execução";
  } catch (...) {
    hold_.reset();
    try {
      db_.execute("DELETE FROM QUIRANA_EXECUCAO WHERE ID = ?", {db::Value(id_)});
    } catch (const db::Error&) {
    }
    throw;
  }
  if (holder.empty()) return;
  hold_.reset();
  db_.execute("DELETE FROM QUIRANA_EXECUCAO WHERE ID = ?", {db::Value(id_)});
  throw RunLockRefused(fmt::format(
      "A entidade {} já tem uma execução em andamento para o mês {:02}/{}: {}.\r"
      "Nada foi alterado. Aguarde o término dela e tente novamente.",
      entidade, month, Mexer, holder));
}

RunLock::~RunLock() {
  try {
    release();
  } catch (const std::exception&) {
    // The row stays registered but no longer held: the next run removes it.
  }
}

void RunLock::release() {
  if (!hold_) return;
  db::Transaction hold = std::move(*hold_);
  hold_.reset();
  hold.execute("DELETE FROM QUIRANA_EXECUCAO WHERE ID = ?", {db::Value(id_)});
  hold.commit();
}

}  // namespace quirana
