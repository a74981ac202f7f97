/*
 * Draws into 32-bit pixel surfaces on the CPU: fills, copies, blends, row stretching and tinted or
 * textured triangles. Calls that take a Surface cut their box to the clip and the surface first,
 * then hand rows to helpers that use AVX2, SSE2 or plain steps, the wider ones leaving the rest of
 * a row to the narrower. The blending steps share one rounding, so a pixel comes out the same
 * whichever width handled it. Premultiply and CountFilled prepare a picture for the triangle's
 * block path, which skips clear areas.
 */
#include "platform/render/blit.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define VK_BLIT_AVX2 1
#endif

namespace vk::blit {


namespace {

// x / 255 rounded, exact for every x up to 65535 - 128.
inline std::uint32_t Div255(std::uint32_t x) {
    // Adding x / 256 back stands in for dividing by 255: 20000 becomes 20128, plus 78 is 20206,
    // and the shift gives 78 (20000 / 255 is 78.4).
    x += 128;
    return (x + (x >> 8)) >> 8;
}

// Multiplies all four channels, alpha included, by the tint's: a red of 200 under a tint of 128
// becomes 100. The colour is not premultiplied here.
inline std::uint32_t TintPixel(std::uint32_t s, Tint t) {
    return Pack(static_cast<std::uint8_t>(Div255(((s >> 16) & 255) * t.r)),
                static_cast<std::uint8_t>(Div255(((s >> 8) & 255) * t.g)),
                static_cast<std::uint8_t>(Div255((s & 255) * t.b)), static_cast<std::uint8_t>(Div255((s >> 24) * t.a)));
}

// The source has straight alpha, so its colour is weighted by a. A channel of 200 at alpha 128
// over 100 gives (25600 + 12700) / 255, rounded to 150.
inline std::uint32_t BlendPixel(std::uint32_t s, std::uint32_t d) {
    const std::uint32_t a = s >> 24, ia = 255 - a;
    auto ch = [&](int shift) { return Div255(((s >> shift) & 255) * a + ((d >> shift) & 255) * ia); };
    return Pack(static_cast<std::uint8_t>(ch(16)), static_cast<std::uint8_t>(ch(8)), static_cast<std::uint8_t>(ch(0)),
                static_cast<std::uint8_t>(Div255(255 * a + (d >> 24) * ia)));
}

#if defined(__SSE2__)
inline __m128i Div255(__m128i x) {
    // The largest input, 255 x 255 = 65025, grows to 65407 in here and so still fits an unsigned
    // 16-bit lane.
    x = _mm_add_epi16(x, _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
}
// Two pixels as 16-bit lanes b g r a b g r a.
inline __m128i BlendHalf(__m128i s, __m128i d) {
    // Copies each pixel's alpha lane over its other three lanes, so one multiply weights the whole
    // pixel.
    __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xFF), 0xFF);
    const __m128i alphaLanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    // The alpha channel blends 255 by a: it comes out as a + d.a x (255 - a) / 255.
    s = _mm_or_si128(_mm_andnot_si128(alphaLanes, s), _mm_and_si128(alphaLanes, _mm_set1_epi16(255)));
    __m128i ia = _mm_sub_epi16(_mm_set1_epi16(255), a);
    // The two weights add up to 255, so the sum of products is at most 65025 and does not overflow
    // its lane.
    return Div255(_mm_add_epi16(_mm_mullo_epi16(s, a), _mm_mullo_epi16(d, ia)));
}
#endif

// Read again by each Wide call, so a change takes hold with the next draw.
bool g_allowWide = true;

#if defined(VK_BLIT_AVX2)
bool HasAvx2() {
    // The processor is asked once; later calls read the stored answer.
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

// The same steps as the SSE2 ones below, eight pixels at a time (each 128-bit half as there).
__attribute__((target("avx2"))) inline __m256i Div255x8(__m256i x) {
    x = _mm256_add_epi16(x, _mm256_set1_epi16(128));
    return _mm256_srli_epi16(_mm256_add_epi16(x, _mm256_srli_epi16(x, 8)), 8);
}

__attribute__((target("avx2"))) inline __m256i BlendHalfx8(__m256i s, __m256i d) {
    __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s, 0xFF), 0xFF);
    const __m256i alphaLanes = _mm256_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0);
    s = _mm256_or_si256(_mm256_andnot_si256(alphaLanes, s),
                        _mm256_and_si256(alphaLanes, _mm256_set1_epi16(255)));
    __m256i ia = _mm256_sub_epi16(_mm256_set1_epi16(255), a);
    return Div255x8(_mm256_add_epi16(_mm256_mullo_epi16(s, a), _mm256_mullo_epi16(d, ia)));
}

// Blends whole steps of eight; gives how many pixels it did.
__attribute__((target("avx2"))) inline int BlendRowx8(std::uint32_t* d, const std::uint32_t* s, int n,
                                                                    Tint t) {
    // The bitwise and of r, g and b is 255 only when all three are 255: such a tint changes
    // nothing but the alpha.
    const bool white = t.white(), solidTint = t.a == 255, fadeOnly = !white && (t.r & t.g & t.b) == 255;
    const __m256i zero = _mm256_setzero_si256();
    const __m256i alphaBits = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    // The arguments run from the highest lane down, so the tint lands in the b g r a order of the
    // unpacked pixels.
    const __m256i mod =
        _mm256_set_epi16(t.a, t.r, t.g, t.b, t.a, t.r, t.g, t.b, t.a, t.r, t.g, t.b, t.a, t.r, t.g, t.b);
    const __m256i fade = _mm256_set1_epi16(t.a), unfade = _mm256_set1_epi16(static_cast<short>(255 - t.a));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        const __m256i alphas = _mm256_and_si256(sv, alphaBits);
        // Eight clear pixels leave the destination as it is, without reading it.
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(alphas, zero)) == -1) continue;
        // Tests the alphas before the tint. Whether the pixels stay solid after it depends on the
        // tint's alpha as well.
        const bool solid = _mm256_movemask_epi8(_mm256_cmpeq_epi32(alphas, alphaBits)) == -1;
        if (white && solid) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), sv);
            continue;
        }
        if (fadeOnly && solid) {
            // Solid pixels faded by the tint alone blend by one alpha, the tint's (their own alpha
            // channel, 255, comes out as the blend gives it too).
            const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
            const __m256i lo = Div255x8(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(sv, zero), fade),
                                                         _mm256_mullo_epi16(_mm256_unpacklo_epi8(dv, zero), unfade)));
            const __m256i hi = Div255x8(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(sv, zero), fade),
                                                         _mm256_mullo_epi16(_mm256_unpackhi_epi8(dv, zero), unfade)));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm256_packus_epi16(lo, hi));
            continue;
        }
        // Unpacking and packing both work within 128-bit halves, so the pixels come back in their
        // first order.
        __m256i slo = _mm256_unpacklo_epi8(sv, zero), shi = _mm256_unpackhi_epi8(sv, zero);
        if (!white) {
            slo = Div255x8(_mm256_mullo_epi16(slo, mod));
            shi = Div255x8(_mm256_mullo_epi16(shi, mod));
            // Solid pixels tinted with no fading stay solid: they replace what is there.
            if (solidTint && _mm256_movemask_epi8(_mm256_cmpeq_epi32(alphas, alphaBits)) == -1) {
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm256_packus_epi16(slo, shi));
                continue;
            }
        }
        __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
        __m256i lo = BlendHalfx8(slo, _mm256_unpacklo_epi8(dv, zero));
        __m256i hi = BlendHalfx8(shi, _mm256_unpackhi_epi8(dv, zero));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm256_packus_epi16(lo, hi));
    }
    // The count is a multiple of eight and may be 0; the caller draws the pixels from there on.
    return i;
}

