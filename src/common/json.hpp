// JSON text for other programs: the command line's results and the package
// summary. Written as it goes, two-space indented, UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quirana {

class JsonWriter {
 public:
  JsonWriter& beginObject();
  JsonWriter& endObject();
  JsonWriter& beginArray();
  JsonWriter& endArray();
  // The name of the next member of the current object.
  JsonWriter& key(std::string_view name);
  JsonWriter& value(std::string_view text);
  JsonWriter& value(const char* text) { return value(std::string_view(text)); }
  JsonWriter& value(const std::string& text) { return value(std::string_view(text)); }
  JsonWriter& value(int64_t number);
  JsonWriter& value(uint64_t number);
  JsonWriter& value(int number) { return value(static_cast<int64_t>(number)); }
  JsonWriter& value(bool flag);
  JsonWriter& null();
  // Shorthands for one member.
  template <typename T>
  JsonWriter& member(std::string_view name, const T& v) {
    return key(name).value(v);
  }

  // The document, ending with a line break once every container is closed.
  std::string text() const;

 private:
  void beforeValue();
  void open(char bracket);
  void close(char bracket);

  std::string out_;
  // One entry per open container: whether it holds an element yet.
  std::vector<bool> filled_;
  bool afterKey_ = false;
};

// A JSON string literal with its quotes. Control characters and quotes are
// escaped; text that is not valid UTF-8 carries U+FFFD in its place, so the
// document always is.
std::string jsonString(std::string_view text);

}  // namespace quirana
