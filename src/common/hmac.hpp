// SHA-256 and HMAC-SHA256, for the release key of the sequence lock and the
// salted hash of its master code.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace quirana {

using Sha256Digest = std::array<uint8_t, 32>;

Sha256Digest sha256(std::string_view data);
Sha256Digest hmacSha256(std::string_view key, std::string_view message);
// Lower-case hexadecimal text of a digest.
std::string toHex(const Sha256Digest& digest);
// Comparison whose time does not depend on where the texts differ.
bool constantTimeEquals(std::string_view a, std::string_view b);

}  // namespace quirana
