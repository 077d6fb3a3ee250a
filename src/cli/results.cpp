/*
 * Helpers shared by the commands that run for one entity or for all of them. They rank exit codes,
 * resolve "todas" to the entity list, serialise shown messages into the JSON result, and format
 * elapsed time and a progress bar. chooseEntities answers either one item for a typed number or
 * the whole list, and shows the list's stop message through the given interface.
 */
#include "cli/results.hpp"

#include <fmt/format.h>

#include <iostream>

#include "cli/terminal_interface.hpp"
#include "common/text.hpp"

namespace quirana::cli {
namespace {

// Ranks codes for worstExit. 0 is lowest, then 1, then every other code (kCannotRun included) as
// 2, and kInterrupted is highest.
int severity(int code) {
  switch (code) {
    case 0:
      return 0;
    case 1:
      return 1;
    case kInterrupted:
      return 3;
    default:
      return 2;
  }
}

// Icon::Question, and any value not listed, become "pergunta".
const char* iconName(Icon icon) {
  switch (icon) {
    case Icon::Information:
      return "informacao";
    case Icon::Warning:
      return "atencao";
    case Icon::Error:
      return "erro";
    case Icon::Question:
      break;
  }
  return "pergunta";
}

}  // namespace

// Ties keep a: worstExit(2, 5) answers 2, because both rank as could not run.
int worstExit(int a, int b) { return severity(b) > severity(a) ? b : a; }

bool allEntities(const std::string& entidade) { return asciiUpper(trimBlanks(entidade)) == "TODAS"; }

EntityChoice chooseEntities(TDM& dm, const std::string& entidade, UserInterface& ui) {
  EntityChoice choice;
  if (!allEntities(entidade)) {
    const std::string number(trimBlanks(entidade));
    // Digits only, one to nine of them, are shown with at least three digits, so "7" becomes
    // "007". Anything else is kept as typed. Name and type are looked up with the trimmed text.
    choice.items.push_back(
        {allDigits(number) && !number.empty() && number.size() <= 9 ? fmt::format("{:03}", std::stoi(number)) : number,
         generator::entityName(dm, number), generator::entityType(dm, number)});
    return choice;
  }
  generator::EntityList list = generator::entityList(dm);
  choice.items = std::move(list.items);
  // The list's items are kept even when it stopped. listStopped lets the caller start the exit
  // code at could not run.
  if (list.stop) {
    ui.show(*list.stop);
    choice.listStopped = true;
  }
  return choice;
}

void writeMessages(JsonWriter& json, const std::vector<Message>& messages) {
  json.key("mensagens").beginArray();
  for (const Message& m : messages)
    json.beginObject()
        .member("titulo", m.caption)
        .member("texto", TerminalInterface::lines(m.text))
        .member("tipo", iconName(m.icon))
        .endObject();
  json.endArray();
}

std::string failureDocument(const std::string& command, const std::vector<Message>& messages) {
  JsonWriter json;
  json.beginObject().member("comando", command).member("codigo_saida", kCannotRun);
  writeMessages(json, messages);
  json.endObject();
  return json.text();
}

int refuse(UserInterface& ui, const std::vector<Message>& shown, const std::string& command, bool json,
           const Message& message) {
  ui.show(message);
  // The message is shown before the document is built. TerminalInterface appends it to the same
  // shown vector, so it appears in the document too.
  if (json) std::cout << failureDocument(command, shown);
  return kCannotRun;
}

std::string seconds(std::chrono::steady_clock::duration elapsed) {
  // Truncates to tenths: 1290 ms gives 12 tenths, written "1,2 s".
  const auto tenths = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count() / 100;
  return fmt::format("{},{} s", tenths / 10, tenths % 10);
}

std::string progressBar(size_t done, size_t total, size_t width) {
  // A zero total draws a full bar, and a done beyond total is capped at width. With done 7, total
  // 20 and width 20, the bar has 7 '#' and 13 '-'.
  const size_t filled = total == 0 ? width : std::min(width, done * width / total);
  return "[" + std::string(filled, '#') + std::string(width - filled, '-') + "]";
}

}  // namespace quirana::cli
