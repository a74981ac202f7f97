#pragma once
// MD5, Base64 and the text cipher of enciphered files: Triple-DES (two-key,
// the MD5 digest of the key text) in ECB mode with PKCS#7 padding, given as
// standard Base64. Nothing here throws or logs.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/data/files.hpp"

namespace vk::Cipher {

std::array<std::uint8_t, 16> Md5(std::string_view data);
std::string Md5Hex(std::string_view data);  // 32 lower-case hex digits

// Standard alphabet with '=' padding and no line breaks.
std::string Base64Encode(std::string_view data);
// Nothing for a character outside the alphabet, misplaced '=' or a length
// that is not a whole number of groups. Blanks and line breaks are skipped.
std::optional<std::string> Base64Decode(std::string_view text);

// The UTF-8 bytes of text, enciphered under keyText, as Base64.
std::optional<std::string> Encrypt(std::string_view text, std::string_view keyText);
// Nothing when the text is not Base64, not whole blocks, or its padding is wrong.
std::optional<std::string> Decrypt(std::string_view base64, std::string_view keyText);

// The build's key of enciphered store files.
std::string_view FileKey();

}  // namespace vk::Cipher
