/*
 * Builds the board's tiles, theme backgrounds and free-revive overlay in code, painting many of
 * their pictures pixel by pixel. RegisterBoardTemplates ties each template path to a builder, and
 * later Instantiate calls name the same paths, so registration has to come first. Painting goes
 * through PaintRows, which looks in the texture cache before doing any work. The tile builders
 * share one shape and take their colours from a TileStyle, while the theme builders add grounds,
 * hidden effects and an inactive set of tile templates. The Configure functions hand the same
 * paths and names to the theme setting and the pool.
 */
#include "scenes/board_templates.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/engine/scene.hpp"
#include "platform/input/input.hpp"
#include "platform/render/procedural_art.hpp"
#include "platform/render/texture.hpp"
#include "platform/tween/animation.hpp"
#include "play/rotator.hpp"
#include "play/scale_2d_object.hpp"
#include "play/themes.hpp"
#include "play/tile_bonus.hpp"
#include "play/tile_free_revive.hpp"
#include "play/tile_kinds.hpp"
#include "play/tile_label.hpp"
#include "play/tile_pool.hpp"

namespace scenes {
namespace {

// ---------------------------------------------------------------- painting

struct Rgba {
    float r = 0, g = 0, b = 0, a = 0;
};

// The weight is clamped, so a t outside 0 to 1 gives one of the two ends and not a colour beyond
// them. Alpha is mixed too, so callers that need a fixed alpha set it afterwards.
Rgba Mix(Rgba a, Rgba b, float t) {
    t = vk::Clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Rgba Hex(unsigned rgb, float a = 1) {
    vk::Color c = vk::Color::Hex(rgb, a);
    return {c.r, c.g, c.b, c.a};
}

bool SameColour(const Rgba& a, const Rgba& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

enum class Halves { Own, Mirrored };

// A w x h picture painted a row at a time: row(y, out) fills out[0..w) for
// the row whose pixel centres are at y (y down from the top row; pixel x's
// centre at x + 0.5); with Halves::Mirrored only the left half is filled and
// the right half is its mirror image. Painted once per process, kept in the
// texture cache.
template <class RowPainter>
vk::TexturePtr PaintRows(const std::string& key, int w, int h, Halves halves, RowPainter&& row) {
    // A hit is returned whatever size and colours are asked for, so the key alone must tell
    // pictures apart. That is why tile keys start with the style's name.
    if (auto tex = vk::TextureCache::Get(key)) return tex;
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    // One buffer serves all rows and is not cleared between them, so the row painter has to write
    // every column it owns or the row above shows through.
    std::vector<Rgba> line(static_cast<std::size_t>(w));
    // An odd width keeps its middle column: for 5 columns, 0 to 2 are painted, then column 3
    // copies 1 and column 4 copies 0.
    const int own = halves == Halves::Mirrored ? (w + 1) / 2 : w;
    for (int y = 0; y < h; ++y) {
        row(static_cast<float>(y) + 0.5f, line.data());
        auto* p = &px[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) * 4];
        for (int x = 0; x < own; ++x) {
            const Rgba& c = line[static_cast<std::size_t>(x)];
            // Grounds repeat a row's colour across most of it.
            if (x > 0 && SameColour(c, line[static_cast<std::size_t>(x) - 1])) {
                std::memcpy(p + x * 4, p + (x - 1) * 4, 4);
                continue;
            }
            p[x * 4 + 0] = vk::UnitByte(c.r);
            p[x * 4 + 1] = vk::UnitByte(c.g);
            p[x * 4 + 2] = vk::UnitByte(c.b);
            p[x * 4 + 3] = vk::UnitByte(c.a);
        }
        for (int x = own; x < w; ++x) std::memcpy(p + x * 4, p + (w - 1 - x) * 4, 4);
    }
    return vk::TextureCache::Put(key, vk::Texture::FromRGBA(w, h, px.data()));
}

// The same, pixel by pixel: paint(x, y) at each pixel centre.
template <class Painter>
vk::TexturePtr Paint(const std::string& key, int w, int h, Halves halves, Painter&& paint) {
    // Must match the count PaintRows works out for itself, because the row painter is not told how
    // many columns are read.
    const int own = halves == Halves::Mirrored ? (w + 1) / 2 : w;
    return PaintRows(key, w, h, halves, [&](float y, Rgba* out) {
        for (int x = 0; x < own; ++x) out[x] = paint(static_cast<float>(x) + 0.5f, y);
    });
}

// Signed distance to a rounded box inset by margin, negative inside.
float RoundedBoxDistance(float x, float y, float w, float h, float margin, float radius) {
    // For a 64 x 128 body with margin 3 and radius 12, hw is 29. The point (3, 64) gives qx = 29 -
    // 17 = 12 and qy = -49, so the result is 12 + 0 - 12 = 0, exactly on the left edge.
    float hw = w / 2 - margin, hh = h / 2 - margin;
    float qx = std::abs(x - w / 2) - (hw - radius);
    float qy = std::abs(y - h / 2) - (hh - radius);
    float ox = std::max(qx, 0.f), oy = std::max(qy, 0.f);
    // The root measures the distance outside the inner box and rounds the corners; the second term
    // counts only when both q values are negative, deep inside, where the root is 0.
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.f) - radius;
}

// A rounded tile body: a vertical gradient with a lighter rim, transparent
// margin. Its distance is the same at x and w - x, so one half is painted.
vk::TexturePtr TileBody(const std::string& key, Rgba top, Rgba bottom, Rgba rim) {
    constexpr int W = 64, H = 128;
    return Paint(key, W, H, Halves::Mirrored, [=](float x, float y) {
        float d = RoundedBoxDistance(x, y, W, H, 3, 12);
        // Softens the edge over one pixel: a distance of -0.5 is fully covered, 0 is half covered
        // and 0.5 is empty.
        float cover = vk::Clamp01(0.5f - d);
        Rgba c = Mix(top, bottom, y / H);
        // The rim is strongest 1.5 pixels inside the edge and gone one pixel to either side of
        // that, at distances -0.5 and -2.5.
        c = Mix(c, rim, vk::Clamp01(1.0f - std::abs(d + 1.5f)) * rim.a);
        // Mixing in the rim has changed the alpha as well, so it is worked out afresh from the two
        // body colours. For the bonus body, 0.42 at the top and 0.22 at the bottom give 0.32
        // halfway down.
        c.a = cover * (top.a + (bottom.a - top.a) * (y / H));
        return c;
    });
}

// A narrow rounded strip.
vk::TexturePtr Strip(const std::string& key, Rgba color) {
    constexpr int W = 16, H = 64;
    return Paint(key, W, H, Halves::Mirrored, [=](float x, float y) {
        float d = RoundedBoxDistance(x, y, W, H, 1, 7);
        Rgba c = color;
        // Multiplied and not assigned, so a track colour of alpha 0.75 keeps it inside the strip.
        c.a *= vk::Clamp01(0.5f - d);
        return c;
    });
}

// The body's margin of 3 and radius of 12 end 15 pixels in, so a 16 pixel border holds the whole
// corner and stretching the tile does not distort it.
constexpr vk::Borders kTileBorders{16, 16, 16, 16};
constexpr float kTilePixelsPerUnit = 100;

vk::SpritePtr BottomSliced(vk::TexturePtr tex, vk::Borders borders) {
    // The pivot is the middle of the bottom edge, the point TileData uses as a tile's position, so
    // a taller size grows upward only.
    return vk::MakeSprite(std::move(tex), {0.5f, 0.f}, kTilePixelsPerUnit, borders);
}

// Backgrounds are laid out for a 1080 x 2220 screen; Scale2DObject fits them.
constexpr int kBgW = 216, kBgH = 444;
constexpr float kBoardHeight = 19.2f;  // four tile steps

float LaneLine(float x) {
    // The lines lie at 54, 108 and 162. The pixel centres beside a line are 0.5 away and weigh
    // 0.7; the next ones are 1.5 away and weigh 0, so each line is two columns wide.
    float best = 1e9f;
    for (float k = 1; k <= 3; ++k) best = std::min(best, std::abs(x - kBgW * k / 4));
    return vk::Clamp01(1.2f - best);
}

// The lane lines' weight at each column, and the columns they touch: elsewhere
// mixing them in changes nothing.
struct LaneColumns {
    float weight[kBgW] = {};
    LaneColumns() {
        for (int x = 0; x < kBgW; ++x) weight[x] = LaneLine(static_cast<float>(x) + 0.5f);
    }
};
const LaneColumns& Lanes() {
    static const LaneColumns lanes;
    return lanes;
}

// A mirrored ground passes half the width, as columns past its middle are not read from the row.
void MixLanes(Rgba* out, Rgba lane, float strength, int columns = kBgW) {
    const LaneColumns& lanes = Lanes();
    for (int x = 0; x < columns; ++x)
        if (lanes.weight[x] > 0) out[x] = Mix(out[x], lane, lanes.weight[x] * strength);
}

vk::SpritePtr BackgroundSprite(vk::TexturePtr tex) {
    // 444 pixels over 19.2 units is 23.125 pixels per unit, which makes the picture as high as the
    // board.
    return vk::MakeSprite(std::move(tex), {0.5f, 0.5f}, kBgH / kBoardHeight);
}

// The light ground: a vertical gradient, a round glow and the lane lines. It is
// the same on both halves (the glow and the lines sit on the middle column), so
// each row's left half is worked out and mirrored. The glow is a Gaussian, so
// it is a column's factor times a row's.
vk::SpritePtr LightGround(const std::string& key, Rgba glow, float glowStrength) {
    // The loops below fill kBgW / 2 columns while PaintRows reads (w + 1) / 2; the two agree only
    // for an even width.
    static_assert(kBgW % 2 == 0);
    float across[kBgW / 2];
    for (int x = 0; x < kBgW / 2; ++x) {
        const float dx = (static_cast<float>(x) + 0.5f - kBgW / 2.f) / kBgW;
        // Splitting the Gaussian needs one exponential for each of 108 columns and one for each
        // row, instead of one for every pixel.
        across[x] = std::exp(-(dx * dx) * 9);
    }
    return BackgroundSprite(PaintRows(key, kBgW, kBgH, Halves::Mirrored, [&](float y, Rgba* out) {
        Rgba c = Mix(Hex(0xFBF8F2), Hex(0xEAE3D5), y / kBgH);
        c.a = 1;
        const float dy = (y - kBgH * 0.22f) / kBgH;
        const float down = glowStrength * std::exp(-(dy * dy) * 9);
        for (int x = 0; x < kBgW / 2; ++x) {
            out[x] = c;
            if (glowStrength != 0) {
                out[x] = Mix(c, glow, down * across[x]);
                out[x].a = 1;
            }
        }
        // The lines go on after the glow, so the glow does not wash them out. Column 107 is half
        // of the middle line, and mirroring supplies the other half.
        MixLanes(out, Hex(0xCFC4B1), 0.8f, kBgW / 2);
    }));
}

// Depends only on its arguments, so streaks and drops land in the same places on every run. The
// arithmetic is unsigned because it is meant to wrap, which signed integers must not do.
unsigned Hash(int a, int b) {
    auto h = static_cast<unsigned>(a) * 374761393u + static_cast<unsigned>(b) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

vk::SpritePtr RainGround() {
    // The streaks lean, so the two halves differ and the full width has to be painted.
    return BackgroundSprite(PaintRows("Rain/Ground", kBgW, kBgH, Halves::Own, [](float y, Rgba* out) {
        Rgba c = Mix(Hex(0x26384C), Hex(0x0C131C), y / kBgH);
        c.a = 1;
        for (int x = 0; x < kBgW; ++x) {
            out[x] = c;
            // Slanted streaks of rain, in short broken runs.
            float slant = static_cast<float>(x) + 0.5f + y * 0.25f;
            // Bands are 17 columns wide with the streak in their middle. Column 39 in row 10 has
            // slant 39.5 + 2.625 = 42.125, so band 2, and 42.125 - 34 - 8.5 = -0.375 from the
            // middle, inside the streak.
            int band = static_cast<int>(std::floor(slant / 17));
            float inBand = slant - static_cast<float>(band) * 17 - 8.5f;
            if (std::abs(inBand) >= 0.9f) continue;  // between streaks
            // Each band is cut into runs of 46 rows, shifted by its own 0 to 49 rows so the breaks
            // do not line up across the picture. The test below then draws roughly 38 runs in 100.
            int run = static_cast<int>(std::floor((y + static_cast<float>(Hash(band, 7) % 50)) / 46));
            if ((Hash(band, run) % 100) < 38) {
                out[x] = Mix(c, Hex(0x8FB4D9), vk::Clamp01(0.9f - std::abs(inBand)) * 0.22f);
                out[x].a = 1;
            }
        }
        MixLanes(out, Hex(0x3A5069), 0.9f);
    }));
}

// ---------------------------------------------------------------- tiles

struct TileStyle {
    std::string name;  // theme
    Rgba shortTop, shortBottom, rim;
    Rgba longTop, longBottom;
    Rgba track, fillTop, fillBottom;
    Rgba startTop, startBottom;
    Rgba wrong;
};

const TileStyle& NormalStyle() {
    // The values are matched to TileStyle's fields by position, so a field added or moved there
    // must be added or moved in both styles.
    static const TileStyle s{"Normal",      Hex(0x2B2E35), Hex(0x08090B),        Hex(0x4A4F5A, 0.6f),
                             Hex(0x1F2533), Hex(0x07090D), Hex(0x9FB4D8, 0.75f), Hex(0x7FD3FF),
                             Hex(0x2F7BEA), Hex(0x4C9BFF), Hex(0x1C5FD6),        Hex(0xE53935)};
    return s;
}

const TileStyle& RainStyle() {
    static const TileStyle s{"Rain",
                             Hex(0x0B1118, 0.96f),
                             Hex(0x020407, 0.96f),
                             Hex(0x5B86B0, 0.8f),
                             Hex(0x0E1722, 0.96f),
                             Hex(0x03060A, 0.96f),
                             Hex(0x6FA8DC, 0.8f),
                             Hex(0x9AF3E4),
                             Hex(0x1FA398),
                             Hex(0x34C4B4),
                             Hex(0x137F78),
                             Hex(0xFF5252)};
    return s;
}

// Four lanes make 10.8 units, which is 19.2 * 9 / 16.
constexpr float kLaneWidth = 2.7f;  // 19.2 high at 9:16
constexpr float kStep = 4.8f;

vk::SpriteRenderer* TileSprite(vk::GameObject& root, vk::SpritePtr sprite, int order) {
    auto* r = root.AddComponent<vk::SpriteRenderer>();
    r->sprite = std::move(sprite);
    // Sliced drawing lets OnInit give the tile another size while its corners keep their shape.
    r->drawMode = vk::SpriteDrawMode::Sliced;
    r->sortingOrder = order;
    r->SetSize({kLaneWidth, kStep});
    return r;
}

void BuildShort(vk::GameObject& root, const TileStyle& s) {
    auto* r = TileSprite(
        root, BottomSliced(TileBody(s.name + "/Short", s.shortTop, s.shortBottom, s.rim), kTileBorders), 10);
    // The hit area belongs on the tile's own object, since the tile hit test looks there for it
    // and for the sprite whose order decides between overlapping tiles.
    root.AddComponent<vk::HitArea>();
    root.AddComponent<TileShort>()->sprite = r;
}

// The parts stack by sorting order: body 10, track 11, fill 12, ring and dot 13, points 14. The
// sizes of the track and fill are left to TileLong, which sets them each time the tile is placed.
void BuildLong(vk::GameObject& root, const TileStyle& s) {
    auto* r = TileSprite(
        root, BottomSliced(TileBody(s.name + "/Long", s.longTop, s.longBottom, s.rim), kTileBorders), 10);
    root.AddComponent<vk::HitArea>();
    auto* tile = root.AddComponent<TileLong>();
    tile->sprite = r;

    auto* tail = vk::CreateObject("Tail", &root);
    // The track starts fillOffset above the bottom, and ResetFill takes the same offset off its
    // length, so at any height it stops 2.4 short of the top.
    tail->transform.localPosition = {0, tile->fillOffset, 0};
    auto* tailR = tail->AddComponent<vk::SpriteRenderer>();
    tailR->sprite = BottomSliced(Strip(s.name + "/Track", s.track), {7, 7, 7, 7});
    tailR->drawMode = vk::SpriteDrawMode::Sliced;
    tailR->sortingOrder = 11;
    tile->tail = tailR;

    // The fill stays at the tile's origin, so its height can be compared directly with the body's
    // to tell when the hold is complete.
    auto* fill = vk::CreateObject("Fill", &root);
    auto* fillR = fill->AddComponent<vk::SpriteRenderer>();
    fillR->sprite =
        BottomSliced(TileBody(s.name + "/Fill", s.fillTop, s.fillBottom, Hex(0xFFFFFF, 0.35f)), kTileBorders);
    fillR->drawMode = vk::SpriteDrawMode::Sliced;
    fillR->sortingOrder = 12;
    tile->fill = fillR;

    // Where the finger goes: a dot in a ring near the bottom.
    auto* anchor = vk::CreateObject("Anchor", &root);
    anchor->transform.localPosition = {0, 1.1f, 0};
    auto* ring = anchor->AddComponent<vk::SpriteRenderer>();
    ring->sprite = vk::ProceduralArt::Ring(110, 10);
    ring->color = vk::Color(s.track.r, s.track.g, s.track.b, 0.9f);
    ring->sortingOrder = 13;
    // A child of the ring's object, so hiding the anchor when the tile finishes hides both.
    auto* dot = vk::CreateObject("Dot", anchor);
    auto* dotR = dot->AddComponent<vk::SpriteRenderer>();
    dotR->sprite = vk::ProceduralArt::Circle(60);
    dotR->color = vk::Color(1, 1, 1, 0.9f);
    dotR->sortingOrder = 13;
    tile->anchor = anchor;

    // No position is set here; TileLong moves the label to the tile's top when it writes the
    // points.
    auto* score = vk::CreateObject("Score", &root);
    auto* label = score->AddComponent<TileLabel>();
    label->lineHeight = 0.9f;
    label->sortingOrder = 14;
    label->color = vk::Color(s.fillTop.r, s.fillTop.g, s.fillTop.b, 1);
    tile->scoreTM = label;
}

void BuildStart(vk::GameObject& root, const TileStyle& s) {
    auto* r =
        TileSprite(root,
                   BottomSliced(TileBody(s.name + "/Start", s.startTop, s.startBottom, Hex(0xFFFFFF, 0.4f)),
                                kTileBorders),
                   10);
    root.AddComponent<vk::HitArea>();
    root.AddComponent<TileStart>()->sprite = r;
    auto* text = vk::CreateObject("Label", &root);
    text->transform.localPosition = {0, kStep / 2, 0};
    auto* label = text->AddComponent<TileLabel>();
    label->lineHeight = 0.62f;
    label->sortingOrder = 14;
    // The text comes last because setting it draws the label with the line height and order of
    // that moment.
    label->SetText("START");
}

// Sorting order 9 puts the marker's body beneath the ordinary tiles, which use 10.
void BuildWrong(vk::GameObject& root, const TileStyle& s) {
    // No hit area: a touch on the marker is a touch on the lane under it.
    auto* r = TileSprite(
        root, BottomSliced(TileBody(s.name + "/Wrong", s.wrong, s.wrong, Hex(0xFFFFFF, 0.3f)), kTileBorders),
        9);
    auto* tile = root.AddComponent<TileWrong>();
    tile->sprite = r;
    auto* anim = root.AddComponent<vk::Animation>();
    // TileWrong::OnInit starts the clip each time the marker is placed.
    anim->playAutomatically = false;
    auto clip = std::make_shared<vk::AnimationClip>("WrongBlink");
    // Both scales end at 1, so the marker is left at its normal size after 0.3 s.
    clip->AddTrack("", "localScale.x", vk::AnimationCurve::EaseInOut(0, 1.12f, 0.3f, 1));
    clip->AddTrack("", "localScale.y", vk::AnimationCurve::EaseInOut(0, 1.04f, 0.3f, 1));
    anim->AddClip(clip);
    tile->animation = anim;
}

constexpr vk::Color kDiamondCyan = vk::Color::Hex(0x35C9E8);

// A pale cyan glass body with a diamond, so it reads as a gift, not a tile to hit.
void BuildBonus(vk::GameObject& root) {
    auto* r = TileSprite(root,
                         BottomSliced(TileBody("Bonus/Body", Hex(0x6EDCF3, 0.42f), Hex(0x35C9E8, 0.22f),
                                               Hex(0xBFF1FB, 0.9f)),
                                      kTileBorders),
                         10);
    root.AddComponent<vk::HitArea>();
    auto* tile = root.AddComponent<TileBonus>();
    tile->sprite = r;

    auto* gem = vk::CreateObject("Diamond", &root);
    gem->transform.localPosition = {0, kStep / 2, 0};
    auto* gemR = gem->AddComponent<vk::SpriteRenderer>();
    gemR->sprite = vk::ProceduralArt::Diamond(150, 130);
    gemR->color = kDiamondCyan;
    gemR->sortingOrder = 11;
    // Placed under the gem, so its offset is measured from the gem's middle and it moves with it.
    auto* shine = vk::CreateObject("Shine", gem);
    shine->transform.localPosition = {-0.18f, 0.16f, 0};
    auto* shineR = shine->AddComponent<vk::SpriteRenderer>();
    shineR->sprite = vk::ProceduralArt::Diamond(50, 44);
    shineR->color = vk::Color::Hex(0xE7E7E8, 0.85f);
    shineR->sortingOrder = 12;

    auto* text = vk::CreateObject("Collect", &root);
    text->transform.localPosition = {0, kStep * 0.82f, 0};
    auto* label = text->AddComponent<TileLabel>();
    label->lineHeight = 0.8f;
    label->sortingOrder = 14;
    label->color = kDiamondCyan;
    label->SetText("+1");
    // Hidden until DoCollect shows it; OnInit hides it again for the next placement.
    text->SetActive(false);
    tile->collectText = text;
}

// Registration and instantiation both build their paths here, so they cannot drift apart as long
// as the kind names agree.
std::string TilePath(const TileStyle& s, const char* kind) {
    return std::string(kThemesPath) + "/" + s.name + "/" + kind;
}

void RegisterTiles(const TileStyle& s) {
    // The builders keep a reference to the style, not a copy, so s has to outlive every
    // registration. Both styles are function statics and do.
    vk::SceneManager::RegisterTemplate(TilePath(s, "TileShort"),
                                       [&s](vk::GameObject& g) { BuildShort(g, s); });
    vk::SceneManager::RegisterTemplate(TilePath(s, "TileLong"), [&s](vk::GameObject& g) { BuildLong(g, s); });
    vk::SceneManager::RegisterTemplate(TilePath(s, "TileStart"),
                                       [&s](vk::GameObject& g) { BuildStart(g, s); });
    vk::SceneManager::RegisterTemplate(TilePath(s, "TileWrong"),
                                       [&s](vk::GameObject& g) { BuildWrong(g, s); });
}

// The theme's tile templates under an inactive holder, so they never show or take touches.
void AddTileTemplates(vk::GameObject& root, GamePlayThemes& theme, const TileStyle& s) {
    auto* holder = vk::CreateObject("Tiles", &root);
    holder->SetActive(false);
    // A kind that yields no object is skipped, so the theme's list may be shorter than this one.
    // The names must be those used in RegisterTiles.
    for (const char* kind : {"TileShort", "TileLong", "TileWrong", "TileStart"})
        if (auto* go = vk::Instantiate(TilePath(s, kind), holder))
            theme.tileDatas.emplace_back(go->GetComponent<TileData>());
}

// Unlike the overload that wraps a texture, this one creates a scene object and lets Scale2DObject
// fit it to the screen.
vk::SpriteRenderer* BackgroundSprite(vk::GameObject& root, const char* name, vk::SpritePtr sprite,
                                     int order) {
    auto* go = vk::CreateObject(name, &root);
    go->AddComponent<Scale2DObject>();
    auto* r = go->AddComponent<vk::SpriteRenderer>();
    r->sprite = std::move(sprite);
    r->sortingOrder = order;
    return r;
}

vk::GameObject* Decoration(vk::GameObject& parent, const char* name, vk::SpritePtr sprite, vk::Vec3 pos,
                           vk::Color color, float rotatorSpeed) {
    auto* go = vk::CreateObject(name, &parent);
    go->transform.localPosition = pos;
    auto* r = go->AddComponent<vk::SpriteRenderer>();
    r->sprite = std::move(sprite);
    r->color = color;
    // Above the grounds at 0 and 1 and below the tiles, which start at 9.
    r->sortingOrder = 2;
    // A speed of 0 adds no Rotator at all, so a still decoration has no such component.
    if (rotatorSpeed != 0) go->AddComponent<Rotator>()->speed = rotatorSpeed;
    return go;
}

void BuildNormalTheme(vk::GameObject& root) {
    auto* theme = root.AddComponent<NormalTheme>();
    auto ground = LightGround("Normal/Ground", Hex(0xFFFFFF), 0);
    theme->bg1 = BackgroundSprite(root, "Background1", ground, 0);
    auto* bg2 = BackgroundSprite(root, "Background2", ground, 1);
    // Both backgrounds start with the same ground. The second lies in front, so it starts at alpha
    // 0 and only the first is seen.
    bg2->SetAlpha(0);
    theme->bg2 = bg2;
    theme->star1 = LightGround("Normal/Star", Hex(0xFFE08A), 0.75f);
    theme->crow1 = LightGround("Normal/Crown", Hex(0xD9C6FF), 0.8f);

    auto* star = vk::CreateObject("EffectStar", &root);
    star->AddComponent<Scale2DObject>();
    Decoration(*star, "Star", vk::ProceduralArt::Star(520), {0, 5.2f, 0}, vk::Color::Hex(0xFFC83D, 0.22f), 9);
    // Built inactive and handed to the theme by reference, so the effect stays out of sight until
    // something activates it.
    star->SetActive(false);
    theme->effectStar1 = star;

    auto* crown = vk::CreateObject("EffectCrown", &root);
    crown->AddComponent<Scale2DObject>();
    Decoration(*crown, "Halo", vk::ProceduralArt::Ring(620, 18), {0, 5.6f, 0}, vk::Color::Hex(0xA98BEA, 0.3f),
               -14);
    Decoration(*crown, "Crown", vk::ProceduralArt::Crown(300, 220), {0, 5.6f, 0},
               vk::Color::Hex(0x9B7FE0, 0.28f), 0);
    crown->SetActive(false);
    theme->effectCrown1 = crown;

    AddTileTemplates(root, *theme, NormalStyle());
}

void BuildRainTheme(vk::GameObject& root) {
    auto* theme = root.AddComponent<RainTheme>();
    BackgroundSprite(root, "Background", RainGround(), 0);

    // Heavier rain at the first star.
    auto* pour = vk::CreateObject("EffectStar", &root);
    pour->AddComponent<Scale2DObject>();
    // One sprite is shared by all the drops; only their positions differ.
    auto drop = vk::ProceduralArt::RoundedRect(7, 150, 3.5f);
    for (int i = 0; i < 14; ++i) {
        // The drops run from x = -4.6 to 4.63 in even steps, while the hash spreads their heights
        // from -8.0 to 7.9 in tenths.
        float x = -4.6f + 0.71f * static_cast<float>(i);
        float y = -8.0f + static_cast<float>(Hash(i, 3) % 160) / 10.f;
        auto* d = Decoration(*pour, "Drop", drop, {x, y, 0}, vk::Color::Hex(0xB4D6F5, 0.35f), 0);
        // Matches the painted streaks, which shift a quarter column per row: the arc tangent of
        // 0.25 is about 14 degrees.
        d->transform.localEulerAngles.z = -14;
    }
    pour->SetActive(false);
    theme->effectStar1 = pour;

    // A slow moonlit glow at the first crown.
    auto* moon = vk::CreateObject("EffectCrown", &root);
    moon->AddComponent<Scale2DObject>();
    Decoration(*moon, "Glow", vk::ProceduralArt::Circle(700), {0, 6.5f, 0}, vk::Color::Hex(0xCFE3FF, 0.12f),
               0);
    Decoration(*moon, "Halo", vk::ProceduralArt::Ring(760, 12), {0, 6.5f, 0}, vk::Color::Hex(0xCFE3FF, 0.25f),
               8);
    moon->SetActive(false);
    theme->effectCrown1 = moon;

    AddTileTemplates(root, *theme, RainStyle());
}

}  // namespace

// Call this before ConfigureTilePool or anything else that instantiates one of these paths.
void RegisterBoardTemplates() {
    RegisterTiles(NormalStyle());
    RegisterTiles(RainStyle());
    vk::SceneManager::RegisterTemplate(std::string(kThemesPath) + "/" + kDefaultTheme, BuildNormalTheme);
    vk::SceneManager::RegisterTemplate(std::string(kThemesPath) + "/" + kRainTheme, BuildRainTheme);
    vk::SceneManager::RegisterTemplate(kBonusTilePath, BuildBonus);
}

TileFreeRevive* BuildFreeRevive(vk::GameObject* parent) {
    auto* go = vk::CreateObject("TileFreeRevive", parent);
    auto* revive = go->AddComponent<TileFreeRevive>();
    // One world unit square, scaled over the missed tile's lowest step; the arc wipes it as time runs out.
    auto* r = go->AddComponent<vk::SpriteRenderer>();
    r->sprite = vk::ProceduralArt::RoundedRect(100, 100, 14);
    r->color = vk::Color::Hex(0x3F8BF4, 0.78f);
    r->sortingOrder = 15;
    // The overlay gets a material of its own because SetFill writes the arc angle into the shared
    // material; any other sprite using it would be wiped as well.
    r->sharedMaterial = std::make_shared<vk::Material>(vk::Shading::RadialArc, "FreeReviveArc");
    revive->spriteRenderer = r;

    // As a child the heart takes on the overlay's uneven scale, which UpdateTile cancels. For an
    // overlay 2.7 wide, 0.25 / 2.7 times 2.7 leaves 0.25 across, and the height works out the
    // same.
    auto* heart = vk::CreateObject("Heart", go);
    auto* h = heart->AddComponent<vk::SpriteRenderer>();
    h->sprite = vk::ProceduralArt::Icon(vk::ShapeKind::Heart, 560);  // a quarter of this on screen
    h->color = vk::Color::Hex(0xE7E7E8);
    h->sortingOrder = 16;
    revive->heart = h;
    return revive;
}

void ConfigureThemeSetting(ThemeSetting& setting) {
    setting.themesPath = kThemesPath;
    setting.defaultThemeName = kDefaultTheme;
    // These names must match the theme paths registered in RegisterBoardTemplates.
    setting.builtInThemes = {kDefaultTheme, kRainTheme};
}

// Gives the pool the Normal short and long tiles to fall back on; CachePoolTileForNewGame replaces
// each one for which the theme has its own. The holder is inactive so that the templates are not
// drawn or touched.
void ConfigureTilePool(TilePool& pool, vk::GameObject* parent) {
    auto* holder = vk::CreateObject("TileTemplates", parent);
    holder->SetActive(false);
    if (auto* go = vk::Instantiate(TilePath(NormalStyle(), "TileShort"), holder))
        pool._tileShort = go->GetComponent<TileData>();
    if (auto* go = vk::Instantiate(TilePath(NormalStyle(), "TileLong"), holder))
        pool._tileLong = go->GetComponent<TileData>();
}

}  // namespace scenes
