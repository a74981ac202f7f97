#include "platform/render/stretch.hpp"

#include <algorithm>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

#if defined(__SSE2__)
// Bilinear, two pixels a step: the same sums as the pixel loop in ToArgb, so the same pixels. The
// taps across are the same for every row, so they are worked out once for a stretch of columns.
std::uint8_t LinearSse2(const Source& src, std::uint32_t* out, int w, int h, bool flipX, bool flipY) {
    const Axis across(src.width, w), down(src.height, h);
    constexpr int kColumns = 256;
    struct Column {
        int offset;       // bytes into the row
        int weights;      // (weight of the texel after) << 16 | weight of the texel
        bool next;
    } columns[kColumns];
    const __m128i zero = _mm_setzero_si128();
    __m128i alphas = _mm_set1_epi32(-1);
    // Two 16-bit lanes (texel, texel after) a channel: their weighted sum in 32 bits, over 2^14.
    auto across2 = [&](const std::uint8_t* top, const std::uint8_t* bottom, const Column& c, __m128i fh1,
                       __m128i fh0) {
        __m128i t, b;
        if (c.next) {
            t = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(top + c.offset));
            b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bottom + c.offset));
        } else {
            int one;
            std::memcpy(&one, top + c.offset, 4);
            t = _mm_cvtsi32_si128(one);
            std::memcpy(&one, bottom + c.offset, 4);
            b = _mm_cvtsi32_si128(one);
        }
        // Down: each texel's channels at full precision (at most 255 x 128).
        const __m128i v = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(t, zero), fh1),
                                        _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), fh0));
        const __m128i pairs = _mm_unpacklo_epi16(v, _mm_srli_si128(v, 8));
        return _mm_srli_epi32(_mm_madd_epi16(pairs, _mm_set1_epi32(c.weights)), 2 * kFracBits);
    };
    // R G B A in 16-bit lanes (two pixels) to 0xAARRGGBB.
    auto pack = [&](__m128i c0, __m128i c1) {
        __m128i v = _mm_packs_epi32(c0, c1);
        v = _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0xC6), 0xC6);
        return _mm_packus_epi16(v, v);
    };
    for (int x0 = 0; x0 < w; x0 += kColumns) {
        const int n = std::min(kColumns, w - x0);
        for (int i = 0; i < n; ++i) {
            const Tap t = across.At(x0 + i);
            columns[i] = {t.index * 4, t.frac << 16 | (kFracOne - t.frac), t.next};
        }
        for (int y = 0; y < h; ++y) {
            const Tap ty = down.At(y);
            const std::uint8_t* top = src.rows + static_cast<std::ptrdiff_t>(ty.index) * src.pitch;
            const std::uint8_t* bottom = ty.next ? top + src.pitch : top;
            const __m128i fh0 = _mm_set1_epi16(static_cast<short>(ty.frac));
            const __m128i fh1 = _mm_set1_epi16(static_cast<short>(kFracOne - ty.frac));
            std::uint32_t* o = out + static_cast<std::size_t>(flipY ? h - 1 - y : y) * static_cast<std::size_t>(w) +
                               static_cast<std::size_t>(x0);
            int i = 0;
            for (; i + 2 <= n; i += 2) {
                const __m128i p =
                    pack(across2(top, bottom, columns[i], fh1, fh0), across2(top, bottom, columns[i + 1], fh1, fh0));
                alphas = _mm_and_si128(alphas, p);
                _mm_storel_epi64(reinterpret_cast<__m128i*>(o + i), p);
            }
            if (i < n) {
                const __m128i c = across2(top, bottom, columns[i], fh1, fh0);
                const __m128i p = pack(c, c);
                alphas = _mm_and_si128(alphas, p);
                o[i] = static_cast<std::uint32_t>(_mm_cvtsi128_si32(p));
            }
        }
    }
    if (flipX)
        for (int y = 0; y < h; ++y) {
            std::uint32_t* o = out + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
            std::reverse(o, o + w);
        }
    const auto a = static_cast<std::uint32_t>(_mm_cvtsi128_si32(alphas)) &
                   static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(alphas, 4)));
    return static_cast<std::uint8_t>(a >> 24);
}
#endif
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
#if defined(__SSE2__)
    if (blit::WideStepsAllowed()) return LinearSse2(src, out, w, h, flipX, flipY);
#endif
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
