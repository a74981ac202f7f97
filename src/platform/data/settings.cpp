/*
 * Looks a setting up in the environment, then in settings.json, and turns the text found into a
 * flag or a bounded number. The typed readers all go through the first Get, so they share its
 * order of sources. Nothing is cached: a lookup that reaches the file reads and parses it again.
 */
#include "platform/data/settings.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "platform/data/files.hpp"
#include "platform/data/record.hpp"
#include "platform/engine/log.hpp"

namespace vk {

std::optional<std::string> Settings::Get(std::string_view key, std::string_view envVar) {
    if (!envVar.empty()) {
        std::string name(envVar);
        // A variable set to empty text counts as unset, so the lookup goes on to the file.
        if (const char* v = std::getenv(name.c_str()); v && *v) return std::string(v);
    }
    // A handful of keys; anything larger is not our settings file.
    auto text = ReadFileText(DataPath("settings.json"), nullptr, std::size_t{1} << 20);
    if (!text) return std::nullopt;
    auto j = ParseJsonValue(*text);
    std::string k(key);
    if (!j || !j->is_object() || !j->contains(k)) return std::nullopt;
    const auto& value = (*j)[k];
    std::string v;
    if (value.is_string())
        v = value.get<std::string>();
    else if (value.is_boolean() || value.is_number())
        v = value.dump();
    // Null, arrays and objects leave v empty, so they read as absent, just like an empty string.
    if (v.empty()) return std::nullopt;
    return v;
}

std::string Settings::Get(std::string_view key, std::string_view envVar, std::string_view fallback) {
    auto v = Get(key, envVar);
    return v ? *v : std::string(fallback);
}

bool Settings::GetBool(std::string_view key, std::string_view envVar, bool fallback) {
    auto v = Get(key, envVar);
    if (!v) return fallback;
    std::string s = *v;
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    if (s == "true" || s == "on" || s == "yes" || s == "1") return true;
    if (s == "false" || s == "off" || s == "no" || s == "0") return false;
    Log::Warn("Setting " + std::string(key) + " is not a flag: " + *v);
    return fallback;
}

float Settings::GetFloat(std::string_view key, std::string_view envVar, float fallback, float min, float max) {
    auto v = Get(key, envVar);
    if (!v) return fallback;
    float f = 0;
    auto r = std::from_chars(v->data(), v->data() + v->size(), f);
    // The whole text must be consumed, so "1.5x" is refused although 1.5 parses. NaN needs the
    // isfinite test because it passes both range comparisons.
    if (r.ec != std::errc() || r.ptr != v->data() + v->size() || !std::isfinite(f) || f < min || f > max) {
        Log::Warn("Setting " + std::string(key) + " is not a number in range: " + *v);
        return fallback;
    }
    return f;
}

}  // namespace vk
