/*
 * Builds the installation's paths and settings from its INI file, reloading that file on every
 * call, so nothing is cached and the next call sees any change on disk. [QORN] keys are read
 * through camIniUsuario, which can switch to a per-user copy and make that copy first.
 * [Quirana2013] keys, the credentials and setSetting always use the file in the program folder.
 * CaminhoDB combines the [QORN] keys into database and definitions paths for a local or a server
 * setup. Relative paths on this machine are made absolute by anchoring them at the program folder.
 */
#include "config/config.hpp"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "config/ini.hpp"
#include "common/text.hpp"

#ifndef _WIN32
#include <pwd.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace quirana {
namespace {

constexpr std::string_view kDefaultIniName = "QORN.INI";
constexpr std::string_view kSection = "QORN";
constexpr std::string_view kOwnSection = "Quirana2013";

// Text up to and including the first "QORN_8" (any case), which is written
// in upper case; the whole text when it has none.
std::string cut(std::string_view path) {
  constexpr std::string_view marker = "QORN_8";
  std::string out;
  for (size_t i = 0; i < path.size(); ++i) {
    // Each position is compared case-insensitively with the marker, and the text stops just after
    // it. For example, "c:\qorn_8\dados\" gives "c:\QORN_8", with no trailing separator.
    if (iequals(path.substr(i, marker.size()), marker)) return out + std::string(marker);
    out += path[i];
  }
  return out;
}

bool endsWith(std::string_view text, char c) { return !text.empty() && text.back() == c; }

// Absolute on this machine or on a Windows one: "/x", "\\x", "C:...".
bool absolutePath(std::string_view path) {
  if (!path.empty() && (path.front() == '/' || path.front() == '\\')) return true;
  // The drive-letter form is accepted on every platform, so "C:x" is left unanchored even on
  // Linux.
  return path.size() >= 2 && path[1] == ':' && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

#ifndef _WIN32
std::string homeFolder() {
  std::string home = GetEnvVarValue("HOME");
  // When HOME is unset or empty, the home folder is taken from the user's password entry.
  if (home.empty())
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) home = pw->pw_dir;
  while (home.size() > 1 && home.back() == '/') home.pop_back();
  return home;
}
#endif

// Empty when there is none.
std::string perUserFolder() {
  const std::string appData = GetEnvVarValue("APPDATA");
  // A non-blank APPDATA wins on every platform. Its separator is "/" if the value already contains
  // one and "\" otherwise, so the two fixed subfolders are joined in the same style.
  if (!trimBlanks(appData).empty()) {
    const char sep = appData.find('/') != std::string::npos ? '/' : '\\';
    return appData + sep + "Taldoren" + sep + "QORN_8" + sep;
  }
#ifdef _WIN32
  return {};
#else
  std::string base = GetEnvVarValue("XDG_CONFIG_HOME");
  // If XDG_CONFIG_HOME is missing or relative, the base becomes $HOME/.config; if there is no home
  // either, there is no per-user folder.
  if (base.empty() || base.front() != '/') {  // the XDG rule: relative values are ignored
    const std::string home = homeFolder();
    if (home.empty()) return {};
    base = home + "/.config";
  }
  return base + "/Taldoren/QORN_8/";
#endif
}

bool fileExists(const fs::path& file) {
  // This overload takes an error code, so an error while checking reads as "absent" instead of
  // throwing.
  std::error_code ec;
  return fs::exists(file, ec);
}

}  // namespace

std::string GetEnvVarValue(const std::string& VarName) {
#ifdef _WIN32
  // The wide environment, so that a user folder "C:\Users\João" arrives whole.
  const wchar_t* value = _wgetenv(utf8Path(VarName).c_str());
  return value ? pathText(fs::path(value)) : "";
#else
  // Outside Windows, the value's bytes are returned exactly as the environment holds them.
  const char* value = std::getenv(VarName.c_str());
  return value ? value : "";
#endif
}

fs::path findFileNoCase(const fs::path& folder, std::string_view name) {
  fs::path exact = folder / fs::path(std::string(name));
  if (fileExists(exact)) return exact;
  std::vector<fs::path> matches;
  std::error_code ec;
  // Iteration stops quietly at the first error, and a folder that cannot be read yields no
  // case-insensitive match.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (iequals(it->path().filename().string(), name)) matches.push_back(it->path());
  // With no match, the exact spelling is returned, so a file created from this answer takes the
  // given name.
  if (matches.empty()) return exact;
  // Picking the smallest path makes every call agree on the same file when several names differ
  // only in case.
  return *std::min_element(matches.begin(), matches.end());  // directory order is arbitrary
}

