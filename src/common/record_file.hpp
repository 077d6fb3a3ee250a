// Package files: one record per line, each field followed by "|", CR LF at
// the end, Windows-1252 without byte-order mark.
#pragma once

#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quirana {

// A file that could not be deleted, created, written, closed or read; the
// message carries the path and the system's error text. `action` completes
// "Não foi possível ...", for example "criar o arquivo".
class FileError : public std::runtime_error {
 public:
  FileError(std::string_view action, const std::filesystem::path& path, int errorCode);
  const std::filesystem::path& path() const { return path_; }
  int errorCode() const { return errorCode_; }

 private:
  std::filesystem::path path_;
  int errorCode_;
};

// One output file from creation to close. Every line goes to the operating
// system as soon as it is written, so a cancelled or failed run leaves each
// line written so far in the file.
class RecordFile {
 public:
  // Deletes an older file of the same name and creates the file empty.
  explicit RecordFile(std::filesystem::path path);
  ~RecordFile();
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  // Writes each field (UTF-8) followed by "|", then CR LF.
  void writeLine(const std::vector<std::string>& fields);
  // Writes the text as it is, for the few layouts whose lines end otherwise.
  void writeRaw(std::string_view utf8);
  // Closes the file, reporting a failure; the destructor closes silently.
  void close();

  bool isOpen() const { return fd_ >= 0; }
  // Line ends written so far.
  size_t linesWritten() const { return lines_; }
  const std::filesystem::path& path() const { return path_; }

 private:
  void writeBuffer();

  std::filesystem::path path_;
  int fd_ = -1;
  size_t lines_ = 0;
  std::string buffer_;
};

// Lines of a file read back: CR LF, CR and LF each end a line, a last line
// without an end counts too, an empty file has none.
size_t countLines(const std::filesystem::path& path);

// The size for the result list: bytes / 1024 rounded to the nearest integer,
// followed by " Kb"; "< 1 Kb" for a file with content that rounds to 0, and
// "1 Kb" when the file cannot be found.
std::string sizeInKb(const std::filesystem::path& path);

}  // namespace quirana
