#pragma once
// The 2D renderer every layer draws through (SDL_Renderer underneath).
//
// Coordinates are screen pixels, origin top-left, y down. A frame clears the
// target, runs the registered draw passes in ascending order (the board's
// sprites, then the interface), then presents:
//
//   int id = renderer.AddPass(vk::kInterfacePass, [](vk::Renderer& r) {
//       vk::Quad q;
//       q.texture = tex.get();           // null: a solid colour
//       q.rect = {0, 0, 200, 80};        // in the caller's local space
//       q.transform = localToScreen;     // vk::Mat2D, local -> screen pixels
//       q.color = {1, 1, 1, 0.5f};       // tint and alpha
//       r.PushClip({10, 10, 300, 300});  // masks: nested clips intersect
//       r.Draw(q);
//       r.DrawNineSlice(q, {12, 12, 12, 12}, 1.0f);
//       r.PopClip();
//   });
//   renderer.RemovePass(id);            // when the layer goes away
//
// Renderer::Current() is the app's renderer (null when none is open). Tests
// make their own: Renderer::CreateOffscreen(w, h), RenderFrame(), SavePNG().
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/math.hpp"
#include "platform/render/blit.hpp"
#include "platform/render/texture.hpp"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Rect;
struct SDL_Color;

namespace vk {

struct KeptKey;

// Pass orders: lower draws first (below).
inline constexpr int kBoardPass = 0;
inline constexpr int kInterfacePass = 1000;

struct Quad {
    const Texture* texture = nullptr;  // null: solid colour
    Rect source;                       // texture pixels; zero size: the whole texture
    Rect rect;                         // where, in local coordinates
    Mat2D transform;                   // local -> screen pixels
    Color color = Color::White();      // multiplies the texture; a is the alpha
    // The local space's y axis points up (world, bottom-up layouts): the
    // texture's top row goes to rect.yMax() instead of rect.y.
    bool yUp = false;
    bool flipX = false, flipY = false;  // mirror the picture inside rect
};

// Nine-slice borders in texture pixels.
struct Borders {
    float left = 0, top = 0, right = 0, bottom = 0;
    constexpr bool empty() const { return left <= 0 && top <= 0 && right <= 0 && bottom <= 0; }
};

struct Vertex {
    Vec2 position;  // screen pixels
    Color color;
    Vec2 uv;  // 0..1 over the texture
};

class Renderer {
  public:
    // Off-screen: a software renderer on an RGBA32 surface; works with no display.
    static std::unique_ptr<Renderer> CreateOffscreen(int width, int height);
    // On a window: accelerated, falling back to software. Null (logged) on failure.
    static std::unique_ptr<Renderer> CreateForWindow(SDL_Window* window);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // The app's renderer, or null.
    static Renderer* Current();
    static void SetCurrent(Renderer* r);

    // Output size in pixels.
    int width() const;
    int height() const;
    bool offscreen() const { return target_ != nullptr; }
    // Off-screen only: a new target size (contents are lost).
    void Resize(int width, int height);
    SDL_Renderer* sdl() const { return sdl_; }

    // Draw passes, run by RenderFrame in ascending order (ties: registration order).
    int AddPass(int order, std::function<void(Renderer&)> draw);
    void RemovePass(int id);

    Color clearColor = Color::Black();
    // Clear, passes, present. With captureFrames set (windowed --screenshot),
    // the frame is also copied before presenting so SavePNG has it.
    void RenderFrame();
    bool captureFrames = false;

    // Drawing, valid inside a pass (or between BeginFrame and EndFrame).
    void BeginFrame();
    void EndFrame();
    void Draw(const Quad& q);
    // The rect cut into nine: corners keep their size (borders x borderScale
    // local units per texture pixel), edges stretch one way, the middle both.
    // Borders larger than the rect shrink to fit.
    void DrawNineSlice(const Quad& q, Borders borders, float borderScale);
    // Only the pie slice of q from startDeg, sweepDeg wide (degrees, clockwise
    // on screen from 12 o'clock), around the rect's centre. Countdown rings, radial fills.
    void DrawRadial(const Quad& q, float startDeg, float sweepDeg);
    // Raw triangles (indices into vertices, three per triangle).
    void DrawTriangles(const Texture* texture, const std::vector<Vertex>& vertices,
                       const std::vector<int>& indices);

    // Clipping in screen pixels; each push intersects with the current clip.
    void PushClip(Rect screenRect);
    void PopClip();
    int clipDepth() const { return static_cast<int>(clips_.size()); }

    // The last frame as a PNG. False (logged) on failure.
    bool SavePNG(const std::string& path);
    // A copy of the last frame (RGBA32); the caller frees it with SDL_FreeSurface.
    SDL_Surface* ReadPixels();
    // Draw calls in the last frame (for benchmarks).
    int drawCalls() const { return drawCalls_; }

    // Software rendering: a picture is drawn from a copy made once at its
    // size on screen, in the target's pixel order, so each frame is a plain
    // 1:1 copy, which, like fills, our own loops (blit.hpp) write into the
    // target; copies not drawn for a while are dropped (a new window size
    // makes new ones), and one whose picture is drawn at a new size lends it
    // its storage. Opaque pictures and fills go without blending. Off: every
    // copy is blended and scaled by SDL as it is drawn (the same picture, far
    // slower; kept for comparison).
    bool keepScaledCopies = true;
    // Rows our own loops draw at a time: each step of a frame then writes rows the steps before left
    // in the cache, where the whole target is far larger than it. -1 picks them by the target's
    // width; 0 draws the whole frame at once (the same pixels either way).
    int bandRows = -1;
    std::size_t keptCopies() const;
    // Copies made so far, each once more when one dropped is made again.
    long copiesMade() const { return copiesMade_; }
    // A picture drawn tinted or faded after it was drawn as it is (or the other way) costs
    // nothing more: a GPU, or our own loops. SDL's software blitter sets a picture's blit up
    // anew, with an allocation, each time its kind of draw changes.
    bool tintsFreely() const { return !software_ || (direct_ && keepScaledCopies); }