// A row of one colour, 32 bytes a store (the compiler's own fill stores 16).
__attribute__((target("avx2"))) void FillRowx8(std::uint32_t* d, int n, std::uint32_t c) {
    const __m256i v = _mm256_set1_epi32(static_cast<int>(c));
    int i = 0;
    for (; i + 8 <= n; i += 8) _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), v);
    // Draws the last n % 8 pixels itself, so unlike the blending steps it needs no follow-up.
    for (; i < n; ++i) d[i] = c;
}

__attribute__((target("avx2"))) int FillBlendRowx8(std::uint32_t* d, int n, std::uint32_t c) {
    const __m256i zero = _mm256_setzero_si256();
    const std::uint32_t a = c >> 24;
    // All pixels are the same colour, so one unpacked half serves for both the low and the high
    // pixels below.
    __m256i half = _mm256_unpacklo_epi8(_mm256_set1_epi32(static_cast<int>(c)), zero);
    const __m256i alphaLanes = _mm256_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0);
    half = _mm256_or_si256(_mm256_andnot_si256(alphaLanes, half),
                           _mm256_and_si256(alphaLanes, _mm256_set1_epi16(255)));
    // The colour's part, c x a, is worked out once; the loop just adds the destination's part. The
    // alpha lane holds 255 x a, as in BlendPixel.
    const __m256i share = _mm256_mullo_epi16(half, _mm256_set1_epi16(static_cast<short>(a)));
    const __m256i ia = _mm256_set1_epi16(static_cast<short>(255 - a));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
        __m256i lo =
            Div255x8(_mm256_add_epi16(share, _mm256_mullo_epi16(_mm256_unpacklo_epi8(dv, zero), ia)));
        __m256i hi =
            Div255x8(_mm256_add_epi16(share, _mm256_mullo_epi16(_mm256_unpackhi_epi8(dv, zero), ia)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm256_packus_epi16(lo, hi));
    }
    return i;
}
#endif

bool Wide() {
#if defined(VK_BLIT_AVX2)
    // The switch can hold AVX2 back but cannot turn it on for a processor that lacks it.
    return g_allowWide && HasAvx2();
#else
    return false;
#endif
}

// BlendRow from pixel i on, four at a time, then one by one.
__attribute__((always_inline)) inline void BlendRowFrom(std::uint32_t* d, const std::uint32_t* s, int i, int n,
                                                        Tint t) {
    const bool white = t.white();
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i alphaBits = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i mod = _mm_set_epi16(t.a, t.r, t.g, t.b, t.a, t.r, t.g, t.b);
    // Starts at i, not at 0, so it goes on where an eight-pixel step stopped.
    for (; i + 4 <= n; i += 4) {
        __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i alphas = _mm_and_si128(sv, alphaBits);
        // Runs of wholly clear or wholly solid pixels are common (a picture's margins, its middle).
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(alphas, zero)) == 0xFFFF) continue;
        if (white && _mm_movemask_epi8(_mm_cmpeq_epi32(alphas, alphaBits)) == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), sv);
            continue;
        }
        __m128i slo = _mm_unpacklo_epi8(sv, zero), shi = _mm_unpackhi_epi8(sv, zero);
        if (!white) {
            slo = Div255(_mm_mullo_epi16(slo, mod));
            shi = Div255(_mm_mullo_epi16(shi, mod));
            // Solid pixels keep alpha 255 when the tint's alpha is 255, so the tinted colour is
            // stored without reading the destination.
            if (t.a == 255 && _mm_movemask_epi8(_mm_cmpeq_epi32(alphas, alphaBits)) == 0xFFFF) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_packus_epi16(slo, shi));
                continue;
            }
        }
        __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        __m128i lo = BlendHalf(slo, _mm_unpacklo_epi8(dv, zero));
        __m128i hi = BlendHalf(shi, _mm_unpackhi_epi8(dv, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < n; ++i) {
        // Alpha is tested after the tint, since a faint pixel can round down to 0 and is then left
        // out.
        std::uint32_t p = white ? s[i] : TintPixel(s[i], t);
        if ((p >> 24) == 0) continue;
        d[i] = (p >> 24) == 255 ? p : BlendPixel(p, d[i]);
    }
}

void BlendRow(std::uint32_t* d, const std::uint32_t* s, int n, Tint t) {
    int i = 0;
#if defined(VK_BLIT_AVX2)
    if (Wide()) i = BlendRowx8(d, s, n, t);
#endif
    BlendRowFrom(d, s, i, n, t);
}

#if defined(VK_BLIT_AVX2)
// Rows of a box in one call: a narrow picture (a tile's rim) is mostly rows of a step or two.
__attribute__((target("avx2"))) void BlendBoxx8(std::uint32_t* d, int dPitch, const std::uint32_t* s, int sPitch,
                                                int w, int h, Tint t) {
    // BlendRowx8 draws first and its count tells BlendRowFrom where to start. A row of 13 goes as
    // 8, then 4, then 1.
    for (int row = 0; row < h; ++row, d += dPitch, s += sPitch) BlendRowFrom(d, s, BlendRowx8(d, s, w, t), w, t);
}
#endif

void BlendBox(std::uint32_t* d, int dPitch, const std::uint32_t* s, int sPitch, int w, int h, Tint t) {
#if defined(VK_BLIT_AVX2)
    // The width is chosen once for the box, so the rows are not each asking again. Both pitches
    // count pixels.
    if (Wide()) {
        BlendBoxx8(d, dPitch, s, sPitch, w, h, t);
        return;
    }
#endif
    for (int row = 0; row < h; ++row, d += dPitch, s += sPitch) BlendRow(d, s, w, t);
}

void FillRow(std::uint32_t* d, int n, std::uint32_t c) {
#if defined(VK_BLIT_AVX2)
    if (Wide()) {
        FillRowx8(d, n, c);
        return;
    }
#endif
    std::fill_n(d, n, c);
}

