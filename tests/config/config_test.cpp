/*
 * Exercises Configuration, which reads the [QORN] section of an INI file in the program folder,
 * builds database paths with CaminhoDB, and keeps its own settings in a [Quirana2013] section of
 * the same file. ConfigTest gives each test a temporary root holding the program folder and points
 * APPDATA into it. EnvVar clears the database credential variables and puts every variable it
 * touched back when it is destroyed. Tests rewrite the INI between calls on one object to show
 * which values are read again and which stay with the per-user copy made in terminal mode. Finding
 * files regardless of case, mapping library names and reading the environment are covered too.
 */
#include "config/config.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>

#include "common/text.hpp"
#include "support/temp_folder.hpp"

namespace fs = std::filesystem;

namespace quirana {
namespace {

std::string readBytes(const fs::path& file) {
  // Binary mode keeps CR LF pairs, which several expectations compare byte for byte.
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const fs::path& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }

// No second file beside the one found, whether the system tells case or not.
size_t filesIn(const fs::path& folder) {
  return static_cast<size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

// Sets or clears an environment variable for the life of the object.
class EnvVar {
 public:
  // The current value is saved first so the destructor can restore it; a variable that was unset
  // leaves old_ empty and is unset again.
  EnvVar(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    set(value);
  }
  ~EnvVar() { set(old_); }
  // Copies are refused because each copy would restore the saved value when destroyed.
  EnvVar(const EnvVar&) = delete;
  EnvVar& operator=(const EnvVar&) = delete;

 private:
  void set(const std::optional<std::string>& value) {
#ifdef _WIN32
    // The wide environment is the one the program reads; an empty value removes the variable.
    _wputenv_s(quirana::utf8Path(name_).c_str(), value ? quirana::utf8Path(*value).c_str() : L"");
#else
    // The third argument 1 to setenv overwrites an existing value.
    if (value)
      setenv(name_, value->c_str(), 1);
    else
      unsetenv(name_);
#endif
  }
  // Only the pointer is kept, so the name must outlive the object; string literals do.
  const char* name_;
  std::optional<std::string> old_;
};

// A program folder with its QORN.INI; APPDATA points into the same temporary
// folder so that no test touches the real per-user folders.
class ConfigTest : public ::testing::Test {
 protected:
  // root_ is declared before appData_, so the folder exists before APPDATA points into it, and
  // members are destroyed in reverse, so every variable is restored before the folder goes. The
  // appdata folder itself is not created here.
  ConfigTest() : appData_("APPDATA", (root_ / "appdata").string()) { fs::create_directories(program()); }

  fs::path program() const { return root_ / "program"; }
  fs::path userFolder() const { return root_ / "appdata" / "Taldoren" / "QORN_8"; }
  void writeIni(const std::string& bytes, const char* name = "QORN.INI") const { writeBytes(program() / name, bytes); }
  // Each call builds a fresh Configuration, so it reads the INI as it is at that moment.
  Configuration windows() const { return Configuration(program(), '\\'); }

  testing::TempFolder root_;
  EnvVar appData_;
  // The credential variables are cleared so values from the real environment cannot change the
  // expected defaults.
  EnvVar user_{"QUIRANA_DB_USER", std::nullopt};
  EnvVar password_{"QUIRANA_DB_PASSWORD", std::nullopt};
  EnvVar role_{"QUIRANA_DB_ROLE", std::nullopt};
};

struct PathCase {
  const char* what;
  // Lines written after a "[QORN]" header; code is the argument passed to CaminhoDB.
  std::string qorn;  // lines of [QORN]
  const char* code;
  const char* expected;
};

TEST_F(ConfigTest, CaminhoDBWithWindowsSeparator) {
  // Without Servidor the paths are local. D and B give Caminho_Base_Dados + "ARQ" + Ano +
  // separator, here C:\QORN_8\CIDADES\ENT\ARQ2013\. TD and TB cut the path after QORN_8 and add
  // TABDEF, giving C:\QORN_8\TABDEF\.
  const std::string local = "Ano=2013\r\nCaminho_Base_Dados=C:\\QORN_8\\CIDADES\\ENT\\\r\n";
  // With Servidor set, B and TB give srv: followed by Caminho_Base_Dados, the server's own path. D
  // and TD use Diretorio_Servidor, the folder as this machine sees it. SO_Servidor=LINUX makes the
  // separators that get added '/'.
  const std::string linuxServer =
      "Ano=2013\r\nServidor=srv\r\nSO_Servidor=LINUX\r\nCaminho_Base_Dados=/dados/qorn_8/ent/\r\n"
      "Diretorio_Servidor=Q:\\qorn_8\\ENT\\\r\n";
  // ServidorTABDEF, Caminho_Base_Dados_TABDEF and Diretorio_Servidor_TABDEF replace the general
  // keys for TB and TD only. The view R:\Qorn_8x\y is cut right after Qorn_8 even though x
  // follows, then upper-cased, giving R:\QORN_8\TABDEF\.
  const std::string explicitDefinitions =
      "Ano=2013\r\nServidor=srv\r\nServidorTABDEF=defs\r\nCaminho_Base_Dados=D:\\QORN_8\\ENT\\\r\n"
      "Caminho_Base_Dados_TABDEF=E:\\BASES\\\r\nDiretorio_Servidor=Q:\\ENT\\\r\n"
      "Diretorio_Servidor_TABDEF=R:\\Qorn_8x\\y\r\n";
  // Codes match without regard to case but are not trimmed, so " D" gives an empty path, like an
  // unknown code. Only SO_Servidor spelt LINUX in capitals switches separators; in lower case the
  // added separators stay '\'. A path with no QORN_8 is kept whole, a missing year leaves just
  // ARQ, and a separator already at the end is not doubled.
  const PathCase cases[] = {
      {"local D", local, "D", "C:\\QORN_8\\CIDADES\\ENT\\ARQ2013\\"},
      {"local B", local, "B", "C:\\QORN_8\\CIDADES\\ENT\\ARQ2013\\"},
      {"local TD", local, "TD", "C:\\QORN_8\\TABDEF\\"},
      {"local TB", local, "TB", "C:\\QORN_8\\TABDEF\\"},
      {"code in lower case", local, "tb", "C:\\QORN_8\\TABDEF\\"},
      {"mixed-case code", local, "tD", "C:\\QORN_8\\TABDEF\\"},
      {"unknown code", local, "X", ""},
      {"empty code", local, "", ""},
      {"code with blanks", local, " D", ""},
      {"Linux server B", linuxServer, "B", "srv:/dados/qorn_8/ent/ARQ2013/"},
      {"Linux server TB cuts and upper-cases", linuxServer, "TB", "srv:/dados/QORN_8/TABDEF/"},
      {"server D is this machine's view", linuxServer, "D", "Q:\\qorn_8\\ENT\\ARQ2013\\"},
      {"server TD", linuxServer, "TD", "Q:\\QORN_8\\TABDEF\\"},
      {"SO_Servidor in lower case keeps the backslash", "Ano=2013\r\nServidor=srv\r\nSO_Servidor=linux\r\n"
       "Caminho_Base_Dados=/dados/qorn_8/ent/\r\n", "B", "srv:/dados/qorn_8/ent/ARQ2013\\"},
      {"SO_Servidor in lower case, TB", "Servidor=srv\r\nSO_Servidor=linux\r\nCaminho_Base_Dados=/dados/qorn_8/ent/\r\n",
       "TB", "srv:/dados/QORN_8\\TABDEF\\"},
      {"Windows server by default", "Ano=2013\r\nServidor=srv\r\nCaminho_Base_Dados=D:\\QORN_8\\ENT\\\r\n", "TB",
       "srv:D:\\QORN_8\\TABDEF\\"},
      {"explicit definitions server and folder", explicitDefinitions, "TB", "defs:E:\\BASES\\TABDEF\\"},
      {"explicit definitions view, cut", explicitDefinitions, "TD", "R:\\QORN_8\\TABDEF\\"},
      {"B keeps the year's server", explicitDefinitions, "B", "srv:D:\\QORN_8\\ENT\\ARQ2013\\"},
      {"blank definitions view takes Diretorio_Servidor",
       "Servidor=srv\r\nDiretorio_Servidor=Q:\\X\\QORN_8\\Y\\\r\nDiretorio_Servidor_TABDEF=   \r\n", "TD",
       "Q:\\X\\QORN_8\\TABDEF\\"},
      {"Linux definitions folder ending in '/' gets no second '/'",
       "Servidor=srv\r\nSO_Servidor=LINUX\r\nCaminho_Base_Dados_TABDEF=/defs/\r\n", "TB", "srv:/defs/TABDEF/"},
      {"path without QORN_8 is kept whole", "Caminho_Base_Dados=D:\\BASES\r\n", "TD", "D:\\BASES\\TABDEF\\"},
      {"path ending in the separator gets no second one", "Caminho_Base_Dados=D:\\BASES\\\r\n", "TD",
       "D:\\BASES\\TABDEF\\"},
      {"no year", "Caminho_Base_Dados=C:\\QORN_8\\ENT\\\r\n", "B", "C:\\QORN_8\\ENT\\ARQ\\"},
      {"no configuration at all, TB", "", "TB", "\\TABDEF\\"},
  };
  for (const auto& c : cases) {
    // Each case rewrites the file, and windows() builds a new Configuration that reads it.
    writeIni("[QORN]\r\n" + c.qorn);
    EXPECT_EQ(windows().CaminhoDB(c.code), c.expected) << c.what;
  }
  // A relative folder of this machine is the program folder's, never the
  // current directory's.
  writeIni("[QORN]\r\n");
  // With no Caminho_Base_Dados, D starts from the program folder with its trailing separator and
  // adds ARQ with no year.
  EXPECT_EQ(windows().CaminhoDB("D"), (program() / "").string() + "ARQ\\");
  writeIni("[QORN]\r\nAno=2013\r\nCaminho_Base_Dados=dados\\\r\n");
  EXPECT_EQ(windows().CaminhoDB("B"), (program() / "").string() + "dados\\ARQ2013\\");
  EXPECT_EQ(windows().CaminhoDB("TD"), (program() / "").string() + "dados\\TABDEF\\");
}

TEST_F(ConfigTest, TheFileNamedIsTheOneRead) {
  writeIni("[QORN]\r\nAno=1999\r\n");
  writeIni("[qorn]\r\nAno=2013\r\n[Quirana2013]\r\nPASTAAUTOMATICA=N\r\n", "ENTIDADE.INI");
  // fromFile reads the named file and takes its folder as the program folder; the header [qorn] is
  // matched without regard to case.
  const Configuration named = Configuration::fromFile(program() / "ENTIDADE.INI");
  EXPECT_EQ(named.programFolder(), program());
  EXPECT_EQ(named.ano(), "2013");
  EXPECT_EQ(named.setting("PASTAAUTOMATICA"), "N");
  // setSetting writes into the named file; QORN.INI beside it must stay exactly as written.
  named.setSetting("PASTACAMINHO", "X");
  EXPECT_NE(readBytes(program() / "ENTIDADE.INI").find("PASTACAMINHO=X"), std::string::npos);
  EXPECT_EQ(readBytes(program() / "QORN.INI"), "[QORN]\r\nAno=1999\r\n");

  const struct {
    const char* name;
    const char* bytes;
    const char* message;
  } refused[] = {{"VAZIO.INI", "", "não é uma configuração do QORN: falta a seção [QORN]"},
                 {"OUTRO.INI", "[QORN_8]\r\nAno=2013\r\n", "não é uma configuração do QORN: falta a seção [QORN]"},
                 {"NADA.INI", nullptr, "Arquivo de configuração não encontrado: "}};
  for (const auto& c : refused) {
    if (c.bytes) writeIni(c.bytes, c.name);
    try {
      Configuration::fromFile(program() / c.name);
      ADD_FAILURE() << c.name;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find((program() / c.name).string()), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST_F(ConfigTest, CaminhoDBWithThisMachinesSeparator) {
  // LF-only lines are read. With '/' as the separator, added separators are '/' even without a
  // server, and TD cuts /srv/qorn_8/ent/ after qorn_8 and upper-cases it.
  writeIni("[QORN]\nAno=2013\nCaminho_Base_Dados=/srv/qorn_8/ent/\n");
  const Configuration config(program(), '/');
  EXPECT_EQ(config.CaminhoDB("D"), "/srv/qorn_8/ent/ARQ2013/");
  EXPECT_EQ(config.CaminhoDB("B"), "/srv/qorn_8/ent/ARQ2013/");
  EXPECT_EQ(config.CaminhoDB("TD"), "/srv/QORN_8/TABDEF/");
  EXPECT_EQ(config.CaminhoDB("TB"), "/srv/QORN_8/TABDEF/");
}

TEST_F(ConfigTest, QornKeysAndDefaults) {
  // Without Servidor the configuration is in local mode and the library name defaults to
  // fbclient.dll; qorn returns the given default for a missing key.
  writeIni("[QORN]\r\nAno=2013\r\n");
  const Configuration config = windows();
  EXPECT_EQ(config.ano(), "2013");
  EXPECT_EQ(config.servidor(), "");
  EXPECT_TRUE(config.localMode());
  EXPECT_EQ(config.clientLibraryName(), "fbclient.dll");
  EXPECT_EQ(config.qorn("SO_Servidor", "WINDOWS"), "WINDOWS");

  // The same object sees the rewritten file, so outside terminal mode [QORN] keys are read again
  // on each call.
  writeIni("[QORN]\r\nServidor=srv\r\nDLL=gds32.dll\r\n");
  EXPECT_EQ(config.servidor(), "srv");
  EXPECT_FALSE(config.localMode());
  EXPECT_EQ(config.clientLibraryName(), "gds32.dll");
}

TEST(LocalLibraryName, MapsWindowsLibraries) {
#ifndef _WIN32
  // Off Windows, fbclient.dll and gds32.dll in any case map to libfbclient.so.2, and any other
  // name, such as a full path or a bare "dll", is returned as given.
  EXPECT_EQ(localLibraryName("fbclient.dll"), "libfbclient.so.2");
  EXPECT_EQ(localLibraryName("FBCLIENT.DLL"), "libfbclient.so.2");
  EXPECT_EQ(localLibraryName("gds32.Dll"), "libfbclient.so.2");
  EXPECT_EQ(localLibraryName("/opt/firebird/lib/libfbclient.so"), "/opt/firebird/lib/libfbclient.so");
  EXPECT_EQ(localLibraryName("dll"), "dll");
#else
  EXPECT_EQ(localLibraryName("FBCLIENT.DLL"), "FBCLIENT.DLL");
#endif
}

TEST_F(ConfigTest, DataFolderRoot) {
  // The data root is Diretorio_Servidor + Quirana2013 + separator.
  writeIni("[QORN]\r\nDiretorio_Servidor=Q:\\QORN_8\\\r\n");
  EXPECT_EQ(windows().dataFolderRoot(), "Q:\\QORN_8\\Quirana2013\\");
#ifndef _WIN32
  // With Diretorio_Servidor empty, the root falls back to HOME/QORN_8/Quirana2013/, and the
  // trailing '/' already in HOME is not doubled.
  const EnvVar home("HOME", (root_ / "home/").string());
  writeIni("[QORN]\r\nDiretorio_Servidor=\r\n");
  EXPECT_EQ(Configuration(program()).dataFolderRoot(), (root_ / "home" / "QORN_8" / "Quirana2013/").string());
#endif
}

TEST_F(ConfigTest, TerminalServicesValue) {
  const struct {
    const char* line;
    bool terminal;
  } cases[] = {
      {"TERMINAL_SERVICES=S", true},         {"TERMINAL_SERVICES= S \t", true},
      {"TERMINAL_SERVICES=\" S \"", true},   {"terminal_services=S", true},
      {"TERMINAL_SERVICES=s", false},        {"TERMINAL_SERVICES=N", false},
      {"TERMINAL_SERVICES=SIM", false},      {"TERMINAL_SERVICES=", false},
      {"OTHER=S", false},
  };
  const std::string programText = (program() / "").string();
  const std::string userText = (root_ / "appdata" / "Taldoren" / "QORN_8" / "").string();
  for (const auto& c : cases) {
    // The appdata tree is removed each time so a copy left by one terminal case cannot affect the
    // next.
    fs::remove_all(root_ / "appdata");
    writeIni(std::string("[QORN]\r\n") + c.line + "\r\n");
    EXPECT_EQ(windows().camIniUsuario("QORN.INI", false), c.terminal ? userText : programText) << c.line;
  }
}

TEST_F(ConfigTest, TerminalModeReadsThePerUserCopy) {
  const std::string original = "[QORN]\r\nTERMINAL_SERVICES=S\r\nAno=2013\r\nCaminho_Base_Dados=C:\\E\\\r\n";
  writeIni(original);
  const Configuration config = windows();
  EXPECT_EQ(config.ano(), "2013");
  // In terminal mode the first read copies QORN.INI byte for byte into the per-user folder.
  EXPECT_EQ(readBytes(userFolder() / "QORN.INI"), original);

  // Every [QORN] key comes from the copy, so the year and the paths cannot disagree.
  writeIni("[QORN]\r\nTERMINAL_SERVICES=S\r\nAno=2014\r\nCaminho_Base_Dados=C:\\F\\\r\n");
  EXPECT_EQ(config.ano(), "2013");
  EXPECT_EQ(config.CaminhoDB("D"), "C:\\E\\ARQ2013\\");
  EXPECT_EQ(config.qorn("Caminho_Base_Dados"), "C:\\E\\");
}

TEST_F(ConfigTest, RefreshIsRefusedOverAnExistingCopy) {
  writeIni("[QORN]\r\nTERMINAL_SERVICES=S\r\nAno=2013\r\n");
  const Configuration config = windows();
  const std::string user = config.camIniUsuario("QORN.INI", false);
  writeIni("[QORN]\r\nTERMINAL_SERVICES=S\r\nAno=2014\r\n");
  // A refresh asked for over an existing copy is refused. The call returns the program folder, and
  // the copy still gives the old year.
  EXPECT_EQ(config.camIniUsuario("QORN.INI", true), (program() / "").string());
  EXPECT_EQ(config.camIniUsuario("QORN.INI", false), user);
  EXPECT_EQ(config.ano(), "2013");
}

TEST_F(ConfigTest, CopyInAnyCaseIsFound) {
  writeIni("[QORN]\r\nTERMINAL_SERVICES=S\r\nAno=2014\r\n", "Qorn.ini");
  fs::create_directories(userFolder());
  writeBytes(userFolder() / "qorn.ini", "[QORN]\r\nAno=2013\r\n");
  // The copy in lower case is found and read, giving 2013 rather than the program file's 2014, and
  // no second copy is written beside it.
  EXPECT_EQ(windows().ano(), "2013");
  EXPECT_EQ(filesIn(userFolder()), 1u);
}

TEST_F(ConfigTest, FailuresFallBackToTheProgramFolder) {
  writeIni("[QORN]\r\nTERMINAL_SERVICES=S\r\nAno=2013\r\n");
  // A file where the appdata folder should be prevents the per-user folder from being made, so the
  // program folder is used and the year is read from there.
  writeBytes(root_ / "appdata", "a file where the folder should be");
  const Configuration config = windows();
  EXPECT_EQ(config.camIniUsuario("QORN.INI", false), (program() / "").string());
  EXPECT_EQ(config.ano(), "2013");

  fs::remove(root_ / "appdata");
  // With the blocker gone, an INI missing from the program folder is not copied, and the program
  // folder is returned again.
  EXPECT_EQ(config.camIniUsuario("missing.ini", false), (program() / "").string());
  EXPECT_FALSE(fs::exists(userFolder() / "missing.ini"));
}

TEST_F(ConfigTest, PerUserFolderSeparatorFollowsAppData) {
  writeIni("[QORN]\r\nTERMINAL_SERVICES=S\r\n");
  const fs::path saved = fs::current_path();
  // The current directory is moved into the temporary root, so a folder created from a path that
  // is relative on this system lands there. It is restored before the check, so a failed
  // expectation cannot leave it moved.
  fs::current_path(root_.path());
  const EnvVar appData("APPDATA", "C:\\Users\\ana\\AppData");
  const std::string folder = windows().camIniUsuario("QORN.INI", false);
  fs::current_path(saved);
  // The per-user folder takes its separator from the APPDATA value, here backslashes, whatever
  // this system uses.
  EXPECT_EQ(folder, "C:\\Users\\ana\\AppData\\Taldoren\\QORN_8\\");
}

#ifndef _WIN32
TEST_F(ConfigTest, WithoutAppDataTheXdgFolderHoldsTheCopy) {
  writeIni("[QORN]\r\nTERMINAL_SERVICES=S\r\n");
  const EnvVar appData("APPDATA", std::nullopt);
  {
    // The inner block restores XDG_CONFIG_HOME before the HOME case clears it.
    const EnvVar xdg("XDG_CONFIG_HOME", (root_ / "xdg").string());
    EXPECT_EQ(windows().camIniUsuario("QORN.INI", false), (root_ / "xdg").string() + "/Taldoren/QORN_8/");
  }
  const EnvVar xdg("XDG_CONFIG_HOME", std::nullopt);
  const EnvVar home("HOME", (root_ / "home").string());
  EXPECT_EQ(windows().camIniUsuario("QORN.INI", false), (root_ / "home").string() + "/.config/Taldoren/QORN_8/");
  EXPECT_TRUE(fs::exists(root_ / "home" / ".config" / "Taldoren" / "QORN_8" / "QORN.INI"));
}
#endif

TEST_F(ConfigTest, FindFileNoCase) {
  // Equivalent, not equal: on a system that ignores case any spelling names the file.
  writeBytes(program() / "Qorn.ini", "");
  EXPECT_TRUE(fs::equivalent(findFileNoCase(program(), "QORN.INI"), program() / "Qorn.ini"));
  writeBytes(program() / "QORN.INI", "");
  EXPECT_TRUE(fs::equivalent(findFileNoCase(program(), "QORN.INI"), program() / "QORN.INI"));
  // With no match in any case, the folder joined with the name as given is returned, even when the
  // folder does not exist.
  EXPECT_EQ(findFileNoCase(program(), "other.ini"), program() / "other.ini");
  EXPECT_EQ(findFileNoCase(program() / "missing", "QORN.INI"), program() / "missing" / "QORN.INI");
}

TEST_F(ConfigTest, OwnSettingsKeepTheProductsFile) {
  const std::string product = "; product\r\n[QORN]\r\nAno=2013\r\n";
  writeIni(product, "qorn.ini");
  const Configuration config = windows();
  // setting returns its default only while the key is missing, and reads keys without regard to
  // case.
  EXPECT_EQ(config.setting("PASTAAUTOMATICA", "S"), "S");
  config.setSetting("PASTACAMINHO", "C:\\Pacotes\\Município");
  config.setSetting("PASTAAUTOMATICA", "N");
  EXPECT_EQ(config.setting("pastacaminho"), "C:\\Pacotes\\Município");
  EXPECT_EQ(config.setting("PASTAAUTOMATICA", "S"), "N");
  // The settings section is appended after a blank line. The file keeps its comment, its
  // lower-case name and its CR LF endings, and the accented letter is stored as one Windows-1252
  // byte.
  EXPECT_EQ(readBytes(program() / "qorn.ini"),
            product + "\r\n[Quirana2013]\r\nPASTACAMINHO=C:\\Pacotes\\Munic\xEDpio\r\nPASTAAUTOMATICA=N\r\n");
  // No second file, temporary or otherwise, is left in the program folder.
  EXPECT_EQ(filesIn(program()), 1u);
}

TEST_F(ConfigTest, SettingCreatesTheFileWhenMissing) {
  // Without an INI, setSetting creates QORN.INI holding only the settings section, with CR LF
  // endings.
  windows().setSetting("BLOCO_NOTAS", "/usr/bin/gedit");
  EXPECT_EQ(readBytes(program() / "QORN.INI"), "[Quirana2013]\r\nBLOCO_NOTAS=/usr/bin/gedit\r\n");
}

TEST_F(ConfigTest, Credentials) {
  // Credentials come from built-in defaults, overridden by DB_USER, DB_PASSWORD and DB_ROLE in
  // [Quirana2013], which are in turn overridden by the QUIRANA_DB_ variables. An empty DB_ROLE
  // gives an empty role, not the default.
  DbCredentials c = windows().credentials();
  EXPECT_EQ(c.user, "FSCQORN8");
  EXPECT_EQ(c.password, "mavu");
  EXPECT_EQ(c.role, "RoleName");

  writeIni("[Quirana2013]\r\nDB_USER=ana\r\nDB_PASSWORD=x1\r\nDB_ROLE=\r\n");
  c = windows().credentials();
  EXPECT_EQ(c.user, "ana");
  EXPECT_EQ(c.password, "x1");
  EXPECT_EQ(c.role, "");

  const EnvVar user("QUIRANA_DB_USER", "bia");
  const EnvVar password("QUIRANA_DB_PASSWORD", "y2");
  const EnvVar role("QUIRANA_DB_ROLE", "R");
  c = windows().credentials();
  EXPECT_EQ(c.user, "bia");
  EXPECT_EQ(c.password, "y2");
  EXPECT_EQ(c.role, "R");
}

TEST_F(ConfigTest, DebugMarker) {
  EXPECT_FALSE(windows().debugMarker());
  // An empty marker file in the program folder is enough to turn the flag on.
  writeBytes(program() / "TCE_Debug.CONFIG", "");
  EXPECT_TRUE(windows().debugMarker());
}

TEST(GetEnvVarValue, EmptyWhenUnset) {
  const EnvVar unset("QUIRANA_TEST_UNSET", std::nullopt);
  // An unset variable reads as an empty string, so this call cannot tell unset from empty.
  EXPECT_EQ(GetEnvVarValue("QUIRANA_TEST_UNSET"), "");
  const EnvVar set("QUIRANA_TEST_SET", "valor");
  EXPECT_EQ(GetEnvVarValue("QUIRANA_TEST_SET"), "valor");
}

}  // namespace
}  // namespace quirana
