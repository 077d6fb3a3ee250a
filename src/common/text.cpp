/*
 * Converts between Windows-1252 bytes, UTF-8 strings and UTF-32, and offers small text helpers
 * built on the same decoder. nextCodePoint reads one UTF-8 sequence and appendUtf8 writes one; the
 * case, length and substring functions step through text with them. Encoding to Windows-1252 maps
 * each code point back through cp1252Byte, the inverse of the table used for decoding.
 */
#include "common/text.hpp"

#include <array>
#include <charconv>

namespace quirana {
namespace {

// Code points of bytes 0x80..0x9F in Windows-1252.
constexpr std::array<char32_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Windows-1252 keeps the code point below 0x80 and from 0xA0 to 0xFF, so only other values search
// kHigh; -1 marks a code point it lacks, e.g. U+0080, which no slot holds.
int cp1252Byte(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  for (size_t i = 0; i < kHigh.size(); ++i)
    if (kHigh[i] == cp) return static_cast<int>(0x80 + i);
  return -1;
}

}  // namespace

void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

char32_t nextCodePoint(std::string_view s, size_t& pos) {
  const auto b0 = static_cast<unsigned char>(s[pos]);
  if (b0 < 0x80) {
    ++pos;
    return b0;
  }
  // The lead byte sets how many continuation bytes follow and gives its payload bits; a lone
  // continuation byte, or 0xF8 and above, yields U+FFFD.
  int extra = 0;
  char32_t cp = 0;
  if ((b0 & 0xE0) == 0xC0) {
    extra = 1;
    cp = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2;
    cp = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    extra = 3;
    cp = b0 & 0x07;
  } else {
    ++pos;
    return 0xFFFD;
  }
  // pos + extra indexes the sequence's last byte, so it must be below the size; a sequence cut off
  // at the end yields U+FFFD for its lead byte alone.
  if (pos + extra >= s.size()) {
    ++pos;
    return 0xFFFD;
  }
  for (int i = 1; i <= extra; ++i) {
    const auto b = static_cast<unsigned char>(s[pos + i]);
    // Only the lead byte is consumed, so the byte that broke the sequence is read again on the
    // next call.
    if ((b & 0xC0) != 0x80) {
      ++pos;
      return 0xFFFD;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  pos += extra + 1;
  return cp;
}

std::string cp1252ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x80)
      out += c;
    else if (b < 0xA0)
      appendUtf8(out, kHigh[b - 0x80]);
    else
      appendUtf8(out, b);
  }
  return out;
}

void appendCp1252(std::string& out, std::string_view text) {
  size_t pos = 0;
  while (pos < text.size()) {
    if (static_cast<unsigned char>(text[pos]) < 0x80) {
      out += text[pos++];
      continue;
    }
    const int b = cp1252Byte(nextCodePoint(text, pos));
    // Invalid UTF-8 decodes to U+FFFD, which cp1252Byte does not find, so it too becomes '?'.
    out += b < 0 ? '?' : static_cast<char>(b);
  }
}

std::string utf8ToCp1252(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  appendCp1252(out, text);
  return out;
}

std::u32string toU32(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  size_t pos = 0;
  while (pos < text.size()) out += nextCodePoint(text, pos);
  return out;
}

std::string fromU32(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t cp : text) appendUtf8(out, cp);
  return out;
}

std::string asciiUpper(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string latinUpper(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t pos = 0;
  while (pos < text.size()) {
    char32_t cp = nextCodePoint(text, pos);
    // Latin-1 small letters 0xE0 to 0xFE sit 32 above their capitals, except 0xF7, the division
    // sign; ÿ has its capital at U+0178, and š, ž and œ each sit one above theirs.
    if (cp >= 'a' && cp <= 'z')
      cp -= 32;
    else if (cp >= 0xE0 && cp <= 0xFE && cp != 0xF7)
      cp -= 32;
    else if (cp == 0xFF)
      cp = 0x178;
    else if (cp == 0x161 || cp == 0x17E || cp == 0x153)
      cp -= 1;
    appendUtf8(out, cp);
  }
  return out;
}

bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    // Only ASCII letters fold, so accented letters must match exactly.
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

std::string_view trimLeftBlanks(std::string_view t) {
  size_t i = 0;
  while (i < t.size() && static_cast<unsigned char>(t[i]) <= 32) ++i;
  return t.substr(i);
}

std::string_view trimRightBlanks(std::string_view t) {
  size_t n = t.size();
  while (n > 0 && static_cast<unsigned char>(t[n - 1]) <= 32) --n;
  return t.substr(0, n);
}

std::string_view trimBlanks(std::string_view t) { return trimRightBlanks(trimLeftBlanks(t)); }

bool allDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

bool isBlank(std::string_view text) { return trimBlanks(text).empty(); }

std::optional<int64_t> parseInteger(std::string_view text) {
  const std::string_view t = trimBlanks(text);
  int64_t value = 0;
  // from_chars takes a leading '-' but not '+', and reports a value outside int64_t as an error,
  // so both give nullopt; end must reach the end of the trimmed text, so "12a" is rejected too.
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
  if (t.empty() || ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
  return value;
}

std::filesystem::path utf8Path(std::string_view text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string pathText(const std::filesystem::path& path) {
  const auto text = path.u8string();
  return std::string(text.begin(), text.end());
}

size_t charLength(std::string_view text) {
  size_t n = 0;
  // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so "é", two bytes, counts
  // 1.
  for (char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

std::string_view leftChars(std::string_view text, size_t count) {
  size_t pos = 0;
  while (pos < text.size() && count > 0) {
    nextCodePoint(text, pos);
    --count;
  }
  return text.substr(0, pos);
}

std::string midChars(std::string_view text, size_t from, size_t count) {
  const std::u32string t = toU32(text);
  // from is 1-based: 0, or a start past the last character, gives empty text; substr shortens
  // count to what is left, e.g. from 3, count 10 on "abcd" gives "cd".
  return from == 0 || from > t.size() ? std::string() : fromU32(std::u32string_view(t).substr(from - 1, count));
}

}  // namespace quirana
