/*
 * Holds pictures as RGBA32 surfaces and uploads each to an SDL renderer when it is first bound.
 * PNG bytes are decoded and then pass through FromSurface, while raw pixels are copied into a
 * blank texture from Create. MarkDirty links edits to what is derived from the pixels: the new
 * version makes opaque() scan again, and the dirty flag makes the next Bind on the same renderer
 * send the pixels anew. The cache at the end shares ownership by key, so an entry lives at least
 * until it is removed, replaced or cleared.
 */
#include "platform/render/texture.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <atomic>
#include <cstring>
#include <limits>
#include <string>

#include "platform/data/resources.hpp"
#include "platform/engine/log.hpp"

namespace vk {

namespace {
SDL_Surface* NewRGBA(int w, int h) {
    return SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
}
std::atomic<std::uint64_t> g_nextId{1};
}  // namespace

// Relaxed order is enough, since ids only have to differ and nothing else is synchronised through
// the counter.
Texture::Texture() : id_(g_nextId.fetch_add(1, std::memory_order_relaxed)) {}

TexturePtr Texture::Create(int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    SDL_Surface* s = NewRGBA(width, height);
    if (!s) {
        Log::Error(std::string("texture: cannot allocate surface: ") + SDL_GetError());
        return nullptr;
    }
    // Pitch times height clears any row padding too; zero alpha makes the picture transparent.
    SDL_memset(s->pixels, 0, static_cast<std::size_t>(s->pitch) * s->h);
    TexturePtr t(new Texture());
    t->width_ = width;
    t->height_ = height;
    t->surface_ = s;
    return t;
}

TexturePtr Texture::FromSurface(const SDL_Surface* surface) {
    if (!surface) return nullptr;
    // SDL's signature wants a non-const pointer. The result is a new surface, so the caller still
    // owns and frees the one passed in.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(const_cast<SDL_Surface*>(surface), SDL_PIXELFORMAT_RGBA32, 0);
    if (!s) {
        Log::Error(std::string("texture: cannot convert surface: ") + SDL_GetError());
        return nullptr;
    }
    TexturePtr t(new Texture());
    t->width_ = s->w;
    t->height_ = s->h;
    t->surface_ = s;
    return t;
}

TexturePtr Texture::FromPNG(const void* bytes, std::size_t size) {
    if (!bytes || size == 0) {
        Log::Error("texture: empty picture data");
        return nullptr;
    }
    // SDL takes the length as an int: a longer buffer (downloaded bytes) would wrap negative.
    if (size > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        Log::Error("texture: picture data too large: " + std::to_string(size) + " bytes");
        return nullptr;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes, static_cast<int>(size));
    // The 1 has SDL_image close the stream, also when decoding fails.
    SDL_Surface* s = rw ? IMG_Load_RW(rw, 1) : nullptr;
    if (!s) {
        Log::Error(std::string("texture: cannot decode picture: ") + IMG_GetError());
        return nullptr;
    }
    TexturePtr t = FromSurface(s);
    SDL_FreeSurface(s);
    return t;
}

TexturePtr Texture::FromRGBA(int width, int height, const std::uint8_t* rgba) {
    TexturePtr t = Create(width, height);
    // Null pixels leave the blank texture as it is.
    if (!t || !rgba) return t;
    SDL_Surface* s = t->surface_;
    // Copied row by row because the surface's pitch may exceed width * 4, while the input rows are
    // tightly packed.
    for (int y = 0; y < height; ++y)
        std::memcpy(static_cast<std::uint8_t*>(s->pixels) + y * s->pitch, rgba + y * width * 4,
                    static_cast<std::size_t>(width) * 4);
    return t;
}

Texture::~Texture() {
    // The slot can outlive this object through its other owner, so its pointer is nulled once the
    // SDL texture is gone.
    if (gpu_ && gpu_->texture) {
        SDL_DestroyTexture(gpu_->texture);
        gpu_->texture = nullptr;
    }
    if (surface_) SDL_FreeSurface(surface_);
}

void Texture::MarkDirty() {
    ++version_;
    if (gpu_) gpu_->dirty = true;
}

// The answer is cached per version. opaqueVersion_ starts at ~0u and version_ at 0, so the first
// call scans; after MarkDirty moves 0 to 1, the next call scans again. One texel with alpha below
// 255 ends both loops.
bool Texture::opaque() const {
    if (opaqueVersion_ == version_) return opaque_;
    opaqueVersion_ = version_;
    opaque_ = true;
    const SDL_Surface* s = surface_;
    for (int y = 0; y < s->h && opaque_; ++y) {
        const auto* row = static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < s->w; ++x)
            if (row[x * 4 + 3] != 255) {
                opaque_ = false;
                break;
            }
    }
    return opaque_;
}

SDL_Texture* Texture::Bind(SDL_Renderer* renderer, std::shared_ptr<GpuSlot>& slotOut) {
    // Stays null when an existing upload is reused; only a fresh upload hands its slot to the
    // caller.
    slotOut.reset();
    if (gpu_ && gpu_->texture && gpu_->renderer == renderer) {
        if (gpu_->dirty) {
            SDL_UpdateTexture(gpu_->texture, nullptr, surface_->pixels, surface_->pitch);
            gpu_->dirty = false;
        }
        return gpu_->texture;
    }
    // Uploaded to another renderer before: that copy is dropped.
    if (gpu_ && gpu_->texture) SDL_DestroyTexture(gpu_->texture);
    // The old slot may still be shared, so it is emptied here and a new one made below. If
    // creation then fails, the empty slot sends the next Bind back through the upload.
    if (gpu_) gpu_->texture = nullptr;
    SDL_Texture* tex =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, width_, height_);
    if (!tex) {
        Log::Error(std::string("texture: cannot upload: ") + SDL_GetError());
        return nullptr;
    }
    SDL_UpdateTexture(tex, nullptr, surface_->pixels, surface_->pitch);
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(tex, smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    gpu_ = std::make_shared<GpuSlot>();
    gpu_->texture = tex;
    gpu_->renderer = renderer;
    slotOut = gpu_;
    return tex;
}

namespace TextureCache {
namespace {
std::unordered_map<std::string, TexturePtr>& Map() {
    static std::unordered_map<std::string, TexturePtr> m;
    return m;
}
}  // namespace

TexturePtr Get(const std::string& key) {
    auto it = Map().find(key);
    return it == Map().end() ? nullptr : it->second;
}
TexturePtr Put(const std::string& key, TexturePtr tex) {
    Map()[key] = tex;
    return tex;
}
TexturePtr LoadPNG(const std::string& resourcePath) {
    // Only successes are stored, so a missing or broken picture is tried and logged again on each
    // call.
    if (auto t = Get(resourcePath)) return t;
    auto bytes = LoadResourceBytes(resourcePath);
    if (!bytes) return nullptr;
    TexturePtr t = Texture::FromPNG(bytes->data(), bytes->size());
    if (!t) {
        Log::Error("texture: cannot load " + resourcePath);
        return nullptr;
    }
    return Put(resourcePath, t);
}
void Remove(const std::string& key) {
    Map().erase(key);
}
void Clear() {
    Map().clear();
}
std::size_t Count() {
    return Map().size();
}
}  // namespace TextureCache

}  // namespace vk
