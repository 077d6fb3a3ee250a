#include "cli/console.hpp"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#include <shellapi.h>
#else
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#endif

#include <cstdio>

#include "common/text.hpp"

namespace quirana::cli {

#ifdef _WIN32

namespace {

DWORD savedInputMode = 0;

HANDLE handleOf(Stream stream) {
  return ::GetStdHandle(stream == Stream::Input    ? STD_INPUT_HANDLE
                        : stream == Stream::Output ? STD_OUTPUT_HANDLE
                                                   : STD_ERROR_HANDLE);
}

}  // namespace

void prepareConsole() {
  ::SetConsoleOutputCP(CP_UTF8);
  ::SetConsoleCP(CP_UTF8);
  for (Stream s : {Stream::Output, Stream::Error}) {
    DWORD mode = 0;
    if (::GetConsoleMode(handleOf(s), &mode)) ::SetConsoleMode(handleOf(s), mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
  }
}

std::vector<std::string> utf8Arguments(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (!wide) return std::vector<std::string>(argv, argv + argc);
  std::vector<std::string> arguments;
  for (int i = 0; i < count; ++i) arguments.push_back(pathText(std::filesystem::path(wide[i])));
  ::LocalFree(wide);
  return arguments;
}

std::filesystem::path executableFolder() {
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (length == 0) return std::filesystem::current_path();
    if (length < name.size()) {
      name.resize(length);
      return std::filesystem::path(name).parent_path();
    }
    name.resize(name.size() * 2);
  }
}

bool isTerminal(Stream stream) {
  return ::_isatty(stream == Stream::Input ? 0 : stream == Stream::Output ? 1 : 2) != 0;
}

size_t terminalWidth() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!::GetConsoleScreenBufferInfo(handleOf(Stream::Error), &info)) return 80;
  const int columns = info.srWindow.Right - info.srWindow.Left + 1;
  return columns > 0 ? static_cast<size_t>(columns) : 80;
}

HiddenInput::HiddenInput() {
  if (!isTerminal(Stream::Input) || !::GetConsoleMode(handleOf(Stream::Input), &savedInputMode)) return;
  active_ = ::SetConsoleMode(handleOf(Stream::Input), savedInputMode & ~static_cast<DWORD>(ENABLE_ECHO_INPUT)) != 0;
}

HiddenInput::~HiddenInput() {
  if (active_) ::SetConsoleMode(handleOf(Stream::Input), savedInputMode);
}

#else

namespace {

termios savedTerminal;

}  // namespace

void prepareConsole() { std::signal(SIGPIPE, SIG_IGN); }

std::vector<std::string> utf8Arguments(int argc, char** argv) { return std::vector<std::string>(argv, argv + argc); }

std::filesystem::path executableFolder() {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::current_path() : self.parent_path();
}

bool isTerminal(Stream stream) {
  return isatty(stream == Stream::Input ? STDIN_FILENO : stream == Stream::Output ? STDOUT_FILENO : STDERR_FILENO);
}

size_t terminalWidth() {
  winsize size{};
  return ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 ? size.ws_col : 80;
}

HiddenInput::HiddenInput() {
  if (!isTerminal(Stream::Input) || tcgetattr(STDIN_FILENO, &savedTerminal) != 0) return;
  termios quiet = savedTerminal;
  quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  active_ = tcsetattr(STDIN_FILENO, TCSANOW, &quiet) == 0;
}

HiddenInput::~HiddenInput() {
  if (active_) tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
}

#endif

}  // namespace quirana::cli
