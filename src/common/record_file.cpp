#include "common/record_file.hpp"

#include <fcntl.h>
#ifdef _WIN32
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "common/text.hpp"

namespace quirana {
namespace {

// Descriptors in binary mode (CR LF written as is), not inherited by
// programs the process starts, named by the system's own path encoding.
#ifdef _WIN32
int openForWriting(const std::filesystem::path& path) {
  return ::_wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
}
int openForReading(const std::filesystem::path& path) {
  return ::_wopen(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}
long readSome(int fd, char* data, size_t size) { return ::_read(fd, data, static_cast<unsigned>(size)); }
int closeDescriptor(int fd) { return ::_close(fd); }
#else
int openForWriting(const std::filesystem::path& path) {
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
}
int openForReading(const std::filesystem::path& path) { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC); }
long readSome(int fd, char* data, size_t size) { return ::read(fd, data, size); }
int closeDescriptor(int fd) { return ::close(fd); }
#endif

}  // namespace

FileError::FileError(std::string_view action, const std::filesystem::path& path, int errorCode)
    : std::runtime_error(fmt::format("Não foi possível {} {}: {}", action, pathText(path),
                                     std::generic_category().message(errorCode))),
      path_(path),
      errorCode_(errorCode) {}

#ifdef _WIN32
long FileCalls::write(int fd, const char* data, size_t size) {
  return ::_write(fd, data, static_cast<unsigned>(std::min<size_t>(size, 1u << 30)));
}
int FileCalls::fsync(int fd) { return ::_commit(fd); }
// Replaces a file of the new name in one step, and returns once the new name
// is on the disk.
int FileCalls::rename(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return 0;
  const DWORD error = ::GetLastError();
  errno = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? ENOENT : EACCES;
  return -1;
}
#else
long FileCalls::write(int fd, const char* data, size_t size) { return ::write(fd, data, size); }
int FileCalls::fsync(int fd) { return ::fsync(fd); }
int FileCalls::rename(const std::filesystem::path& from, const std::filesystem::path& to) {
  return ::rename(from.c_str(), to.c_str());
}
#endif
int FileCalls::close(int fd) { return closeDescriptor(fd); }

FileCalls& systemFileCalls() {
  static FileCalls calls;
  return calls;
}

namespace {

// Lines go to the system in blocks of this size.
constexpr size_t kBufferSize = 1 << 16;

std::filesystem::path partialName(const std::filesystem::path& path) {
  std::filesystem::path partial = path;
  partial += ".parcial";
  return partial;
}

// The rename is durable only once the folder itself is synced; a folder
// that cannot be opened for that is left to the system. (On Windows the
// rename itself writes through.)
void syncFolder(const std::filesystem::path& file, FileCalls& calls) {
#ifndef _WIN32
  const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  const int result = calls.fsync(fd);
  const int error = errno;
  ::close(fd);
  if (result != 0 && error != EINVAL) throw FileError("gravar no disco a pasta do arquivo", file, error);
#endif
}

}  // namespace

RecordFile::RecordFile(std::filesystem::path path, FileCalls& calls)
    : path_(std::move(path)), partial_(partialName(path_)), calls_(calls) {
  for (const auto& old : {path_, partial_}) {
    std::error_code removeError;
    std::filesystem::remove(old, removeError);
    if (removeError) throw FileError("excluir o arquivo", old, removeError.value());
  }
  fd_ = openForWriting(partial_);
  if (fd_ < 0) throw FileError("criar o arquivo", path_, errno);
  buffer_.reserve(kBufferSize + 4096);
}

RecordFile::~RecordFile() { closeQuietly(); }

void RecordFile::writeField(std::string_view utf8) {
  appendCp1252(buffer_, utf8);
  buffer_ += '|';
}

void RecordFile::endLine() {
  buffer_ += "\r\n";
  ++lines_;
  if (buffer_.size() >= kBufferSize) flushBuffer();
}

void RecordFile::writeLine(const std::vector<std::string>& fields) {
  for (const auto& field : fields) writeField(field);
  endLine();
}

void RecordFile::writeRaw(std::string_view utf8) {
  const size_t from = buffer_.size();
  appendCp1252(buffer_, utf8);
  lines_ += static_cast<size_t>(std::count(buffer_.begin() + static_cast<std::ptrdiff_t>(from), buffer_.end(), '\n'));
  if (buffer_.size() >= kBufferSize) flushBuffer();
}

void RecordFile::flushBuffer() {
  if (fd_ < 0) throw FileError("gravar no arquivo", path_, EBADF);
  writeOut(buffer_.data(), buffer_.size());
  buffer_.clear();
}

void RecordFile::writeOut(const char* data, size_t left) {
  while (left > 0) {
    const long written = calls_.write(fd_, data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      throw FileError("gravar no arquivo", path_, errno);
    }
    data += written;
    left -= static_cast<size_t>(written);
  }
}

void RecordFile::complete() {
  if (completed_) return;
  flushBuffer();
  if (calls_.fsync(fd_) != 0) throw FileError("gravar no disco o arquivo", path_, errno);
  const int fd = fd_;
  fd_ = -1;
  if (calls_.close(fd) != 0) throw FileError("fechar o arquivo", path_, errno);
  if (calls_.rename(partial_, path_) != 0) throw FileError("dar o nome final ao arquivo", path_, errno);
  completed_ = true;
  syncFolder(path_, calls_);
}

void RecordFile::closeQuietly() noexcept {
  if (fd_ >= 0) {
    try {
      flushBuffer();
    } catch (...) {
    }
    calls_.close(fd_);
    fd_ = -1;
  }
  buffer_.clear();
}

std::filesystem::path RecordFile::abandon() noexcept {
  closeQuietly();
  if (completed_ && calls_.rename(path_, partial_) == 0) completed_ = false;
  return currentPath();
}

size_t countLines(const std::filesystem::path& path) {
  const int fd = openForReading(path);
  if (fd < 0) throw FileError("ler o arquivo", path, errno);
  size_t lines = 0;
  bool afterCr = false;
  bool openLine = false;
  char chunk[65536];
  for (;;) {
    const long got = readSome(fd, chunk, sizeof chunk);
    if (got < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      closeDescriptor(fd);
      throw FileError("ler o arquivo", path, error);
    }
    if (got == 0) break;
    for (long i = 0; i < got; ++i) {
      const char c = chunk[i];
      if (c == '\n' && afterCr) {
        afterCr = false;
        continue;
      }
      afterCr = c == '\r';
      if (c == '\r' || c == '\n') {
        ++lines;
        openLine = false;
      } else {
        openLine = true;
      }
    }
  }
  closeDescriptor(fd);
  return lines + (openLine ? 1 : 0);
}

std::FILE* createNewFile(const std::filesystem::path& path) {
#ifdef _WIN32
  const int fd = ::_wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
  if (fd < 0) return nullptr;
  std::FILE* file = ::_fdopen(fd, "wb");
  if (!file) ::_close(fd);
  return file;
#else
  return std::fopen(path.c_str(), "wbx");
#endif
}

bool flushToDisk(std::FILE* file) {
  if (std::fflush(file) != 0) return false;
#ifdef _WIN32
  return ::_commit(::_fileno(file)) == 0;
#else
  return ::fsync(::fileno(file)) == 0;
#endif
}

std::string sizeInKb(const std::filesystem::path& path) {
  std::error_code error;
  const auto bytes = std::filesystem::file_size(path, error);
  if (error) return "1 Kb";
  // Ties to even, as the old platform's Round did.
  uintmax_t kb = bytes / 1024;
  const uintmax_t rest = bytes % 1024;
  if (rest > 512 || (rest == 512 && kb % 2 == 1)) ++kb;
  // A file with a few lines is not "0 Kb": only an empty one is.
  if (kb == 0 && bytes > 0) return "< 1 Kb";
  return fmt::format("{} Kb", kb);
}

}  // namespace quirana
