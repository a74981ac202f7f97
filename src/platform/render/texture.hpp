#pragma once
// Pictures in memory. A Texture keeps its pixels as an RGBA32 surface and is
// uploaded to a renderer on first draw, so textures can be made (and cached)
// before any window exists and outlive a renderer.
//
//   auto tex = vk::Texture::FromPNG(bytes);          // null (logged) if not a PNG
//   auto tex = vk::Texture::FromSurface(ttfSurface); // copies; caller frees its surface
//   auto tex = vk::TextureCache::LoadPNG("UI/frame"); // resource, loaded once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

struct SDL_Surface;
struct SDL_Texture;
struct SDL_Renderer;

namespace vk {

class Texture;
using TexturePtr = std::shared_ptr<Texture>;

// The GPU copy of a texture on one renderer; shared with that renderer so
// whichever of the two dies first frees it exactly once.
struct GpuSlot {
    SDL_Texture* texture = nullptr;
    SDL_Renderer* renderer = nullptr;
    bool dirty = false;
};

class Texture : public std::enable_shared_from_this<Texture> {
  public:
    // A copy of the surface, converted to RGBA32. Null if surface is null.
    static TexturePtr FromSurface(const SDL_Surface* surface);
    // Decodes PNG (or any SDL_image format) bytes; null and an error line on failure.
    static TexturePtr FromPNG(const void* bytes, std::size_t size);
    // rgba: 4 bytes per pixel (R, G, B, A, straight alpha), rows top to bottom.
    static TexturePtr FromRGBA(int width, int height, const std::uint8_t* rgba);
    // A blank (transparent) texture to fill through pixels().
    static TexturePtr Create(int width, int height);

    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    // The CPU pixels (RGBA32). After changing them, call MarkDirty.
    SDL_Surface* surface() const { return surface_; }
    void MarkDirty();
    // Smooth (linear) scaling; on by default. Read at the first draw.
    bool smooth = true;
    // Unique for the process's life; with version(), names these exact pixels
    // (renderers keep copies made from them at other sizes).
    std::uint64_t id() const { return id_; }
    std::uint32_t version() const { return version_; }
    // Every pixel fully covers: drawn without blending when not faded.
    bool opaque() const;

    // Internal: the texture on this renderer, uploaded on first use.
    SDL_Texture* Bind(SDL_Renderer* renderer, std::shared_ptr<GpuSlot>& slotOut);

  private:
    Texture();
    int width_ = 0, height_ = 0;
    SDL_Surface* surface_ = nullptr;
    std::uint64_t id_ = 0;
    std::uint32_t version_ = 0;
    mutable std::uint32_t opaqueVersion_ = ~0u;
    mutable bool opaque_ = false;
    std::shared_ptr<GpuSlot> gpu_;
};

// Process-wide cache of textures by key (a resource path or any name).
namespace TextureCache {
TexturePtr Get(const std::string& key);
// Stores (replacing) and returns tex.
TexturePtr Put(const std::string& key, TexturePtr tex);
// The PNG resource at path (see platform/data/resources.hpp), decoded once.
// Null (logged) if missing or not a picture.
TexturePtr LoadPNG(const std::string& resourcePath);
void Remove(const std::string& key);
void Clear();
std::size_t Count();
}  // namespace TextureCache

}  // namespace vk
