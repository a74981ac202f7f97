/*
 * Paints simple shapes as white textures whose alpha is edge coverage, and caches the sprites made
 * from them. A request becomes a ShapeDesc, gets a texel size from the current scale and is looked
 * up by a text key; on a miss PaintShape asks Shape for signed distances, negative inside, and
 * turns them into alpha. RoundedRectSliced paints a smaller picture for nine-slice drawing but
 * shares the cache and the painter. The cache and the scale override are plain shared state
 * without locking.
 */
#include "platform/render/procedural_art.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/render/display.hpp"

namespace vk {

namespace {

constexpr float kPi = 3.14159265358979f;
// Shape sizes are given in pixels of a screen this high.
constexpr float kReferenceHeight = 1920;

float Dot(Vec2 a, Vec2 b) {
    return a.x * b.x + a.y * b.y;
}
float Len(Vec2 a) {
    return std::sqrt(Dot(a, a));
}

float Circle(Vec2 p, Vec2 c, float r) {
    return Len(p - c) - r;
}

// Symmetry folds the point into one quarter, where q is its offset from the corner arc's centre.
// With half (10, 5) and r 2, a point 10 to the right of the centre gives q (2, -3), and 2 + 0 - 2
// = 0: on the edge.
float RoundBox(Vec2 p, Vec2 c, Vec2 half, float r) {
    r = std::min({r, half.x, half.y});
    Vec2 q{std::fabs(p.x - c.x) - half.x + r, std::fabs(p.y - c.y) - half.y + r};
    Vec2 outside{std::max(q.x, 0.f), std::max(q.y, 0.f)};
    return Len(outside) + std::min(std::max(q.x, q.y), 0.f) - r;
}

float Segment(Vec2 p, Vec2 a, Vec2 b, float halfWidth) {
    Vec2 pa = p - a, ba = b - a;
    // Clamping the projection to the two ends gives the stroke round caps. The floor on the
    // divisor turns a segment of no length into a dot instead of dividing by zero.
    float h = Clamp01(Dot(pa, ba) / std::max(Dot(ba, ba), 1e-12f));
    return Len(pa - ba * h) - halfWidth;
}

// Exact signed distance to a closed polygon (negative inside).
float Polygon(Vec2 p, const std::vector<Vec2>& v) {
    // Holds the squared distance until the single square root at the end. The polygon needs at
    // least one point.
    float d = Dot(p - v[0], p - v[0]);
    float s = 1;
    for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        Vec2 e = v[j] - v[i], w = p - v[i];
        Vec2 b = w - e * Clamp01(Dot(w, e) / std::max(Dot(e, e), 1e-12f));
        d = std::min(d, Dot(b, b));
        // The sign flips at each edge crossed on one side of p, so either winding works. Pairing
        // >= with < counts a corner exactly level with p once, not twice.
        bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}

// p turned around c by the angle whose cosine and sine are cs and sn.
Vec2 Turn(Vec2 p, Vec2 c, float cs, float sn) {
    Vec2 d = p - c;
    return {c.x + d.x * cs - d.y * sn, c.y + d.x * sn + d.y * cs};
}

// desc's shape in a box of W x H units (k units per reference pixel), with
// what does not change from pixel to pixel (polygons, turns) worked out once.
struct Shape {
    // A reference, so the description must outlive the Shape.
    const ShapeDesc& s;
    float W, H, k;
    Vec2 c;
    // The shorter side: round parts and strokes are sized by it, so they stay round in a stretched
    // box.
    float m;
    std::vector<Vec2> poly;  // the shape's polygon, in box units
    float cs = 1, sn = 0;    // the point's turn: by -angle (arrows, chevrons)
    float gearCs[8] = {}, gearSn[8] = {};

