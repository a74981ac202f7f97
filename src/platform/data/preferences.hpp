#pragma once
// Key-value preferences (integers, floats, texts) in one file of the data
// folder. Changes live in memory until Save, which writes the whole file
// atomically. A key holds one kind of value: setting another kind replaces
// it, and reading it as the wrong kind gives the fallback.
#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <variant>

namespace vk {

class Preferences {
public:
    static constexpr const char* kFileName = "preferences.json";
    // Far above what the keys of a game take; a larger file is not ours.
    static constexpr std::size_t kMaxBytes = std::size_t{1} << 20;

    // Reads the file when it exists; a damaged file is logged and read as empty.
    explicit Preferences(std::filesystem::path file);

    // The preferences of the current data folder (made anew when the folder changes).
    static Preferences& Instance();

    int GetInt(const std::string& key, int fallback = 0) const;
    float GetFloat(const std::string& key, float fallback = 0.0f) const;
    std::string GetString(const std::string& key, const std::string& fallback = "") const;
    void SetInt(const std::string& key, int value);
    void SetFloat(const std::string& key, float value);
    void SetString(const std::string& key, const std::string& value);
    bool HasKey(const std::string& key) const;
    void DeleteKey(const std::string& key);
    void DeleteAll();
    // False (and an error line) when the file cannot be written; the old file stays.
    bool Save();

    const std::filesystem::path& file() const { return file_; }

private:
    using Value = std::variant<int, float, std::string>;
    std::filesystem::path file_;
    std::map<std::string, Value> values_;
};

}  // namespace vk
