// The installation's configuration: the accounting product's "QORN.INI"
// ([QORN], read only), this system's own keys ([Quirana2013]) and the
// database and folder paths built from them.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace quirana {

#ifdef _WIN32
inline constexpr char kNativeSeparator = '\\';
#else
inline constexpr char kNativeSeparator = '/';
#endif

// Value of an environment variable; empty when it is not set.
std::string GetEnvVarValue(const std::string& VarName);

// The file `name` in `folder`, found without regard to case (an exact match
// first). When none exists the answer is folder / name, so that a new file
// takes the given spelling.
std::filesystem::path findFileNoCase(const std::filesystem::path& folder, std::string_view name);

// The client library to load for the name kept in "DLL": on Windows the name
// itself; elsewhere any "*.dll" (e.g. "fbclient.dll", "GDS32.DLL") becomes
// "libfbclient.so.2" and other names are used as given.
std::string localLibraryName(std::string_view configured);

// Never printed, logged or shown.
struct DbCredentials {
  std::string user;
  std::string password;
  std::string role;
};

class Configuration {
 public:
  // `programFolder` holds "QORN.INI" (the folder of the executable).
  // `separator` is the one of this machine's own paths.
  explicit Configuration(std::filesystem::path programFolder, char separator = kNativeSeparator);
  // The configuration file named (--ini): it is the one read, and its folder
  // plays the program folder. A missing file, or one without a [QORN]
  // section, is refused with a message that names it.
  static Configuration fromFile(const std::filesystem::path& file);

  const std::filesystem::path& programFolder() const { return programFolder_; }
  char separator() const { return separator_; }

  // Folder, with its trailing separator, from which the file `arqIni` is read:
  // the per-user copy in terminal mode, else the program folder.
  std::string camIniUsuario(const std::string& arqIni, bool substituir) const;

  // A [QORN] key of the file chosen by camIniUsuario("QORN.INI", false).
  std::string qorn(std::string_view key, std::string_view def = "") const;

  // "D", "B", "TD" or "TB" in any case; empty for any other code. A relative
  // folder of this machine is taken from the program folder.
  std::string CaminhoDB(std::string_view Tipo) const;

  std::string ano() const;
  std::string servidor() const;
  bool localMode() const;
  // "DLL", or "fbclient.dll" when it is empty; see localLibraryName.
  std::string clientLibraryName() const;

  // `VarLocalServidor`: "Diretorio_Servidor" + "Quirana2013" + separator.
  // When the key is empty: "C:\QORN_8\" on Windows, $HOME + "/QORN_8/"
  // elsewhere.
  std::string dataFolderRoot() const;

  // [Quirana2013] of the program folder's "QORN.INI".
  std::string setting(std::string_view key, std::string_view def = "") const;
  void setSetting(std::string_view key, std::string_view value) const;

  // [Quirana2013] "DB_USER", "DB_PASSWORD", "DB_ROLE"; a non-empty
  // QUIRANA_DB_USER, QUIRANA_DB_PASSWORD or QUIRANA_DB_ROLE wins.
  DbCredentials credentials() const;

  // "tce_debug.config" exists in the program folder (or, on Windows, in
  // C:\TALDOREN\QORN_8\).
  bool debugMarker() const;

 private:
  std::string anchored(std::string path) const;

  std::filesystem::path programFolder_;
  std::string iniName_;  // "QORN.INI", or the name of the file named
  char separator_;
};

}  // namespace quirana