    Shape(const ShapeDesc& desc, float w, float h, float units)
        : s(desc), W(w), H(h), k(units), c{w / 2, h / 2}, m(std::min(w, h)) {
        // Unit-box points to box units; polygons stay exact under the stretch.
        auto U = [&](std::initializer_list<Vec2> pts) {
            for (Vec2 q : pts) poly.push_back({q.x * W, q.y * H});
        };
        // Turning the sampled point back turns the picture forward, counter-clockwise. At 90
        // degrees a point above the centre reads the arrow's right-hand tip, so the arrow points
        // up.
        const float turn = -s.angle * kPi / 180.f;
        switch (s.kind) {
            case ShapeKind::Star: {
                int n = std::max(3, s.points);
                float outer = m / 2, inner = outer * Clamp(s.innerRatio, 0.05f, 1.f);
                for (int i = 0; i < 2 * n; ++i) {
                    // Outer and inner corners alternate: 5 points make 10 corners, 36 degrees
                    // apart.
                    float a = kPi / 2 + static_cast<float>(i) * kPi / n;  // first point up
                    float r = i % 2 == 0 ? outer : inner;
                    poly.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
                }
                break;
            }
            case ShapeKind::Crown:
                U({{0.08f, 0.1f}, {0.92f, 0.1f}, {0.98f, 0.72f}, {0.72f, 0.48f}, {0.5f, 0.86f}, {0.28f, 0.48f},
                   {0.02f, 0.72f}});
                break;
            case ShapeKind::Diamond:
                U({{0.5f, 0.02f}, {0.98f, 0.62f}, {0.78f, 0.92f}, {0.22f, 0.92f}, {0.02f, 0.62f}});
                break;
            case ShapeKind::Arrow:
                U({{0.02f, 0.38f}, {0.55f, 0.38f}, {0.55f, 0.12f}, {0.98f, 0.5f}, {0.55f, 0.88f}, {0.55f, 0.62f},
                   {0.02f, 0.62f}});
                cs = std::cos(turn);
                sn = std::sin(turn);
                break;
            case ShapeKind::Chevron:
                cs = std::cos(turn);
                sn = std::sin(turn);
                break;
            case ShapeKind::Heart:
                // Only the wedge below; Distance adds the two round lobes.
                U({{0.06f, 0.58f}, {0.5f, 0.08f}, {0.94f, 0.58f}, {0.5f, 0.7f}});
                break;
            case ShapeKind::Play:
                U({{0.22f, 0.1f}, {0.9f, 0.5f}, {0.22f, 0.9f}});
                break;
            case ShapeKind::Gear:
                for (int i = 0; i < 8; ++i) {
                    float r = -45.f * static_cast<float>(i) * kPi / 180.f;
                    gearCs[i] = std::cos(r);
                    gearSn[i] = std::sin(r);
                }
                break;
            default:
                break;
        }
    }

    // A filled rounded rect's rows between its corners are one and the same:
    // where the edge is straight, left and right texels depend on x alone, and
    // the ones nearer the top or bottom edge lie a full corner radius inside.
    bool RowRepeats(float y) const {
        if (s.kind != ShapeKind::RoundedRect || s.thickness > 0) return false;
        const float r = std::min({s.radius * k, c.x, c.y});  // as RoundBox clamps it
        // For a box 100 high with r 20, rows with y from 20 to 80 repeat. A radius of at least
        // half a texel is needed so that the top and bottom edges cannot soften any of them.
        return r >= 0.5f && std::fabs(y - c.y) - c.y + r <= 0;
    }

