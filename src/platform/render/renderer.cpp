#include "platform/render/renderer.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <tuple>
#include <unordered_map>

#include "platform/engine/block_pool.hpp"
#include "platform/engine/log.hpp"
#include "platform/render/blit.hpp"
#include "platform/render/stretch.hpp"

namespace vk {

// Which pixels a kept copy holds: a texture's version, the texels, the size on screen, the mirroring.
struct KeptKey {
    std::uint64_t texture;
    std::uint32_t version;
    int x, y, w, h, width, height;
    std::uint8_t flip;
    bool operator==(const KeptKey&) const = default;
};

namespace {
struct KeptHash {
    std::size_t operator()(const KeptKey& k) const {
        std::uint64_t h = k.texture * 0x9E3779B97F4A7C15ull;
        for (std::uint64_t v : {std::uint64_t{k.version}, std::uint64_t(k.x) << 32 | std::uint32_t(k.y),
                                std::uint64_t(k.w) << 32 | std::uint32_t(k.h),
                                std::uint64_t(k.width) << 32 | std::uint32_t(k.height), std::uint64_t{k.flip}})
            h = (h ^ v) * 0x100000001B3ull + (h >> 29);
        return static_cast<std::size_t>(h);
    }
};
constexpr Uint32 kTargetFormat = SDL_PIXELFORMAT_ARGB8888;  // off-screen targets
// Budgets for kept copies are set for a 540x960 screen and grow with the screen's area (a copy
// of the same picture on a 1080x1920 screen is four times as large), up to a cap each.
double ScreenScale(int width, int height) {
    return std::max(1.0, static_cast<double>(width) * height / (540.0 * 960.0));
}
std::size_t Scaled(std::size_t base, double scale, std::size_t cap) {
    return std::min(cap, static_cast<std::size_t>(static_cast<double>(base) * scale));
}
// Kept copies stay within this; past it, those drawn longest ago go (never one of the last frame).
// A play's working set (its board's four backgrounds, the HUD, the star decoration) fits with room
// to spare: 48 MB at 540x960, 128 MB at 1080x1920 (whose backgrounds alone take 40 MB).
constexpr std::size_t kKeptBudget = 48u << 20;
constexpr std::size_t kKeptMax = 128u << 20;
std::size_t KeptBudget(int width, int height) {
    return Scaled(kKeptBudget, ScreenScale(width, height), kKeptMax);
}
// Frames a kept copy outlives its last use once its picture is gone or changed, or once
// the copies take more than the idle budget. A copy of a live picture stays while they fit:
// a long list scrolled back draws the same glyphs again, minutes later.
constexpr std::uint64_t kKeptFrames = 600;
// The idle budget: 16 MB at 540x960, 64 MB at 1080x1920.
constexpr std::size_t kKeptIdleBudget = 16u << 20;
std::size_t IdleBudget(int width, int height) {
    return Scaled(kKeptIdleBudget, ScreenScale(width, height), KeptBudget(width, height));
}
// Dropped copies keep their storage for the next new one (up to this much, within the budget with
// the copies in use), so a picture drawn at a new size, or a new picture, allocates nothing.
constexpr std::size_t kSpareBudget = 8u << 20;
constexpr std::size_t kSpareCount = 256;
std::size_t SpareBudget(int width, int height) {
    return Scaled(kSpareBudget, ScreenScale(width, height), KeptBudget(width, height) / 4);
}
// Copies of one picture's texels at different sizes kept before the next takes one over, for
// copies up to so many pixels (a popping glyph or badge; a large panel scaling in keeps one).
constexpr int kSizesKept = 4;
constexpr std::size_t kSizesKeptPixels = std::size_t{1} << 16;

// A copy not drawn for kLendFrames lends its storage to a new copy if it is small (this many pixels
// at 540x960, as many more as the screen is larger): a glyph or badge not shown for a while is
// cheap to make again, while a whole-screen background or a large decoration, which costs a frame
// to make, stays while the copies fit.
constexpr std::uint64_t kLendFrames = 120;
constexpr std::size_t kLendPixels = std::size_t{1} << 16;

// Copies' storage grows in steps of a quarter of a power of two, small ones with a quarter to
// spare: a picture growing frame by frame (a popping star, a digit's bounce) outgrows it seldom.
std::size_t SizeClass(std::size_t n) {
    if (n <= (64u << 10)) n += n / 4;
    if (n <= 64) return 64;
    const std::size_t quarter = std::bit_floor(n) / 4;
    return (n + quarter - 1) / quarter * quarter;
}
}  // namespace

// A picture at its size on screen, in the target's order (ARGB8888).
struct Renderer::Kept {
    // Small copies' storage, like the map's nodes, comes from the block pool: a copy first made late
    // in a play (a small picture at a size not seen before) takes a block left by others.
    std::vector<std::uint32_t, block_pool::Allocator<std::uint32_t>> pixels;
    int w = 0, h = 0;
    std::uint64_t lastFrame = 0;
    std::weak_ptr<const Texture> source;  // expired: the picture is gone
    bool opaque = false;  // every pixel covers: drawn unfaded, it needs no blending
    // Each row one colour (a gradient's middle): pixels hold one a row, for any width.
    bool column = false;
    // Made a part at a time (stretched only up or down): rows [made0, made1) hold pixels so far,
    // made from the picture's texels from, mirrored as flipX / flipY say. Pixels hold at most a
    // screen's height of rows, from row base on: a side longer than any before (a held tile at a
    // faster loop) needs no more storage than one seen before, only what shows of it.
    bool partial = false, flipX = false, flipY = false;
    int made0 = 0, made1 = 0, base = 0;
    SDL_Rect from{};
    // Every row the same (the side of a tall box): pixels hold one row, for any height.
    bool row = false;
    // Columns [solid0, solid1) are solid in every row (a tile's rim inside its soft edges): drawn
    // unfaded, they hide what is under them, so the cover is left out there.
    int solid0 = 0, solid1 = 0;
};

namespace {
// The widest run of columns of a w-wide picture whose alpha (alphaAt(x), the AND over its rows) is 255.
template <class AlphaAt>
std::pair<int, int> SolidColumns(int w, AlphaAt alphaAt) {
    std::pair<int, int> best{0, 0};
    for (int x = 0; x < w;) {
        if (alphaAt(x) != 255) {
            ++x;
            continue;
        }
        int end = x + 1;
        while (end < w && alphaAt(end) == 255) ++end;
        if (end - x > best.second - best.first) best = {x, end};
        x = end;
    }
    return best;
}
}  // namespace

// One drawing step of a frame, as recorded by the passes and run at its end.
struct Renderer::Command {
    enum class Kind : std::uint8_t { Fill, Copy, Geometry, Clip, NoClip };
    Kind kind = Kind::Fill;
    std::uint8_t blend = 0;  // fills and plain copies
    std::uint8_t flip = 0;
    bool kept = false;  // copied through a kept copy at the box's size
    // Geometry whose 0..1 spans the picture's outer texel edges, as a plain copy maps it
    // (else, as SDL's software triangles do, its first texel's centre to its last's).
    bool edges = false;
    SDL_Color color{};
    std::uint64_t texture = 0;  // id and version: the exact pixels
    std::uint32_t version = 0;
    SDL_Rect rect{};  // texels of a copy; a clip
    SDL_FRect dst{};  // a fill or a copy on screen
    int vertex = 0, vertices = 0, index = 0, indices = 0;  // geometry in the frame's pools
    std::weak_ptr<const Texture> picture;                  // not compared: may die before the frame runs

