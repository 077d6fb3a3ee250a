// The same code serves a database server: a Firebird server is started on
// localhost for this test and stopped at its end.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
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

TEST(ServerMode, SameCodeThroughLocalhost) {
  if (!std::filesystem::exists(kGuard) || !std::filesystem::exists(kSecurityDatabase))
    GTEST_SKIP() << "Firebird server not installed";
  if (serverAnswers()) GTEST_SKIP() << "another server already listens on port 3050";

  testing::TempFolder folder;
  std::filesystem::permissions(folder.path(), std::filesystem::perms::all);
  std::ofstream(folder / "QORN.INI") << "[QORN]\r\nAno=2013\r\nServidor=localhost\r\nSO_Servidor=LINUX\r\n"
                                     << "Caminho_Base_Dados=" << folder.path().string() << "/\r\n";
  const Configuration config(folder.path());
  const DbCredentials credentials = config.credentials();
  // The server's security database can only be opened embedded while the
  // server is down, and by another process: this one's embedded engine would
  // keep the file for itself.
  std::ofstream(folder / "user.sql") << "CREATE OR ALTER USER " << credentials.user << " PASSWORD '"
                                     << credentials.password << "' USING PLUGIN Srp;\n"
                                     << "GRANT CREATE DATABASE TO USER " << credentials.user << ";\n";
  const std::string createUser = std::string("isql-fb -q -user SYSDBA -i ") + (folder / "user.sql").string() + " " +
                                 kSecurityDatabase;
  ASSERT_EQ(std::system(createUser.c_str()), 0);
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

}  // namespace
}  // namespace quirana