    // A frame is recorded as the passes draw and run at its end. On a
    // software target a frame that records just what the last one did is not
    // drawn again (its pixels are still there); it is still presented.
    bool lastFrameRedrawn() const { return redrawn_; }
    long framesRedrawn() const { return framesRedrawn_; }
    // The next frame is drawn even if it matches the last one.
    void Invalidate();

  private:
    Renderer() = default;
    void ApplyClip();
    SDL_Texture* Bind(const Texture* t);
    // A copy of texels to the screen box between the picture's top-left and
    // bottom-right corners; false when the transform turns or the texels are fractional.
    bool CopyAxisAligned(const Quad& q, Rect texels, Vec2 topLeft, Vec2 bottomRight);
    struct Command;
    struct FrameRecord;
    struct Kept;
    void Run(const FrameRecord& f);
    // into: the target's own pixels, when the renderer draws there itself.
    // holes: boxes to leave out, drawn opaquely later in the frame; within: the only boxes to draw
    // (null: all of it).
    // rows: the clip in force as recorded, which a copy made a part at a time makes its rows for
    // (clip may be a band of it).
    void RunCopy(const Command& c, const blit::Surface* into, const blit::Box& clip, const blit::Box& rows,
                 const std::vector<blit::Box>* holes = nullptr,
                 const std::vector<blit::Box>* within = nullptr, const Kept* known = nullptr);
    const Kept* CopyFor(const Command& c, const Texture& picture, const blit::Box& rows, int height);
    // Whether our own loops draw every step of f from start (none is left to SDL), making the copies
    // they draw from; notes the rows each step may touch.
    bool OwnLoopsDrawAll(const FrameRecord& f, std::size_t start, const blit::Box& startClip);
    // About 256 KB of the target's rows.
    static int BandRowsFor(int width);
    struct StepRows {
        int from = 0, to = 0;
    };
    bool CoversTarget(const Command& c, const SDL_Rect* clip, int w, int h);
    // The copy of texels of t at w x h pixels, mirrored as asked; made on first use.
    // The copy for key, or (FindKept) one of the same picture whose rows are each one colour, or
    // whose rows are all the same.
    Kept* FindExact(const KeptKey& key);
    Kept* FindKept(const KeptKey& key);
    // anyWidth: a copy of one texel a row, or of one row, may stand for it (drawn as rows of one
    // colour, or one row again and again).
    // rowFrom, rowTo: the copy's rows to be drawn; a picture only stretched up or down is made
    // just there (the rest as later drawn).
    const Kept* KeptCopy(const Texture& t, const SDL_Rect& texels, int w, int h, bool flipX, bool flipY,
                         bool anyWidth = true, int rowFrom = 0, int rowTo = 1 << 30);
    // Makes the rows of a copy made a part at a time that [from, to) needs; false when its picture cannot be
    // read.
    bool MakeRows(Kept& k, const Texture& t, int from, int to);
    // A new copy for key, w x h (storage for extra pixels more), taking over the storage of one not
    // drawn this frame if it can.
    Kept& Adopt(const Texture& t, const KeptKey& key, int w, int h, std::size_t extra = 0);
    // The whole picture times tint, premultiplied by its alpha.
    const Kept* TintedCopy(const Texture& t, SDL_Color tint);
    // Triangles of one colour drawn by our own loops; false leaves them to SDL.
    bool RunTriangles(const FrameRecord& f, const Command& c, const Texture* picture, const blit::Surface& into,
                      const blit::Box& clip);
    // The target's pixels, when fills and 1:1 copies are drawn there by our own loops.
    bool TargetPixels(blit::Surface& out);
    void DropKeptCopies(bool all);
    // edges: see Command::edges.
    void Submit(const Texture* t, bool edges = false);
    struct Pass {
        int id;
        int order;
        std::shared_ptr<const std::function<void(Renderer&)>> draw;  // shared: a frame copies none
    };
    SDL_Renderer* sdl_ = nullptr;
    SDL_Surface* target_ = nullptr;    // off-screen only
    SDL_Surface* captured_ = nullptr;  // windowed capture
    std::vector<Pass> passes_;
    int nextPass_ = 1;
    std::vector<Rect> clips_;
    std::vector<std::shared_ptr<GpuSlot>> slots_;
    int drawCalls_ = 0;
    bool inFrame_ = false;
    bool clippedOut_ = false;
    std::size_t pruneAt_ = 64;
    bool software_ = false;
    bool direct_ = false;  // a software target in ARGB order: our own loops may draw into it
    bool sdlBusy_ = false;  // SDL drew since the pixels were last touched directly
    SDL_Window* window_ = nullptr;
    bool redrawn_ = false;
    bool invalid_ = false;
    long framesRedrawn_ = 0;
    long copiesMade_ = 0;
    std::uint64_t frame_ = 0;
    struct Scratch;
    std::unique_ptr<Scratch> scratch_;
};

}  // namespace vk
