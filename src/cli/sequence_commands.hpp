#pragma once

#include <string>
#include <vector>

namespace quirana::cli {

struct SequenceOptions {
  std::string ini;
  std::string entidade;  // a number, or "todas" for every entity of the entity list
  std::string mes;
  std::vector<std::string> tipos;  // kind ids, or the single word "todos"
  bool json = false;               // the result as one JSON document on standard output
};

// `quirana sequencias`: answers the process exit code.
int updateSequences(const SequenceOptions& options);

struct LockOptions {
  std::string ini;
  std::string mes;       // empty: show the lock
  bool nenhuma = false;  // remove the lock
};

// `quirana trava`: shows or moves the sequence lock; moving it back asks for
// the release key on the terminal.
int sequenceLock(const LockOptions& options);

// `quirana chave-trava`: support staff's key of the day for a challenge, or
// with `masterHash` the setting value for a master code. The secret (or the
// code) is read from standard input, never from the command line.
int releaseKeyTool(int challenge, const std::string& date, bool masterHash);

}  // namespace quirana::cli
