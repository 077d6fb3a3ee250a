#pragma once

#include <iostream>
#include <vector>

#include "cli/console.hpp"
#include "common/user_interface.hpp"

namespace quirana::cli {

// Messages on the terminal: the caption, then the text with its CR breaks
// as line breaks. Questions are answered "no": a scheduled run never waits.
// Every message is kept for the results that report them (--json).
class TerminalInterface : public UserInterface {
 public:
  // With `allToStandardError` standard output stays free for a document.
  explicit TerminalInterface(bool allToStandardError = false) : allToStandardError_(allToStandardError) {}

  void show(const Message& message) override {
    shown.push_back(message);
    print(message);
  }
  bool ask(const Message& question) override {
    shown.push_back(question);
    print(question);
    return false;
  }

  static std::string lines(std::string text) {
    for (char& c : text)
      if (c == '\r') c = '\n';
    return text;
  }

  std::vector<Message> shown;

 private:
  void print(const Message& m) const {
    std::cout.flush();  // keep the lines in order when both streams go to one place
    const bool toOutput = m.icon == Icon::Information && !allToStandardError_;
    std::ostream& out = toOutput ? std::cout : std::cerr;
    // On a terminal a progress line may stand where the message goes.
    if (isTerminal(toOutput ? Stream::Output : Stream::Error)) out << "\r\033[K";
    out << m.caption << ": " << lines(m.text) << std::endl;
  }

  bool allToStandardError_;
};

}  // namespace quirana::cli