    bool operator==(const Command& o) const {
        auto same = [](const SDL_Rect& a, const SDL_Rect& b) {
            return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
        };
        auto sameF = [](const SDL_FRect& a, const SDL_FRect& b) {
            return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
        };
        return kind == o.kind && blend == o.blend && flip == o.flip && kept == o.kept && edges == o.edges && color.r == o.color.r &&
               color.g == o.color.g && color.b == o.color.b && color.a == o.color.a && texture == o.texture &&
               version == o.version && same(rect, o.rect) && sameF(dst, o.dst) && vertex == o.vertex &&
               vertices == o.vertices && index == o.index && indices == o.indices;
    }
};

// What a frame drew: compared with the frame before to leave an unchanged screen as it is.
struct Renderer::FrameRecord {
    std::vector<Command> commands;
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    SDL_Color clear{};
    int width = 0, height = 0;
    void Clear() {
        commands.clear();
        vertices.clear();
        indices.clear();
    }
};

struct Renderer::Scratch {
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    std::vector<int> passIds;  // the frame's snapshot of passes, kept so frames allocate nothing
    using KeptMap = std::unordered_map<KeptKey, Kept, KeptHash, std::equal_to<KeptKey>,
                                       block_pool::Allocator<std::pair<const KeptKey, Kept>>>;
    KeptMap kept;
    std::size_t keptBytes = 0;
    // Dropped copies, map node and storage, for new copies to take over.
    std::vector<KeptMap::node_type> spare;
    std::size_t spareBytes = 0;
    std::vector<KeptMap::iterator> byAge;  // copies in the order they were last drawn, when over the budget
    Scratch() {
        kept.reserve(1024);
        spare.reserve(kSpareCount);
        byAge.reserve(1024);
        // Room for a busy frame's steps up front: a faster loop late in a play draws more at once.
        for (auto* boxes : {&drawn, &drawnLast, &holes, &bandHoles, &bandWithin}) boxes->reserve(2048);
        stepRows.reserve(2048);
        stepKept.reserve(2048);
        region.rows.reserve(4096);
        for (auto* spans : {&region.in, &region.out, &region.spans}) spans->reserve(4096);
    }
    // What the last frame drew over its cover, and which cover that was: where this frame's cover,
    // the same one, must be copied again (elsewhere the target still holds it).
    std::vector<blit::Box> drawn, drawnLast;
    struct Cover {
        std::uint64_t texture = 0;
        std::uint32_t version = 0;
        SDL_Rect rect{};
        SDL_FRect dst{};
        std::uint8_t flip = 0;
        std::uint32_t* pixels = nullptr;
        int pitch = 0, width = 0, height = 0;
        bool operator==(const Cover& o) const {
            return texture == o.texture && version == o.version && rect.x == o.rect.x && rect.y == o.rect.y &&
                   rect.w == o.rect.w && rect.h == o.rect.h && dst.x == o.dst.x && dst.y == o.dst.y &&
                   dst.w == o.dst.w && dst.h == o.dst.h && flip == o.flip && pixels == o.pixels &&
                   pitch == o.pitch && width == o.width && height == o.height;
        }
    } cover, coverLast;
    // The last frame drew coverLast itself: its pixels stay where drawnLast is not.
    bool coverLastValid = false;
    bool coverDrawn = false;
    blit::RegionScratch region;
    std::vector<blit::Box> holes;  // what later steps cover opaquely, left out of the frame's cover
    std::vector<blit::Box> bandHoles, bandWithin;  // those of holes and of the last frame's drawn that meet a band
    std::vector<StepRows> stepRows;                // the rows each step of a frame drawn in bands may touch
    std::vector<const Kept*> stepKept;             // and the copy each draws from
    FrameRecord frame, last;
    bool lastValid = false;
    SDL_Rect clip{};  // the clip in force as the frame records, when there is one
};

namespace {
Renderer* g_current = nullptr;

SDL_Color ToSDL(Color c) {
    auto b = [](float v) { return static_cast<Uint8>(std::lround(Clamp01(v) * 255.f)); };
    return {b(c.r), b(c.g), b(c.b), b(c.a)};
}

// Maps positions measured in the picture's upright orientation (px from the
// left, py from the top, in local units) to screen, and texel offsets to uv.
struct Mapper {
    const Quad& q;
    float texW = 1, texH = 1;
    Rect src;
    explicit Mapper(const Quad& quad) : q(quad) {
        if (q.texture) {
            texW = static_cast<float>(q.texture->width());
            texH = static_cast<float>(q.texture->height());
        }
        src = q.source;
        if (src.width <= 0 || src.height <= 0) src = {0, 0, texW, texH};
    }
    Vec2 Pos(float px, float py) const {
        float y = q.yUp ? q.rect.yMax() - py : q.rect.y + py;
        return q.transform.Apply({q.rect.x + px, y});
    }
    // tu, tv: texels from the source's top-left.
    Vec2 UV(float tu, float tv) const {
        if (q.flipX) tu = src.width - tu;
        if (q.flipY) tv = src.height - tv;
        return {(src.x + tu) / texW, (src.y + tv) / texH};
    }
};
}  // namespace

Renderer* Renderer::Current() {
    return g_current;
}
void Renderer::SetCurrent(Renderer* r) {
    g_current = r;
}

std::unique_ptr<Renderer> Renderer::CreateOffscreen(int width, int height) {
    width = std::max(1, width);
    height = std::max(1, height);
    // ARGB: the order SDL's fast blending paths are written for (ABGR targets take its slow generic one).
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, kTargetFormat);
    if (!target) {
        Log::Error(std::string("renderer: cannot allocate target: ") + SDL_GetError());
        return nullptr;
    }
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(target);
    if (!sdl) {
        Log::Error(std::string("renderer: cannot create software renderer: ") + SDL_GetError());
        SDL_FreeSurface(target);
        return nullptr;
    }
    std::unique_ptr<Renderer> r(new Renderer());
    r->sdl_ = sdl;
    r->target_ = target;
    r->software_ = true;
    r->direct_ = true;
    r->scratch_ = std::make_unique<Scratch>();
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
    return r;
}

std::unique_ptr<Renderer> Renderer::CreateForWindow(SDL_Window* window) {
    SDL_Renderer* sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (!sdl) {
        Log::Warn(std::string("renderer: no accelerated renderer (") + SDL_GetError() + "), using software");
        sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!sdl) {
        Log::Error(std::string("renderer: cannot create renderer: ") + SDL_GetError());
        return nullptr;
    }
    std::unique_ptr<Renderer> r(new Renderer());
    r->sdl_ = sdl;
    SDL_RendererInfo info;
    r->software_ = SDL_GetRendererInfo(sdl, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
    // A window surface in ARGB order (the usual desktop one) takes ARGB copies with no conversion.
    if (r->software_) {
        Uint32 windowFormat = SDL_GetWindowPixelFormat(window);
        if (windowFormat == SDL_PIXELFORMAT_ARGB8888 || windowFormat == SDL_PIXELFORMAT_RGB888) {
            r->direct_ = true;
            r->window_ = window;
        }
    }
    r->scratch_ = std::make_unique<Scratch>();
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
    return r;
}

Renderer::~Renderer() {
    if (g_current == this) g_current = nullptr;
    if (scratch_) DropKeptCopies(true);
    for (auto& s : slots_) {
        if (s->texture) SDL_DestroyTexture(s->texture);
        s->texture = nullptr;
        s->renderer = nullptr;
    }
    if (sdl_) SDL_DestroyRenderer(sdl_);
    if (target_) SDL_FreeSurface(target_);
    if (captured_) SDL_FreeSurface(captured_);
}

int Renderer::width() const {
    if (target_) return target_->w;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(sdl_, &w, &h);
    return w;
}
int Renderer::height() const {
    if (target_) return target_->h;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(sdl_, &w, &h);
    return h;
}

void Renderer::Resize(int width, int height) {
    if (!target_) return;
    width = std::max(1, width);
    height = std::max(1, height);
    if (width == target_->w && height == target_->h) return;
    // The software renderer draws into one surface for life: make a new one.
    DropKeptCopies(true);
    scratch_->lastValid = false;
    scratch_->coverLastValid = false;
    for (auto& s : slots_) {
        if (s->texture) SDL_DestroyTexture(s->texture);
        s->texture = nullptr;
        s->renderer = nullptr;
    }
    slots_.clear();
    SDL_DestroyRenderer(sdl_);
    SDL_FreeSurface(target_);
    target_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, kTargetFormat);
    sdl_ = SDL_CreateSoftwareRenderer(target_);
    SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
}

int Renderer::AddPass(int order, std::function<void(Renderer&)> draw) {
    int id = nextPass_++;
    auto it = std::upper_bound(passes_.begin(), passes_.end(), order,
                               [](int o, const Pass& q) { return o < q.order; });
    passes_.insert(it, Pass{id, order, std::make_shared<const std::function<void(Renderer&)>>(std::move(draw))});
    return id;
}

void Renderer::RemovePass(int id) {
    std::erase_if(passes_, [id](const Pass& p) { return p.id == id; });
}

void Renderer::BeginFrame() {
    inFrame_ = true;
    drawCalls_ = 0;
    clips_.clear();
    clippedOut_ = false;
    scratch_->frame.Clear();
    scratch_->frame.clear = ToSDL(clearColor);
    scratch_->frame.width = width();
    scratch_->frame.height = height();
}

void Renderer::EndFrame() {
    if (!clips_.empty()) {
        Log::Warn("renderer: clip stack not empty at the end of the frame");
        clips_.clear();
        clippedOut_ = false;
    }
    FrameRecord& now = scratch_->frame;
    FrameRecord& last = scratch_->last;
    // Only a software target keeps its pixels from one frame to the next.
    const bool same = software_ && scratch_->lastValid && !invalid_ && now.width == last.width &&
                      now.height == last.height && now.clear.r == last.clear.r && now.clear.g == last.clear.g &&
                      now.clear.b == last.clear.b && now.clear.a == last.clear.a &&
                      now.commands == last.commands && now.indices == last.indices &&
                      now.vertices.size() == last.vertices.size() &&
                      (now.vertices.empty() || std::memcmp(now.vertices.data(), last.vertices.data(),
                                                           now.vertices.size() * sizeof(SDL_Vertex)) == 0);
    redrawn_ = !same || (captureFrames && !target_ && !captured_);
    if (redrawn_) {
        Run(now);
        ++framesRedrawn_;
    }
    invalid_ = false;
    std::swap(now, last);
    now.Clear();
    scratch_->lastValid = true;
    if (!target_) {
        if (captureFrames && redrawn_) {
            if (captured_) SDL_FreeSurface(captured_);
            captured_ = ReadPixels();
        }
        SDL_RenderPresent(sdl_);
    }
    inFrame_ = false;
    // Pictures that died are let go only here, when no recorded step can name them.
    if (slots_.size() > pruneAt_) {
        std::erase_if(slots_, [](const std::shared_ptr<GpuSlot>& s) { return s.use_count() == 1 || !s->texture; });
        pruneAt_ = std::max<std::size_t>(64, slots_.size() * 2);
    }
    // A frame left as it was keeps its copies' ages as they were.
    if (redrawn_) {
        DropKeptCopies(false);
        ++frame_;
    }
}

