// SHA-256, for the release key of the sequence lock and the fingerprints of
// the package files in a run's summary.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace quirana {

using Sha256Digest = std::array<uint8_t, 32>;

// A digest fed in pieces, for files too large to hold at once.
class Sha256 {
 public:
  void update(std::string_view data);
  Sha256Digest finish();

 private:
  void compress();

  uint32_t h_[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  uint8_t block_[64] = {};
  size_t used_ = 0;
  uint64_t length_ = 0;
};

Sha256Digest sha256(std::string_view data);
// The file's bytes; FileError when it cannot be read.
Sha256Digest sha256OfFile(const std::filesystem::path& path);
// Lower-case hexadecimal text of a digest.
std::string toHex(const Sha256Digest& digest);

}  // namespace quirana