std::string localLibraryName(std::string_view configured) {
#ifndef _WIN32
  constexpr std::string_view dll = ".dll";
  if (configured.size() >= dll.size() && iequals(configured.substr(configured.size() - dll.size()), dll))
    return "libfbclient.so.2";
#endif
  return std::string(configured);
}

Configuration::Configuration(fs::path programFolder, char separator)
    : programFolder_(std::move(programFolder)), iniName_(kDefaultIniName), separator_(separator) {}

Configuration Configuration::fromFile(const fs::path& file) {
  // The path is made absolute first, so a bare "QORN.INI" still has a real parent folder to act as
  // the program folder.
  const fs::path named = fs::absolute(file).lexically_normal();
  if (!fileExists(named) || fs::is_directory(named))
    throw std::runtime_error("Arquivo de configuração não encontrado: " + named.string());
  // The whole file is loaded only to look for [QORN]. A file that exists but cannot be read throws
  // std::system_error from IniFile::load instead of this message.
  if (!IniFile::load(named).hasSection(kSection))
    throw std::runtime_error("O arquivo " + named.string() +
                             " não é uma configuração do QORN: falta a seção [QORN]. Informe o QORN.INI da instalação.");
  Configuration c(named.parent_path());
  // Keeps the given name, so every later lookup of this configuration uses it through
  // findFileNoCase.
  c.iniName_ = named.filename().string();
  return c;
}

std::string Configuration::anchored(std::string path) const {
  if (absolutePath(path)) return path;
  // Adding an empty element forces a trailing separator: with program folder "/opt/q", "dados/"
  // becomes "/opt/q/dados/".
  return (programFolder_ / "").string() + path;
}

std::string Configuration::camIniUsuario(const std::string& arqIni, bool substituir) const {
  const std::string program = (programFolder_ / "").string();
  const std::string user = perUserFolder();
  // Without a per-user folder, terminal mode cannot apply.
  if (user.empty()) return program;

  const IniFile programIni = IniFile::load(findFileNoCase(programFolder_, iniName_));
  // The terminal flag always comes from the program folder's own configuration file, whatever
  // arqIni is. The trimmed value must be exactly "S".
  if (trimBlanks(programIni.read(kSection, "TERMINAL_SERVICES", "N")) != "S") return program;

  const fs::path userFolder = utf8Path(user);
  // The file is copied when a refresh is asked for or when the per-user folder has no copy yet.
  if (substituir || !fileExists(findFileNoCase(userFolder, arqIni))) {
    std::error_code ec;
    fs::create_directories(userFolder, ec);
    if (ec) return program;
    // Never overwrites an existing copy; a failed copy keeps the program folder.
    fs::copy_file(findFileNoCase(programFolder_, arqIni), userFolder / arqIni, fs::copy_options::none, ec);
    if (ec) return program;
  }
  // The result is checked again, because a copy that made no error can still have left nothing
  // behind.
  return fileExists(findFileNoCase(userFolder, arqIni)) ? user : program;
}

std::string Configuration::qorn(std::string_view key, std::string_view def) const {
  // Each [QORN] read may create the per-user folder and copy the file into it as a side effect.
  const fs::path folder = utf8Path(camIniUsuario(std::string(iniName_), false));
  return IniFile::load(findFileNoCase(folder, iniName_)).read(kSection, key, def);
}

