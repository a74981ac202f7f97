#include "platform/data/resources.hpp"

#include <unistd.h>

#include <algorithm>
#include <map>
#include <mutex>

#include "platform/engine/log.hpp"
#include "platform/engine/scene.hpp"

namespace vk {
namespace fs = std::filesystem;

namespace {
std::mutex g_assetMutex;
fs::path g_assetDir;
bool g_assetDirSet = false;

fs::path ExecutableDir() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe.parent_path();
}

fs::path FindAssetDir() {
    std::error_code ec;
#ifdef VK_ASSET_DIR
    if (fs::is_directory(VK_ASSET_DIR, ec)) return fs::path(VK_ASSET_DIR);
#endif
    fs::path beside = ExecutableDir() / "assets";
    if (fs::is_directory(beside, ec)) return beside;
#ifdef VK_ASSET_DIR
    return fs::path(VK_ASSET_DIR);
#else
    return beside;
#endif
}

// A folder's files by stem (the first by name when several share one), kept
// while the folder's time stamp stays: a song's note samples are found by
// stem, dozens of them, and each look-up would otherwise read the folder.
struct StemListing {
    fs::file_time_type stamp;
    std::map<std::string, fs::path> byStem;
};
std::mutex g_stemMutex;
std::map<fs::path, StemListing> g_stems;

std::optional<fs::path> FindByStem(const fs::path& dir, const std::string& stem) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return std::nullopt;
    const fs::file_time_type stamp = fs::last_write_time(dir, ec);
    if (ec) return std::nullopt;
    std::lock_guard lock(g_stemMutex);
    auto read = [&] {
        StemListing listing{stamp, {}};
        std::error_code walk;
        for (fs::directory_iterator entry(dir, walk), end; !walk && entry != end; entry.increment(walk)) {
            if (!entry->is_regular_file(walk)) continue;
            const fs::path& p = entry->path();
            if (p.extension().empty()) continue;
            auto [at, fresh] = listing.byStem.emplace(p.stem().string(), p);
            if (!fresh && p.filename() < at->second.filename()) at->second = p;
        }
        return g_stems.insert_or_assign(dir, std::move(listing)).first;
    };
    auto it = g_stems.find(dir);
    bool fresh = it == g_stems.end() || it->second.stamp != stamp;
    if (fresh) it = read();
    // A time stamp is coarse: a miss, or a file gone since, reads the folder again.
    for (;;) {
        auto found = it->second.byStem.find(stem);
        if (found != it->second.byStem.end() && fs::is_regular_file(found->second, ec)) return found->second;
        if (fresh) return std::nullopt;
        it = read();
        fresh = true;
    }
}
}  // namespace

fs::path AssetDir() {
    std::lock_guard lock(g_assetMutex);
    if (!g_assetDirSet) {
        g_assetDir = FindAssetDir();
        g_assetDirSet = true;
    }
    return g_assetDir;
}

void SetAssetDir(const fs::path& dir) {
    std::lock_guard lock(g_assetMutex);
    g_assetDir = dir;
    g_assetDirSet = true;
}

bool IsValidResourcePath(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos) return false;
    if (path.find('\0') != std::string_view::npos) return false;
    std::size_t start = 0;
    for (;;) {
        std::size_t slash = path.find('/', start);
        std::string_view part = path.substr(start, slash == std::string_view::npos ? path.npos : slash - start);
        if (part.empty() || part == "." || part == "..") return false;
        if (slash == std::string_view::npos) return true;
        start = slash + 1;
    }
}

std::optional<fs::path> ResolveResource(std::string_view path) {
    if (!IsValidResourcePath(path)) {
        Log::Error("Refused resource path: " + std::string(path));
        return std::nullopt;
    }
    fs::path full = AssetDir() / fs::path(std::string(path));
    std::error_code ec;
    if (fs::is_regular_file(full, ec)) return full;
    if (full.has_extension()) {
        // "song.v2" may still be an extension-less name with a dot in it.
        if (auto p = FindByStem(full.parent_path(), full.filename().string())) return p;
        return std::nullopt;
    }
    return FindByStem(full.parent_path(), full.filename().string());
}

bool ResourceExists(std::string_view path) { return IsValidResourcePath(path) && ResolveResource(path); }

namespace {
template <class T, class Reader>
std::optional<T> LoadResource(std::string_view path, Reader read) {
    auto file = ResolveResource(path);
    if (!file) {
        if (IsValidResourcePath(path)) Log::Error("Resource not found: " + std::string(path));
        return std::nullopt;
    }
    std::string error;
    auto out = read(*file, &error);
    if (!out) Log::Error("Cannot read resource " + std::string(path) + ": " + error);
    return out;
}
}  // namespace

std::optional<std::string> LoadResourceText(std::string_view path) {
    return LoadResource<std::string>(path, [](const fs::path& p, std::string* e) { return ReadFileText(p, e); });
}
std::optional<Bytes> LoadResourceBytes(std::string_view path) {
    return LoadResource<Bytes>(path, [](const fs::path& p, std::string* e) { return ReadFileBytes(p, e); });
}

bool HasTemplateResource(const std::string& path) { return SceneManager::HasTemplate(path); }
GameObject* InstantiateResource(const std::string& path, GameObject* parent) {
    return Instantiate(path, parent);
}

namespace {
std::mutex g_builtinMutex;
std::map<std::string, BuiltinAsset>& builtins() {
    static std::map<std::string, BuiltinAsset> m;
    return m;
}
}  // namespace

void BuiltinAssets::Register(const std::string& name, BuiltinAsset asset) {
    std::lock_guard lock(g_builtinMutex);
    builtins()[name] = std::move(asset);
}
bool BuiltinAssets::Has(const std::string& name) {
    std::lock_guard lock(g_builtinMutex);
    return builtins().count(name) != 0;
}
std::optional<Bytes> BuiltinAssets::Get(const std::string& name) {
    BuiltinAsset asset;
    {
        std::lock_guard lock(g_builtinMutex);
        auto it = builtins().find(name);
        if (it == builtins().end()) return std::nullopt;
        asset = it->second;
    }
    if (auto* bytes = std::get_if<Bytes>(&asset)) return std::move(*bytes);
    return LoadResourceBytes(std::get<ResourceRef>(asset).path);
}
void BuiltinAssets::Unregister(const std::string& name) {
    std::lock_guard lock(g_builtinMutex);
    builtins().erase(name);
}
void BuiltinAssets::Clear() {
    std::lock_guard lock(g_builtinMutex);
    builtins().clear();
}

}  // namespace vk
