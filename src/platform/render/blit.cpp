#include "platform/render/blit.hpp"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vk::blit {

namespace {

// x / 255 rounded, exact for every x up to 65535 - 128.
inline std::uint32_t Div255(std::uint32_t x) {
    x += 128;
    return (x + (x >> 8)) >> 8;
}

inline std::uint32_t TintPixel(std::uint32_t s, Tint t) {
    return Pack(static_cast<std::uint8_t>(Div255(((s >> 16) & 255) * t.r)),
                static_cast<std::uint8_t>(Div255(((s >> 8) & 255) * t.g)),
                static_cast<std::uint8_t>(Div255((s & 255) * t.b)), static_cast<std::uint8_t>(Div255((s >> 24) * t.a)));
}

inline std::uint32_t BlendPixel(std::uint32_t s, std::uint32_t d) {
    const std::uint32_t a = s >> 24, ia = 255 - a;
    auto ch = [&](int shift) { return Div255(((s >> shift) & 255) * a + ((d >> shift) & 255) * ia); };
    return Pack(static_cast<std::uint8_t>(ch(16)), static_cast<std::uint8_t>(ch(8)), static_cast<std::uint8_t>(ch(0)),
                static_cast<std::uint8_t>(Div255(255 * a + (d >> 24) * ia)));
}

#if defined(__SSE2__)
inline __m128i Div255(__m128i x) {
    x = _mm_add_epi16(x, _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
}
// Two pixels as 16-bit lanes b g r a b g r a.
inline __m128i BlendHalf(__m128i s, __m128i d) {
    __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xFF), 0xFF);
    const __m128i alphaLanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    // The alpha channel blends 255 by a: it comes out as a + d.a x (255 - a) / 255.
    s = _mm_or_si128(_mm_andnot_si128(alphaLanes, s), _mm_and_si128(alphaLanes, _mm_set1_epi16(255)));
    __m128i ia = _mm_sub_epi16(_mm_set1_epi16(255), a);
    return Div255(_mm_add_epi16(_mm_mullo_epi16(s, a), _mm_mullo_epi16(d, ia)));
}
#endif

void BlendRow(std::uint32_t* d, const std::uint32_t* s, int n, Tint t) {
    const bool white = t.white();
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i alphaBits = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i mod = _mm_set_epi16(t.a, t.r, t.g, t.b, t.a, t.r, t.g, t.b);
    for (; i + 4 <= n; i += 4) {
        __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i alphas = _mm_and_si128(sv, alphaBits);
        // Runs of wholly clear or wholly solid pixels are common (a picture's margins, its middle).
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(alphas, zero)) == 0xFFFF) continue;
        if (white && _mm_movemask_epi8(_mm_cmpeq_epi32(alphas, alphaBits)) == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), sv);
            continue;
        }
        __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        __m128i slo = _mm_unpacklo_epi8(sv, zero), shi = _mm_unpackhi_epi8(sv, zero);
        if (!white) {
            slo = Div255(_mm_mullo_epi16(slo, mod));
            shi = Div255(_mm_mullo_epi16(shi, mod));
        }
        __m128i lo = BlendHalf(slo, _mm_unpacklo_epi8(dv, zero));
        __m128i hi = BlendHalf(shi, _mm_unpackhi_epi8(dv, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < n; ++i) {
        std::uint32_t p = white ? s[i] : TintPixel(s[i], t);
        if ((p >> 24) == 0) continue;
        d[i] = (p >> 24) == 255 ? p : BlendPixel(p, d[i]);
    }
}

void FillBlendRow(std::uint32_t* d, int n, std::uint32_t c) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const std::uint32_t a = c >> 24;
    // The colour's share, c x a, is the same for every pixel.
    __m128i half = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(c)), zero);
    const __m128i alphaLanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    half = _mm_or_si128(_mm_andnot_si128(alphaLanes, half), _mm_and_si128(alphaLanes, _mm_set1_epi16(255)));
    const __m128i share = _mm_mullo_epi16(half, _mm_set1_epi16(static_cast<short>(a)));
    const __m128i ia = _mm_set1_epi16(static_cast<short>(255 - a));
    for (; i + 4 <= n; i += 4) {
        __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        __m128i lo = Div255(_mm_add_epi16(share, _mm_mullo_epi16(_mm_unpacklo_epi8(dv, zero), ia)));
        __m128i hi = Div255(_mm_add_epi16(share, _mm_mullo_epi16(_mm_unpackhi_epi8(dv, zero), ia)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < n; ++i) d[i] = BlendPixel(c, d[i]);
}

// box cut to clip and to the surface; false when nothing is left.
bool Cut(const Surface& dst, Box& box, const Box& clip) {
    const int x0 = std::max({box.x, clip.x, 0}), y0 = std::max({box.y, clip.y, 0});
    const int x1 = std::min({box.x + box.w, clip.x + clip.w, dst.width});
    const int y1 = std::min({box.y + box.h, clip.y + clip.h, dst.height});
    if (x1 <= x0 || y1 <= y0) return false;
    box = {x0, y0, x1 - x0, y1 - y0};
    return true;
}

}  // namespace

void Fill(const Surface& dst, Box box, Box clip, Tint c, bool blend) {
    if (!Cut(dst, box, clip)) return;
    const std::uint32_t px = Pack(c.r, c.g, c.b, c.a);
    if (blend && c.a == 0) return;
    for (int y = box.y; y < box.y + box.h; ++y) {
        std::uint32_t* row = dst.pixels + static_cast<std::ptrdiff_t>(y) * dst.pitch + box.x;
        if (!blend || c.a == 255)
            std::fill_n(row, box.w, px);
        else
            FillBlendRow(row, box.w, px);
    }
}

void Copy(const Surface& dst, int x, int y, const std::uint32_t* src, int srcPitch, int w, int h, Box clip,
          Tint tint, bool blend) {
    Box box{x, y, w, h};
    if (!Cut(dst, box, clip)) return;
    if (blend && tint.a == 0) return;
    const bool white = tint.white();
    for (int row = 0; row < box.h; ++row) {
        std::uint32_t* d = dst.pixels + static_cast<std::ptrdiff_t>(box.y + row) * dst.pitch + box.x;
        const std::uint32_t* s = src + static_cast<std::ptrdiff_t>(box.y - y + row) * srcPitch + (box.x - x);
        if (blend)
            BlendRow(d, s, box.w, tint);
        else if (white)
            std::memcpy(d, s, static_cast<std::size_t>(box.w) * sizeof(std::uint32_t));
        else
            for (int i = 0; i < box.w; ++i) d[i] = TintPixel(s[i], tint);
    }
}

}  // namespace vk::blit