void Renderer::Invalidate() {
    invalid_ = true;
    scratch_->coverLastValid = false;
}

namespace {
KeptKey KeyOf(std::uint64_t texture, std::uint32_t version, const SDL_Rect& texels, int w, int h, std::uint8_t flip) {
    return KeptKey{texture, version, texels.x, texels.y, texels.w, texels.h, w, h, flip};
}
blit::Tint TintOf(SDL_Color c) {
    return {c.r, c.g, c.b, c.a};
}
// The picture times a tint, premultiplied by its alpha (turned pictures draw from it).
KeptKey TintedKey(KeptKey k, SDL_Color tint) {
    k.flip = 4;
    k.x = static_cast<int>(blit::Pack(tint.r, tint.g, tint.b, tint.a) & 0x7FFFFFFF);
    k.y = tint.a;
    return k;
}

// A copy whose rows are each one colour serves every width: its key has none.
KeptKey ColumnKey(KeptKey k) {
    k.width = -1;
    k.flip &= 2;
    return k;
}
// One whose rows are all the same serves every height.
KeptKey RowKey(KeptKey k) {
    k.height = -1;
    k.flip &= 1;
    return k;
}
}  // namespace

bool Renderer::CoversTarget(const Command& c, const SDL_Rect* clip, int w, int h) {
    if (clip && (clip->x > 0 || clip->y > 0 || clip->x + clip->w < w || clip->y + clip->h < h)) return false;
    if (c.dst.x > 0 || c.dst.y > 0 || c.dst.x + c.dst.w < static_cast<float>(w) ||
        c.dst.y + c.dst.h < static_cast<float>(h))
        return false;
    if (c.kind == Command::Kind::Fill) return c.blend == SDL_BLENDMODE_NONE;
    if (c.kind != Command::Kind::Copy) return false;
    if (!c.kept) return c.blend == SDL_BLENDMODE_NONE;
    if (c.color.a != 255) return false;
    const Kept* k =
        FindKept(KeyOf(c.texture, c.version, c.rect, static_cast<int>(c.dst.w), static_cast<int>(c.dst.h), c.flip));
    return k && k->opaque;
}

Renderer::Kept* Renderer::FindExact(const KeptKey& key) {
    auto it = scratch_->kept.find(key);
    return it == scratch_->kept.end() ? nullptr : &it->second;
}

Renderer::Kept* Renderer::FindKept(const KeptKey& key) {
    auto& kept = scratch_->kept;
    auto it = kept.find(key);
    if (it == kept.end()) it = kept.find(ColumnKey(key));
    if (it == kept.end()) it = kept.find(RowKey(key));
    return it == kept.end() ? nullptr : &it->second;
}

bool Renderer::TargetPixels(blit::Surface& out) {
    if (!direct_) return false;
    SDL_Surface* s = target_ ? target_ : window_ ? SDL_GetWindowSurface(window_) : nullptr;
    if (!s || SDL_MUSTLOCK(s) || s->format->BytesPerPixel != 4 ||
        (s->format->format != SDL_PIXELFORMAT_ARGB8888 && s->format->format != SDL_PIXELFORMAT_RGB888))
        return false;
    out = {static_cast<std::uint32_t*>(s->pixels), s->pitch / 4, s->w, s->h};
    return true;
}

