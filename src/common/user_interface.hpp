// How the engine reaches the person in front of it. The desktop program
// answers with dialogs, the command line with terminal output, tests with a
// recorder.
#pragma once

#include <string>
#include <vector>

namespace quirana {

enum class Icon { Information, Warning, Error, Question };

struct Message {
  std::string caption;
  std::string text;  // line breaks are single CR, as stored in logs
  Icon icon = Icon::Information;
  bool operator==(const Message&) const = default;
};

class UserInterface {
 public:
  virtual ~UserInterface() = default;
  virtual void show(const Message& message) = 0;
  // Yes/no question; answers true for yes.
  virtual bool ask(const Message& question) = 0;
};

// Keeps every message, for tests and for callers that report later.
class RecordingUserInterface : public UserInterface {
 public:
  void show(const Message& message) override { shown.push_back(message); }
  bool ask(const Message& question) override {
    asked.push_back(question);
    return answer;
  }
  std::vector<Message> shown;
  std::vector<Message> asked;
  bool answer = true;
};

}  // namespace quirana
