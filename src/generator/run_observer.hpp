// What a monthly run tells the window or the terminal while it works.
#pragma once

#include <cstddef>
#include <string>

namespace quirana::generator {

// State pictures of a result row, in the order the legend gives them.
enum class FilePicture { Errors = 0, Success = 1, NoRecords = 2, Filling = 3, Cancelled = 4, NotGenerated = 5 };

enum class RunResult {
  Success,     // every file without inconsistencies
  WithErrors,  // some file closed with errors, or a selected file has no writer yet
  NotStarted,  // a check refused the request; its message was shown
  Cancelled,
  Failed       // a database or file error ended the run; its message was shown
};

// One row of the result list.
struct FileRow {
  std::string ARQ;     // file name with ".txt"
  std::string module;  // "Tipo de Arquivo"
  FilePicture picture = FilePicture::Filling;
  std::string status = "Concluído!";
  // Filled when the file closes.
  size_t lines = 0;
  std::string date;
  std::string size;
  bool closed = false;
};

class RunObserver {
 public:
  virtual ~RunObserver() = default;
  virtual void moduleStarted(const std::string& module) {}
  // A new row: picture 3 for a file being created, 5 for one not selected.
  virtual void fileAdded(const FileRow& row) {}
  virtual void fileProgress(size_t done, size_t total) {}
  virtual void fileClosed(const FileRow& row) {}
  // A module step ended and saved its log, which holds `inconsistencies` messages.
  virtual void moduleEnded(const std::string& module, size_t inconsistencies) {}
  // Text for the "SQL" tab.
  virtual void sqlMemo(const std::string& text) {}
};

}  // namespace quirana::generator