void Renderer::Run(const FrameRecord& f) {
    // Whatever lies under the last step that covers the whole target opaquely is never seen: start there.
    std::size_t start = 0;
    int startClip = -1;  // the clip step in force at start
    bool covered = false;
    {
        const SDL_Rect* clip = nullptr;
        int clipAt = -1;
        for (std::size_t i = 0; i < f.commands.size(); ++i) {
            const Command& c = f.commands[i];
            if (c.kind == Command::Kind::Clip) {
                clip = &c.rect;
                clipAt = static_cast<int>(i);
            } else if (c.kind == Command::Kind::NoClip) {
                clip = nullptr;
                clipAt = -1;
            } else if (CoversTarget(c, clip, f.width, f.height)) {
                start = i;
                startClip = clipAt;
                covered = true;
            }
        }
    }
    // Copies this frame draws are marked first, so a new copy made in it may reuse only what it leaves out.
    for (std::size_t i = start; i < f.commands.size(); ++i) {
        const Command& c = f.commands[i];
        if (c.kind == Command::Kind::Geometry && c.texture) {
            if (auto picture = c.picture.lock()) {
                const SDL_Rect all{0, 0, picture->width(), picture->height()};
                const KeptKey plain = KeyOf(c.texture, c.version, all, all.w, all.h, 0);
                if (Kept* k = FindExact(plain)) k->lastFrame = frame_;
                if (c.vertices > 0)
                    if (Kept* k = FindExact(TintedKey(plain, f.vertices[static_cast<std::size_t>(c.vertex)].color)))
                        k->lastFrame = frame_;
            }
            continue;
        }
        if (c.kind != Command::Kind::Copy || !c.kept) continue;
        if (Kept* k = FindKept(
                KeyOf(c.texture, c.version, c.rect, static_cast<int>(c.dst.w), static_cast<int>(c.dst.h), c.flip)))
            k->lastFrame = frame_;
    }
    blit::Surface pixels;
    const bool own = keepScaledCopies && TargetPixels(pixels);
    const blit::Box whole{0, 0, f.width, f.height};
    auto toBox = [](const SDL_Rect& r) { return blit::Box{r.x, r.y, r.w, r.h}; };
    // The cover (the board's background) need not be drawn where a later step paints every pixel
    // opaquely (a solid tile's middle): those boxes are left out of it.
    std::vector<blit::Box>& holes = scratch_->holes;
    holes.clear();
    std::vector<blit::Box>& drawn = scratch_->drawn;
    drawn.clear();
    const bool coverCopy = own && covered && f.commands[start].kind == Command::Kind::Copy;
    if (coverCopy) {
        const SDL_Rect* clipNow = startClip >= 0 ? &f.commands[static_cast<std::size_t>(startClip)].rect : nullptr;
        for (std::size_t i = start + 1; i < f.commands.size(); ++i) {
            const Command& c = f.commands[i];
            if (c.kind == Command::Kind::Clip) {
                clipNow = &c.rect;
                continue;
            }
            if (c.kind == Command::Kind::NoClip) {
                clipNow = nullptr;
                continue;
            }
            // Where the step may draw, cut to its clip: the cover goes there again next frame.
            SDL_Rect reach{};
            if (c.kind == Command::Kind::Geometry) {
                float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
                for (int k = 0; k < c.vertices; ++k) {
                    const SDL_FPoint& p = f.vertices[static_cast<std::size_t>(c.vertex + k)].position;
                    x0 = std::min(x0, p.x);
                    y0 = std::min(y0, p.y);
                    x1 = std::max(x1, p.x);
                    y1 = std::max(y1, p.y);
                }
                if (c.vertices > 0 && x1 - x0 < 1e7f && y1 - y0 < 1e7f)
                    reach = {static_cast<int>(std::floor(x0)) - 1, static_cast<int>(std::floor(y0)) - 1,
                             static_cast<int>(std::ceil(x1 - std::floor(x0))) + 3,
                             static_cast<int>(std::ceil(y1 - std::floor(y0))) + 3};
                else
                    reach = {0, 0, f.width, f.height};
            } else {
                // Fills and copies sit on whole pixels (CopyAxisAligned rounds them): their own box.
                reach = {static_cast<int>(c.dst.x), static_cast<int>(c.dst.y), static_cast<int>(c.dst.w),
                         static_cast<int>(c.dst.h)};
            }
            const SDL_Rect screen{0, 0, f.width, f.height};
            if (SDL_IntersectRect(&reach, &screen, &reach) &&
                (!clipNow || SDL_IntersectRect(&reach, clipNow, &reach)))
                drawn.push_back(toBox(reach));
            bool solid = false;
            if (c.kind == Command::Kind::Fill)
                solid = c.blend == SDL_BLENDMODE_NONE;
            else if (c.kind == Command::Kind::Copy && c.kept && c.color.a == 255 && !c.picture.expired()) {
                const Kept* k = FindKept(
                    KeyOf(c.texture, c.version, c.rect, static_cast<int>(c.dst.w), static_cast<int>(c.dst.h), c.flip));
                solid = k && k->opaque;
                // Its solid columns, when wide enough to be worth a hole (a narrower one costs the
                // cover's copy more in spans than it saves).
                if (k && !solid && !k->column && k->w == static_cast<int>(c.dst.w) && k->solid1 - k->solid0 >= 8) {
                    SDL_Rect box{static_cast<int>(c.dst.x) + k->solid0, static_cast<int>(c.dst.y), k->solid1 - k->solid0,
                                 static_cast<int>(c.dst.h)};
                    if (!clipNow || SDL_IntersectRect(&box, clipNow, &box)) holes.push_back(toBox(box));
                    continue;
                }
            }
            if (!solid) continue;
            SDL_Rect box{static_cast<int>(c.dst.x), static_cast<int>(c.dst.y), static_cast<int>(c.dst.w),
                         static_cast<int>(c.dst.h)};
            if (clipNow && !SDL_IntersectRect(&box, clipNow, &box)) continue;
            holes.push_back(toBox(box));
        }
    }
    // The same cover as the last frame's, which drew it itself: only where the last frame drew over it
    // does it go again.
    const std::vector<blit::Box>* within = nullptr;
    Scratch::Cover& cover = scratch_->cover;
    if (coverCopy) {
        const Command& c = f.commands[start];
        cover = {c.texture,     c.version,    c.rect,       c.dst,        c.flip,
                 pixels.pixels, pixels.pitch, pixels.width, pixels.height};
        if (scratch_->coverLastValid && cover == scratch_->coverLast && c.color.r == 255 &&
            c.color.g == 255 && c.color.b == 255 && c.color.a == 255)
            within = &scratch_->drawnLast;
    }
    scratch_->coverDrawn = false;
    const blit::Box startBox = startClip >= 0 ? toBox(f.commands[static_cast<std::size_t>(startClip)].rect) : whole;
    // Our own loops write the pixels only once SDL has drawn what it was given before.
    auto mine = [&] {
        if (sdlBusy_) SDL_RenderFlush(sdl_);
        sdlBusy_ = false;
    };
    // When our own loops draw every step, the frame goes a band of rows at a time.
    const int bandRows = !own ? 0 : this->bandRows < 0 ? BandRowsFor(f.width) : this->bandRows;
    const bool banded = bandRows > 0 && bandRows < f.height && OwnLoopsDrawAll(f, start, startBox);
    const int bands = banded ? (f.height + bandRows - 1) / bandRows : 1;
    auto cut = [](const blit::Box& a, const blit::Box& b) {
        const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
        const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
        return blit::Box{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    };
    // The cover's boxes that meet a band.
    auto meeting = [&](const std::vector<blit::Box>& all, std::vector<blit::Box>& out, const blit::Box& band) {
        out.clear();
        for (const blit::Box& b : all)
            if (b.y < band.y + band.h && b.y + b.h > band.y) out.push_back(b);
    };
    if (!banded) SDL_RenderSetClipRect(sdl_, startClip >= 0 ? &f.commands[static_cast<std::size_t>(startClip)].rect : nullptr);
    for (int b = 0; b < bands; ++b) {
        const blit::Box band = banded ? blit::Box{0, b * bandRows, f.width, std::min(bandRows, f.height - b * bandRows)}
                                      : whole;
        // The clip in force as recorded (a copy made a part at a time makes its rows for all of it),
        // and where this band draws.
        blit::Box inForce = startBox;
        blit::Box clip = cut(inForce, band);
        if (!covered) {
            if (own) {
                mine();
                blit::Fill(pixels, whole, band, TintOf(f.clear), false);
            } else {
                SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
                SDL_SetRenderDrawColor(sdl_, f.clear.r, f.clear.g, f.clear.b, f.clear.a);
                SDL_RenderClear(sdl_);
                sdlBusy_ = true;
            }
        }
        const std::vector<blit::Box>* bandHoles = &holes;
        const std::vector<blit::Box>* bandWithin = within;
        if (banded) {
            meeting(holes, scratch_->bandHoles, band);
            bandHoles = &scratch_->bandHoles;
            if (within) {
                meeting(*within, scratch_->bandWithin, band);
                bandWithin = &scratch_->bandWithin;
            }
        }
        for (std::size_t i = start; i < f.commands.size(); ++i) {
            const Command& c = f.commands[i];
            if (banded && c.kind != Command::Kind::Clip && c.kind != Command::Kind::NoClip) {
                const StepRows& r = scratch_->stepRows[i - start];
                if (r.to <= band.y || r.from >= band.y + band.h) continue;
            }
            switch (c.kind) {
                case Command::Kind::Clip:
                    if (!banded) SDL_RenderSetClipRect(sdl_, &c.rect);
                    inForce = toBox(c.rect);
                    clip = cut(inForce, band);
                    break;
                case Command::Kind::NoClip:
                    if (!banded) SDL_RenderSetClipRect(sdl_, nullptr);
                    inForce = whole;
                    clip = band;
                    break;
                case Command::Kind::Fill:
                    if (own) {
                        mine();
                        blit::Fill(pixels,
                                   {static_cast<int>(c.dst.x), static_cast<int>(c.dst.y), static_cast<int>(c.dst.w),
                                    static_cast<int>(c.dst.h)},
                                   clip, TintOf(c.color), c.blend != SDL_BLENDMODE_NONE);
                        break;
                    }
                    SDL_SetRenderDrawBlendMode(sdl_, static_cast<SDL_BlendMode>(c.blend));
                    SDL_SetRenderDrawColor(sdl_, c.color.r, c.color.g, c.color.b, c.color.a);
                    SDL_RenderFillRectF(sdl_, &c.dst);
                    sdlBusy_ = true;
                    break;
                case Command::Kind::Copy:
                    RunCopy(c, own ? &pixels : nullptr, clip, inForce, i == start ? bandHoles : nullptr,
                            i == start ? bandWithin : nullptr, banded ? scratch_->stepKept[i - start] : nullptr);
                    break;
                case Command::Kind::Geometry: {
                    std::shared_ptr<const Texture> picture = c.picture.lock();
                    if (c.texture && !picture) break;  // died since it was drawn: nothing to show
                    if (own && RunTriangles(f, c, picture.get(), pixels, clip)) break;
                    SDL_Texture* tex = picture ? Bind(picture.get()) : nullptr;
                    if (picture && !tex) break;
                    if (tex) SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);  // vertex colours may be see-through
                    SDL_RenderGeometry(sdl_, tex, f.vertices.data() + c.vertex, c.vertices,
                                       f.indices.data() + c.index, c.indices);
                    sdlBusy_ = true;
                    break;
                }
            }
        }
    }
    SDL_RenderSetClipRect(sdl_, nullptr);
    if (sdlBusy_) SDL_RenderFlush(sdl_);
    sdlBusy_ = false;
    scratch_->coverLastValid = coverCopy && scratch_->coverDrawn;
    if (scratch_->coverLastValid) {
        scratch_->coverLast = cover;
        std::swap(scratch_->drawn, scratch_->drawnLast);
    }
}

bool Renderer::RunTriangles(const FrameRecord& f, const Command& c, const Texture* picture,
                            const blit::Surface& into, const blit::Box& clip) {
    const SDL_Vertex* v = f.vertices.data() + c.vertex;
    const int* idx = f.indices.data() + c.index;
    // One colour for every corner (turned sprites, radial fills); shaded ones are left to SDL.
    const SDL_Color color = v[0].color;
    for (int i = 1; i < c.vertices; ++i)
        if (std::memcmp(&v[i].color, &color, sizeof color) != 0) return false;
    blit::Picture texels;
    if (picture) {
        const Kept* k = TintedCopy(*picture, color);
        if (!k) return false;
        texels = {k->pixels.data(), k->w, k->w, k->h, true};
        // The counts of texels not clear follow the pixels.
        const std::size_t n = static_cast<std::size_t>(k->w) * static_cast<std::size_t>(k->h);
        if (k->pixels.size() >= n + blit::FilledCounts(k->w, k->h)) texels.filled = k->pixels.data() + n;
    }
    if (sdlBusy_) SDL_RenderFlush(sdl_);
    sdlBusy_ = false;
    // SDL's triangles map 0..1 across the picture to its first texel to its last: the same here,
    // unless the fill must meet the plain copy's pixels (a radial fill's outer edge).
    const int span = c.edges ? 0 : 1;
    const float tw = static_cast<float>(texels.width - span), th = static_cast<float>(texels.height - span);
    for (int t = 0; t + 2 < c.indices; t += 3) {
        blit::Corner corners[3];
        for (int k = 0; k < 3; ++k) {
            const SDL_Vertex& p = v[idx[t + k]];
            corners[k] = {p.position.x, p.position.y, p.tex_coord.x * tw, p.tex_coord.y * th};
        }
        blit::Triangle(into, corners, picture ? &texels : nullptr, clip, TintOf(color));
    }
    return true;
}

const Renderer::Kept* Renderer::CopyFor(const Command& c, const Texture& picture, const blit::Box& rows, int height) {
    // Only the rows inside the clip and the target are drawn.
    const int top = static_cast<int>(c.dst.y);
    const int rowFrom = std::max({rows.y, 0, top}) - top;
    const int rowTo = std::min({rows.y + rows.h, height, top + static_cast<int>(c.dst.h)}) - top;
    return KeptCopy(picture, c.rect, static_cast<int>(c.dst.w), static_cast<int>(c.dst.h),
                    (c.flip & SDL_FLIP_HORIZONTAL) != 0, (c.flip & SDL_FLIP_VERTICAL) != 0, true, rowFrom, rowTo);
}