// Blends one straight-alpha colour over n pixels. Callers send solid colours to a plain fill and
// skip clear ones, so there is no shortcut for either here.
void FillBlendRow(std::uint32_t* d, int n, std::uint32_t c) {
    int i = 0;
#if defined(VK_BLIT_AVX2)
    // Rows under eight pixels hold no wide step, so the call and its set-up are spared.
    if (Wide() && n >= 8) i = FillBlendRowx8(d, n, c);
#endif
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const std::uint32_t a = c >> 24;
    // The colour's share, c x a, is the same for every pixel.
    __m128i half = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(c)), zero);
    const __m128i alphaLanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    half = _mm_or_si128(_mm_andnot_si128(alphaLanes, half), _mm_and_si128(alphaLanes, _mm_set1_epi16(255)));
    const __m128i share = _mm_mullo_epi16(half, _mm_set1_epi16(static_cast<short>(a)));
    const __m128i ia = _mm_set1_epi16(static_cast<short>(255 - a));
    // Takes up from where the wide steps stopped, or from 0 when there were none.
    for (; i + 4 <= n; i += 4) {
        __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        __m128i lo = Div255(_mm_add_epi16(share, _mm_mullo_epi16(_mm_unpacklo_epi8(dv, zero), ia)));
        __m128i hi = Div255(_mm_add_epi16(share, _mm_mullo_epi16(_mm_unpackhi_epi8(dv, zero), ia)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < n; ++i) d[i] = BlendPixel(c, d[i]);
}

// Each channel of p times k / 255, rounded: two channels a multiply.
inline std::uint32_t Scale(std::uint32_t p, std::uint32_t k) {
    // Each channel has 16 bits to itself. With k at most 255 a product plus its rounding 128 is at
    // most 65153, so nothing carries into the neighbour.
    std::uint32_t rb = (p & 0x00FF00FFu) * k + 0x00800080u;
    std::uint32_t ag = ((p >> 8) & 0x00FF00FFu) * k + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    // Alpha and green are left in the high byte of their 16 bits, which is where they belong in
    // the pixel, so there is no shift back.
    ag = (ag + ((ag >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
    return rb | ag;
}

// n pixels of a premultiplied picture's texels, walked from (u, v) by (du, dv) in 16.16 texels,
// blended over out: out = p + out x (255 - p.a) / 255 per channel, rounded.
void BlendPremultipliedRun(std::uint32_t* out, int n, std::int64_t u, std::int64_t v, std::int64_t du,
                           std::int64_t dv, const std::uint32_t* texels, int pitch, int width, int height,
                           bool inside) {
    auto texel = [&](std::int64_t tu, std::int64_t tv) {
        // The shift rounds down, also below 0. Outside the picture the nearest edge texel is
        // repeated, as the clamp pulls the point back in.
        int tx = static_cast<int>(tu >> 16), ty = static_cast<int>(tv >> 16);
        if (!inside) {
            tx = std::clamp(tx, 0, width - 1);
            ty = std::clamp(ty, 0, height - 1);
        }
        return texels[static_cast<std::ptrdiff_t>(ty) * pitch + tx];
    };
    int x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(255);
    for (; x + 4 <= n; x += 4) {
        // Four texels straight into a register (through memory, the load waits on the stores).
        const std::uint32_t t0 = texel(u, v), t1 = texel(u + du, v + dv);
        const std::uint32_t t2 = texel(u + 2 * du, v + 2 * dv), t3 = texel(u + 3 * du, v + 3 * dv);
        u += 4 * du;
        v += 4 * dv;
        // A clear premultiplied texel is 0 in every channel, so four of them would add nothing.
        if ((t0 | t1 | t2 | t3) == 0) continue;
        const __m128i pv = _mm_unpacklo_epi64(_mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(t0)),
                                                                 _mm_cvtsi32_si128(static_cast<int>(t1))),
                                              _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(t2)),
                                                                 _mm_cvtsi32_si128(static_cast<int>(t3))));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + x));
        const __m128i plo = _mm_unpacklo_epi8(pv, zero), phi = _mm_unpackhi_epi8(pv, zero);
        // The share the destination keeps, 255 less the texel's alpha, copied to all four lanes of
        // the pixel.
        const __m128i ilo = _mm_sub_epi16(full, _mm_shufflehi_epi16(_mm_shufflelo_epi16(plo, 0xFF), 0xFF));
        const __m128i ihi = _mm_sub_epi16(full, _mm_shufflehi_epi16(_mm_shufflelo_epi16(phi, 0xFF), 0xFF));
        const __m128i lo = Div255(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), ilo));
        const __m128i hi = Div255(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), ihi));
        // The byte add cannot wrap for a premultiplied texel: its channels are at most its alpha,
        // and the scaled destination is at most 255 less that alpha.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_add_epi8(_mm_packus_epi16(lo, hi), pv));
    }
#endif
    for (; x < n; ++x, u += du, v += dv) {
        const std::uint32_t p = texel(u, v);
        const std::uint32_t alpha = p >> 24;
        // Solid texels replace and clear ones are skipped; both would come out the same through
        // the blend, just slower.
        if (alpha == 255)
            out[x] = p;
        else if (alpha != 0)
            out[x] = p + Scale(out[x], 255 - alpha);
    }
}

// One row of a turned picture's block: pixels [from, to) of out, their texel points in 16.16 texels
// from (u, v) at out[0] and (du, dv) a pixel.
struct BlockRow {
    // Points at the block's left pixel, which can lie before the run; the pixels outside [from,
    // to) are not touched.
    std::uint32_t* out = nullptr;
    int from = 0, to = 0;
    std::int64_t u = 0, v = 0;
    // Set when the texel points of the whole run lie in the picture, which lets the narrow steps
    // leave out the clamp.
    bool inside = false;
};

#if defined(VK_BLIT_AVX2)
// The rows of one block of eight pixels, eight a step: the texels fetched by one gather, clamped to
// the picture (which changes none inside it), blended as BlendPremultipliedRun blends them.
__attribute__((target("avx2"))) void BlendPremultipliedBlockx8(const BlockRow* rows, int count, std::int64_t du,
                                                               std::int64_t dv, const std::uint32_t* texels,
                                                               int pitch, int width, int height) {
    const __m256i zero = _mm256_setzero_si256(), full = _mm256_set1_epi16(255);
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    // Lane k holds k x du, the way from the block's left pixel to pixel k.
    const __m256i du8 = _mm256_mullo_epi32(lanes, _mm256_set1_epi32(static_cast<int>(du)));
    const __m256i dv8 = _mm256_mullo_epi32(lanes, _mm256_set1_epi32(static_cast<int>(dv)));
    const __m256i lastX = _mm256_set1_epi32(width - 1), lastY = _mm256_set1_epi32(height - 1);
    const __m256i stride = _mm256_set1_epi32(pitch);
    // In 16.16 this is 16384 texels either side of 0.
    constexpr std::int64_t kRoom = std::int64_t{1} << 30;
    for (int r = 0; r < count; ++r) {
        const BlockRow& row = rows[r];
        if (row.from >= row.to) continue;
        const std::int64_t u1 = row.u + 7 * du, v1 = row.v + 7 * dv;
        // The points lie on a straight line, so when both ends are within the room the six between
        // are too, and 7 x du also fits 32 bits.
        if (std::max({std::abs(row.u), std::abs(v1), std::abs(row.v), std::abs(u1)}) >= kRoom) {
            // Texel points far outside 32 bits' room: the narrow steps take them.
            BlendPremultipliedRun(row.out + row.from, row.to - row.from, row.u + du * row.from,
                                  row.v + dv * row.from, du, dv, texels, pitch, width, height, row.inside);
            continue;
        }
        const __m256i u = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(row.u)), du8);
        const __m256i v = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(row.v)), dv8);
        // The clamp is needed even when the run is inside: lanes outside [from, to) are fetched as
        // well and may point off the picture.
        const __m256i tx = _mm256_max_epi32(zero, _mm256_min_epi32(lastX, _mm256_srai_epi32(u, 16)));
        const __m256i ty = _mm256_max_epi32(zero, _mm256_min_epi32(lastY, _mm256_srai_epi32(v, 16)));
        // Texel index, row x pitch + column; the gather turns it into bytes by its scale of 4.
        const __m256i at = _mm256_add_epi32(_mm256_mullo_epi32(ty, stride), tx);
        const __m256i pv = _mm256_i32gather_epi32(reinterpret_cast<const int*>(texels), at, 4);
        const bool whole = row.from == 0 && row.to == 8;
        // Sets the lanes with from <= k < to: from 2 and to 5 give lanes 2, 3 and 4.
        const __m256i in = whole ? _mm256_set1_epi32(-1)
                                 : _mm256_and_si256(_mm256_cmpgt_epi32(_mm256_set1_epi32(row.to), lanes),
                                                    _mm256_cmpgt_epi32(lanes, _mm256_set1_epi32(row.from - 1)));
        // Skips the row when every texel in the wanted lanes is 0; what the other lanes fetched
        // does not count.
        if (_mm256_testz_si256(pv, in)) continue;
        // The masked load and store leave memory outside the run alone, which matters where the
        // block reaches past the edge of the surface.
        const __m256i d = whole ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row.out))
                                : _mm256_maskload_epi32(reinterpret_cast<const int*>(row.out), in);
        const __m256i plo = _mm256_unpacklo_epi8(pv, zero), phi = _mm256_unpackhi_epi8(pv, zero);
        const __m256i ilo = _mm256_sub_epi16(full, _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(plo, 0xFF), 0xFF));
        const __m256i ihi = _mm256_sub_epi16(full, _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(phi, 0xFF), 0xFF));
        const __m256i lo = Div255x8(_mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), ilo));
        const __m256i hi = Div255x8(_mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), ihi));
        const __m256i res = _mm256_add_epi8(_mm256_packus_epi16(lo, hi), pv);
        if (whole)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(row.out), res);
        else
            _mm256_maskstore_epi32(reinterpret_cast<int*>(row.out), in, res);
    }
}
#endif

