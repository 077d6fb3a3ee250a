// What the commands that run for one entity or for all of them share: the
// entities chosen, the exit code of several runs, the JSON of messages and
// the terminal's progress line.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "common/json.hpp"
#include "common/user_interface.hpp"
#include "database/data_module.hpp"
#include "generator/entities.hpp"

namespace quirana::cli {

constexpr int kCannotRun = 2;
constexpr int kInterrupted = 130;

// The worse of two exit codes: interrupted, could not run, with
// inconsistencies, success.
int worstExit(int a, int b);

// "todas", in any case.
bool allEntities(const std::string& entidade);

// The entities a command runs for: every entity of the entity list for
// "todas" (the list's own stop message shown), otherwise the one named.
struct EntityChoice {
  std::vector<generator::EntityItem> items;
  bool listStopped = false;  // an entity without court code ended the list
};
EntityChoice chooseEntities(TDM& dm, const std::string& entidade, UserInterface& ui);

// "mensagens": [{"titulo", "texto", "tipo"}], line breaks as "\n".
void writeMessages(JsonWriter& json, const std::vector<Message>& messages);

// A JSON document for a command that could not run: its name, exit code 2
// and the messages.
std::string failureDocument(const std::string& command, const std::vector<Message>& messages);

// A command refused before it ran: the message shown and, for --json, the
// document printed; answers exit code 2.
int refuse(UserInterface& ui, const std::vector<Message>& shown, const std::string& command, bool json,
           const Message& message);

// "1,2 s", as a Brazilian machine writes it.
std::string seconds(std::chrono::steady_clock::duration elapsed);

// "[#######-------------]" for done of total.
std::string progressBar(size_t done, size_t total, size_t width = 20);

}  // namespace quirana::cli
