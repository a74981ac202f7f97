#pragma once
// Checks and quoting for text that comes from outside.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vk::server {

// Whether text is well-formed UTF-8 (no overlongs, no surrogates).
bool IsValidUtf8(std::string_view text);
// Code points in valid UTF-8 text.
std::size_t Utf8Length(std::string_view text);
// Valid UTF-8 of at most maxChars code points and no control characters.
bool IsCleanText(std::string_view text, std::size_t maxChars);
// Text fit for one log line: controls, quotes, backslashes and bytes above
// 0x7e escaped, cut at maxBytes.
std::string LogQuote(std::string_view text, std::size_t maxBytes = 64);
std::string ToHex(const unsigned char* data, std::size_t size);
// A decimal 64-bit integer with nothing around it.
std::optional<std::int64_t> ParseInt64(std::string_view text);

}  // namespace vk::server