// box cut to clip and to the surface; false when nothing is left.
bool Cut(const Surface& dst, Box& box, const Box& clip) {
    // The left and top bounds include 0, so a box that begins off the surface is cut there. A box
    // at x -5 and 20 wide, under a clip from 0 to 10, becomes x 0, width 10.
    const int x0 = std::max({box.x, clip.x, 0}), y0 = std::max({box.y, clip.y, 0});
    const int x1 = std::min({box.x + box.w, clip.x + clip.w, dst.width});
    const int y1 = std::min({box.y + box.h, clip.y + clip.h, dst.height});
    // An empty or negative width or height ends here, with box unchanged. Callers rely on at least
    // one row and one pixel after a true.
    if (x1 <= x0 || y1 <= y0) return false;
    box = {x0, y0, x1 - x0, y1 - y0};
    return true;
}

}  // namespace

// Stretches srcH rows to h rows, mixing two neighbouring source rows; columns are copied one to
// one. srcPitch counts bytes and outPitch pixels. A row depends on its own y alone, so drawing
// [from, to) in parts gives the same picture as drawing it at once.
void StretchRows(std::uint32_t* out, int outPitch, const std::uint8_t* src, int srcPitch, int w, int srcH,
                 int h, int from, int to, bool flipX, bool flipY) {
    if (w <= 0 || srcH <= 0 || h <= 0) return;
    from = std::max(from, 0);
    to = std::min(to, h);
    // Source rows in 16.16 fixed point from the first row's centre, and a 7-bit weight between two rows.
    const int step =
        static_cast<int>((static_cast<std::uint32_t>(srcH) << 16) / static_cast<std::uint32_t>(h));
    // Half a step less half a source row, so the centres of the rows line up. Two rows stretched
    // to four have step 0.5 and start -0.25, which puts the output rows at -0.25, 0.25, 0.75 and
    // 1.25.
    const int start = static_cast<int>((std::int64_t{step} * 32768 + 0x8000) >> 16) - 32768;
    for (int y = from; y < to; ++y) {
        // A flipped picture walks the same positions from the last one back.
        const int at = start + (flipY ? h - 1 - y : y) * step;
        int row = 0, next = 0;
        std::uint32_t f = 0;
        // Positions before the first centre keep row 0 unmixed.
        if (at >= 0) {
            row = at >> 16;
            // At or past the last row's centre there is no row below to mix with, so the last one
            // is used alone. This also keeps a picture of one row within its bounds.
            if (row > srcH - 2) {
                row = next = srcH - 1;
            } else {
                next = row + 1;
                // Takes the top seven bits of the fraction: 0.25 is 16384, and 16384 >> 9 is 32, a
                // quarter of 128.
                f = static_cast<std::uint32_t>(at >> 9) & 127;
            }
        }
        const auto* a =
            reinterpret_cast<const std::uint32_t*>(src + static_cast<std::ptrdiff_t>(row) * srcPitch);
        const auto* b =
            reinterpret_cast<const std::uint32_t*>(src + static_cast<std::ptrdiff_t>(next) * srcPitch);
        std::uint32_t* o = out + static_cast<std::ptrdiff_t>(y) * outPitch;
        // The weights f and g add up to 128, which the shift by 7 below divides out.
        const std::uint32_t g = 128 - f;
        for (int x = 0; x < w; ++x) {
            const int sx = flipX ? w - 1 - x : x;
            std::uint32_t p, q;
            std::memcpy(&p, a + sx, 4);
            std::memcpy(&q, b + sx, 4);
            // Two channels a multiply: each product stays under 2^15.
            const std::uint32_t rb = (((p & 0x00FF00FFu) * g + (q & 0x00FF00FFu) * f) >> 7) & 0x00FF00FFu;
            // Shifting up by 1 equals dividing by 128 and moving the result up 8 bits, straight to
            // the place of these two channels.
            const std::uint32_t ag =
                ((((p >> 8) & 0x00FF00FFu) * g + ((q >> 8) & 0x00FF00FFu) * f) << 1) & 0xFF00FF00u;
            const std::uint32_t v = rb | ag;  // bytes R G B A in memory, as read
            // Exchanges the first and third channel, turning the source's order into the one Pack
            // makes.
            o[x] = (v & 0xFF00FF00u) | ((v >> 16) & 0xFFu) | ((v & 0xFFu) << 16);
        }
    }
}

bool WideSteps() {
    return Wide();
}

void AllowWideSteps(bool allow) {
    g_allowWide = allow;
}

// Gives the switch alone: it can be true where WideSteps is false because the processor has no
// AVX2.
bool WideStepsAllowed() {
    return g_allowWide;
}

// Builds a table of running sums over square cells, so that the filled texels in a rectangle of
// cells can be counted with four look-ups. out must have room for FilledCounts(w, h) numbers, and
// the rows of pixels follow each other with no gap.
void CountFilled(std::uint32_t* out, const std::uint32_t* pixels, int w, int h) {
    // Rounded up, so a part cell at the right or bottom edge has a count of its own.
    const int cw = (w + kFilledCell - 1) / kFilledCell, ch = (h + kFilledCell - 1) / kFilledCell;
    // One more column than there are cells. Row 0 and column 0 stay 0, so look-ups at the
    // picture's edge need no special case.
    const std::size_t stride = static_cast<std::size_t>(cw) + 1;
    std::fill_n(out, FilledCounts(w, h), 0u);
    for (int y = 0; y < h; ++y) {
        std::uint32_t* cells = out + static_cast<std::size_t>(y / kFilledCell + 1) * stride + 1;
        const std::uint32_t* in = pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
        // Counts a texel as filled as soon as its alpha is not 0, however faint.
        for (int x = 0; x < w; ++x) cells[x / kFilledCell] += (in[x] >> 24) != 0;
    }
    // Goes left to right and top to bottom, as each sum is made of finished ones to its left and
    // above. Counts 3 1 over 0 2 become 3 4 over 3 6.
    for (int cy = 1; cy <= ch; ++cy)
        for (int cx = 1; cx <= cw; ++cx) {
            std::uint32_t* c = out + static_cast<std::size_t>(cy) * stride + static_cast<std::size_t>(cx);
            *c +=
                c[-1] + c[-static_cast<std::ptrdiff_t>(stride)] - c[-static_cast<std::ptrdiff_t>(stride) - 1];
        }
}

