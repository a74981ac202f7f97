#pragma once
// Built-in resources under assets/, addressed by relative '/'-separated
// paths ("Piano/60", "Songs/list.txt"); the template registry; and built-in
// assets registered by name.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/data/files.hpp"

namespace vk {

class GameObject;

// The resource folder: the build's asset folder when it exists, else an
// "assets" folder beside the executable.
std::filesystem::path AssetDir();
// Points the resource folder elsewhere (tests).
void SetAssetDir(const std::filesystem::path& dir);

// Whether a resource path has the expected form: relative, '/'-separated,
// no empty, "." or ".." part, no backslash. Logs nothing.
bool IsValidResourcePath(std::string_view path);

// The file of a resource path: the exact file when it exists, else, for a
// path given without extension, the first file (by name) in its folder whose
// name without extension matches. A path of the wrong form is refused with an
// error line; a missing resource gives nothing without a line.
std::optional<std::filesystem::path> ResolveResource(std::string_view path);
bool ResourceExists(std::string_view path);

// A resource's whole content, or nothing (logged) when it is missing or unreadable.
std::optional<std::string> LoadResourceText(std::string_view path);
std::optional<Bytes> LoadResourceBytes(std::string_view path);

// Templates by resource path; forwards to the scene manager's registry.
bool HasTemplateResource(const std::string& path);
GameObject* InstantiateResource(const std::string& path, GameObject* parent = nullptr);

// Built-in assets by name: bytes held in memory, or a resource path.
struct ResourceRef {
    std::string path;
};
using BuiltinAsset = std::variant<Bytes, ResourceRef>;

namespace BuiltinAssets {
// A later registration under the same name replaces the earlier one.
void Register(const std::string& name, BuiltinAsset asset);
bool Has(const std::string& name);
// The asset's bytes (read from its resource when it is one), or nothing.
std::optional<Bytes> Get(const std::string& name);
void Unregister(const std::string& name);
void Clear();
}  // namespace BuiltinAssets

}  // namespace vk
