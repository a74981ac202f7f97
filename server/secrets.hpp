#pragma once
// Password hashes (Argon2id) and session tokens, through libsodium.
#include <string>
#include <string_view>

namespace vk::server {

// False when libsodium cannot start (no random source).
bool InitSecrets();
// The encoded Argon2id hash with its salt and costs; empty when memory ran out.
std::string HashPassword(std::string_view password);
bool VerifyPassword(const std::string& encodedHash, std::string_view password);
// 256 random bits as 64 hex digits.
std::string NewSessionToken();
// What the database keeps of a token: a stolen copy of the database holds no live token.
std::string TokenDigest(std::string_view token);

}  // namespace vk::server
