#include "platform/data/preferences.hpp"

#include <memory>

#include "platform/data/files.hpp"
#include "platform/data/record.hpp"
#include "platform/engine/log.hpp"

namespace vk {

namespace {
struct PreferencesFile {
    std::map<std::string, int> ints;
    std::map<std::string, float> floats;
    std::map<std::string, std::string> texts;
    VK_RECORD(PreferencesFile, ints, floats, texts)
};
}  // namespace

Preferences::Preferences(std::filesystem::path file) : file_(std::move(file)) {
    std::error_code ec;
    if (!std::filesystem::exists(file_, ec)) return;
    std::string error = "not a preferences document";
    auto text = ReadFileText(file_, &error, kMaxBytes);
    PreferencesFile stored;
    if (!text || !ReadJson(*text, stored)) {
        Log::Warn("Preferences file is damaged, starting empty: " + file_.string() + " (" + error + ")");
        return;
    }
    for (auto& [k, v] : stored.ints) values_[k] = v;
    for (auto& [k, v] : stored.floats) values_[k] = v;
    for (auto& [k, v] : stored.texts) values_[k] = v;
}

Preferences& Preferences::Instance() {
    static std::unique_ptr<Preferences> instance;
    auto path = DataPath(kFileName);
    if (!instance || instance->file() != path) instance = std::make_unique<Preferences>(path);
    return *instance;
}

namespace {
template <class T, class M>
T Get(const M& values, const std::string& key, T fallback) {
    auto it = values.find(key);
    if (it == values.end()) return fallback;
    if (auto* v = std::get_if<T>(&it->second)) return *v;
    return fallback;
}
}  // namespace

int Preferences::GetInt(const std::string& key, int fallback) const { return Get(values_, key, fallback); }
float Preferences::GetFloat(const std::string& key, float fallback) const { return Get(values_, key, fallback); }
std::string Preferences::GetString(const std::string& key, const std::string& fallback) const {
    return Get(values_, key, fallback);
}
void Preferences::SetInt(const std::string& key, int value) { values_[key] = value; }
void Preferences::SetFloat(const std::string& key, float value) { values_[key] = value; }
void Preferences::SetString(const std::string& key, const std::string& value) { values_[key] = value; }
bool Preferences::HasKey(const std::string& key) const { return values_.count(key) != 0; }
void Preferences::DeleteKey(const std::string& key) { values_.erase(key); }
void Preferences::DeleteAll() { values_.clear(); }

bool Preferences::Save() {
    PreferencesFile out;
    for (auto& [k, v] : values_) {
        if (auto* i = std::get_if<int>(&v)) out.ints[k] = *i;
        else if (auto* f = std::get_if<float>(&v)) out.floats[k] = *f;
        else out.texts[k] = std::get<std::string>(v);
    }
    std::string error;
    if (!WriteFileAtomic(file_, WriteJson(out, 1), &error)) {
        Log::Error("Cannot save preferences: " + error);
        return false;
    }
    return true;
}

}  // namespace vk
