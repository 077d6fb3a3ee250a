#include "common/record_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "common/text.hpp"

namespace quirana {
namespace {

// No text-mode translation where the platform has one: CR LF is written as is.
#ifdef O_BINARY
constexpr int kBinary = O_BINARY;
#else
constexpr int kBinary = 0;
#endif

std::string pathText(const std::filesystem::path& path) {
  const auto text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace

FileError::FileError(std::string_view action, const std::filesystem::path& path, int errorCode)
    : std::runtime_error(fmt::format("Não foi possível {} {}: {}", action, pathText(path),
                                     std::generic_category().message(errorCode))),
      path_(path),
      errorCode_(errorCode) {}

RecordFile::RecordFile(std::filesystem::path path) : path_(std::move(path)) {
  std::error_code removeError;
  std::filesystem::remove(path_, removeError);
  if (removeError) throw FileError("excluir o arquivo", path_, removeError.value());
  fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | kBinary, 0666);
  if (fd_ < 0) throw FileError("criar o arquivo", path_, errno);
}

RecordFile::~RecordFile() {
  if (fd_ >= 0) ::close(fd_);
}

void RecordFile::writeLine(const std::vector<std::string>& fields) {
  buffer_.clear();
  for (const auto& field : fields) {
    appendCp1252(buffer_, field);
    buffer_ += '|';
  }
  buffer_ += "\r\n";
  writeBuffer();
  ++lines_;
}

void RecordFile::writeRaw(std::string_view utf8) {
  buffer_.clear();
  appendCp1252(buffer_, utf8);
  writeBuffer();
  lines_ += static_cast<size_t>(std::count(buffer_.begin(), buffer_.end(), '\n'));
}

void RecordFile::writeBuffer() {
  const char* data = buffer_.data();
  size_t left = buffer_.size();
  while (left > 0) {
    const ssize_t written = ::write(fd_, data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      throw FileError("gravar no arquivo", path_, errno);
    }
    data += written;
    left -= static_cast<size_t>(written);
  }
}

void RecordFile::close() {
  if (fd_ < 0) return;
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) throw FileError("fechar o arquivo", path_, errno);
}

size_t countLines(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | kBinary);
  if (fd < 0) throw FileError("ler o arquivo", path, errno);
  size_t lines = 0;
  bool afterCr = false;
  bool openLine = false;
  char chunk[65536];
  for (;;) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd);
      throw FileError("ler o arquivo", path, error);
    }
    if (got == 0) break;
    for (ssize_t i = 0; i < got; ++i) {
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
  ::close(fd);
  return lines + (openLine ? 1 : 0);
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
