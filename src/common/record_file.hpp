// Package files: one record per line, each field followed by "|", CR LF at
// the end, Windows-1252 without byte-order mark.
#pragma once

#include <cstddef>
#include <cstdio>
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

// The system calls a record file makes once it is open, so that a test can
// make any of them fail as a full disk or a failing device would.
class FileCalls {
 public:
  virtual ~FileCalls() = default;
  virtual long write(int fd, const char* data, size_t size);
  virtual int fsync(int fd);
  virtual int close(int fd);
  virtual int rename(const std::filesystem::path& from, const std::filesystem::path& to);
};
FileCalls& systemFileCalls();

// One output file from creation to close. The lines go to NAME.parcial in
// the file's folder, buffered; only complete() gives the file its name, after
// its lines are on the disk. A file abandoned on the way keeps the partial
// name, so nothing that looks complete is left behind.
class RecordFile {
 public:
  // Deletes an older file of the same name (and an older partial one) and
  // creates the partial file empty.
  explicit RecordFile(std::filesystem::path path, FileCalls& calls = systemFileCalls());
  ~RecordFile();
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  // Writes each field (UTF-8) followed by "|", then CR LF.
  void writeLine(const std::vector<std::string>& fields);
  // Writes the text as it is, for the few layouts whose lines end otherwise.
  void writeRaw(std::string_view utf8);
  // Writes what is buffered, syncs it to the disk, closes the file and gives
  // it its final name; a failure leaves the partial file and throws.
  void complete();
  // Writes what it can of the buffer and closes without a word; the file
  // keeps (or gets back) its partial name. Answers the name it keeps.
  std::filesystem::path abandon() noexcept;

  bool isOpen() const { return fd_ >= 0; }
  bool completed() const { return completed_; }
  // Line ends written so far.
  size_t linesWritten() const { return lines_; }
  // The final name.
  const std::filesystem::path& path() const { return path_; }
  // Where the lines are until the file is complete.
  const std::filesystem::path& partialPath() const { return partial_; }
  // Where the file's bytes are now.
  const std::filesystem::path& currentPath() const { return completed_ ? path_ : partial_; }

 private:
  void writeField(std::string_view utf8);
  void endLine();
  void writeOut(const char* data, size_t size);
  void flushBuffer();
  void closeQuietly() noexcept;

  std::filesystem::path path_;
  std::filesystem::path partial_;
  FileCalls& calls_;
  int fd_ = -1;
  bool completed_ = false;
  size_t lines_ = 0;
  std::string buffer_;
};

// Lines of a file read back: CR LF, CR and LF each end a line, a last line
// without an end counts too, an empty file has none.
size_t countLines(const std::filesystem::path& path);

// A new file for writing bytes; null with errno EEXIST when one of the name
// exists (for temporary names that must not take over another's file).
std::FILE* createNewFile(const std::filesystem::path& path);
// Writes what the stream buffers and puts it on the disk.
bool flushToDisk(std::FILE* file);

// The size for the result list: bytes / 1024 rounded to the nearest integer,
// followed by " Kb"; "< 1 Kb" for a file with content that rounds to 0, and
// "1 Kb" when the file cannot be found.
std::string sizeInKb(const std::filesystem::path& path);

}  // namespace quirana
