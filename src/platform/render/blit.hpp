#pragma once
// Pixel loops for the software target, which the renderer draws into itself
// for the common steps (fills and 1:1 copies): 32-bit pixels packed as
// 0xAARRGGBB (ARGB8888; an XRGB window surface takes them as they are).
//
// A blended pixel is  out = (src x a + dst x (255 - a)) / 255  per colour
// channel, rounded, with src and a first multiplied by the tint; the alpha
// channel comes out as a + dst.a x (255 - a) / 255. Unblended, the tinted
// source replaces what is there.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vk::blit {

// Pixels in memory; pitch is in pixels.
struct Surface {
    std::uint32_t* pixels = nullptr;
    int pitch = 0;
    int width = 0, height = 0;
};

struct Box {
    int x = 0, y = 0, w = 0, h = 0;
};

// A multiplier for each channel, 255 = unchanged.
struct Tint {
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
    bool white() const { return (r & g & b & a) == 255; }
};

constexpr std::uint32_t Pack(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    return std::uint32_t{a} << 24 | std::uint32_t{r} << 16 | std::uint32_t{g} << 8 | std::uint32_t{b};
}

// Blending steps eight pixels at a time where the processor has AVX2 (four with SSE2 else; the
// same pixels either way). Off: the narrower steps only (tests compare the two).
bool WideSteps();
void AllowWideSteps(bool allow);
// Whether steps of several pixels are allowed (the kept copies' scaler takes two at a time with
// SSE2 then, one at a time else; the same pixels either way).
bool WideStepsAllowed();

// Fills box, cut to clip and to the surface, with colour c (its own alpha blends it when blend is set).
void Fill(const Surface& dst, Box box, Box clip, Tint c, bool blend);

// Draws a w x h picture (pitch in pixels) 1:1 with its top-left at (x, y), cut to clip and to the surface.
void Copy(const Surface& dst, int x, int y, const std::uint32_t* src, int srcPitch, int w, int h, Box clip,
          Tint tint, bool blend);

// Copy, unblended and untinted, leaving out the pixels inside any of holes (what is drawn
// opaquely over it later in the frame).
void CopyAround(const Surface& dst, int x, int y, const std::uint32_t* src, int srcPitch, int w, int h, Box clip,
                const Box* holes, int count);

// Where CopyWithin works out its rows, kept so a frame allocates nothing once it has grown.
struct Span {
    int x0 = 0, x1 = 0;
};
struct RegionScratch {
    std::vector<int> rows;
    std::vector<Span> in, out, spans;
};

// Copy, unblended and untinted, only inside the union of within (what changed since the last frame;
// all of the picture when withinCount < 0) and outside every one of holes.
void CopyWithin(const Surface& dst, int x, int y, const std::uint32_t* src, int srcPitch, int w, int h,
                Box clip, const Box* within, int withinCount, const Box* holes, int holeCount,
                RegionScratch& scratch);

// Draws a w x h box with its top-left at (x, y) whose row k is all one colour, column[k] (a picture
// stretched whose rows are each one colour), cut to clip and to the surface.
void FillRows(const Surface& dst, int x, int y, const std::uint32_t* column, int w, int h, Box clip, Tint tint,
              bool blend);

// Rows [from, to) of a picture stretched from srcH rows to h, each w pixels wide, filtered as SDL's
// linear stretch filters (the same pixels), read as RGBA32 bytes (pitch in bytes) and written as
// ARGB8888 (outPitch in pixels, out pointing at row 0), mirrored as asked. Each row stands alone,
// so a picture seen in part can be made a part at a time.
void StretchRows(std::uint32_t* out, int outPitch, const std::uint8_t* src, int srcPitch, int w, int srcH,
                 int h, int from, int to, bool flipX, bool flipY);

// A triangle's corner: where on screen (pixels), and which picture point (texels from its top-left).
struct Corner {
    float x = 0, y = 0, u = 0, v = 0;
};
struct Picture {
    const std::uint32_t* pixels = nullptr;
    int pitch = 0;
    int width = 0, height = 0;
    // Tinted and premultiplied by its alpha already (Premultiply): drawn as it is.
    bool premultiplied = false;
    // With premultiplied: counts of the texels not wholly clear (CountFilled), so blocks of the
    // screen that map to clear texels only are passed over.
    const std::uint32_t* filled = nullptr;
};

// Picture::filled counts texels by cells of kFilledCell x kFilledCell: for each cell corner, the
// texels not wholly clear in the cells above and left of it; FilledCounts(w, h) of them.
inline constexpr int kFilledCell = 8;
constexpr std::size_t FilledCounts(int w, int h) {
    return static_cast<std::size_t>((w + kFilledCell - 1) / kFilledCell + 1) *
           static_cast<std::size_t>((h + kFilledCell - 1) / kFilledCell + 1);
}

// The counts Picture::filled holds, for a w x h picture (pitch w).
void CountFilled(std::uint32_t* out, const std::uint32_t* pixels, int w, int h);

// out = in times tint, each colour channel then times the pixel's alpha (n pixels).
void Premultiply(std::uint32_t* out, const std::uint32_t* in, int n, Tint tint);

// Fills a triangle, blended: the pixels whose centres lie inside (an edge two triangles share
// belongs to one of them), each the picture's nearest texel to where it maps, times tint; with
// no picture, the tint itself. Cut to clip and to the surface.
void Triangle(const Surface& dst, const Corner (&corners)[3], const Picture* picture, Box clip, Tint tint);

}  // namespace vk::blit