int Renderer::BandRowsFor(int width) {
    // Half the cache next to a core on the machines measured, in whole blocks of 8 rows (a turned
    // picture's clear parts are found by 8x8 blocks).
    constexpr int kBandBytes = 256 * 1024;
    return std::max(8, kBandBytes / (std::max(width, 1) * 4) / 8 * 8);
}

bool Renderer::OwnLoopsDrawAll(const FrameRecord& f, std::size_t start, const blit::Box& startClip) {
    auto& rows = scratch_->stepRows;
    rows.clear();
    // Every step's, so the bands after the first find each copy without looking it up.
    scratch_->stepKept.assign(f.commands.size() - start, nullptr);
    blit::Box inForce = startClip;
    const blit::Box whole{0, 0, f.width, f.height};
    for (std::size_t i = start; i < f.commands.size(); ++i) {
        const Command& c = f.commands[i];
        float y0 = c.dst.y, y1 = c.dst.y + c.dst.h;
        switch (c.kind) {
            case Command::Kind::Clip:
                inForce = {c.rect.x, c.rect.y, c.rect.w, c.rect.h};
                break;
            case Command::Kind::NoClip:
                inForce = whole;
                break;
            case Command::Kind::Fill:
                break;
            case Command::Kind::Copy: {
                std::shared_ptr<const Texture> picture = c.picture.lock();
                const Kept* k = picture && c.kept ? CopyFor(c, *picture, inForce, f.height) : nullptr;
                if (picture && !k) return false;
                scratch_->stepKept[i - start] = k;
                break;
            }
            case Command::Kind::Geometry: {
                std::shared_ptr<const Texture> picture = c.picture.lock();
                const SDL_Vertex* v = f.vertices.data() + c.vertex;
                y0 = 1e30f;
                y1 = -1e30f;
                for (int k = 0; k < c.vertices; ++k) {
                    if (std::memcmp(&v[k].color, &v[0].color, sizeof v[0].color) != 0) return false;  // shaded
                    y0 = std::min(y0, v[k].position.y);
                    y1 = std::max(y1, v[k].position.y);
                }
                if (c.texture && picture && !TintedCopy(*picture, v[0].color)) return false;
                break;
            }
        }
        // The rows a step may touch, with a row to spare each way (held to the target's, so far-off
        // places stay whole numbers; anything unbounded touches every row).
        const bool reach = y1 >= y0 && y1 - y0 < 1e7f;
        const float last = static_cast<float>(f.height) + 2.f;
        auto row = [last](float y) { return static_cast<int>(std::clamp(y, -2.f, last)); };
        rows.push_back({reach ? row(std::floor(y0)) - 1 : 0, reach ? row(std::ceil(y1)) + 2 : f.height});
    }
    return true;
}

void Renderer::RunCopy(const Command& c, const blit::Surface* into, const blit::Box& clip, const blit::Box& rows,
                       const std::vector<blit::Box>* holes, const std::vector<blit::Box>* within,
                       const Kept* known) {
    // One made a part at a time is asked again: another step may have moved the rows it holds.
    std::shared_ptr<const Texture> picture;
    if (!known || known->partial) {
        picture = c.picture.lock();
        if (!picture) return;  // died since it was drawn: nothing to show
        known = nullptr;
    }
    if (c.kept && into) {
        const Kept* kept = known ? known : CopyFor(c, *picture, rows, into->height);
        if (kept) {
            // A slice may cover fully where its picture does not (a tile's middle).
            const bool blend = c.blend != SDL_BLENDMODE_NONE && !(kept->opaque && c.color.a == 255);
            if (sdlBusy_) SDL_RenderFlush(sdl_);
            sdlBusy_ = false;
            // A copy of one row is read again for every row of the box; one made a part at a time
            // is drawn from the rows it holds made.
            const int pitch = kept->row ? 0 : kept->w;
            int h = kept->row ? static_cast<int>(c.dst.h) : kept->h;
            int y = static_cast<int>(c.dst.y);
            const std::uint32_t* px = kept->pixels.data();
            if (kept->partial) {
                px += static_cast<std::ptrdiff_t>(kept->made0 - kept->base) * kept->w;
                y += kept->made0;
                h = kept->made1 - kept->made0;
            }
            if (holes && !blend && !kept->column && TintOf(c.color).white()) {
                blit::CopyWithin(*into, static_cast<int>(c.dst.x), y, px, pitch, kept->w, h, clip,
                                 within ? within->data() : nullptr,
                                 within ? static_cast<int>(within->size()) : -1, holes->data(),
                                 static_cast<int>(holes->size()), scratch_->region);
                scratch_->coverDrawn = true;
            } else if (kept->column)
                blit::FillRows(*into, static_cast<int>(c.dst.x), y, px, static_cast<int>(c.dst.w), h, clip,
                               TintOf(c.color), blend);
            else
                blit::Copy(*into, static_cast<int>(c.dst.x), y, px, pitch, kept->w, h, clip, TintOf(c.color),
                           blend);
            return;
        }
    }
    SDL_Texture* tex = Bind(picture.get());
    if (!tex) return;
    SDL_SetTextureColorMod(tex, c.color.r, c.color.g, c.color.b);
    SDL_SetTextureAlphaMod(tex, c.color.a);
    SDL_SetTextureBlendMode(tex, static_cast<SDL_BlendMode>(c.blend));
    if (c.flip == SDL_FLIP_NONE)
        SDL_RenderCopyF(sdl_, tex, &c.rect, &c.dst);
    else
        SDL_RenderCopyExF(sdl_, tex, &c.rect, &c.dst, 0, nullptr, static_cast<SDL_RendererFlip>(c.flip));
    sdlBusy_ = true;
}

std::size_t Renderer::keptCopies() const {
    return scratch_->kept.size();
}

void Renderer::DropKeptCopies(bool all) {
    auto& kept = scratch_->kept;
    const int w = width(), h = height();
    const std::size_t budget = KeptBudget(w, h);
    const bool over = scratch_->keptBytes > budget;
    if (!all && !over && frame_ % 64 != 0) return;
    if (all || over) {
        scratch_->spare.clear();
        scratch_->spareBytes = 0;
    }
    // Dropped copies keep their storage for new ones while it fits, unless all go or they are over the budget.
    auto drop = [&](Scratch::KeptMap::iterator it) {
        const std::size_t bytes = it->second.pixels.capacity() * sizeof(std::uint32_t);
        scratch_->keptBytes -= bytes;
        auto node = kept.extract(it);
        auto& spare = scratch_->spare;
        if (!all && !over && spare.size() < kSpareCount && scratch_->spareBytes + bytes <= SpareBudget(w, h) &&
            scratch_->keptBytes + scratch_->spareBytes + bytes <= budget) {
            node.mapped().source.reset();
            scratch_->spareBytes += bytes;
            spare.push_back(std::move(node));
        }
    };
    if (over && !all) {
        // Over the budget: those drawn longest ago go first (never one of the last frame), until the
        // copies take 7/8 of it; the copies in use stay, so the next frames need not make them again.
        auto& order = scratch_->byAge;
        order.clear();
        for (auto it = kept.begin(); it != kept.end(); ++it)
            if (it->second.lastFrame < frame_) order.push_back(it);
        std::sort(order.begin(), order.end(),
                  [](const auto& a, const auto& b) { return a->second.lastFrame < b->second.lastFrame; });
        for (auto it : order) {
            if (scratch_->keptBytes <= budget / 8 * 7) break;
            drop(it);
        }
        return;
    }
    const bool roomy = scratch_->keptBytes <= IdleBudget(w, h);
    for (auto it = kept.begin(); it != kept.end();) {
        const std::uint64_t idle = frame_ - it->second.lastFrame;
        bool stale = idle > kKeptFrames;
        if (stale && roomy) {
            const std::shared_ptr<const Texture> source = it->second.source.lock();
            stale = !source || source->version() != it->first.version;
        }
        auto next = std::next(it);
        if (all || stale) drop(it);
        it = next;
    }
}

