#include "platform/render/stretch.hpp"

#include <cstddef>

#include "platform/render/blit.hpp"

namespace vk::stretch {

namespace {
// Bilinear weights in 1/128ths, positions in 1/65536ths of a texel, as SDL's scaler has them.
constexpr int kFracBits = 7;
constexpr int kFracOne = 1 << kFracBits;

// Where pixel i of n samples an axis of m texels: the texel, and the weight of the one after it.
struct Tap {
    int index = 0;
    int frac = 0;       // 0..127, in 1/128ths
    bool next = false;  // the texel after it is blended in
};

// The first pixel's centre maps to half a step (rounded), less half a texel; pixels before
// the first texel's centre or past the last pair clamp to the edge texel.
struct Axis {
    int texels, step;
    std::int64_t start;
    Axis(int m, int n) : texels(m), step(static_cast<int>((static_cast<std::int64_t>(m) << 16) / n)) {
        start = ((static_cast<std::int64_t>(step) * 0x8000 + 0x8000) >> 16) - 0x8000;
    }
    Tap At(int i) const {
        const std::int64_t at = start + static_cast<std::int64_t>(step) * i;
        if (at < 0) return {0, 0, false};
        const int index = static_cast<int>(at >> 16);
        if (index > texels - 2) return {texels - 1, 0, false};
        return {index, static_cast<int>((at >> (16 - kFracBits)) & (kFracOne - 1)), true};
    }
};
}  // namespace

std::uint8_t ToArgb(const Source& src, std::uint32_t* out, int w, int h, bool smooth, bool flipX, bool flipY) {
    std::uint32_t alphas = 255;
    auto put = [&](int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
        const int ox = flipX ? w - 1 - x : x, oy = flipY ? h - 1 - y : y;
        out[static_cast<std::size_t>(oy) * static_cast<std::size_t>(w) + static_cast<std::size_t>(ox)] =
            blit::Pack(r, g, b, a);
        alphas &= a;
    };
    auto texel = [&](int x, int y) { return src.rows + static_cast<std::ptrdiff_t>(y) * src.pitch + x * 4; };
    if (w == src.width && h == src.height) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const std::uint8_t* p = texel(x, y);
                put(x, y, p[0], p[1], p[2], p[3]);
            }
        return static_cast<std::uint8_t>(alphas);
    }
    if (!smooth) {
        // Nearest: each pixel's centre in 1/65536ths of a texel, truncated.
        const std::uint64_t incY = (static_cast<std::uint64_t>(src.height) << 16) / static_cast<std::uint64_t>(h);
        const std::uint64_t incX = (static_cast<std::uint64_t>(src.width) << 16) / static_cast<std::uint64_t>(w);
        std::uint64_t posY = incY / 2;
        for (int y = 0; y < h; ++y, posY += incY) {
            std::uint64_t posX = incX / 2;
            for (int x = 0; x < w; ++x, posX += incX) {
                const std::uint8_t* p = texel(static_cast<int>(posX >> 16), static_cast<int>(posY >> 16));
                put(x, y, p[0], p[1], p[2], p[3]);
            }
        }
        return static_cast<std::uint8_t>(alphas);
    }
    // Bilinear: down first, kept at full precision, then across; the sum shifted once.
    const Axis across(src.width, w), down(src.height, h);
    for (int y = 0; y < h; ++y) {
        const Tap ty = down.At(y);
        const std::uint8_t* top = texel(0, ty.index);
        const std::uint8_t* bottom = ty.next ? top + src.pitch : top;
        const int fh0 = ty.frac, fh1 = kFracOne - ty.frac;
        for (int x = 0; x < w; ++x) {
            const Tap tx = across.At(x);
            const int fw0 = tx.frac, fw1 = kFracOne - tx.frac;
            const std::uint8_t* t0 = top + tx.index * 4;
            const std::uint8_t* b0 = bottom + tx.index * 4;
            const std::uint8_t* t1 = tx.next ? t0 + 4 : t0;
            const std::uint8_t* b1 = tx.next ? b0 + 4 : b0;
            std::uint8_t c[4];
            for (int k = 0; k < 4; ++k) {
                const int left = t0[k] * fh1 + b0[k] * fh0, right = t1[k] * fh1 + b1[k] * fh0;
                c[k] = static_cast<std::uint8_t>((left * fw1 + right * fw0) >> (2 * kFracBits));
            }
            put(x, y, c[0], c[1], c[2], c[3]);
        }
    }
    return static_cast<std::uint8_t>(alphas);
}

}  // namespace vk::stretch
