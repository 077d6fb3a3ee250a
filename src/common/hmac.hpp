// HMAC-SHA256, for the release key of the sequence lock and the salted hash
// of its master code.
#pragma once

#include <string>
#include <string_view>

#include "common/sha256.hpp"

namespace quirana {

Sha256Digest hmacSha256(std::string_view key, std::string_view message);
// Comparison whose time does not depend on where the texts differ.
bool constantTimeEquals(std::string_view a, std::string_view b);

}  // namespace quirana