// Tints the straight colour first, then scales it by the alpha that results. The tint has to go in
// here, because Triangle applies none to a premultiplied picture. Each pixel is read before it is
// written, so out and in may be the same array.
void Premultiply(std::uint32_t* out, const std::uint32_t* in, int n, Tint tint) {
    for (int i = 0; i < n; ++i) {
        const std::uint32_t p = tint.white() ? in[i] : TintPixel(in[i], tint);
        const std::uint32_t a = p >> 24;
        // Scale would multiply the alpha by itself too, turning 128 into 64, so the plain alpha is
        // put back. A channel of 200 at alpha 128 becomes 100.
        out[i] = (Scale(p, a) & 0x00FFFFFFu) | (a << 24);
    }
}

void Fill(const Surface& dst, Box box, Box clip, Tint c, bool blend) {
    if (!Cut(dst, box, clip)) return;
    const std::uint32_t px = Pack(c.r, c.g, c.b, c.a);
    // Without blend a clear colour is still written, which wipes the box.
    if (blend && c.a == 0) return;
    for (int y = box.y; y < box.y + box.h; ++y) {
        std::uint32_t* row = dst.pixels + static_cast<std::ptrdiff_t>(y) * dst.pitch + box.x;
        if (!blend || c.a == 255)
            FillRow(row, box.w, px);
        else
            FillBlendRow(row, box.w, px);
    }
}

// With blend the picture goes over what is there; without it the tinted pixels replace it, alpha
// included.
void Copy(const Surface& dst, int x, int y, const std::uint32_t* src, int srcPitch, int w, int h, Box clip,
          Tint tint, bool blend) {
    Box box{x, y, w, h};
    if (!Cut(dst, box, clip)) return;
    // A tint of alpha 0 hides the whole picture when blending, but not when replacing.
    if (blend && tint.a == 0) return;
    const bool white = tint.white();
    if (blend) {
        // The source starts at the part that survived the cut: a picture placed at x -3 is read
        // from its column 3.
        BlendBox(dst.pixels + static_cast<std::ptrdiff_t>(box.y) * dst.pitch + box.x, dst.pitch,
                 src + static_cast<std::ptrdiff_t>(box.y - y) * srcPitch + (box.x - x), srcPitch, box.w, box.h, tint);
        return;
    }
    for (int row = 0; row < box.h; ++row) {
        std::uint32_t* d = dst.pixels + static_cast<std::ptrdiff_t>(box.y + row) * dst.pitch + box.x;
        const std::uint32_t* s = src + static_cast<std::ptrdiff_t>(box.y - y + row) * srcPitch + (box.x - x);
        if (white)
            std::memcpy(d, s, static_cast<std::size_t>(box.w) * sizeof(std::uint32_t));
        else
            for (int i = 0; i < box.w; ++i) d[i] = TintPixel(s[i], tint);
    }
}

// Passes -1 as the count of within boxes, meaning no limit; a count of 0 would copy nothing.
void CopyAround(const Surface& dst, int x, int y, const std::uint32_t* src, int srcPitch, int w, int h, Box clip,
                const Box* holes, int count) {
    RegionScratch scratch;
    CopyWithin(dst, x, y, src, srcPitch, w, h, clip, nullptr, -1, holes, count, scratch);
}

// Copies, without blending, the parts of the picture that lie in some within box and in no hole.
// The rows are split into bands at the boxes' edges, and the spans to copy are worked out once a
// band and used for its rows. The lists in s are cleared before use, so one scratch can serve call
// after call and keep its memory.
void CopyWithin(const Surface& dst, int x, int y, const std::uint32_t* src, int srcPitch, int w, int h,
                Box clip, const Box* within, int withinCount, const Box* holes, int holeCount,
                RegionScratch& s) {
    Box box{x, y, w, h};
    if (!Cut(dst, box, clip)) return;
    const int x1 = box.x + box.w, y1 = box.y + box.h;
    // Every box's top and bottom start a band of rows that all meet the same boxes.
    s.rows.clear();
    s.rows.push_back(box.y);
    s.rows.push_back(y1);
    auto edges = [&](const Box* b, int n) {
        for (int i = 0; i < n; ++i) {
            if (b[i].w <= 0 || b[i].h <= 0) continue;
            // Edges beyond the picture fall on its top or bottom and go with the duplicates. Rows
            // 0 to 100 with a hole from 20 to 50 give 0, 20, 50, 100: three bands.
            s.rows.push_back(std::clamp(b[i].y, box.y, y1));
            s.rows.push_back(std::clamp(b[i].y + b[i].h, box.y, y1));
        }
    };
    edges(within, std::max(withinCount, 0));
    edges(holes, holeCount);
    std::sort(s.rows.begin(), s.rows.end());
    s.rows.erase(std::unique(s.rows.begin(), s.rows.end()), s.rows.end());
    auto byLeft = [](const Span& a, const Span& b) { return a.x0 < b.x0; };
    // The spans of the boxes in list that meet row, cut to the picture, in order of their left edges.
    auto meeting = [&](std::vector<Span>& out, const Box* list, int n, int row) {
        out.clear();
        for (int i = 0; i < n; ++i) {
            const Box& b = list[i];
            if (b.w <= 0 || row < b.y || row >= b.y + b.h) continue;
            // Cut to the picture's width, so the copies below stay inside the box left by Cut.
            const int a = std::max(b.x, box.x), e = std::min(b.x + b.w, x1);
            if (e > a) out.push_back({a, e});
        }
        std::sort(out.begin(), out.end(), byLeft);
    };
    // The band's top row stands for all its rows, as no box begins or ends between two
    // neighbouring edges.
    for (std::size_t k = 0; k + 1 < s.rows.size(); ++k) {
        const int top = s.rows[k], bottom = s.rows[k + 1];
        if (withinCount >= 0) {
            meeting(s.in, within, withinCount, top);
        } else {
            s.in.clear();
            // With no limit the whole width counts as inside.
            s.in.push_back({box.x, x1});
        }
        if (s.in.empty()) continue;
        meeting(s.out, holes, holeCount, top);
        // What is inside, less the holes: the holes are in order, so one walk along the row.
        s.spans.clear();
        int from = s.in[0].x0, to = s.in[0].x1;
        // Shared by the calls of put in a band. The spans given to it run left to right, so holes
        // passed by one are not needed by the next.
        std::size_t hole = 0;
        // Adds the parts of [a, e) that no hole covers. For 0 to 100 with holes 10 to 30 and 20 to
        // 50 it adds 0 to 10, then moves a to 30 and on to 50, and adds 50 to 100.
        auto put = [&](int a, int e) {
            for (; a < e;) {
                while (hole < s.out.size() && s.out[hole].x1 <= a) ++hole;
                int stop = e;
                for (std::size_t j = hole; j < s.out.size() && s.out[j].x0 < e; ++j) {
                    if (s.out[j].x0 <= a) {
                        // The hole covers a, so a moves to its end. The max matters when this hole
                        // lies within an earlier, longer one.
                        a = std::max(a, s.out[j].x1);
                    } else {
                        stop = s.out[j].x0;
                        break;
                    }
                }
                if (a >= e) break;
                stop = std::max(stop, a);
                if (stop > a) s.spans.push_back({a, stop});
                a = stop;
            }
        };
        for (std::size_t i = 1; i < s.in.size(); ++i) {
            // Spans that overlap or touch are joined first, so no pixel is copied twice.
            if (s.in[i].x0 <= to) {
                to = std::max(to, s.in[i].x1);
                continue;
            }
            put(from, to);
            from = s.in[i].x0;
            to = s.in[i].x1;
        }
        // The loop hands over a span when the next one begins, so the last one is still open here.
        put(from, to);
        for (int row = top; row < bottom; ++row) {
            std::uint32_t* d = dst.pixels + static_cast<std::ptrdiff_t>(row) * dst.pitch;
            // Moved back by x, so that d and line are both indexed by the surface's column.
            const std::uint32_t* line = src + static_cast<std::ptrdiff_t>(row - y) * srcPitch - x;
            for (const Span& span : s.spans)
                std::memcpy(d + span.x0, line + span.x0,
                            static_cast<std::size_t>(span.x1 - span.x0) * sizeof(std::uint32_t));
        }
    }
}

