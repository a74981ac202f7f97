#pragma once
// Deployment settings: an environment variable wins, then the key in the
// data folder's settings.json, then the caller's default. In settings.json a
// value may be a text, a number or a flag; numbers and flags read as their
// JSON text.
#include <optional>
#include <string>
#include <string_view>

namespace vk::Settings {
// envVar may be empty (no environment override).
std::optional<std::string> Get(std::string_view key, std::string_view envVar);
std::string Get(std::string_view key, std::string_view envVar, std::string_view fallback);
// "true", "on", "yes", "1" and "false", "off", "no", "0" (any case); anything
// else is the fallback, with a warning naming the key.
bool GetBool(std::string_view key, std::string_view envVar, bool fallback);
// A finite number within [min, max] (C locale); otherwise the fallback, with a warning.
float GetFloat(std::string_view key, std::string_view envVar, float fallback, float min, float max);
}  // namespace vk::Settings
