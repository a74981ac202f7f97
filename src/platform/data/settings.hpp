#pragma once
// Deployment settings: an environment variable wins, then the key in the
// data folder's settings.json, then the caller's default.
#include <optional>
#include <string>
#include <string_view>

namespace vk::Settings {
// envVar may be empty (no environment override).
std::optional<std::string> Get(std::string_view key, std::string_view envVar);
std::string Get(std::string_view key, std::string_view envVar, std::string_view fallback);
}  // namespace vk::Settings
