// The same code serves a database server: a Firebird server is started on
// localhost for this test and stopped at its end.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>
#include <thread>

#include "database/data_module.hpp"
#include "database/schema.hpp"
#include "support/temp_folder.hpp"

namespace quirana {
namespace {

const char* const kGuard = "/usr/sbin/fbguard";
const char* const kSecurityDatabase = "/var/lib/firebird/3.0/system/security3.fdb";

bool serverAnswers() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(3050);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool ok = connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(s);
  return ok;
}

// The guardian runs in the foreground as our child, so that stopping it by
// its own process id also stops the server it watches.
class LocalServer {
 public:
  LocalServer() {
    // The guardian tells its parent by SIGUSR1 that the server started.
    std::signal(SIGUSR1, SIG_IGN);
    char* const argv[] = {const_cast<char*>(kGuard), const_cast<char*>("-forever"), nullptr};
    if (posix_spawn(&pid_, kGuard, nullptr, nullptr, argv, environ) != 0) pid_ = 0;
    for (int i = 0; i < 100 && pid_ > 0 && !serverAnswers(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ~LocalServer() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    for (int i = 0; i < 100 && serverAnswers(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  bool running() const { return pid_ > 0 && serverAnswers(); }

 private:
  pid_t pid_ = 0;
};

// One server test at a time on this machine: each starts the server on the
// one port and writes the server's security database, which the running
// server of another test would hold.
class ServerTestLock {
 public:
  ServerTestLock() : fd_(open("/tmp/quirana-test-server.lock", O_CREAT | O_RDWR | O_CLOEXEC, 0666)) {
    if (fd_ >= 0) flock(fd_, LOCK_EX);
  }
  ~ServerTestLock() {
    if (fd_ >= 0) close(fd_);
  }
  ServerTestLock(const ServerTestLock&) = delete;
  ServerTestLock& operator=(const ServerTestLock&) = delete;

 private:
  int fd_;
};

// The configured user on the server. Its security database can only be
// opened embedded while the server is down, and by another process: this
// one's embedded engine would keep the file for itself.
bool createServerUser(const std::filesystem::path& folder, const Configuration& config) {
  const DbCredentials credentials = config.credentials();
  std::ofstream(folder / "user.sql") << "CREATE OR ALTER USER " << credentials.user << " PASSWORD '"
                                     << credentials.password << "' USING PLUGIN Srp;\n"
                                     << "GRANT CREATE DATABASE TO USER " << credentials.user << ";\n";
  const std::string createUser =
      std::string("isql-fb -q -user SYSDBA -i ") + (folder / "user.sql").string() + " " + kSecurityDatabase;
  return std::system(createUser.c_str()) == 0;
}

TEST(ServerMode, SameCodeThroughLocalhost) {
  if (!std::filesystem::exists(kGuard) || !std::filesystem::exists(kSecurityDatabase))
    GTEST_SKIP() << "Firebird server not installed";
  const ServerTestLock oneAtATime;
  if (serverAnswers()) GTEST_SKIP() << "another server already listens on port 3050";

  testing::TempFolder folder;
  std::filesystem::permissions(folder.path(), std::filesystem::perms::all);
  std::ofstream(folder / "QORN.INI") << "[QORN]\r\nAno=2013\r\nServidor=localhost\r\nSO_Servidor=LINUX\r\n"
                                     << "Caminho_Base_Dados=" << folder.path().string() << "/\r\n";
  const Configuration config(folder.path());
  ASSERT_TRUE(createServerUser(folder.path(), config));
  LocalServer server;
  ASSERT_TRUE(server.running());

  TDM dm{config};
  ASSERT_EQ(dm.accountingDatabasePath(), "localhost:" + folder.path().string() + "/ARQ2013/QORN2013.FDB");
  std::filesystem::create_directories(folder / "ARQ2013");
  std::filesystem::permissions(folder / "ARQ2013", std::filesystem::perms::all);
  createDatabase(dm.settingsFor(dm.accountingDatabasePath()), accountingScripts());

  dm.Conexao().execute("INSERT INTO CADCLI (MEXER, CLNT1) VALUES (2013, 'SERVIDOR')");
  EXPECT_EQ(dm.CdsCliente().str("CLNT1"), "SERVIDOR");
  EXPECT_EQ(dm.VERSAO_FIREBIRD(), "FireBird OSD 12.0");
  EXPECT_TRUE(dm.StatusConexao("QORN2013.FDB", "D"));
}

// Waits up to ten seconds for a condition seen from outside.
template <typename Condition>
bool eventually(Condition condition) {
  for (int i = 0; i < 1000; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

std::string readAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// `quirana gerar` as a workstation runs it, its output in files.
class Generation {
 public:
  Generation(const std::filesystem::path& ini, const std::filesystem::path& output) : output_(output) {
    const std::string iniText = ini.string();
    const std::string outText = output.string();
    const std::string errText = output.string() + ".err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outText.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errText.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const char* args[] = {QUIRANA_CLI, "gerar", "--ini", iniText.c_str(), "--entidade", "001", "--mes", "03",
                          "--arquivos", "PessoaAM,LeiAto", nullptr};
    if (posix_spawn(&pid_, QUIRANA_CLI, &actions, nullptr, const_cast<char* const*>(args), environ) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
  }
  // The exit status; -1 when a signal ended it.
  int wait() {
    int status = 0;
    waitpid(pid_, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  void kill() { ::kill(pid_, SIGKILL); }
  std::string said() const { return readAll(output_) + readAll(output_.string() + ".err"); }

 private:
  std::filesystem::path output_;
  pid_t pid_ = 0;
};

TEST(ServerMode, TwoWorkstationsOneMonthAndARunKilledInTheMiddle) {
  if (!std::filesystem::exists(kGuard) || !std::filesystem::exists(kSecurityDatabase))
    GTEST_SKIP() << "Firebird server not installed";
  const ServerTestLock oneAtATime;
  if (serverAnswers()) GTEST_SKIP() << "another server already listens on port 3050";

  testing::TempFolder folder;
  std::filesystem::permissions(folder.path(), std::filesystem::perms::all);
  std::ofstream(folder / "QORN.INI") << "[QORN]\r\nAno=2013\r\nServidor=localhost\r\nSO_Servidor=LINUX\r\n"
                                     << "Caminho_Base_Dados=" << folder.path().string() << "/\r\n"
                                     << "Diretorio_Servidor=" << folder.path().string() << "/\r\n";
  const Configuration config = Configuration::fromFile(folder / "QORN.INI");
  ASSERT_TRUE(createServerUser(folder.path(), config));
  LocalServer server;
  ASSERT_TRUE(server.running());

  TDM dm{config};
  std::filesystem::create_directories(folder / "ARQ2013");
  std::filesystem::permissions(folder / "ARQ2013", std::filesystem::perms::all);
  {
    db::Connection created = createDatabase(dm.settingsFor(dm.accountingDatabasePath()), accountingScripts());
    for (const auto& [name, content] : schemaFiles())
      if (name.rfind("demo/qorn2013", 0) == 0) created.executeScript(content);
  }
  db::Connection& db = dm.Conexao();
  const auto actsSent = [&] {
    return db.scalar("SELECT COUNT(*) FROM PR_LEIATO WHERE ENVIADO_TCE = 'S'").asInt();
  };
  const auto othersAttached = [&] {
    return db.scalar("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION "
                     "AND MON$SYSTEM_FLAG = 0")
        .asInt();
  };
  const int64_t sentBefore = actsSent();
  // Another workstation edits the last act to be sent: the run waits on it
  // when it marks that act, in the middle of LeiAto.txt.
  const db::Value lastAct = db.scalar(
      "SELECT MAX(CODIGO) FROM PR_LEIATO WHERE COALESCE(EXCLUIDO_SIMAM,'N') = 'N' AND "
      "COALESCE(ENVIADO_TCE,'N') <> 'S'");
  ASSERT_FALSE(lastAct.isNull());
  const auto holdLastAct = [&] {
    db::Transaction editing = db.startTransaction();
    editing.execute("UPDATE PR_LEIATO SET QORN_LEIATO = QORN_LEIATO WHERE CODIGO = ?", {lastAct});
    return editing;
  };
  const auto waitingOnTheAct = [&] {
    return db.scalar("SELECT COUNT(*) FROM MON$STATEMENTS WHERE MON$STATE = 1 AND "
                     "MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND MON$SQL_TEXT CONTAINING 'UPDATE PR_LEIATO'")
               .asInt() > 0;
  };
  const std::filesystem::path package = folder / "Quirana2013" / "001" / "201303";

  // Two workstations, one month: the second is refused at once and the
  // first's files and marks come out whole.
  db::Transaction editing = holdLastAct();
  Generation first(folder / "QORN.INI", folder / "primeira.txt");
  ASSERT_TRUE(eventually(waitingOnTheAct)) << first.said();
  const std::string pessoas = readAll(package / "PessoaAM.txt");
  ASSERT_FALSE(pessoas.empty());
  Generation second(folder / "QORN.INI", folder / "segunda.txt");
  EXPECT_EQ(second.wait(), 2);
  EXPECT_NE(second.said().find("A entidade 001 já tem uma execução em andamento para o mês 03/2013: Geração mensal"),
            std::string::npos)
      << second.said();
  EXPECT_EQ(readAll(package / "PessoaAM.txt"), pessoas);
  EXPECT_TRUE(std::filesystem::exists(package / "LeiAto.txt.parcial"));
  editing.rollback();
  const int firstStatus = first.wait();
  EXPECT_TRUE(firstStatus == 0 || firstStatus == 1) << first.said();
  const std::string acts = readAll(package / "LeiAto.txt");
  const int64_t sentByFirst = actsSent();
  EXPECT_GT(sentByFirst, sentBefore);
  EXPECT_EQ(static_cast<int64_t>(std::count(acts.begin(), acts.end(), '\n')), sentByFirst - sentBefore);

  // The month generated again is killed while it waits: nothing of it is
  // committed and no lock outlives it; the next run gives the same package.
  editing = holdLastAct();
  Generation killed(folder / "QORN.INI", folder / "morta.txt");
  ASSERT_TRUE(eventually(waitingOnTheAct)) << killed.said();
  killed.kill();
  EXPECT_EQ(killed.wait(), -1);
  editing.rollback();
  ASSERT_TRUE(eventually([&] { return othersAttached() == 0; }));
  EXPECT_EQ(actsSent(), sentByFirst);
  EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM PR_LEIATO WHERE ENVIADO_TCE_PACOTE = '3101/201303'").asInt(),
            sentByFirst - sentBefore);
  Generation rerun(folder / "QORN.INI", folder / "refeita.txt");
  const int rerunStatus = rerun.wait();
  EXPECT_TRUE(rerunStatus == 0 || rerunStatus == 1) << rerun.said();
  EXPECT_EQ(readAll(package / "LeiAto.txt"), acts);
  EXPECT_EQ(readAll(package / "PessoaAM.txt"), pessoas);
  EXPECT_EQ(actsSent(), sentByFirst);
  EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM QUIRANA_EXECUCAO").asInt(), 0);
}

}  // namespace
}  // namespace quirana
