/*
 * JsonReader::parse reads the text once by recursive descent. value() looks at the next non-blank
 * character and hands off to object(), array(), string() or the number and literal branch, and
 * each one moves the shared position pos_ forward through s_. The result is a Json tree whose
 * arrays and objects sit behind shared_ptr, so copying a Json shares its children rather than
 * duplicating them. Syntax errors go through fail(), which throws std::runtime_error with the
 * offset reached. Tests then walk the tree through Json's accessors, which throw when asked for
 * the wrong kind or a missing member.
 */
#pragma once

// A strict little JSON reader for tests: enough to check the shape and the
// values of the documents the programs write, independent of their writer.
#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace quirana::testing {

struct Json {
  using Array = std::vector<Json>;
  using Object = std::map<std::string, Json>;
  // Numbers are int64_t only, because value() rejects fractions and exponents, so there is no
  // floating alternative.
  std::variant<std::nullptr_t, bool, int64_t, std::string, std::shared_ptr<Array>, std::shared_ptr<Object>> v;

  bool isNull() const { return std::holds_alternative<std::nullptr_t>(v); }
  bool isString() const { return std::holds_alternative<std::string>(v); }
  bool isNumber() const { return std::holds_alternative<int64_t>(v); }
  bool isArray() const { return std::holds_alternative<std::shared_ptr<Array>>(v); }
  bool isObject() const { return std::holds_alternative<std::shared_ptr<Object>>(v); }
  // Each getter uses std::get, so asking for the wrong kind throws std::bad_variant_access instead
  // of converting.
  const std::string& str() const { return std::get<std::string>(v); }
  int64_t num() const { return std::get<int64_t>(v); }
  bool boolean() const { return std::get<bool>(v); }
  const Array& arr() const { return *std::get<std::shared_ptr<Array>>(v); }
  const Object& obj() const { return *std::get<std::shared_ptr<Object>>(v); }
  // Unlike operator[], this answers false for a non-object rather than throwing.
  bool has(const std::string& key) const { return isObject() && obj().count(key); }
  const Json& operator[](const std::string& key) const {
    const auto it = obj().find(key);
    if (it == obj().end()) throw std::out_of_range("no member " + key);
    return it->second;
  }
  // Uses at(), so a position past the end throws std::out_of_range.
  const Json& operator[](size_t i) const { return arr().at(i); }
};

class JsonReader {
 public:
  // Throws std::runtime_error on anything that is not one valid document.
  static Json parse(const std::string& text) {
    JsonReader r(text);
    Json value = r.value();
    // Trailing blanks are allowed, but anything else after the first value fails: for "1 2",
    // value() stops at offset 1, blanks() moves to 2, and 2 is not the size 3.
    r.blanks();
    if (r.pos_ != text.size()) r.fail("text after the document");
    return value;
  }

 private:
  explicit JsonReader(const std::string& text) : s_(text) {}

  [[noreturn]] void fail(const std::string& what) const {
    throw std::runtime_error("JSON: " + what + " at " + std::to_string(pos_));
  }
  void blanks() {
    while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\n' || s_[pos_] == '\r' || s_[pos_] == '\t')) ++pos_;
  }
  char peek() {
    blanks();
    if (pos_ >= s_.size()) fail("unexpected end");
    return s_[pos_];
  }
  void expect(char c) {
    if (peek() != c) fail(std::string("expected ") + c);
    ++pos_;
  }
  // Matches the literal at pos_ without skipping blanks, which is fine because callers have
  // already called peek(), and peek() skips them.
  bool word(const char* w) {
    const std::string ws(w);
    if (s_.compare(pos_, ws.size(), ws) != 0) return false;
    pos_ += ws.size();
    return true;
  }

  Json value() {
    const char c = peek();
    if (c == '{') return object();
    if (c == '[') return array();
    if (c == '"') return Json{string()};
    if (word("null")) return Json{nullptr};
    if (word("true")) return Json{true};
    if (word("false")) return Json{false};
    if (c == '-' || (c >= '0' && c <= '9')) {
      size_t used = 0;
      // stoll reads the longest integer prefix: for "12.5" it takes 12 with used = 2, and then the
      // '.' check below rejects the number.
      const int64_t n = std::stoll(s_.substr(pos_), &used);
      pos_ += used;
      if (pos_ < s_.size() && (s_[pos_] == '.' || s_[pos_] == 'e' || s_[pos_] == 'E')) fail("only integers expected");
      return Json{n};
    }
    fail("unexpected character");
  }

  Json object() {
    expect('{');
    auto members = std::make_shared<Json::Object>();
    // The empty case is handled before the loop because the loop demands a member, so "{}" passes
    // while "{,}" fails.
    if (peek() == '}') {
      ++pos_;
      return Json{members};
    }
    for (;;) {
      if (peek() != '"') fail("expected a member name");
      std::string key = string();
      // A repeated name is an error rather than last-one-wins.
      if (members->count(key)) fail("member twice: " + key);
      expect(':');
      (*members)[key] = value();
      if (peek() == ',') {
        ++pos_;
        continue;
      }
      expect('}');
      return Json{members};
    }
  }

  Json array() {
    expect('[');
    auto items = std::make_shared<Json::Array>();
    if (peek() == ']') {
      ++pos_;
      return Json{items};
    }
    for (;;) {
      items->push_back(value());
      // After a comma another value is required, so a trailing comma as in "[1,]" fails in value()
      // with "unexpected character".
      if (peek() == ',') {
        ++pos_;
        continue;
      }
      expect(']');
      return Json{items};
    }
  }

  static void utf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }

  std::string string() {
    expect('"');
    std::string out;
    while (pos_ < s_.size()) {
      const char c = s_[pos_++];
      if (c == '"') return out;
      // Control characters below 0x20 must arrive escaped.
      if (static_cast<unsigned char>(c) < 0x20) fail("raw control character in a string");
      if (c != '\\') {
        out += c;
        continue;
      }
      // A backslash as the last character leaves the loop and ends in the unterminated-string
      // failure.
      if (pos_ >= s_.size()) break;
      const char e = s_[pos_++];
      switch (e) {
        case '"':
        case '\\':
        case '/':
          out += e;
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'u':
          if (pos_ + 4 > s_.size()) fail("short \\u escape");
          utf8(out, static_cast<uint32_t>(std::stoul(s_.substr(pos_, 4), nullptr, 16)));
          pos_ += 4;
          break;
        default:
          fail("unknown escape");
      }
    }
    fail("unterminated string");
  }

  // This is only a reference, so the reader must not outlive the text; parse() keeps both within
  // one call.
  const std::string& s_;
  size_t pos_ = 0;
};

}  // namespace quirana::testing