const Renderer::Kept* Renderer::KeptCopy(const Texture& t, const SDL_Rect& texels, int w, int h, bool flipX,
                                         bool flipY, bool anyWidth, int rowFrom, int rowTo) {
    KeptKey key = KeyOf(t.id(), t.version(), texels, w, h, static_cast<std::uint8_t>((flipX ? 1 : 0) | (flipY ? 2 : 0)));
    if (Kept* k = anyWidth ? FindKept(key) : FindExact(key)) {
        k->lastFrame = frame_;
        if (k->partial && (rowFrom < k->made0 || rowTo > k->made1) && !MakeRows(*k, t, rowFrom, rowTo))
            return nullptr;
        return k;
    }
    SDL_Surface* src = t.surface();
    if (!src || w <= 0 || h <= 0 || texels.x < 0 || texels.y < 0 || texels.x + texels.w > src->w ||
        texels.y + texels.h > src->h)
        return nullptr;
    // The texels to copy, RGBA32 rows.
    const std::uint8_t* rows = static_cast<const std::uint8_t*>(src->pixels) + texels.y * src->pitch + texels.x * 4;
    const int pitch = src->pitch;
    // Rows each of one colour stay so however the picture is stretched: one texel a row is kept, and a
    // picture whose height changes every frame (a held tile's fill) costs a column, not a whole copy.
    bool column = anyWidth && texels.w > 1 && w > 1;
    for (int y = 0; y < texels.h && column; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(rows + y * pitch);
        column = std::all_of(row + 1, row + texels.w, [&](std::uint32_t p) { return p == row[0]; });
    }
    // Likewise rows all the same (the sides of a held tile or of the star bar): one row is kept.
    bool row = anyWidth && !column && texels.h > 1 && h > 1;
    for (int y = 1; y < texels.h && row; ++y)
        row = std::memcmp(rows + y * pitch, rows, static_cast<std::size_t>(texels.w) * 4) == 0;
    if (column) {
        key = ColumnKey(key);
        w = 1;
        flipX = false;
    } else if (row) {
        key = RowKey(key);
        h = 1;
        flipY = false;
    }
    SDL_Rect from = texels;
    if (column) from.w = 1;
    if (row) from.h = 1;
    if (t.smooth && from.w == w && from.h != h) {
        // Stretched only up or down (a tile's rim as the tile grows): our own rows, the same filter,
        // only those drawn, so a picture whose height changes every frame costs what shows of it.
        std::uint32_t alphas = 255;
        for (int y = 0; y < from.h; ++y) {
            const std::uint8_t* in = rows + y * pitch;
            for (int x = 0; x < w; ++x) alphas &= in[x * 4 + 3];
        }
        Kept& k = Adopt(t, key, w, std::min(h, std::max(1, height())));
        k.h = h;
        // Rows between two opaque texel rows are opaque, so the picture's texels tell.
        k.opaque = alphas == 255;
        std::tie(k.solid0, k.solid1) = SolidColumns(w, [&](int x) {
            const int sx = flipX ? w - 1 - x : x;
            std::uint8_t a = 255;
            for (int y = 0; y < from.h; ++y) a &= rows[y * pitch + sx * 4 + 3];
            return a;
        });
        k.column = column;
        k.partial = true;
        k.flipX = flipX;
        k.flipY = flipY;
        k.from = from;
        k.made0 = k.made1 = k.base = 0;
        scratch_->keptBytes += k.pixels.capacity() * sizeof(std::uint32_t);
        MakeRows(k, t, rowFrom, rowTo);
        return &k;
    }
    Kept& k = Adopt(t, key, w, h);
    // Scaled straight into the copy, with the filter SDL scales with as it draws, so the picture matches.
    const stretch::Source in{rows, pitch, from.w, from.h};
    const std::uint8_t alphas = stretch::ToArgb(in, k.pixels.data(), w, h, t.smooth, flipX, flipY);
    k.opaque = alphas == 255;
    k.column = column;
    k.row = row;
    k.solid0 = k.solid1 = 0;
    if (row)
        std::tie(k.solid0, k.solid1) =
            SolidColumns(w, [&](int x) { return static_cast<std::uint8_t>(k.pixels[static_cast<std::size_t>(x)] >> 24); });
    scratch_->keptBytes += k.pixels.capacity() * sizeof(std::uint32_t);
    return &k;
}

bool Renderer::MakeRows(Kept& k, const Texture& t, int from, int to) {
    const int span = static_cast<int>(k.pixels.size() / static_cast<std::size_t>(std::max(k.w, 1)));  // rows held
    from = std::max(from, 0);
    to = std::min({to, k.h, from + span});
    if (from >= to) return true;
    SDL_Surface* src = t.surface();
    if (!src || k.from.x + k.from.w > src->w || k.from.y + k.from.h > src->h) return false;
    const std::uint8_t* rows =
        static_cast<const std::uint8_t*>(src->pixels) + k.from.y * src->pitch + k.from.x * 4;
    auto at = [&](int y) { return k.pixels.data() + static_cast<std::ptrdiff_t>(y - k.base) * k.w; };
    auto make = [&](int a, int b) {
        if (k.base == 0) {
            blit::StretchRows(k.pixels.data(), k.w, rows, src->pitch, k.w, k.from.h, k.h, a, b, k.flipX, k.flipY);
            return;
        }
        for (int y = a; y < b; ++y)  // each row into its place among those held
            blit::StretchRows(at(y), 0, rows, src->pitch, k.w, k.from.h, k.h, y, y + 1, k.flipX, k.flipY);
    };
    const bool any = k.made0 < k.made1;
    // Kept in one run: whatever lies between is made too.
    const int lo = any ? std::min(k.made0, from) : from, hi = any ? std::max(k.made1, to) : to;
    if (!any || lo < k.base || hi > k.base + span) {
        // The rows held move, toward the end the rows drawn move to (a side scrolling down the screen
        // shows rows nearer its top); rows made before that stay held are kept.
        const int base = std::clamp(any && from < k.made0 ? to - span : from, 0, std::max(0, k.h - span));
        const int keep0 = std::max({k.made0, base, lo}), keep1 = std::min({k.made1, base + span, hi});
        const bool keeps = any && keep0 < keep1 && keep1 >= from && keep0 <= to;
        if (keeps && base != k.base)
            std::memmove(k.pixels.data() + static_cast<std::ptrdiff_t>(keep0 - base) * k.w, at(keep0),
                         static_cast<std::size_t>(keep1 - keep0) * static_cast<std::size_t>(k.w) * 4);
        k.base = base;
        if (!keeps) {
            make(from, to);
            k.made0 = from;
            k.made1 = to;
            return true;
        }
        k.made0 = keep0;
        k.made1 = keep1;
    }
    if (from < k.made0) make(from, k.made0);
    if (to > k.made1) make(k.made1, to);
    k.made0 = std::min(k.made0, from);
    k.made1 = std::max(k.made1, to);
    return true;
}

Renderer::Kept& Renderer::Adopt(const Texture& t, const KeptKey& key, int w, int h, std::size_t extra) {
    auto& kept = scratch_->kept;
    auto& spares = scratch_->spare;
    // Storage to take over, first that holds this copy: a copy no longer drawn whose picture is
    // the same (a held tile's growing fill, a tile gone from the board), so a picture changing size
    // keeps one copy; a dropped copy's; a copy whose picture is gone (a tile's label made anew).
    // Of each kind the smallest that holds it (the roomier stay for the larger sizes a growing
    // picture reaches). Then the smallest that holds it of small copies not drawn for kLendFrames
    // (a picture shown a while ago is made again if it comes back): a copy made anew allocates. Else the roomiest of the first three kinds grows; else a new copy.
    // Storage for extra pixels past the copy's own is kept too (a tinted copy's counts).
    const std::size_t pixels = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    const std::size_t need = pixels + extra;
    const std::size_t lends = Scaled(kLendPixels, ScreenScale(width(), height()), SIZE_MAX);
    auto better = [need](std::size_t room, bool any, std::size_t best) {
        return !any || (room >= need ? best < need || room < best : best < need && room > best);
    };
    // A picture keeps a few sizes of the same texels before one of them is taken over: one that
    // pops in and out on each tap goes through the same few sizes again and again.
    auto sameTexels = [&](const KeptKey& k) {
        return k.texture == key.texture && k.version == key.version && k.x == key.x && k.y == key.y &&
               k.w == key.w && k.h == key.h;
    };
    int sizes = 0;
    for (const auto& entry : kept) sizes += sameTexels(entry.first);
    auto same = kept.end(), gone = kept.end(), old = kept.end();
    for (auto it = kept.begin(); it != kept.end(); ++it) {
        if (it->second.lastFrame >= frame_) continue;
        const std::size_t room = it->second.pixels.capacity();
        if (frame_ - it->second.lastFrame > kLendFrames && room >= need && room <= lends &&
            (old == kept.end() || room < old->second.pixels.capacity()))
            old = it;
        if (it->first.texture == key.texture) {
            if (it->first.version == key.version && sizes < kSizesKept && need <= kSizesKeptPixels) continue;
            if (better(room, same != kept.end(), same == kept.end() ? 0 : same->second.pixels.capacity()))
                same = it;
        } else if (it->second.source.expired()) {
            if (better(room, gone != kept.end(), gone == kept.end() ? 0 : gone->second.pixels.capacity())) gone = it;
        }
    }
    std::size_t spare = spares.size();
    for (std::size_t i = 0; i < spares.size(); ++i)
        if (better(spares[i].mapped().pixels.capacity(), spare < spares.size(),
                   spare < spares.size() ? spares[spare].mapped().pixels.capacity() : 0))
            spare = i;
    auto holds = [&](auto it) { return it != kept.end() && it->second.pixels.capacity() >= need; };
    const bool spareHolds = spare < spares.size() && spares[spare].mapped().pixels.capacity() >= need;
    Scratch::KeptMap::node_type node;
    auto take = [&](Scratch::KeptMap::iterator it) {
        node = kept.extract(it);
        scratch_->keptBytes -= node.mapped().pixels.capacity() * sizeof(std::uint32_t);
    };
    auto takeSpare = [&] {
        node = std::move(spares[spare]);
        spares[spare] = std::move(spares.back());
        spares.pop_back();
        scratch_->spareBytes -= node.mapped().pixels.capacity() * sizeof(std::uint32_t);
    };
    if (holds(same))
        take(same);
    else if (spareHolds)
        takeSpare();
    else if (holds(gone))
        take(gone);
    else if (old != kept.end())
        take(old);
    else if (same != kept.end())
        take(same);
    else if (spare < spares.size())
        takeSpare();
    else if (gone != kept.end())
        take(gone);
    Kept* k = nullptr;
    if (node) {
        node.key() = key;
        k = &kept.insert(std::move(node)).position->second;
    } else {
        k = &kept.emplace(key, Kept{}).first->second;
    }
    ++copiesMade_;
    k->w = w;
    k->h = h;
    k->lastFrame = frame_;
    k->source = t.weak_from_this();
    k->opaque = k->column = k->row = k->partial = false;
    k->solid0 = k->solid1 = 0;
    if (k->pixels.capacity() < need) k->pixels.reserve(SizeClass(need));
    k->pixels.resize(pixels);
    return *k;
}

