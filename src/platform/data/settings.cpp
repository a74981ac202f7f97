#include "platform/data/settings.hpp"

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "platform/data/files.hpp"
#include "platform/data/record.hpp"

namespace vk {

std::optional<std::string> Settings::Get(std::string_view key, std::string_view envVar) {
    if (!envVar.empty()) {
        std::string name(envVar);
        if (const char* v = std::getenv(name.c_str()); v && *v) return std::string(v);
    }
    // A handful of keys; anything larger is not our settings file.
    auto text = ReadFileText(DataPath("settings.json"), nullptr, std::size_t{1} << 20);
    if (!text) return std::nullopt;
    auto j = ParseJsonValue(*text);
    std::string k(key);
    if (!j || !j->is_object() || !j->contains(k) || !(*j)[k].is_string()) return std::nullopt;
    std::string v = (*j)[k].get<std::string>();
    if (v.empty()) return std::nullopt;
    return v;
}

std::string Settings::Get(std::string_view key, std::string_view envVar, std::string_view fallback) {
    auto v = Get(key, envVar);
    return v ? *v : std::string(fallback);
}

}  // namespace vk
