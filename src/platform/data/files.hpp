#pragma once
// The data folder and whole-file reads and writes.
//
// Every file of the game lies directly in the data folder. Every write goes
// through WriteFileAtomic, so a crash leaves the old file or the new one,
// never a torn one.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vk {

using Bytes = std::vector<std::uint8_t>;

// The data folder (safe from any thread): --data-dir, else $XDG_DATA_HOME/velkari, else
// ~/.local/share/velkari. Resolved on first use (or by InitDataDir) and
// created if missing; a folder that cannot be made is logged once and kept,
// so later writes fail with their own error lines.
std::filesystem::path DataDir();
// Resolves the folder from AppOptions::Get() now (the app calls it at start).
void InitDataDir();
// Points the data folder elsewhere (tests), creating it.
void SetDataDir(const std::filesystem::path& dir);
// Where the folder would be for this --data-dir value and environment, without creating it.
std::filesystem::path DefaultDataDir(const std::string& dataDirFlag);
// DataDir() joined with a file name.
std::filesystem::path DataPath(std::string_view name);

// Writes data to a temporary file in the same folder, flushes it to disk and
// renames it over path. Creates the folder if missing. On failure returns
// false with a message in error; the old file is left as it was and the
// temporary file is removed.
bool WriteFileAtomic(const std::filesystem::path& path, std::string_view data, std::string* error = nullptr);
bool WriteFileAtomic(const std::filesystem::path& path, const Bytes& data, std::string* error = nullptr);

// A whole file, or nothing (with a message in error) when it cannot be read.
std::optional<Bytes> ReadFileBytes(const std::filesystem::path& path, std::string* error = nullptr);
std::optional<std::string> ReadFileText(const std::filesystem::path& path, std::string* error = nullptr);

}  // namespace vk
