#pragma once
// The data folder and whole-file reads and writes.
//
// The game's own files lie directly in the data folder; what was downloaded
// lies in its "cache" subfolder, so no download can take the name of a file
// the game writes itself. Every write goes through WriteFileAtomic, so a
// crash leaves the old file or the new one, never a torn one.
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
// The folder of downloaded copies, and a name in it.
std::filesystem::path CacheDir();
std::filesystem::path CachePath(std::string_view name);
// Whether the data folder could be made and written at start; false until resolved.
bool DataDirWritable();

// Temporary files of writes cut short (a crash, a kill) older than maxAgeSeconds
// are removed from dir; younger ones may belong to a writer still running.
void RemoveStaleTemporaries(const std::filesystem::path& dir, double maxAgeSeconds = 60);

// Writes data to a temporary file in the same folder, flushes it to disk and
// renames it over path. Creates the folder if missing. On failure returns
// false with a message in error; the old file is left as it was and the
// temporary file is removed.
bool WriteFileAtomic(const std::filesystem::path& path, std::string_view data, std::string* error = nullptr);
bool WriteFileAtomic(const std::filesystem::path& path, const Bytes& data, std::string* error = nullptr);

// Keeps bytes that did not decode beside their file, under a name no earlier
// copy has: "NAME.bad", else "NAME.bad.1", "NAME.bad.2", ... The path kept
// under, or nothing with a message in error.
std::optional<std::filesystem::path> KeepAside(const std::filesystem::path& path, const Bytes& bytes,
                                               std::string* error = nullptr);

// No file of the game is larger; a larger one is refused unread.
inline constexpr std::size_t kMaxFileBytes = std::size_t{64} << 20;

// A whole regular file, or nothing (with a message in error) when it cannot
// be read. A FIFO, a device or a folder in its place, or a file larger than
// maxBytes, is refused (logged) without blocking or reading it.
std::optional<Bytes> ReadFileBytes(const std::filesystem::path& path, std::string* error = nullptr,
                                   std::size_t maxBytes = kMaxFileBytes);
std::optional<std::string> ReadFileText(const std::filesystem::path& path, std::string* error = nullptr,
                                        std::size_t maxBytes = kMaxFileBytes);

// Opens a regular file for appending (made if missing), not through a
// symbolic link, refusing anything else and a file already larger than
// maxBytes. -1 with a message in error on failure.
int OpenForAppend(const std::filesystem::path& path, std::string* error = nullptr,
                  std::size_t maxBytes = kMaxFileBytes);

}  // namespace vk
