#pragma once

#include <iostream>

#include "common/user_interface.hpp"

namespace quirana::cli {

// Messages on the terminal: the caption, then the text with its CR breaks
// as line breaks. Questions are answered "no": a scheduled run never waits.
class TerminalInterface : public UserInterface {
 public:
  void show(const Message& message) override { print(message); }
  bool ask(const Message& question) override {
    print(question);
    return false;
  }

  static std::string lines(std::string text) {
    for (char& c : text)
      if (c == '\r') c = '\n';
    return text;
  }

 private:
  static void print(const Message& m) {
    std::cout.flush();  // keep the lines in order when both streams go to one place
    std::ostream& out = m.icon == Icon::Information ? std::cout : std::cerr;
    out << m.caption << ": " << lines(m.text) << std::endl;
  }
};

}  // namespace quirana::cli