std::string Configuration::CaminhoDB(std::string_view Tipo) const {
  const std::string code = asciiUpper(Tipo);
  // An unknown code returns before the file is read.
  if (code != "D" && code != "B" && code != "TD" && code != "TB") return {};

  const fs::path folder = utf8Path(camIniUsuario(std::string(iniName_), false));
  const IniFile ini = IniFile::load(findFileNoCase(folder, iniName_));
  const auto key = [&](std::string_view name, std::string_view def = "") { return ini.read(kSection, name, def); };
  const std::string ano = key("Ano");
  const std::string ser = key("Servidor");
  std::string serT = key("ServidorTABDEF");
  const std::string so = key("SO_Servidor", "WINDOWS");
  const std::string cam = key("Caminho_Base_Dados");
  const std::string dir = key("Diretorio_Servidor");
  std::string camT = key("Caminho_Base_Dados_TABDEF");
  std::string dirT = key("Diretorio_Servidor_TABDEF");

  // The TABDEF keys fall back to the main ones. Only the folder is compared after trimming; the
  // other two fall back only when truly empty.
  if (trimBlanks(dirT).empty()) dirT = dir;
  if (camT.empty()) camT = cut(cam);
  if (serT.empty()) serT = ser;

  const char sep = separator_;
  // Makes sure the separator is there before adding the subfolder, so "C:\QORN_8" becomes
  // "C:\QORN_8\TABDEF\".
  const auto definitions = [sep](std::string t) {
    if (!endsWith(t, sep)) t += sep;
    return t + "TABDEF" + sep;
  };

  // This machine's folders; a relative one is taken from the configuration
  // file's folder, never from the current directory.
  if (ser.empty()) {
    // In local mode "D" and "B" give the same folder: with Caminho_Base_Dados "C:\QORN_8\" and Ano
    // "N", this is "C:\QORN_8\ARQN\".
    if (code == "D" || code == "B") return anchored(cam + "ARQ" + ano + sep);
    return anchored(definitions(cut(cam)));
  }
  // Only the exact upper-case value "LINUX" selects "/"; any other value, including a missing key,
  // gives "\".
  const char barra = so == "LINUX" ? '/' : '\\';
  // "D" is this machine's view of the data folder and uses this machine's separator. "B" is the
  // server's view, written as "server:path" with the server's separator and never anchored.
  if (code == "D") return anchored(dir + "ARQ" + ano + sep);
  if (code == "B") return ser + ":" + cam + "ARQ" + ano + barra;
  if (code == "TD") return anchored(definitions(cut(dirT)));
  // A "/" already at the end of a Linux server's path is not doubled.
  const std::string joint = endsWith(camT, '\\') || endsWith(camT, barra) ? "" : std::string(1, barra);
  return serT + ":" + camT + joint + "TABDEF" + barra;
}

std::string Configuration::ano() const { return qorn("Ano"); }

std::string Configuration::servidor() const { return qorn("Servidor"); }

// Values come back trimmed, so a blank Servidor means local mode.
bool Configuration::localMode() const { return servidor().empty(); }

std::string Configuration::clientLibraryName() const {
  const std::string dll = qorn("DLL");
  return dll.empty() ? "fbclient.dll" : dll;
}

std::string Configuration::dataFolderRoot() const {
  std::string dir = qorn("Diretorio_Servidor");
  if (dir.empty()) {
#ifdef _WIN32
    dir = "C:\\QORN_8\\";
#else
    dir = homeFolder() + "/QORN_8/";
#endif
  }
  // The folder name is appended directly to the key's value, so the value is expected to end with
  // a separator.
  return anchored(dir + "Quirana2013" + separator_);
}

std::string Configuration::setting(std::string_view key, std::string_view def) const {
  // Never reads the per-user copy.
  return IniFile::load(findFileNoCase(programFolder_, iniName_)).read(kOwnSection, key, def);
}

void Configuration::setSetting(std::string_view key, std::string_view value) const {
  const fs::path file = findFileNoCase(programFolder_, iniName_);
  IniFile ini = IniFile::load(file);
  ini.write(kOwnSection, key, value);
  // A missing file is created: findFileNoCase returns the exact spelling and IniFile::load reads a
  // missing file as empty.
  ini.save(file);
}

DbCredentials Configuration::credentials() const {
  const IniFile ini = IniFile::load(findFileNoCase(programFolder_, iniName_));
  const auto pick = [&](const char* variable, std::string_view key, std::string_view def) {
    std::string value = GetEnvVarValue(variable);
    // An environment variable that is set but empty does not count, so the INI value or the
    // default is used.
    return value.empty() ? ini.read(kOwnSection, key, def) : value;
  };
  return {pick("QUIRANA_DB_USER", "DB_USER", "FSCQORN8"), pick("QUIRANA_DB_PASSWORD", "DB_PASSWORD", "mavu"),
          pick("QUIRANA_DB_ROLE", "DB_ROLE", "RoleName")};
}

bool Configuration::debugMarker() const {
  // The marker's name is matched without regard to case in the program folder.
  if (fileExists(findFileNoCase(programFolder_, "tce_debug.config"))) return true;
#ifdef _WIN32
  return fileExists("C:\\TALDOREN\\QORN_8\\tce_debug.config");
#else
  return false;
#endif
}

}  // namespace quirana
