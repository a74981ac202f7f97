#pragma once
// A picture scaled into memory the renderer owns: the kept copies' maker.
// The filters give what SDL's own software scaling gives (SDL_SoftStretch,
// SDL_SoftStretchLinear), so a copy made here draws the picture SDL drew,
// but SDL's need a surface to write into, which costs allocations each time
// a larger one is needed.
#include <cstdint>

namespace vk::stretch {

// Texels to read: RGBA32 bytes, pitch in bytes.
struct Source {
    const std::uint8_t* rows = nullptr;
    int pitch = 0;
    int width = 0, height = 0;
};

// Writes src scaled to w x h into out (w x h pixels, rows of w) as 0xAARRGGBB,
// mirrored as asked after scaling; smooth: bilinear, else nearest texel.
// Gives every alpha ANDed together (255: the copy covers fully).
std::uint8_t ToArgb(const Source& src, std::uint32_t* out, int w, int h, bool smooth, bool flipX, bool flipY);

}  // namespace vk::stretch
