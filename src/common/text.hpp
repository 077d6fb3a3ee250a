// Text conversions shared by the engine: Windows-1252 at the database and file
// boundaries, UTF-8 everywhere in memory.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quirana {

// Decodes Windows-1252 bytes to UTF-8. The five undefined bytes map to the C1
// control of the same value, as Windows does.
std::string cp1252ToUtf8(std::string_view bytes);

// Encodes UTF-8 to Windows-1252; characters it cannot hold (and invalid UTF-8)
// become '?'.
std::string utf8ToCp1252(std::string_view text);
// As utf8ToCp1252, appending to `out` (no allocation per piece).
void appendCp1252(std::string& out, std::string_view text);

// Decodes one code point at `pos` and advances it; invalid sequences yield
// U+FFFD and consume one byte.
char32_t nextCodePoint(std::string_view text, size_t& pos);
void appendUtf8(std::string& out, char32_t cp);
std::u32string toU32(std::string_view text);
std::string fromU32(std::u32string_view text);

// Upper-cases a to z only; every other byte (accents included) is kept.
std::string asciiUpper(std::string_view text);

// Upper-cases letters of the Latin-1 range as a Windows edit box does (é -> É).
std::string latinUpper(std::string_view text);

bool iequals(std::string_view a, std::string_view b);

// Blanks are every character with a code of 32 or less.
std::string_view trimBlanks(std::string_view text);
std::string_view trimLeftBlanks(std::string_view text);
std::string_view trimRightBlanks(std::string_view text);

// Only the digits 0 to 9, and at least one.
bool allDigits(std::string_view text);
// Nothing but blanks.
bool isBlank(std::string_view text);
// The text, blanks around it removed, read as a whole integer; nullopt for
// anything else, so that a rule wanting a code reports it instead of failing.
std::optional<int64_t> parseInteger(std::string_view text);

// A path named by UTF-8 text, and a path's UTF-8 text. Paths are built and
// read only through these: on Windows a narrow string would be taken in the
// machine's ANSI code page, and a folder "Açúcar" would not be found.
std::filesystem::path utf8Path(std::string_view text);
std::string pathText(const std::filesystem::path& path);

// Length of the text in characters (code points), not bytes.
size_t charLength(std::string_view text);
// The first `count` characters of the text.
std::string_view leftChars(std::string_view text, size_t count);
// Characters `from` (1-based) to `from + count - 1` of the text, as many as
// there are; empty when it starts past the end.
std::string midChars(std::string_view text, size_t from, size_t count);

}  // namespace quirana