const Renderer::Kept* Renderer::TintedCopy(const Texture& t, SDL_Color tint) {
    const SDL_Rect all{0, 0, t.width(), t.height()};
    const KeptKey key = TintedKey(KeyOf(t.id(), t.version(), all, all.w, all.h, 0), tint);
    if (Kept* k = FindExact(key)) {
        k->lastFrame = frame_;
        return k;
    }
    const Kept* plain = KeptCopy(t, all, all.w, all.h, false, false, false);
    if (!plain) return nullptr;
    Kept& k = Adopt(t, key, plain->w, plain->h, blit::FilledCounts(plain->w, plain->h));
    blit::Premultiply(k.pixels.data(), plain->pixels.data(), static_cast<int>(k.pixels.size()), TintOf(tint));
    // Followed by the counts of the texels not clear, so a turned picture passes over its clear parts.
    const std::size_t n = k.pixels.size();
    k.pixels.resize(n + blit::FilledCounts(k.w, k.h));
    blit::CountFilled(k.pixels.data() + n, k.pixels.data(), k.w, k.h);
    scratch_->keptBytes += k.pixels.capacity() * sizeof(std::uint32_t);
    return &k;
}

void Renderer::RenderFrame() {
    BeginFrame();
    // A pass may add or remove passes: walk a snapshot of the ids.
    std::vector<int>& ids = scratch_->passIds;
    ids.clear();
    for (auto& p : passes_) ids.push_back(p.id);
    for (int id : ids) {
        auto it = std::find_if(passes_.begin(), passes_.end(), [id](const Pass& p) { return p.id == id; });
        if (it == passes_.end()) continue;
        auto fn = it->draw;  // the pass may remove itself
        if (*fn) (*fn)(*this);
    }
    EndFrame();
}

SDL_Texture* Renderer::Bind(const Texture* t) {
    if (!t) return nullptr;
    std::shared_ptr<GpuSlot> slot;
    SDL_Texture* tex = const_cast<Texture*>(t)->Bind(sdl_, slot);
    if (slot) slots_.push_back(std::move(slot));
    return tex;
}

void Renderer::Submit(const Texture* t, bool edges) {
    auto& v = scratch_->vertices;
    auto& i = scratch_->indices;
    if (v.empty() || i.empty() || clippedOut_) {
        v.clear();
        i.clear();
        return;
    }
    FrameRecord& f = scratch_->frame;
    Command c;
    c.kind = Command::Kind::Geometry;
    c.edges = edges;
    if (t) {
        c.texture = t->id();
        c.version = t->version();
        c.picture = t->weak_from_this();
    }
    c.vertex = static_cast<int>(f.vertices.size());
    c.vertices = static_cast<int>(v.size());
    c.index = static_cast<int>(f.indices.size());
    c.indices = static_cast<int>(i.size());
    f.vertices.insert(f.vertices.end(), v.begin(), v.end());
    f.indices.insert(f.indices.end(), i.begin(), i.end());
    f.commands.push_back(std::move(c));
    ++drawCalls_;
    v.clear();
    i.clear();
}

bool Renderer::CopyAxisAligned(const Quad& q, Rect texels, Vec2 topLeft, Vec2 bottomRight) {
    const Mat2D& t = q.transform;
    if (std::fabs(t.b) > 1e-6f || std::fabs(t.c) > 1e-6f) return false;
    auto whole = [](float v) { return std::fabs(v - std::round(v)) < 1e-3f; };
    if (q.texture && !(whole(texels.x) && whole(texels.y) && whole(texels.width) && whole(texels.height)))
        return false;
    if (clippedOut_) return true;
    // Both edges snap to whole pixels and the size comes from them, so slices
    // that share an edge share a pixel column: no gaps inside stretched sprites.
    float x0 = std::round(std::min(topLeft.x, bottomRight.x)), x1 = std::round(std::max(topLeft.x, bottomRight.x));
    float y0 = std::round(std::min(topLeft.y, bottomRight.y)), y1 = std::round(std::max(topLeft.y, bottomRight.y));
    SDL_FRect dst{x0, y0, x1 - x0, y1 - y0};
    if (dst.w <= 0 || dst.h <= 0 || texels.width <= 0 || texels.height <= 0) return true;
    SDL_Color c = ToSDL(q.color);
    FrameRecord& f = scratch_->frame;
    Command cmd;
    cmd.color = c;
    cmd.dst = dst;
    if (!q.texture) {
        // An opaque fill is a plain fill; blending it would cost a read per pixel for nothing.
        cmd.kind = Command::Kind::Fill;
        cmd.blend = keepScaledCopies && c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
        f.commands.push_back(std::move(cmd));
        ++drawCalls_;
        return true;
    }
    SDL_Rect src{static_cast<int>(std::lround(texels.x)), static_cast<int>(std::lround(texels.y)),
                 static_cast<int>(std::lround(texels.width)), static_cast<int>(std::lround(texels.height))};
    int flip = SDL_FLIP_NONE;
    if ((bottomRight.x < topLeft.x) != q.flipX) flip |= SDL_FLIP_HORIZONTAL;
    if ((bottomRight.y < topLeft.y) != q.flipY) flip |= SDL_FLIP_VERTICAL;
    cmd.kind = Command::Kind::Copy;
    cmd.blend = keepScaledCopies && c.a == 255 && q.texture->opaque() ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
    cmd.flip = static_cast<std::uint8_t>(flip);
    cmd.rect = src;
    cmd.texture = q.texture->id();
    cmd.version = q.texture->version();
    cmd.picture = q.texture->weak_from_this();
    const SDL_Rect box{static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0),
                       static_cast<int>(y1 - y0)};
    if (direct_ && keepScaledCopies) {
        // Nothing on screen: no copy to make. Copies far larger than the screen are left to SDL.
        SDL_Rect clip{0, 0, width(), height()}, seen;
        if (!clips_.empty()) clip = scratch_->clip;
        if (!SDL_IntersectRect(&box, &clip, &seen)) return true;
        cmd.kept = static_cast<double>(box.w) * box.h <= 4.0 * width() * height();
    }
    f.commands.push_back(std::move(cmd));
    ++drawCalls_;
    return true;
}

void Renderer::Draw(const Quad& q) {
    if (q.color.a <= 0 || q.rect.width == 0 || q.rect.height == 0) return;
    Mapper m(q);
    // Unturned quads go as copies: much cheaper than triangles on the software renderer.
    if (CopyAxisAligned(q, m.src, m.Pos(0, 0), m.Pos(q.rect.width, q.rect.height))) return;
    SDL_Color c = ToSDL(q.color);
    auto& v = scratch_->vertices;
    const float w = q.rect.width, h = q.rect.height;
    const float corners[4][2] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    const float tex[4][2] = {{0, 0}, {m.src.width, 0}, {m.src.width, m.src.height}, {0, m.src.height}};
    for (int k = 0; k < 4; ++k) {
        Vec2 p = m.Pos(corners[k][0], corners[k][1]);
        Vec2 uv = m.UV(tex[k][0], tex[k][1]);
        v.push_back({{p.x, p.y}, c, {uv.x, uv.y}});
    }
    scratch_->indices = {0, 1, 2, 0, 2, 3};
    Submit(q.texture);
}