    // The signed distance at p, origin bottom-left, y up.
    float Distance(Vec2 p) const {
        auto outline = [&](float d) {
            // Makes a band that lies wholly inside the edge. With a thickness of 4, d = 0 and d =
            // -4 both give 0, d = -2 gives -2, and d = -6 gives 2, which is the hole.
            return s.thickness > 0 ? std::fabs(d + s.thickness * k / 2) - s.thickness * k / 2 : d;
        };
        // Parts are joined with min and cut out with max. Whatever is added here must not change
        // faster than one unit per unit moved, or the run filling in PaintShape and CoverageGrid
        // will skip over edges.
        switch (s.kind) {
            case ShapeKind::RoundedRect:
                return outline(RoundBox(p, c, c, s.radius * k));
            case ShapeKind::Circle:
                return outline(Circle(p, c, m / 2));
            case ShapeKind::Ring: {
                // The cap turns an overly thick ring into a full disc. With m 100 and t 10 the
                // band is centred on radius 45 and runs from 40 to 50.
                float t = std::min(s.thickness * k, m / 2);
                return std::fabs(Len(p - c) - (m / 2 - t / 2)) - t / 2;
            }
            case ShapeKind::Star:
            case ShapeKind::Diamond:
            case ShapeKind::Play:
                return Polygon(p, poly);
            case ShapeKind::Crown: {
                float body = Polygon(p, poly);
                float r = 0.07f * m;
                float tips = std::min({Circle(p, {0.02f * W + r * 0.3f, 0.72f * H + r * 0.6f}, r),
                                       Circle(p, {0.5f * W, 0.86f * H + r * 0.6f}, r),
                                       Circle(p, {0.98f * W - r * 0.3f, 0.72f * H + r * 0.6f}, r)});
                return std::min(body, tips);
            }
            case ShapeKind::Arrow:
                return Polygon(Turn(p, c, cs, sn), poly);
            case ShapeKind::Heart: {
                float r = 0.25f * m;
                float lobes =
                    std::min(Circle(p, {0.29f * W, 0.66f * H}, r), Circle(p, {0.71f * W, 0.66f * H}, r));
                return std::min(lobes, Polygon(p, poly));
            }
            case ShapeKind::Pause:
                return std::min(RoundBox(p, {0.32f * W, c.y}, {0.11f * W, 0.38f * H}, 0.03f * m),
                                RoundBox(p, {0.68f * W, c.y}, {0.11f * W, 0.38f * H}, 0.03f * m));
            case ShapeKind::Close: {
                float h = 0.07f * m;
                return std::min(Segment(p, {0.18f * W, 0.18f * H}, {0.82f * W, 0.82f * H}, h),
                                Segment(p, {0.18f * W, 0.82f * H}, {0.82f * W, 0.18f * H}, h));
            }
            case ShapeKind::Check: {
                float h = 0.075f * m;
                return std::min(Segment(p, {0.14f * W, 0.52f * H}, {0.4f * W, 0.24f * H}, h),
                                Segment(p, {0.4f * W, 0.24f * H}, {0.86f * W, 0.78f * H}, h));
            }
            case ShapeKind::Plus: {
                float h = 0.08f * m;
                return std::min(Segment(p, {0.5f * W, 0.14f * H}, {0.5f * W, 0.86f * H}, h),
                                Segment(p, {0.14f * W, 0.5f * H}, {0.86f * W, 0.5f * H}, h));
            }
            case ShapeKind::Lock: {
                float body = RoundBox(p, {c.x, 0.3f * H}, {0.34f * W, 0.26f * H}, 0.06f * m);
                // Taking the absolute value leaves a band 0.1 m wide straddling the box's edge,
                // unlike outline, which grows inward only. In a square box the band's lower side
                // is hidden inside the body.
                float shackle =
                    std::fabs(RoundBox(p, {c.x, 0.62f * H}, {0.21f * W, 0.26f * H}, 0.21f * m)) - 0.05f * m;
                return std::min(body, shackle);
            }
            case ShapeKind::Chevron: {
                Vec2 q = Turn(p, c, cs, sn);
                float h = 0.08f * m;
                return std::min(Segment(q, {0.66f * W, 0.86f * H}, {0.32f * W, 0.5f * H}, h),
                                Segment(q, {0.32f * W, 0.5f * H}, {0.66f * W, 0.14f * H}, h));
            }
            case ShapeKind::Gear: {
                float d = Circle(p, c, 0.33f * m);
                for (int i = 0; i < 8; ++i) {
                    Vec2 q = Turn(p, c, gearCs[i], gearSn[i]);
                    // One upright tooth is tested against eight turned copies of the point. It
                    // reaches from 0.28 m to 0.48 m from the centre, so it overlaps the disc of
                    // 0.33 m and leaves no seam.
                    d = std::min(d, RoundBox(q, {c.x, c.y + 0.38f * m}, {0.075f * m, 0.1f * m}, 0.02f * m));
                }
                return std::max(d, -Circle(p, c, 0.13f * m));
            }
        }
        // A kind without a case counts as outside and comes out fully clear.
        return 1;
    }
};

// Holds the description's fields and the texel size, so a new resolution gets its own entry. A
// field that changes the picture must be added here, or different shapes will share one sprite.
std::string Key(const ShapeDesc& s, int w, int h) {
    char buf[192];
    std::snprintf(buf, sizeof buf, "%d|%g|%g|%g|%g|%d|%g|%g|%dx%d", static_cast<int>(s.kind), s.width,
                  s.height, s.radius, s.thickness, s.points, s.innerRatio, s.angle, w, h);
    return buf;
}

std::unordered_map<std::string, SpritePtr>& Cache() {
    static std::unordered_map<std::string, SpritePtr> c;
    return c;
}
// Zero or less means the scale follows the screen's height.
float g_scale = 0;

}  // namespace

namespace ProceduralArt {

float resolutionScale() {
    if (g_scale > 0) return g_scale;
    // A screen 960 high gives 0.5.
    return std::max(0.05f, static_cast<float>(Display::height()) / kReferenceHeight);
}
// Sprites cached for the earlier scale stay until ClearCache, and those already handed out are not
// repainted.
void SetResolutionScale(float scale) {
    g_scale = scale;
}

// Half a unit either side of the edge forms the ramp, so a point right on it gives 0.5. The Shape
// is built anew on each call; CoverageGrid builds it once for many points.
float Coverage(const ShapeDesc& desc, float x, float y) {
    return Clamp01(0.5f - Shape(desc, desc.width, desc.height, 1.f).Distance({x, y}));
}

// Writes w x h values, top row first, from a grid whose bottom-left corner is the shape's origin.
// The edge ramp stays one reference pixel wide, whatever texelsPerPixel is.
void CoverageGrid(const ShapeDesc& desc, int w, int h, float texelsPerPixel, float* out) {
    const Shape shape(desc, desc.width, desc.height, 1.f);
    // As in Get, in reference pixels: a texel step moves 1 / texelsPerPixel.
    constexpr float kMargin = 0.25f;
    for (int row = 0; row < h; ++row) {
        float* line = out + static_cast<std::ptrdiff_t>(row) * w;
        const float y = (static_cast<float>(h - row) - 0.5f) / texelsPerPixel;
        for (int col = 0; col < w;) {
            const float d = shape.Distance({(static_cast<float>(col) + 0.5f) / texelsPerPixel, y});
            line[col++] = Clamp01(0.5f - d);
            // The distance left before the ramp, counted in texels: d = 5 at 2 texels per pixel
            // gives 8.5, so the next 8 are filled. Written as a negated test, the check below also
            // refuses NaN.
            const float free = (std::fabs(d) - 0.5f - kMargin) * texelsPerPixel;
            if (!(free >= 1)) continue;
            // Capped at w before the cast, so a huge distance cannot overflow the int.
            const int end = std::min(w, col + static_cast<int>(std::min(free, static_cast<float>(w))));
            const float full = d > 0 ? 0.f : 1.f;
            for (; col < end; ++col) line[col] = full;
        }
    }
}

}  // namespace ProceduralArt

namespace {

// The shape painted into a w x h texture, k texels per reference pixel.
TexturePtr PaintShape(const ShapeDesc& desc, int w, int h, float k) {
    TexturePtr tex = Texture::Create(w, h);
    if (!tex) return nullptr;
    SDL_Surface* surf = tex->surface();
    const Shape shape(desc, static_cast<float>(w), static_cast<float>(h), k);
    // Every distance here changes by at most one unit a texel, so from a texel
    // well outside (or inside) the texels up to |d| - 0.5 along the row are too:
    // those are filled without asking the shape again. The margin covers float
    // rounding; edge texels are still computed one by one.
    constexpr float kMargin = 0.25f;
    // The first repeating row, kept as a pointer into the texture's own pixels and copied for the
    // later ones.
    const std::uint8_t* repeated = nullptr;
    for (int row = 0; row < h; ++row) {
        auto* px = static_cast<std::uint8_t*>(surf->pixels) + row * surf->pitch;
        // Texture rows run top-down; the shape's y runs up.
        const float y = static_cast<float>(h - row) - 0.5f;
        const bool repeats = shape.RowRepeats(y);
        if (repeats && repeated) {
            std::memcpy(px, repeated, static_cast<std::size_t>(w) * 4);
            continue;
        }
        if (repeats) repeated = px;
        // Colour stays white even where alpha becomes 0, so smoothing between texels brings in no
        // dark fringe.
        std::memset(px, 255, static_cast<std::size_t>(w) * 4);
        for (int col = 0; col < w;) {
            float d = shape.Distance({static_cast<float>(col) + 0.5f, y});
            px[col * 4 + 3] = UnitByte(0.5f - d);
            ++col;
            float free = std::fabs(d) - 0.5f - kMargin;
            if (!(free >= 1)) continue;
            const int end = std::min(w, col + static_cast<int>(std::min(free, static_cast<float>(w))));
            const std::uint8_t alpha = d > 0 ? 0 : 255;
            for (; col < end; ++col) px[col * 4 + 3] = alpha;
        }
    }
    return tex;
}

// A rounded rect's nine-slice borders: its corner (or outline) and a texel.
Borders SliceBorders(const ShapeDesc& desc, int w, int h, float k) {
    if (desc.kind != ShapeKind::RoundedRect || !(desc.radius > 0)) return {};
    // The extra texel keeps the soft edge of the corner out of the stretched middle: radius 24 at
    // k 0.5 gives 13. The cap at half the size stops opposite borders from overlapping.
    float b = std::ceil(std::max(desc.radius, desc.thickness) * k) + 1;
    float bx = std::min(b, std::floor(static_cast<float>(w) / 2.f));
    float by = std::min(b, std::floor(static_cast<float>(h) / 2.f));
    return {bx, by, bx, by};
}

struct Texels {
    int w, h;
    float k;
};
// Rounds sizes up, then takes k from the rounded width so that the shape fills its texture: width
// 101 at scale 0.5 gives 51 texels and k of about 0.505. The width must be above zero, which
// callers check first.
Texels TexelsOf(const ShapeDesc& desc) {
    const float scale = ProceduralArt::resolutionScale();
    const int w = std::max(2, static_cast<int>(std::ceil(desc.width * scale)));
    const int h = std::max(2, static_cast<int>(std::ceil(desc.height * scale)));
    return {w, h, static_cast<float>(w) / desc.width};
}

}  // namespace

namespace ProceduralArt {

SpritePtr Get(const ShapeDesc& desc) {
    if (!(desc.width > 0) || !(desc.height > 0)) return nullptr;
    const auto [w, h, k] = TexelsOf(desc);
    std::string key = Key(desc, w, h);
    auto& cache = Cache();
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    TexturePtr tex = PaintShape(desc, w, h, k);
    // A failure is not cached, so the next request tries again.
    if (!tex) return nullptr;
    // Natural size: width / 100 world units, whatever the resolution.
    SpritePtr sprite =
        MakeSprite(tex, {0.5f, 0.5f}, static_cast<float>(w) / (desc.width / 100.f), SliceBorders(desc, w, h, k), key);
    cache.emplace(std::move(key), sprite);
    return sprite;
}

namespace {
ShapeDesc RoundedDesc(float width, float height, float radius, float outline) {
    ShapeDesc d;
    d.kind = ShapeKind::RoundedRect;
    d.width = width;
    d.height = height;
    d.radius = radius;
    d.thickness = outline;
    return d;
}
}  // namespace

// Paints just the borders and a two-texel middle, for callers that draw the sprite nine-sliced.
// Where that would save nothing or the borders do not fit, it returns the full picture from Get.
SpritePtr RoundedRectSliced(float width, float height, float radius, float outline) {
    const ShapeDesc d = RoundedDesc(width, height, radius, outline);
    if (!(width > 0) || !(height > 0)) return nullptr;
    const auto [w, h, k] = TexelsOf(d);
    const Borders border = SliceBorders(d, w, h, k);
    // Between the borders every column (and every row) is the same as its
    // neighbours as long as neither border was cut to fit: keep two of each.
    const float b = std::ceil(std::max(radius, outline) * k) + 1;
    // This b must follow the same formula as SliceBorders, since a difference is how a cut border
    // is noticed.
    if (border.empty() || border.left != b || border.top != b) return Get(d);
    // A 400 x 200 box with radius 24 at scale 0.5 is 200 x 100 texels in full, but 28 x 28 here.
    const int wc = std::min(w, static_cast<int>(2 * b) + 2), hc = std::min(h, static_cast<int>(2 * b) + 2);
    if (wc == w && hc == h) return Get(d);
    // The prefix keeps it apart from the full picture of the same description.
    std::string key = "sliced|" + Key(d, w, h);
    auto& cache = Cache();
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    // Painted with the full picture's scale, so its corners and edges are the full one's texels.
    TexturePtr tex = PaintShape(d, wc, hc, k);
    if (!tex) return nullptr;
    // Uses the full width, so corners keep their world size. In the example above that is 50
    // texels per unit, and the 28 texels span 0.56 units, not the 4 asked for.
    SpritePtr sprite = MakeSprite(tex, {0.5f, 0.5f}, static_cast<float>(w) / (width / 100.f), border, key);
    cache.emplace(std::move(key), sprite);
    return sprite;
}

SpritePtr RoundedRect(float width, float height, float radius, float outline) {
    return Get(RoundedDesc(width, height, radius, outline));
}
SpritePtr Circle(float diameter) {
    ShapeDesc d;
    d.kind = ShapeKind::Circle;
    d.width = d.height = diameter;
    return Get(d);
}
SpritePtr Ring(float diameter, float thickness) {
    ShapeDesc d;
    d.kind = ShapeKind::Ring;
    d.width = d.height = diameter;
    d.thickness = thickness;
    return Get(d);
}
SpritePtr Star(float diameter, int points, float innerRatio) {
    ShapeDesc d;
    d.kind = ShapeKind::Star;
    d.width = d.height = diameter;
    d.points = points;
    d.innerRatio = innerRatio;
    return Get(d);
}
SpritePtr Crown(float width, float height) {
    ShapeDesc d;
    d.kind = ShapeKind::Crown;
    d.width = width;
    d.height = height;
    return Get(d);
}
SpritePtr Diamond(float width, float height) {
    ShapeDesc d;
    d.kind = ShapeKind::Diamond;
    d.width = width;
    d.height = height;
    return Get(d);
}
// Angle 0 points right.
SpritePtr Arrow(float width, float height, float angleDegrees) {
    ShapeDesc d;
    d.kind = ShapeKind::Arrow;
    d.width = width;
    d.height = height;
    d.angle = angleDegrees;
    return Get(d);
}
// The angle turns arrows and chevrons only, but it is part of the key, so other kinds get a
// separate entry for each angle.
SpritePtr Icon(ShapeKind kind, float size, float angleDegrees) {
    ShapeDesc d;
    d.kind = kind;
    d.width = d.height = size;
    d.angle = angleDegrees;
    return Get(d);
}

// Full and sliced pictures both count.
std::size_t cacheSize() {
    return Cache().size();
}
void ClearCache() {
    Cache().clear();
}

}  // namespace ProceduralArt

}  // namespace vk
