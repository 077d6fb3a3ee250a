#include "common/hmac.hpp"

#include <cstring>

namespace quirana {

Sha256Digest hmacSha256(std::string_view key, std::string_view message) {
  std::string k(64, '\0');
  if (key.size() > 64) {
    const Sha256Digest d = sha256(key);
    std::memcpy(k.data(), d.data(), d.size());
  } else {
    std::memcpy(k.data(), key.data(), key.size());
  }
  std::string inner = k, outer = k;
  for (size_t i = 0; i < 64; ++i) {
    inner[i] = static_cast<char>(inner[i] ^ 0x36);
    outer[i] = static_cast<char>(outer[i] ^ 0x5c);
  }
  Sha256 in;
  in.update(inner);
  in.update(message);
  const Sha256Digest innerDigest = in.finish();
  Sha256 out;
  out.update(outer);
  out.update(std::string_view(reinterpret_cast<const char*>(innerDigest.data()), innerDigest.size()));
  return out.finish();
}

bool constantTimeEquals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

}  // namespace quirana
