/*
 * Computes SHA-256 digests in pieces. update copies bytes into a 64-byte block and runs compress
 * on each full one. finish pads the tail with 0x80, zeros and the 64-bit big-endian bit length,
 * then writes the eight state words out big-endian. sha256 and sha256OfFile are one-shot wrappers
 * over a single Sha256 object; the latter feeds the file in 64 KiB reads. toHex renders a digest
 * as text.
 */
#include "common/sha256.hpp"

#include <cerrno>
#include <fstream>

#include "common/record_file.hpp"

namespace quirana {
namespace {

// The 64 round constants, added one per round of compress, in order.
constexpr uint32_t kRound[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

uint32_t rotr(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

}  // namespace

// Bytes are buffered one at a time, so a piece of any size, empty included, works; length_ counts
// bytes and finish turns it into bits.
void Sha256::update(std::string_view data) {
  for (unsigned char c : data) {
    block_[used_++] = c;
    if (used_ == 64) {
      compress();
      used_ = 0;
    }
  }
  length_ += data.size();
}

Sha256Digest Sha256::finish() {
  // Taken before padding, since the padding bytes go straight into block_ and must not be counted.
  const uint64_t bits = length_ * 8;
  block_[used_++] = 0x80;
  // After the 0x80 marker the 8-byte length fits only if at most 56 bytes are used; e.g. a 60-byte
  // tail becomes 61, is zero-filled to 64 and compressed, and the length goes into a second block
  // of zeros.
  if (used_ > 56) {
    while (used_ < 64) block_[used_++] = 0;
    compress();
    used_ = 0;
  }
  while (used_ < 56) block_[used_++] = 0;
  // The bit length fills bytes 56 to 63 big-endian, so used_ reaches 64 before the final compress.
  for (int i = 7; i >= 0; --i) block_[used_++] = static_cast<uint8_t>(bits >> (i * 8));
  compress();
  // Each state word is written most significant byte first: out[0] is the top byte of h_[0].
  Sha256Digest out{};
  for (int i = 0; i < 8; ++i)
    for (int b = 0; b < 4; ++b) out[i * 4 + b] = static_cast<uint8_t>(h_[i] >> (24 - b * 8));
  return out;
}

void Sha256::compress() {
  uint32_t w[64];
  // The block's 16 message words are read big-endian, four bytes each.
  for (int i = 0; i < 16; ++i)
    w[i] = uint32_t(block_[i * 4]) << 24 | uint32_t(block_[i * 4 + 1]) << 16 | uint32_t(block_[i * 4 + 2]) << 8 |
           uint32_t(block_[i * 4 + 3]);
  // Extends the schedule to 64 words, each from four earlier ones.
  for (int i = 16; i < 64; ++i) {
    const uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
    const uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }
  uint32_t a = h_[0], b = h_[1], c = h_[2], d = h_[3], e = h_[4], f = h_[5], g = h_[6], h = h_[7];
  for (int i = 0; i < 64; ++i) {
    const uint32_t t1 = h + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + kRound[i] + w[i];
    const uint32_t t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
    h = g;
    g = f;
    f = e;
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + t2;
  }
  // The block's result is added into the running state rather than replacing it.
  h_[0] += a;
  h_[1] += b;
  h_[2] += c;
  h_[3] += d;
  h_[4] += e;
  h_[5] += f;
  h_[6] += g;
  h_[7] += h;
}

Sha256Digest sha256(std::string_view data) {
  Sha256 s;
  s.update(data);
  return s.finish();
}

Sha256Digest sha256OfFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw FileError("ler o arquivo", path, errno);
  Sha256 s;
  char buffer[1 << 16];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) s.update(std::string_view(buffer, in.gcount()));
  // bad() tells a read error from the normal end of file, which also sets failbit.
  if (in.bad()) throw FileError("ler o arquivo", path, errno);
  return s.finish();
}

std::string toHex(const Sha256Digest& digest) {
  static const char* hex = "0123456789abcdef";
  std::string s;
  s.reserve(64);
  for (uint8_t b : digest) {
    s.push_back(hex[b >> 4]);
    s.push_back(hex[b & 15]);
  }
  return s;
}

}  // namespace quirana