// Each row is one colour, taken from column, whose first entry belongs to row y even when the top
// is cut off.
void FillRows(const Surface& dst, int x, int y, const std::uint32_t* column, int w, int h, Box clip, Tint tint,
              bool blend) {
    Box box{x, y, w, h};
    if (!Cut(dst, box, clip)) return;
    const bool white = tint.white();
    for (int row = 0; row < box.h; ++row) {
        std::uint32_t p = column[box.y - y + row];
        if (!white) p = TintPixel(p, tint);
        std::uint32_t* d = dst.pixels + static_cast<std::ptrdiff_t>(box.y + row) * dst.pitch + box.x;
        // The choice is made row by row after the tint, so a column may mix solid, faint and clear
        // colours.
        if (!blend || (p >> 24) == 255)
            FillRow(d, box.w, p);
        else if ((p >> 24) != 0)
            FillBlendRow(d, box.w, p);
    }
}

// Draws a triangle in one colour or with the nearest texels of a picture. Corners are put on a
// fine grid, three edge functions give the run of pixels inside on each row, and the texel point
// moves along the run in fixed point. Runs are drawn at once, except on the block path, where up
// to eight are gathered in band and drawn by flush.
void Triangle(const Surface& dst, const Corner (&corners)[3], const Picture* picture, Box clip, Tint tint) {
    if (tint.a == 0) return;
    // Corners on a 1/16-pixel grid, so the inside tests are exact and triangles sharing an edge meet
    // with no pixel drawn twice or left out.
    constexpr int kSub = 16;
    struct P {
        std::int64_t x, y;
    } p[3];
    for (int i = 0; i < 3; ++i)
        p[i] = {static_cast<std::int64_t>(std::lround(corners[i].x * kSub)),
                static_cast<std::int64_t>(std::lround(corners[i].y * kSub))};
    // Twice the signed area of a, b and the point, in grid units; whole numbers, so the sign is
    // exact. It falls by (b.y - a.y) for each unit to the right.
    auto edge = [](P a, P b, std::int64_t x, std::int64_t y) { return (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x); };
    int order[3] = {0, 1, 2};
    std::int64_t area = edge(p[0], p[1], p[2].x, p[2].y);
    // Corners on one line enclose nothing, and the division by area below needs it not to be 0.
    if (area == 0) return;
    if (area < 0) {
        // Exchanging two corners makes the area positive, so triangles of either winding are drawn
        // and inside means 0 or above for all three edges.
        std::swap(order[1], order[2]);
        area = -area;
    }
    const P a = p[order[0]], b = p[order[1]], c = p[order[2]];
    const Corner& ca = corners[order[0]];
    const Corner& cb = corners[order[1]];
    const Corner& cc = corners[order[2]];
    // Top and left edges own the pixels exactly on them.
    auto bias = [](P from, P to) { return (from.y == to.y && to.x > from.x) || to.y < from.y ? 0 : -1; };
    const int bias0 = bias(b, c), bias1 = bias(c, a), bias2 = bias(a, b);
    Box box{static_cast<int>(std::floor(std::min({a.x, b.x, c.x}) / double{kSub})),
            static_cast<int>(std::floor(std::min({a.y, b.y, c.y}) / double{kSub})), 0, 0};
    // A loose bound is enough, as the edge tests find the exact run on each row. From 1.5 to 3.25
    // it takes the columns 1 to 4.
    box.w = static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}) / double{kSub})) - box.x + 1;
    box.h = static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}) / double{kSub})) - box.y + 1;
    if (!Cut(dst, box, clip)) return;
    // Texels change linearly across the triangle: per pixel right and per pixel down.
    const double inv = 1.0 / static_cast<double>(area);
    // Change of a corner value per pixel. Corners (0,0), (8,0), (0,8) with u 0, 8, 0 give 1 texel
    // per pixel to the right and 0 down.
    auto grad = [&](float va, float vb, float vc, bool dx) {
        // d(weight)/dx of the weight of a corner is -(edge's dy) x kSub / area.
        const double wa = dx ? -(c.y - b.y) : (c.x - b.x), wb = dx ? -(a.y - c.y) : (a.x - c.x),
                     wc = dx ? -(b.y - a.y) : (b.x - a.x);
        return (wa * va + wb * vb + wc * vc) * kSub * inv;
    };
    const double dudx = grad(ca.u, cb.u, cc.u, true), dudy = grad(ca.u, cb.u, cc.u, false);
    const double dvdx = grad(ca.v, cb.v, cc.v, true), dvdy = grad(ca.v, cb.v, cc.v, false);
    const std::uint32_t solid = Pack(tint.r, tint.g, tint.b, tint.a);
    const bool white = tint.white();
    // Change of each edge value for one pixel to the right, which is kSub grid units.
    const std::int64_t s0 = -(c.y - b.y) * kSub, s1 = -(a.y - c.y) * kSub, s2 = -(b.y - a.y) * kSub;
    // Texel points in 16.16 fixed point: whole texels by a shift, rounding down on either side of 0.
    const std::int64_t du = std::llround(dudx * 65536), dv = std::llround(dvdx * 65536);
    // A picture whose clear texels are counted is drawn in bands of 8 rows, block by block of 8
    // pixels: a block whose texels (with a texel to spare on each side) are all clear is passed
    // over, and a block's texels lie close together in the picture however it is turned.
    constexpr int kBlock = 8;
    // Both are needed: the block steps blend premultiplied texels, and the counts tell which
    // blocks are clear.
    const bool blocks = picture && picture->premultiplied && picture->filled;
    // One row's pixels in the band: n pixels from column x0, with the texel point at the first of
    // them. n is 0 for a row with nothing inside.
    struct Run {
        int x0 = 0, n = 0;
        std::int64_t u = 0, v = 0;
        bool inside = false;
    } band[kBlock];
    int bandRows = 0, bandTop = 0;
    // A block's texel points lie between those at its outer pixel centres: from the one at its
    // top-left, within these reaches each way.
    const double reachU0 = std::min(0.0, (kBlock - 1) * dudx) + std::min(0.0, (kBlock - 1) * dudy);
    const double reachU1 = std::max(0.0, (kBlock - 1) * dudx) + std::max(0.0, (kBlock - 1) * dudy);
    const double reachV0 = std::min(0.0, (kBlock - 1) * dvdx) + std::min(0.0, (kBlock - 1) * dvdy);
    const double reachV1 = std::max(0.0, (kBlock - 1) * dvdx) + std::max(0.0, (kBlock - 1) * dvdy);
    struct TexelBox {
        int x0, x1, y0, y1;
    };
    // Clamped to 0 and up first, so truncating is rounding down.
    auto cell = [](double t, int hi) { return static_cast<int>(std::clamp(t, 0.0, static_cast<double>(hi))); };
    // The spare texel matters because this box is worked out in doubles, while the pixels are
    // drawn from 16.16 points rounded at the start of their run.
    auto texelBox = [&](double u00, double v00) {
        // With a texel to spare on each side.
        return TexelBox{cell(u00 + reachU0 - 1, picture->width - 1), cell(u00 + reachU1 + 1, picture->width - 1),
                        cell(v00 + reachV0 - 1, picture->height - 1), cell(v00 + reachV1 + 1, picture->height - 1)};
    };
    // The same for a group of kGroup blocks side by side.
    constexpr int kGroup = 4, kGroupWidth = kGroup * kBlock;
    const double groupU0 = std::min(0.0, (kGroupWidth - 1) * dudx) + std::min(0.0, (kBlock - 1) * dudy);
    const double groupU1 = std::max(0.0, (kGroupWidth - 1) * dudx) + std::max(0.0, (kBlock - 1) * dudy);
    const double groupV0 = std::min(0.0, (kGroupWidth - 1) * dvdx) + std::min(0.0, (kBlock - 1) * dvdy);
    const double groupV1 = std::max(0.0, (kGroupWidth - 1) * dvdx) + std::max(0.0, (kBlock - 1) * dvdy);
    auto groupBox = [&](double u00, double v00) {
        return TexelBox{cell(u00 + groupU0 - 1, picture->width - 1), cell(u00 + groupU1 + 1, picture->width - 1),
                        cell(v00 + groupV0 - 1, picture->height - 1), cell(v00 + groupV1 + 1, picture->height - 1)};
    };
    // Counts the filled texels of the cells from four running sums. Whole cells are counted, so a
    // true means the block is surely clear, while a false may come from a filled texel nearby and
    // costs just a needless draw.
    auto clearBlock = [&](const TexelBox& t) {
        const int tx0 = t.x0, tx1 = t.x1, ty0 = t.y0, ty1 = t.y1;
        // The cells those texels lie in: a small table, close at hand.
        const std::size_t stride =
            static_cast<std::size_t>((picture->width + kFilledCell - 1) / kFilledCell) + 1;
        const std::uint32_t* f = picture->filled;
        auto at = [&](int cx, int cy) {
            return f[static_cast<std::size_t>(cy) * stride + static_cast<std::size_t>(cx)];
        };
        constexpr unsigned kCell = kFilledCell;
        const int cx0 = static_cast<int>(static_cast<unsigned>(tx0) / kCell);
        // One past the last cell, as the sums reach up to but not including their index. With the
        // sums 3 4 over 3 6, the last cell alone is 6 - 3 - 4 + 3 = 2.
        const int cx1 = static_cast<int>(static_cast<unsigned>(tx1) / kCell) + 1;
        const int cy0 = static_cast<int>(static_cast<unsigned>(ty0) / kCell);
        const int cy1 = static_cast<int>(static_cast<unsigned>(ty1) / kCell) + 1;
        return at(cx1, cy1) - at(cx0, cy1) - at(cx1, cy0) + at(cx0, cy0) == 0;
    };
    // Asked once for the triangle, so its blocks all go the same way.
    [[maybe_unused]] const bool wide = blocks && Wide();
    // Draws the gathered rows block by block from left to right and empties the band. It has to
    // run before a row of the next band is added and once more after the last row.
    auto flush = [&] {
        if (bandRows == 0) return;
        // The outermost columns that any row of the band reaches; empty rows have no say.
        int x0 = dst.width, x1 = 0;
        for (int r = 0; r < bandRows; ++r)
            if (band[r].n > 0) {
                x0 = std::min(x0, band[r].x0);
                x1 = std::max(x1, band[r].x0 + band[r].n);
            }
        // Texel point at the band's top-left pixel centre (x = 0); a block's is dudx x bx on from it.
        const double oy = bandTop + 0.5 - static_cast<double>(a.y) / kSub;
        const double ox = 0.5 - static_cast<double>(a.x) / kSub;
        const double bandU = ca.u + ox * dudx + oy * dudy, bandV = ca.v + ox * dvdx + oy * dvdy;
        BlockRow rows[kBlock];
        // The picture is seldom in cache (the frame's other steps pass over far more memory): the
        // texel rows a block a few blocks on will read are asked for ahead, unless it is clear
        // (which is kept for when it comes).
        constexpr int kAheadBlocks = 3;
        // Blocks begin at multiples of eight from the surface's left edge. Columns 13 up to 30
        // start at 8 and take three blocks: 8, 16 and 24.
        const int first = x0 - x0 % kBlock;
        const int blockCount = (x1 - first + kBlock - 1) / kBlock;
        // Which blocks are clear, looked at by groups first: a group all clear (the middle of a ring,
        // the corners around a star) is passed over with one look.
        constexpr int kKnown = 512;
        bool clear[kKnown];
        const int known = std::min(blockCount, kKnown);
        for (int g = 0; g < known; g += kGroup) {
            const int gx = first + g * kBlock;
            const int end = std::min(g + kGroup, known);
            // A last group with fewer than four blocks is looked at block by block, since groupBox
            // spans four.
            if (end - g == kGroup && clearBlock(groupBox(bandU + gx * dudx, bandV + gx * dvdx))) {
                std::fill(clear + g, clear + end, true);
                continue;
            }
            for (int k = g; k < end; ++k) {
                const int bx = first + k * kBlock;
                clear[k] = clearBlock(texelBox(bandU + bx * dudx, bandV + bx * dvdx));
            }
        }
        auto isClear = [&](int k) {
            const int bx = first + k * kBlock;
            return k < kKnown ? clear[k] : clearBlock(texelBox(bandU + bx * dudx, bandV + bx * dvdx));
        };
        int i = 0;
        for (int bx = first; bx < x1; bx += kBlock, ++i) {
            // A hint to the processor that does not change the picture. The first three blocks get
            // none, as nothing comes far enough before them.
            if (i + kAheadBlocks < blockCount && !isClear(i + kAheadBlocks)) {
                const int ax = bx + kAheadBlocks * kBlock;
                const TexelBox t = texelBox(bandU + ax * dudx, bandV + ax * dvdx);
                for (int ty = t.y0; ty <= t.y1; ++ty) {
                    const std::uint32_t* texelRow = picture->pixels + static_cast<std::ptrdiff_t>(ty) * picture->pitch;
                    __builtin_prefetch(texelRow + t.x0);
                    __builtin_prefetch(texelRow + t.x1);
                }
            }
            if (isClear(i)) continue;
            for (int r = 0; r < bandRows; ++r) {
                const Run& run = band[r];
                // The part of the run in this block. A run of 3 from column 10 in the block at 8
                // gives from 2 and to 5.
                const int from = std::max(bx, run.x0), to = std::min(bx + kBlock, run.x0 + run.n);
                BlockRow& row = rows[r];
                row.out = dst.pixels + static_cast<std::ptrdiff_t>(bandTop + r) * dst.pitch + bx;
                row.from = from - bx;
                // A run that misses the block would give an end before its start; the max makes it
                // empty, which the drawing steps skip.
                row.to = std::max(from, to) - bx;
                // Moves the texel point from the run's first pixel to the block's left one. With
                // the block at 8 and the run at 10 this steps back by 2 x du.
                row.u = run.u + du * (bx - run.x0);
                row.v = run.v + dv * (bx - run.x0);
                row.inside = run.inside;
            }
#if defined(VK_BLIT_AVX2)
            if (wide) {
                BlendPremultipliedBlockx8(rows, bandRows, du, dv, picture->pixels, picture->pitch,
                                          picture->width, picture->height);
                continue;
            }
#endif
            for (int r = 0; r < bandRows; ++r) {
                const BlockRow& row = rows[r];
                if (row.from >= row.to) continue;
                BlendPremultipliedRun(row.out + row.from, row.to - row.from, row.u + du * row.from,
                                      row.v + dv * row.from, du, dv, picture->pixels, picture->pitch,
                                      picture->width, picture->height, row.inside);
            }
        }
        bandRows = 0;
    };
    for (int y = box.y; y < box.y + box.h; ++y) {
        // Bands start at multiples of eight rows, so a band holds at most eight. The test comes
        // before the empty-row skip below, so a band is closed even when this row has no pixels.
        if (blocks && y % kBlock == 0) flush();
        // Pixels are sampled at their centres, 8 grid units in from the corner of the 16.
        const std::int64_t py = std::int64_t{y} * kSub + kSub / 2, px0 = std::int64_t{box.x} * kSub + kSub / 2;
        const std::int64_t w[3] = {edge(b, c, px0, py) + bias0, edge(c, a, px0, py) + bias1,
                                   edge(a, b, px0, py) + bias2};
        const std::int64_t step[3] = {s0, s1, s2};
        // The row's run inside: every edge value w + step x k stays at 0 or above.
        std::int64_t first = 0, last = box.w - 1;
        for (int e = 0; e < 3; ++e) {
            if (step[e] == 0) {
                // An edge that runs level has one value along the whole row, so the row is either
                // untouched by it or empty.
                if (w[e] < 0) last = -1;
            } else if (step[e] > 0) {
                // First pixel where a rising value reaches 0, rounded up: w -20 and step 16 give
                // 2, as -20 + 32 is 12 while -20 + 16 is still below 0.
                if (w[e] < 0) first = std::max(first, (-w[e] + step[e] - 1) / step[e]);
            } else {
                // Last pixel before a falling value drops below 0, rounded down: w 40 and step -16
                // give 2. A value that starts below 0 does not come back.
                last = w[e] < 0 ? -1 : std::min(last, w[e] / -step[e]);
            }
        }
        if (first > last) continue;
        // The texel point is taken afresh from corner a on each row, so rounding in du and dv does
        // not add up from row to row.
        const double ox = (static_cast<double>(px0 + first * kSub) - static_cast<double>(a.x)) / kSub;
        const double oy = (static_cast<double>(py) - static_cast<double>(a.y)) / kSub;
        std::int64_t u = std::llround((ca.u + ox * dudx + oy * dudy) * 65536);
        std::int64_t v = std::llround((ca.v + ox * dvdx + oy * dvdy) * 65536);
        std::uint32_t* row = dst.pixels + static_cast<std::ptrdiff_t>(y) * dst.pitch + box.x;
        std::uint32_t* out = row + first;
        const int n = static_cast<int>(last - first + 1);
        if (!picture) {
            if (tint.a == 255)
                std::fill_n(out, n, solid);
            else
                FillBlendRow(out, n, solid);
            continue;
        }
        // Texel points stay inside the picture between the run's two ends (it is a straight line):
        // checked there once, not at every pixel.
        const std::int64_t uEnd = u + du * (n - 1), vEnd = v + dv * (n - 1);
        // The upper bounds are not part of the picture: at width << 16 the shift gives width, one
        // past the last column.
        const std::int64_t uMax = std::int64_t{picture->width} << 16, vMax = std::int64_t{picture->height} << 16;
        const bool inside = std::min(u, uEnd) >= 0 && std::max(u, uEnd) < uMax && std::min(v, vEnd) >= 0 &&
                            std::max(v, vEnd) < vMax;
        if (blocks) {
            if (bandRows == 0) bandTop = y - y % kBlock;
            // Rows of a band are its rows in order, an empty one kept as a run of none.
            while (bandTop + bandRows < y) band[bandRows++] = Run{};
            band[bandRows++] = {box.x + static_cast<int>(first), n, u, v, inside};
            continue;
        }
        // Premultiplied but without counts: the same blend as on the block path, done at once. The
        // tint's colour is not applied here.
        if (picture->premultiplied) {
            for (int x = 0; x < n; ++x, u += du, v += dv) {
                int tx = static_cast<int>(u >> 16), ty = static_cast<int>(v >> 16);
                if (!inside) {
                    tx = std::clamp(tx, 0, picture->width - 1);
                    ty = std::clamp(ty, 0, picture->height - 1);
                }
                const std::uint32_t p = picture->pixels[static_cast<std::ptrdiff_t>(ty) * picture->pitch + tx];
                const std::uint32_t alpha = p >> 24;
                if (alpha == 255)
                    out[x] = p;
                else if (alpha != 0)
                    out[x] = p + Scale(out[x], 255 - alpha);
            }
            continue;
        }
        // A picture with straight alpha is tinted texel by texel, after the clear ones are
        // skipped.
        for (int x = 0; x < n; ++x, u += du, v += dv) {
            int tx = static_cast<int>(u >> 16), ty = static_cast<int>(v >> 16);
            if (!inside) {
                tx = std::clamp(tx, 0, picture->width - 1);
                ty = std::clamp(ty, 0, picture->height - 1);
            }
            std::uint32_t p = picture->pixels[static_cast<std::ptrdiff_t>(ty) * picture->pitch + tx];
            if ((p >> 24) == 0) continue;
            if (!white) p = TintPixel(p, tint);
            // Read again after the tint, which can turn a solid texel faint or a faint one clear.
            const std::uint32_t alpha = p >> 24;
            if (alpha == 255)
                out[x] = p;
            else if (alpha != 0)
                out[x] = BlendPixel(p, out[x]);
        }
    }
    // The loop closes a band when the next one starts, so the last band is still waiting here.
    if (blocks) flush();
}

}  // namespace vk::blit
