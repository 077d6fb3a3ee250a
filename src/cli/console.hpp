// What the command line needs from the terminal it runs in, on Linux and on
// Windows alike.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace quirana::cli {

enum class Stream { Input, Output, Error };

// Sets the console up once, first thing in main: UTF-8 text and the
// terminal's control sequences on Windows, a closed pipe reported as a write
// error rather than a signal elsewhere.
void prepareConsole();

// The program's arguments in UTF-8. On Windows the narrow argv holds the
// ANSI code page and loses what it cannot hold, so they are read again from
// the system's UTF-16 command line.
std::vector<std::string> utf8Arguments(int argc, char** argv);

// The folder of the running executable, or the current folder when the
// system cannot tell.
std::filesystem::path executableFolder();

bool isTerminal(Stream stream);
// Columns of the terminal on standard error; 80 when it is not one.
size_t terminalWidth();

// Keeps what is typed on standard input from showing while it lives; one at
// a time.
class HiddenInput {
 public:
  HiddenInput();
  ~HiddenInput();
  HiddenInput(const HiddenInput&) = delete;
  HiddenInput& operator=(const HiddenInput&) = delete;

 private:
  bool active_ = false;
};

}  // namespace quirana::cli