void Renderer::DrawNineSlice(const Quad& q, Borders b, float borderScale) {
    if (q.color.a <= 0 || q.rect.width == 0 || q.rect.height == 0) return;
    if (b.empty() || !q.texture) {
        Draw(q);
        return;
    }
    Mapper m(q);
    const float w = std::fabs(q.rect.width), h = std::fabs(q.rect.height);
    // A mirrored picture shows its right border on the left (and so on).
    if (q.flipX) std::swap(b.left, b.right);
    if (q.flipY) std::swap(b.top, b.bottom);
    // Local sizes of the borders, shrunk together when the rect is too small.
    float l = b.left * borderScale, r = b.right * borderScale;
    float t = b.top * borderScale, bo = b.bottom * borderScale;
    if (l + r > w && l + r > 0) {
        float k = w / (l + r);
        l *= k;
        r *= k;
    }
    if (t + bo > h && t + bo > 0) {
        float k = h / (t + bo);
        t *= k;
        bo *= k;
    }
    const float xs[4] = {0, l, w - r, w};
    const float ys[4] = {0, t, h - bo, h};
    // Texel offsets as the mapper reads them (it mirrors flipped axes itself).
    const float us[4] = {0, b.left, m.src.width - b.right, m.src.width};
    const float vs[4] = {0, b.top, m.src.height - b.bottom, m.src.height};
    auto whole = [](float v) { return std::fabs(v - std::round(v)) < 1e-3f; };
    bool wholeTexels = whole(m.src.x) && whole(m.src.y);
    for (int k = 0; k < 4; ++k) wholeTexels = wholeTexels && whole(us[k]) && whole(vs[k]);
    if (wholeTexels && std::fabs(q.transform.b) <= 1e-6f && std::fabs(q.transform.c) <= 1e-6f) {
        bool copied = true;  // all or nothing: a half-copied picture must not be drawn again
        for (int row = 0; row < 3 && copied; ++row)
            for (int col = 0; col < 3 && copied; ++col) {
                if (xs[col + 1] - xs[col] <= 0 || ys[row + 1] - ys[row] <= 0) continue;
                // The cell's texels, mirrored back where the picture is flipped.
                float u0 = q.flipX ? m.src.width - us[col + 1] : us[col];
                float u1 = q.flipX ? m.src.width - us[col] : us[col + 1];
                float v0 = q.flipY ? m.src.height - vs[row + 1] : vs[row];
                float v1 = q.flipY ? m.src.height - vs[row] : vs[row + 1];
                Rect texels{m.src.x + u0, m.src.y + v0, u1 - u0, v1 - v0};
                copied = CopyAxisAligned(q, texels, m.Pos(xs[col], ys[row]), m.Pos(xs[col + 1], ys[row + 1]));
            }
        if (copied) return;
    }
    SDL_Color c = ToSDL(q.color);
    auto& v = scratch_->vertices;
    auto& idx = scratch_->indices;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) {
            Vec2 p = m.Pos(xs[col], ys[row]);
            Vec2 uv = m.UV(us[col], vs[row]);
            v.push_back({{p.x, p.y}, c, {uv.x, uv.y}});
        }
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            if (xs[col + 1] - xs[col] <= 0 || ys[row + 1] - ys[row] <= 0) continue;
            int a = row * 4 + col;
            idx.insert(idx.end(), {a, a + 1, a + 5, a, a + 5, a + 4});
        }
    Submit(q.texture);
}

void Renderer::DrawRadial(const Quad& q, float startDeg, float sweepDeg) {
    if (q.color.a <= 0 || sweepDeg <= 0 || q.rect.width == 0 || q.rect.height == 0) return;
    if (sweepDeg >= 360) {
        Draw(q);
        return;
    }
    Mapper m(q);
    const float w = q.rect.width, h = q.rect.height;
    const float hw = w / 2, hh = h / 2;
    // The boundary point of the rect in direction deg (0 = up, clockwise in the upright picture).
    auto edge = [&](float deg) {
        float rad = deg * 3.14159265358979f / 180.f;
        float dx = std::sin(rad), dy = -std::cos(rad);
        float sx = std::fabs(dx) > 1e-6f ? hw / std::fabs(dx) : 1e30f;
        float sy = std::fabs(dy) > 1e-6f ? hh / std::fabs(dy) : 1e30f;
        float s = std::min(sx, sy);
        // Kept inside the rect: a corner a rounding off the picture gives a texture coordinate
        // out of [0, 1], and SDL's software renderer then draws none of the fan.
        return Vec2{std::clamp(hw + dx * s, 0.f, w), std::clamp(hh + dy * s, 0.f, h)};
    };
    // Between consecutive samples the edge is straight when every corner in range is a sample.
    // The start, at most every corner of three turns, the end: a fixed array, no allocation per ring.
    float angles[16];
    int count = 0;
    angles[count++] = startDeg;
    float cornerA = std::atan2(hw, hh) * 180.f / 3.14159265358979f;
    const float corners[4] = {cornerA, 180 - cornerA, 180 + cornerA, 360 - cornerA};
    const float end = startDeg + sweepDeg;
    for (int turn = 0; turn < 3; ++turn)
        for (float cdeg : corners) {
            float a = cdeg + 360.f * static_cast<float>(turn - 1);
            if (a > startDeg && a < end) angles[count++] = a;
        }
    std::sort(angles, angles + count);
    angles[count++] = end;
    SDL_Color c = ToSDL(q.color);
    auto& v = scratch_->vertices;
    auto& idx = scratch_->indices;
    // An upright picture is copied with its box's edges on whole pixels: the fan's box is put
    // there too, so the fill's outer edge lies on the plain picture's pixels.
    const bool upright = std::fabs(q.transform.b) <= 1e-6f && std::fabs(q.transform.c) <= 1e-6f;
    const Vec2 from = m.Pos(0, 0), to = m.Pos(w, h);
    const Vec2 snapFrom{std::round(from.x), std::round(from.y)}, snapTo{std::round(to.x), std::round(to.y)};
    auto emit = [&](Vec2 local) {
        Vec2 p = upright ? Vec2{snapFrom.x + (snapTo.x - snapFrom.x) * local.x / w,
                                snapFrom.y + (snapTo.y - snapFrom.y) * local.y / h}
                         : m.Pos(local.x, local.y);
        Vec2 uv = m.UV(local.x / w * m.src.width, local.y / h * m.src.height);
        v.push_back({{p.x, p.y}, c, {uv.x, uv.y}});
    };
    emit({hw, hh});
    for (int k = 0; k < count; ++k) emit(edge(angles[k]));
    for (int k = 1; k + 1 < static_cast<int>(v.size()); ++k) idx.insert(idx.end(), {0, k, k + 1});
    Submit(q.texture, true);
}

void Renderer::DrawTriangles(const Texture* texture, const std::vector<Vertex>& vertices,
                             const std::vector<int>& indices) {
    auto& v = scratch_->vertices;
    for (auto& p : vertices) v.push_back({{p.position.x, p.position.y}, ToSDL(p.color), {p.uv.x, p.uv.y}});
    for (int i : indices)
        if (i < 0 || i >= static_cast<int>(vertices.size())) {
            Log::Error("renderer: triangle index out of range");
            v.clear();
            return;
        }
    scratch_->indices = indices;
    Submit(texture);
}

void Renderer::PushClip(Rect r) {
    if (r.width < 0) {
        r.x += r.width;
        r.width = -r.width;
    }
    if (r.height < 0) {
        r.y += r.height;
        r.height = -r.height;
    }
    if (!clips_.empty()) {
        const Rect& c = clips_.back();
        float x0 = std::max(r.x, c.x), y0 = std::max(r.y, c.y);
        float x1 = std::min(r.xMax(), c.xMax()), y1 = std::min(r.yMax(), c.yMax());
        r = {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
    }
    clips_.push_back(r);
    ApplyClip();
}

void Renderer::PopClip() {
    if (clips_.empty()) {
        Log::Warn("renderer: PopClip without PushClip");
        return;
    }
    clips_.pop_back();
    ApplyClip();
}

void Renderer::ApplyClip() {
    Command step;
    if (clips_.empty()) {
        clippedOut_ = false;
        step.kind = Command::Kind::NoClip;
        scratch_->frame.commands.push_back(std::move(step));
        return;
    }
    const Rect& c = clips_.back();
    // Whole pixels whose centres lie inside the rect.
    int x0 = static_cast<int>(std::lround(c.x)), y0 = static_cast<int>(std::lround(c.y));
    int x1 = static_cast<int>(std::lround(c.xMax())), y1 = static_cast<int>(std::lround(c.yMax()));
    clippedOut_ = x1 <= x0 || y1 <= y0;
    if (clippedOut_) return;
    scratch_->clip = {x0, y0, x1 - x0, y1 - y0};
    step.kind = Command::Kind::Clip;
    step.rect = scratch_->clip;
    scratch_->frame.commands.push_back(std::move(step));
}

SDL_Surface* Renderer::ReadPixels() {
    if (target_) return SDL_ConvertSurfaceFormat(target_, SDL_PIXELFORMAT_RGBA32, 0);
    int w = width(), h = height();
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    if (SDL_RenderReadPixels(sdl_, nullptr, SDL_PIXELFORMAT_RGBA32, s->pixels, s->pitch) != 0) {
        Log::Error(std::string("renderer: cannot read pixels: ") + SDL_GetError());
        SDL_FreeSurface(s);
        return nullptr;
    }
    return s;
}

bool Renderer::SavePNG(const std::string& path) {
    SDL_Surface* s = nullptr;
    bool owned = true;
    if (target_) {
        s = target_;
        owned = false;
    } else if (captured_) {
        s = captured_;
        owned = false;
    } else {
        s = ReadPixels();
    }
    if (!s) {
        Log::Error("renderer: no frame to save to " + path);
        return false;
    }
    bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    if (!ok) Log::Error("renderer: cannot save " + path + ": " + IMG_GetError());
    if (owned) SDL_FreeSurface(s);
    return ok;
}

}  // namespace vk
